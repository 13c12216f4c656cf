#pragma once

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The motion calibration reached the modules, with what the master and the
// assist sensors take; failure says why it was not applied.
class MotionCalibrationVekNotify : public ControlStepNotify {
public:
    explicit MotionCalibrationVekNotify(std::string controlId);
    double motion_resolution = 0.0;
    std::uint64_t trigger_distance = 0;
    double module_fps = 0.0;
    std::uint64_t pulse_count = 0;
    setting::TriggerSourceSetting trigger;
    std::string failure;
};

// Applies a motion calibration: reconstruction (encoder read), core (the
// calibration, frame rate, trigger distance, pulse count), reconstruction
// (trigger values that depend on the resolution), point-cloud generation.
class MotionCalibrationGlobalVekVisitor : public IModuleVisitor {
public:
    MotionCalibrationGlobalVekVisitor(std::shared_ptr<command::MotionCalibrationCmd> request,
                                      std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // Encoder steps between two stamps, divided by 4 and rounded toward zero.
    static std::uint64_t PulseCount(std::int64_t stamp, std::int64_t reference);
    // A travel of the trigger record (mm) in encoder counts: 4 x travel, in
    // single precision, over the resolution; none when no count follows.
    static std::optional<std::uint64_t> TravelInCounts(float travel, double resolution);
    // The camera's encoder frequency as the signed settings field holds it:
    // held at the field's largest value above its range.
    static std::int32_t StoredFrequency(std::uint32_t frequency);

    bool master_trigger = false;
    std::uint8_t pass_counter = 0;
    std::uint32_t encoder_frequency = 0;
    double motion_resolution = 0.0;
    double motion_speed = 0.0;
    setting::TriggerSourceSetting trigger;
    std::uint64_t trigger_distance = 0;
    double module_fps = 0.0;
    setting::SurfaceGenSetting surface;
    setting::PartDetectionSetting part_detection = setting::DefaultPartDetectionSetting();
    std::int64_t encoder_stamp = 0;
    std::uint64_t pulse_count = 0;

private:
    void ReadEncoder();
    void ApplyInCore();
    void ApplyInReconstruction();
    void ApplyInPointCloud();
    void Report();

    std::shared_ptr<command::MotionCalibrationCmd> request_;
    std::string control_id_;
    bool stored_ = false;
    bool stop_ = false;
    bool reported_ = false;
    std::string failure_;
};

// Answers the desktop program with the motion-calibration models, the global
// motion calibration and the pulse count.
class SendMotionCalibrationResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendMotionCalibrationResultToFrontend(std::shared_ptr<command::MotionCalibrationCmd> request,
                                          std::string requestRunTimeGuid, std::uint64_t pulseCount);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;

private:
    std::uint64_t pulse_count_;
};

namespace route {

// A change of the motion calibration (resolution, speed or measured encoder
// frequency, and the pulse counter): applied in this sensor's modules, then
// on a main sensor with assist sensors the trigger values that follow go to
// the master and the encoder settings to the assist sensors, whose answers
// it waits for. The batch module runs one frame once the reply is out.
class MotionCalibrationControl final : public RunTimeControlBase {
public:
    explicit MotionCalibrationControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string motion_calibration_notify_name_;

protected:
    std::string DescribeOwnWait() const override;

private:
    void Forward(const MotionCalibrationVekNotify& applied);

    std::shared_ptr<command::MotionCalibrationCmd> request_;
    ControlAnswerCollector answers_;
    std::uint64_t pulse_count_ = 0;
    bool applied_ = false;
};

}  // namespace route
}  // namespace Quorvane
