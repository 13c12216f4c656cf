/*
 * Carries out one step of a region edit forwarded by the main sensor and returns the resulting
 * measuring area, image size and y offset as JSON text. Apply checks the sensor and the step,
 * PlanStep turns the command into a RoiStepPlan, and the callback given to TakeCameraWindow puts
 * that plan into the target. Plan and alignment are worked out before that callback exists, so a
 * refused spacing or alignment throws while the old settings still stand.
 */
#include "Quorvane/route/assist/AssistScanRoiVekVisitor.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/assist/AcquisitionAssistVisitors.h"
#include "Quorvane/route/assist/RunningReconstructionCamera.h"
#include "Quorvane/route/assist/ScanROIControlUsedInAssist.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace Quorvane {
namespace {

using route::RequireRunningModule;

template <class PacketT>
void ResetPacket(const std::shared_ptr<PacketT>& packet) {
    // Only the contents are reset and the packet object stays in place, so other holders of the
    // shared pointer see the cleared state. A null packet is skipped.
    if (packet) {
        packet->first = false;
        packet->second.first = 1;
        packet->second.second.clear();
    }
}

// The calls it shares with the acquisition settings go through their
// target; the alignment and the pending frames are its own.
class RunningRoiTarget final : public RoiAssistTarget {
public:
    bool SensorEnabled() override { return modules_->SensorEnabled(); }
    void DisableDataCapture() override { modules_->DisableDataCapture(); }
    void EnableDataCapture() override { modules_->EnableDataCapture(); }
    void BeginCameraBatchSetting() override { modules_->BeginCameraBatchSetting(); }
    void EndCameraBatchSetting(bool resetSession) override { modules_->EndCameraBatchSetting(resetSession); }
    void ClearCacheBuffer() override { modules_->ClearCacheBuffer(); }
    void SetScanSolution(double step) override { modules_->SetScanSolution(step); }
    Rectangle FullRangeWindow() override { return modules_->FullRangeWindow(); }
    bool SetCameraImageMode(ImageMode mode, const Rectangle& window) override {
        return modules_->SetCameraImageMode(mode, window);
    }
    bool SetAlignmentParms(const std::array<double, 6>& parameters) override {
        return RequireRunningModule<scan::ReConstructionLightLineManager>("reconstruction manager")
            .SetAlignmentParms(parameters);
    }
    void ResetPendingFrames() override {
        auto& frames = RequireRunningModule<ReConstructionLightLineModule>("reconstruction").GetRunTimeMat();
        ResetPacket(frames.light_line_packet);
        ResetPacket(frames.fpga_light_line_packet);
    }
    void SetFpgaParam() override { modules_->SetFpgaParam(); }
    std::array<double, 8> CurrentMeasure() override { return modules_->CurrentMeasure(); }
    double SensorsYOffset() override { return modules_->SensorsYOffset(); }
    std::pair<std::int32_t, std::int32_t> CameraImageSize() override { return modules_->CameraImageSize(); }

private:
    // Fetched once when the target is built; the forwarding calls above all go through this one
    // object.
    std::shared_ptr<AcquisitionAssistTarget> modules_ = RunningAcquisitionTarget();
};

// These are the values of the command's roi_operation_type. Apply accepts the range from
// kFullRangeStep to kLastStep, so the numbers must stay contiguous and a further step has to move
// the upper bound.
constexpr std::int32_t kFullRangeStep = 1;
constexpr std::int32_t kCancelStep = 2;
constexpr std::int32_t kEditedStep = 3;
constexpr std::int32_t kLastStep = 4;

// None leaves the stored alignment alone, Zero sends six zeros, and Own sends this sensor's entry
// from the command, if it has one.
enum class AlignmentUse { None, Zero, Own };

// What one step sets on this sensor; none when it leaves the camera alone.
struct RoiStepPlan {
    double spacing = 0.0;
    RoiAssistTarget::ImageMode mode = ReConstructionLightLineModule::RoiImage;
    RoiAssistTarget::Rectangle window{};
    AlignmentUse alignment = AlignmentUse::None;
    bool reset_frames = false;
};

RoiAssistTarget::Rectangle EditedWindow(const command::RoiValues& roi) {
    const auto& v = roi.values;
    // Entries 6, 9, 0 and 3 are the same choice, in the same order, as in
    // AssistAllScanParamsVistor::CameraWindowFor; the cancel window below follows it too.
    return {v[6], v[9], v[0], v[3]};
}

RoiAssistTarget::Rectangle CancelWindow(const command::RoiForCancel& roi) {
    const auto& v = roi.values;
    return {v[6], v[9], v[0], v[3]};
}

std::optional<RoiStepPlan> PlanStep(const command::ScanROIForAssistCmd& cmd, bool active,
                                    RoiAssistTarget& target) {
    const std::int32_t step = cmd.roi_operation_type;
    const bool subSampled = cmd.is_sub_sampling;
    // A sensor that is not the edited one joins in only under sub-sampling, and even then not in
    // the edited step. An empty plan means no setting changes, but Apply still takes a reading.
    if (!active && (!subSampled || step == kEditedStep)) {
        return std::nullopt;
    }
    RoiStepPlan plan;
    // With an initial spacing of 0.1 and a current one of 0.05, step 1 plans 0.1 and steps 2 to 4
    // plan 0.05.
    plan.spacing = step == kFullRangeStep ? cmd.init_point_space : cmd.cur_point_space;
    // The finite check is needed besides the sign check, because NaN compares false with
    // everything and would pass the second test.
    if (!std::isfinite(plan.spacing) || plan.spacing <= 0.0) {
        throw std::runtime_error("the forwarded point spacing " + std::to_string(plan.spacing) +
                                 " is no positive number; nothing changed");
    }
    const RoiAssistTarget::Rectangle full = target.FullRangeWindow();
    plan.window = full;
    // The other sensors keep the full window and change only their image mode: step 2 returns them
    // to the sub-sampled image with their own alignment, while steps 1 and 4 use the region mode
    // and leave the alignment as stored. Their pending frames are not reset.
    if (!active) {
        plan.mode = step == kCancelStep ? ReConstructionLightLineModule::SubSampledImage
                                        : ReConstructionLightLineModule::RoiImage;
        plan.alignment = step == kCancelStep ? AlignmentUse::Own : AlignmentUse::None;
        return plan;
    }
    // For the edited sensor, step 1 takes the full window with zero alignment, step 2 the cancel
    // window, step 3 the edited window and step 4 the full window again, the last three with its
    // own alignment. Only steps 3 and 4 drop pending frames.
    plan.alignment = step == kFullRangeStep ? AlignmentUse::Zero : AlignmentUse::Own;
    plan.reset_frames = step == kEditedStep || step == kLastStep;
    if (step == kCancelStep) {
        // A region never marked valid (the full area after a reset) is still
        // the window the sensor returns to.
        plan.window = CancelWindow(cmd.roi_for_cancel);
        plan.mode = subSampled ? ReConstructionLightLineModule::SubSampledImage
                               : ReConstructionLightLineModule::RoiImage;
    } else if (step == kEditedStep) {
        plan.window = EditedWindow(cmd.roi_values);
    }
    // The window goes to the camera as it comes; the reconstruction refuses
    // one it cannot take.
    return plan;
}

// This sensor's entry of the forwarded alignment; none keeps the stored one.
std::optional<std::array<double, 6>> OwnAlignment(const command::ScanROIForAssistCmd& cmd,
                                                  const std::string& ownDeviceId) {
    const auto own = cmd.alignment.find(ownDeviceId);
    if (own == cmd.alignment.end()) {
        return std::nullopt;
    }
    const command::SensorAlignment& a = own->second;
    const std::array<double, 6> values{a.x_trans, a.y_trans, a.z_trans, a.x_angle, a.y_angle, a.z_angle};
    // One value that is not finite rejects the whole entry, so a partly usable alignment is never
    // applied.
    for (double value : values) {
        if (!std::isfinite(value)) {
            throw std::runtime_error(
                "the forwarded alignment of this sensor is not a finite number; nothing changed");
        }
    }
    return values;
}

}  // namespace

