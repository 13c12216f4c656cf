#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane {

// Per device: measurement area, y offset and camera image size, as the
// sensors of a layout report them after switching sub-sampling.
struct SubSamplingDeviceTables {
    std::unordered_map<std::string, setting::MeasurementAreaSetting> measurement_areas;
    std::unordered_map<std::string, double> y_offsets;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> image_sizes;
};

// Reads an assist sensor's answer to the sub-sampling state ("ext_str"
// parsed) into the tables: its measurement area and image size under the
// sensor id they name, its y offset under the answering device. False, with
// the tables unchanged and the reason in failure, when the answer does not
// say "vek_result" true (the sensor measured nothing), a key is missing or a
// value is no usable number.
bool ReadSubSamplingAssistResult(const std::string& deviceId, const Json::Value& result,
                                 SubSamplingDeviceTables& tables, std::string& failure);

// A step of the sub-sampling walk reported to the control: the state and
// point spacing for the assists, or the scan speed for the master and the
// assists.
class SubSamplingStepNotify : public SettingStepNotify {
public:
    SubSamplingStepNotify(std::string name, std::string controlId);

    bool sub_sampling = false;
    // The series refused switching on: nothing changed, the models answer.
    bool refused = false;
    double point_spacing = 0.0;
    std::uint64_t trigger_spacing = 0;
    double frame_rate = 0.0;
};

// Switches sub-sampling: logic (the series may refuse switching on), core
// (every device's flag and spacing bounds), reconstruction (camera image mode
// and spacing, this sensor's area), core (tables merged; with assists the
// walk stops here for their results, else regions reset to the full areas,
// main area and scan speed), reconstruction (scan speed), point-cloud
// generation. The second-pass visitor carries the assists' results and starts
// at the second core step.
class SubSamplingGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    SubSamplingGlobalVekVisitor(bool hasOtherDevices, bool subSampling, std::string controlId);
    // The second pass, with the results of every sensor of the layout.
    SubSamplingGlobalVekVisitor(bool hasOtherDevices, bool subSampling, std::string controlId,
                                SubSamplingDeviceTables tables);

    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // A spacing-table entry within the bounds that follow the device's
    // sub-sampling flag: the minimum and maximum spacing, doubled when set.
    static void BoundSpacing(setting::PointSpacingSetting& entry, bool subSampled, double minimum,
                             double maximum);

protected:
    void ApplyInLogic() override;
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    void ApplyStateInCore();
    void CombineInCore();

    bool has_other_devices_ = false;
    bool second_pass_ = false;
    std::uint32_t pass_counter_ = 0;
    // The walk came to its end (the point-cloud step may be missing).
    bool walk_done_ = false;
    // The first pass stopped for the assist sensors' results.
    bool awaits_assists_ = false;
    std::string own_device_id_;
    bool sub_sampling_ = false;
    bool refused_ = false;
    double point_spacing_ = 0.05;
    SubSamplingDeviceTables tables_;
    std::uint64_t trigger_spacing_ = 0;
    double frame_rate_ = 0.0;
    double own_y_offset_ = 0.0;
};

// Answers with the sub-sampling model and the models linked to it.
class SendSubSamplingResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    // A request the series refused is answered the same way: the models show
    // the setting unchanged.
    SendSubSamplingResultToFrontend(std::shared_ptr<command::SubSamplingCmd> request,
                                    std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// Switches camera sub-sampling on or off. Alone the sensor applies it in one
// walk; with assist sensors it hands them the state, combines their results
// into the layout's main area in a second walk, then hands the new scan
// speed to the master and the assists and ends when all have answered.
class SubSamplingControl final : public RunTimeControlBase {
public:
    explicit SubSamplingControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string sub_sampling_vek_notify_name_;
    static const std::string sub_sampling_need_assist_vek_notify_;

protected:
    std::string DescribeOwnWait() const override;

private:
    bool IsOwnReport(const IStateNotify& notify, const SubSamplingStepNotify*& step) const;
    void ForwardState(const SubSamplingStepNotify& step);
    void ForwardScanSpeed(const SubSamplingStepNotify& step);
    void OnAnswersComplete();
    void RunSecondPass();

    std::shared_ptr<command::SubSamplingCmd> request_;
    bool sub_sampling_ = false;
    bool assist_pass_pending_ = false;
    bool frame_rate_adjust_pending_ = false;
    ControlAnswerCollector forward_answers_;
    // Each assist sensor's answer to the state, parsed.
    std::map<std::string, Json::Value> assist_results_;
};

}  // namespace route
}  // namespace Quorvane
