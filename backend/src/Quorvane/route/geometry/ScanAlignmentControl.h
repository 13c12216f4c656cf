#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/CalPlaneParam.h"
#include "Quorvane/recon/ScanAlignmentCalculation.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "common/runtime/ErrorMsg.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace Quorvane {
namespace command {
class ScanAlignmentCmd;
}
namespace scan {
class MovingCalibration;
}

// The step an assist sensor is asked to do during an alignment.
enum class AlignmentAction : std::uint8_t {
    None = 0,
    ClearAlignmentBeforeRequestProfile = 1,
    RequestProfile = 2,
    ApplyAlignment = 3,
    ClearAlignment = 4,
    VekSingleFrameCapture = 5,
};

// Per assist device: (answered, its "ext_str").
using AlignmentAssistAnswers = std::unordered_map<std::string, std::pair<bool, std::string>>;
// Per device: (y angle, x translation, z translation).
using AlignmentCalibrationResults = std::unordered_map<std::string, std::tuple<double, double, double>>;

// The alignment ended: what the operator is told.
class ScanAlignmentVekNotify : public ControlStepNotify {
public:
    explicit ScanAlignmentVekNotify(std::string controlId);
    std::string error_text;
    std::string warning_text;
};

// The alignment needs the assist sensors to do a step.
class ScanAlignmentNeedAssistVekNotify : public ControlStepNotify {
public:
    explicit ScanAlignmentNeedAssistVekNotify(std::string controlId);
    std::uint8_t action = 0;
    AlignmentCalibrationResults calibration_results;
    bool calculation_result = false;
};

// The alignment needs the master to trigger one frame.
class ScanAlignmentNeedMasterVekNotify : public ControlStepNotify {
public:
    explicit ScanAlignmentNeedMasterVekNotify(std::string controlId);
    std::uint8_t action = 0;
};

// Measures a known target and stores the transform of every sensor, or
// clears the transforms, or only takes new alignment settings. Walks
// reconstruction, core, reconstruction, core and point-cloud generation; on
// a main sensor with assist sensors each visitor does one step of the
// exchange and ends with a notice, and the control resumes a new one with
// the assists' answers.
class ScanAlignmentVekVisitor : public IModuleVisitor {
public:
    explicit ScanAlignmentVekVisitor(EModuleTyp initialModule);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // Stops a running capture loop; written from the hub's thread.
    void Cancel() { cancel_.store(1, std::memory_order_seq_cst); }
    bool Cancelled() const { return cancel_.load(std::memory_order_seq_cst) != 0; }
    // The chain has ended (a notice went out or a module dropped it).
    bool Ended() const { return chain_ended_.load(std::memory_order_seq_cst); }

    // What the assists' answers carry, read in the first core pass of a
    // resumed visitor: profiles (action 2), measures and y offsets (3, 4).
    // Reading stops at an empty, unknown or unparsable answer.
    struct AssistReadings {
        std::uint8_t action = 0;
        scan::CalPlaneParam::Input profiles;
        std::unordered_map<std::string, setting::MeasurementAreaSetting> measurement_areas;
        std::unordered_map<std::string, double> y_offsets;
    };
    static AssistReadings ReadAssistAnswers(const AlignmentAssistAnswers& answers,
                                            const SensorLayoutInfoType& layout);

    // Set up by the control.
    bool has_other_devices = false;
    std::shared_ptr<command::ScanAlignmentCmd> command;
    std::shared_ptr<scan::MovingCalibration> moving_calibration;
    bool first_run = false;
    bool resume = false;
    bool first_reconstruction_pass = true;
    bool success = false;
    AlignmentAssistAnswers assist_answers;
    std::string request_run_time_guid;
    // The control's correlation GUID, carried by every notice.
    std::string control_id;

private:
    void Reconstruction();
    void ReconstructionAlone();
    void ReconstructionCaptureLoop();
    void CoreFirstPass();
    void CoreSecondPass();
    void CoreSecondPassWithOthers();
    void CoreSecondPassAlone();
    void PointCloudGeneration();
    void KeepOwnMeasure();
    bool TakeOwnProfile();
    void SendProgress();
    void RefreshOwnMeasureInSettings(bool clearSyncBuffer);
    void Finish(const std::string& error);
    void NeedAssist(AlignmentAction action);
    void NeedMaster(std::uint8_t action);