std::shared_ptr<RoiAssistTarget> RunningRoiAssistTarget() {
    return std::make_shared<RunningRoiTarget>();
}

AssistScanRoiVekVisitor::AssistScanRoiVekVisitor(std::shared_ptr<const command::ScanROIForAssistCmd> cmd,
                                                 std::string ownDeviceId, bool activeSensor,
                                                 std::string controlId)
    : AssistStepVisitor(route::assist_scan_roi_vek_notify, std::move(controlId),
                        "the forwarded region did not reach the reconstruction module of this sensor"),
      cmd_(std::move(cmd)),
      own_device_id_(std::move(ownDeviceId)),
      active_sensor_(activeSensor) {}

std::string AssistScanRoiVekVisitor::Answer() {
    // A target that is already set is kept; the running modules are looked up only when there is
    // none.
    if (!target_) {
        target_ = RunningRoiAssistTarget();
    }
    return Apply(*target_);
}

std::string AssistScanRoiVekVisitor::Apply(RoiAssistTarget& target) {
    namespace Keys = route::AssistAnswerKeys;
    if (!cmd_) {
        throw std::runtime_error("no forwarded region reached this sensor");
    }
    AssistWindowReading reading;
    const std::int32_t step = cmd_->roi_operation_type;
    // A disabled sensor and a step outside 1 to 4 are treated alike: nothing is planned or
    // applied, and the reading keeps its initial values.
    const bool ran = target.SensorEnabled() && step >= kFullRangeStep && step <= kLastStep;
    if (ran) {
        const std::optional<RoiStepPlan> plan = PlanStep(*cmd_, active_sensor_, target);
        std::optional<std::array<double, 6>> alignment;
        if (plan && plan->alignment == AlignmentUse::Zero) {
            alignment = std::array<double, 6>{};
        } else if (plan && plan->alignment == AlignmentUse::Own) {
            alignment = OwnAlignment(*cmd_, own_device_id_);
        }
        // Called even when the plan is empty, so a sensor that changes nothing still reports its
        // current window.
        reading = TakeCameraWindow(target, own_device_id_, [&] {
            if (!plan) {
                return;
            }
            target.SetScanSolution(plan->spacing);
            RequireCameraImageMode(target, own_device_id_, plan->mode, plan->window);
            // Tests whether an alignment is present, not its values: the six zeros of step 1 are
            // sent like any other, and only a missing one skips the call.
            if (alignment && !target.SetAlignmentParms(*alignment)) {
                throw std::runtime_error("sensor " + own_device_id_ + " could not take its alignment");
            }
            // Comes last, so a refused window or alignment throws before the pending frames are
            // dropped.
            if (plan->reset_frames) {
                target.ResetPendingFrames();
            }
        });
    }
    Json::Value answer(Json::objectValue);
    Json::Value& values = answer[Keys::kCurrentMeasure] = Json::Value(Json::arrayValue);
    for (double value : reading.measure) {
        values.append(value);
    }
    answer[Keys::kCurImgSize][Keys::kCurImgWidth] = static_cast<Json::UInt>(reading.image_size.first);
    answer[Keys::kCurImgSize][Keys::kCurImgHeight] = static_cast<Json::UInt>(reading.image_size.second);
    answer[Keys::kSensorsYOffset] = reading.y_offset;
    if (!ran) {
        // The zeros above are no measurement: the camera was left alone.
        answer["vek_result"] = false;
    }
    return utility::JsonToStdString(answer);
}

}  // namespace Quorvane
