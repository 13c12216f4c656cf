#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane {

// Per assist device: (answered, its "ext_str").
using TransformAssistAnswers = std::unordered_map<std::string, std::pair<bool, std::string>>;

// The transform needs the assist sensors: action 1 applies the alignment of
// device_id, action 2 takes one frame and restarts capture.
class ScanTransformNeedAssistVekNotify : public ControlStepNotify {
public:
    explicit ScanTransformNeedAssistVekNotify(std::string controlId);
    setting::SensorTransformationSetting alignment{};
    std::string device_id;
    std::uint8_t action = 0;
};

// The transform's run ended; failure is empty when it was carried out.
class ScanTransformVekNotify : public ControlStepNotify {
public:
    explicit ScanTransformVekNotify(std::string controlId);
    std::string failure;
};

// Stores the active device's transform in the core settings, applies it in
// this sensor's reconstruction, measures the area and y offset it gives and
// hands the per-device tables to the point-cloud generator. On a main sensor
// with assist sensors the control posts it three times: to store the
// transform, to take the assists' measures, and to take one frame at the end.
class ScanTransformVekVisitor : public IModuleVisitor {
public:
    ScanTransformVekVisitor();

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // What the assists' answers say of the active device; reading stops at
    // an empty, unknown or unparsable answer, with a failure. An apply answer
    // of the active device without "vek_result" true gives no measures and a
    // failure.
    struct AssistResults {
        std::uint8_t action = 0;
        std::optional<setting::MeasurementAreaSetting> measurement_area;
        std::optional<double> y_offset;
        std::string failure;
    };
    static AssistResults ReadAssistAnswers(const TransformAssistAnswers& answers,
                                           const std::map<std::string, AssistSensorEntry>& assists,
                                           const std::string& activeDeviceId);

    // Set up by the control.
    bool has_assist_sensors = false;
    bool apply = false;
    bool assist_results = false;
    setting::SensorTransformationSetting alignment{};
    TransformAssistAnswers assist_answers;
    SensorLayoutInfoType layout;
    std::string control_id;

private:
    void CoreFirstStep();
    void CoreSecondStep();
    void Reconstruction();
    void MeasureActive();
    void Finish(const std::string& failure);
    void Stop(std::shared_ptr<IStateNotify> notify);

    std::int32_t pass_ = 0;
    bool stop_ = false;
    bool reported_ = false;
    EModuleTyp next_module_ = EModuleTyp_None;
    std::uint8_t action_ = 0;
    std::unordered_map<std::string, setting::MeasurementAreaSetting> measurement_areas_;
    std::unordered_map<std::string, setting::SensorTransformationSetting> alignment_table_;
    std::unordered_map<std::string, double> y_offsets_;
    std::string active_device_id_;
    std::string own_device_id_;
};

// Answers the desktop program with the sensor-transformation models.
class SendTransformResultToFrontend : public IModuleVisitor {
public:
    explicit SendTransformResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Answer(const std::string& models);

    std::string request_run_time_guid_;
    bool answered_ = false;
};

namespace route {

// The desktop program's transform of one sensor: applied here, and on a
// main sensor with assist sensors carried to them (their measures come
// back), then a frame triggered by the master and taken by every sensor.
class ScanTransformControl final : public RunTimeControlBase {
public:
    explicit ScanTransformControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_transform_vek_notify_;
    static const std::string scan_transform_need_assist_vek_notify_;
    static const std::string scan_transform_need_master_vek_notify_;

protected:
    std::string DescribeOwnWait() const override;

private:
    void OnNeedAssist(const ScanTransformNeedAssistVekNotify& need);
    void OnNeedMaster();
    void ProceedIfComplete();

    // An assist that answers again brings its newer data.
    ControlAnswerCollector exchange_{ControlAnswerCollector::Repeats::ReplaceEarlier};
    TransformAssistAnswers pending_;
    bool assist_pass_pending_ = false;
    bool single_frame_pass_pending_ = false;
};

}  // namespace route
}  // namespace Quorvane