    bool end_ = false;
    EModuleTyp next_module_ = EModuleTyp_None;
    std::int32_t pass_ = 0;
    SensorLayoutInfoType layout_copy_;
    std::string own_device_id_;
    setting::AlignmentSetting settings_;
    std::string failure_text_;
    std::uint8_t action_ = 0;
    scan::CalPlaneParam::Input profiles_;
    scan::CalPlaneParam::Output calibration_results_;
    setting::MeasurementAreaSetting main_measurement_area_{};
    std::unordered_map<std::string, double> y_offsets_;
    std::unordered_map<std::string, setting::MeasurementAreaSetting> measurement_areas_;
    std::unordered_map<std::string, setting::SensorTransformationSetting> alignment_table_;
    bool own_profile_taken_ = false;
    scan::ScanAlignmentCalculation calculation_;
    std::int32_t total_rows_ = 0;
    std::atomic<std::uint8_t> cancel_{0};
    std::atomic<bool> chain_ended_{false};
    std::chrono::steady_clock::time_point last_progress_{};
};

// Answers the desktop program once the alignment has ended: the alignment
// models, with the failure or warning of the run. On its way through the
// reconstruction it sets the digital outputs that show the alignment state.
class SendScanAlignmentResultToFrontend : public IModuleVisitor {
public:
    SendScanAlignmentResultToFrontend(std::string requestRunTimeGuid, error::ErrorMsg error);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    // Core, reconstruction, core.
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

private:
    void TakeOutputs();
    void DriveOutputs();
    void Answer(const std::string& models);

    std::string request_run_time_guid_;
    error::ErrorMsg error_;
    bool go_to_reconstruction_ = true;
    std::unordered_map<std::uint8_t, setting::DigitalOutputSetting> digital_outputs_;
    bool aligned_ = false;
    bool answered_ = false;
};

namespace route {

// The desktop program's alignment request: one alignment visitor runs at a
// time; a further request while it runs can only cancel it. On a main
// sensor with assist sensors the control carries the visitor's steps to the
// assists and the master and resumes the visitor with their answers.
class ScanAlignmentControl final : public RunTimeControlBase {
public:
    explicit ScanAlignmentControl(SensorLayoutInfoType layout);
    ~ScanAlignmentControl() override;

    void InitCmd(std::shared_ptr<command::Command> cmd) override;
    void VekControl() override;
    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_alignment_vek_notify_name_;
    static const std::string scan_alignment_need_assist_vek_notify_;
    static const std::string scan_alignment_need_master_vek_notify_;

    // The running alignment of the process, if any.
    static std::shared_ptr<ScanAlignmentVekVisitor> RunningAlignment();

protected:
    std::string DescribeOwnWait() const override;

private:
    void OnNeedAssist(const ScanAlignmentNeedAssistVekNotify& notify);
    void OnNeedMaster(const ScanAlignmentNeedMasterVekNotify& notify);
    void OnBackendAnswer(const IStateNotify& notify);
    // Every awaited answer of the round is in: resume the visitor and/or ask
    // the assists for the step after the master's trigger.
    void ProceedIfComplete();
    void ReleaseRunningAlignment();

    std::shared_ptr<command::ScanAlignmentCmd> request_;
    // A request that reached the running control (a cancel).
    std::shared_ptr<command::Command> follow_up_;
    AlignmentAssistAnswers assist_answers_;
    bool master_awaited_ = false;
    bool master_answered_ = false;
    std::string error_text_;
    std::string warning_text_;
    std::uint8_t master_action_ = 0;
    bool resume_visitor_ = false;
    bool assists_after_master_ = false;
    bool last_calculation_result_ = false;
    std::shared_ptr<scan::MovingCalibration> moving_calibration_;
    bool started_ = false;
    bool owns_running_ = false;
};

}  // namespace route
}  // namespace Quorvane
