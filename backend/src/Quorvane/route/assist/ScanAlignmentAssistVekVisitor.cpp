#include "Quorvane/route/assist/ScanAlignmentAssistVekVisitor.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/assist/RunningReconstructionCamera.h"
#include "Quorvane/route/assist/ScanAlignmentControlUsedInAssist.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/GeometryVisitorSteps.h"
#include "Quorvane/route/geometry/ScanAlignmentControl.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace Quorvane {
namespace {

class RunningAlignmentTarget final : public RunningReconstructionCamera<AlignmentAssistTarget> {
public:
    void SetFpgaParam() override { Recon().SetFpgaParam(); }
    void ClearAlignmentParams() override { Manager().ClearAlignmentParams(); }
    void RefreshAlignmentParams() override { Manager().RefreshAlignmentParams(); }
    bool SetAlignmentParms(const std::array<double, 6>& parameters) override {
        return Manager().SetAlignmentParms(parameters);
    }
    void SingleFrames(int tries) override { route::RunReconstructionSingleFrames(tries); }
    std::shared_ptr<scan::ProfileData> CopyCurrentProfile() override {
        // A copy: the module's own profile is never shared with the hub.
        const auto& current = Recon().GetRunTimeMat().profile;
        return current ? std::make_shared<scan::ProfileData>(*current) : nullptr;
    }
    std::array<double, 8> CurrentMeasure() override { return Manager().current_measuring_area_; }
    double SensorsYOffset() override { return Manager().alignment_y_extent_; }
};

// Takes the camera settings in one batch and flushes what was parsed.
void RewriteCamera(AlignmentAssistTarget& target, AssistCaptureGuard& guard) {
    guard.BeginBatch();
    target.SetFpgaParam();
    target.ClearCacheBuffer();
    guard.EndBatch();
}

using Action = AlignmentAction;

constexpr int kSingleFrameTries = 20;

const char* ActionName(std::int32_t action) {
    switch (action) {
        case 1:
            return "ScanAlignmentForAssistCmd::EActionType::ClearAlignmentBeforeRequestProfile";
        case 2:
            return "ScanAlignmentForAssistCmd::EActionType::RequestProfile";
        case 3:
            return "ScanAlignmentForAssistCmd::EActionType::ApplyAlignment";
        case 4:
            return "ScanAlignmentForAssistCmd::EActionType::ClearAlignment";
        case 5:
            return "ScanAlignmentForAssistCmd::EActionType::VekSingleFrameCapture";
        default:
            return "";
    }
}

template <class T>
void AppendNonEmpty(Json::Value& object, const char* key, const std::vector<T>& values) {
    if (values.empty()) {
        return;
    }
    Json::Value& array = object[key] = Json::Value(Json::arrayValue);
    for (const T& value : values) {
        array.append(value);
    }
}

Json::Value ProfileJson(const scan::ProfileData& profile) {
    Json::Value object(Json::objectValue);
    object["x_begin"] = profile.x_begin;
    object["x_end"] = profile.x_end;
    object["z_top"] = profile.z_top;
    object["z_bottom"] = profile.z_bottom;
    object["uniform_sampling"] = profile.uniform_sampling;
    object["resolution"] = profile.resolution;
    object["resolution_z"] = profile.resolution_z;
    object["order_"] = profile.order_;
    std::vector<Json::Int> z(profile.profile_data_z.begin(), profile.profile_data_z.end());
    std::vector<Json::Int> x(profile.profile_data_x.begin(), profile.profile_data_x.end());
    AppendNonEmpty(object, "profile_data_z", z);
    AppendNonEmpty(object, "profile_data_x", x);
    AppendNonEmpty(object, "profile_data_x32", profile.profile_data_x32);
    AppendNonEmpty(object, "profile_data_z32", profile.profile_data_z32);
    return object;
}

}  // namespace

std::shared_ptr<AlignmentAssistTarget> RunningAlignmentAssistTarget() {
    return std::make_shared<RunningAlignmentTarget>();
}

ScanAlignmentAssistVekVisitor::ScanAlignmentAssistVekVisitor(
    std::shared_ptr<const command::ScanAlignmentForAssistCmd> cmd, std::string ownDeviceId,
    std::string controlId)
    : AssistStepVisitor(
          route::scan_alignment_vek_assist_notify_name_, std::move(controlId),
          "the forwarded alignment step did not reach the reconstruction module of this sensor"),
      cmd_(std::move(cmd)),
      own_device_id_(std::move(ownDeviceId)) {}

std::string ScanAlignmentAssistVekVisitor::Answer() {
    if (!target_) {
        target_ = RunningAlignmentAssistTarget();
    }
    return Apply(*target_);
}

std::string ScanAlignmentAssistVekVisitor::Apply(AlignmentAssistTarget& target) {
    if (!cmd_) {
        throw std::runtime_error("no forwarded alignment step reached this sensor");
    }
    const std::int32_t action = cmd_->action;
    std::shared_ptr<scan::ProfileData> profile;
    std::array<double, 8> measure{};
    double yOffset = 0.0;
    bool ran = false;
    if (target.SensorEnabled() && *ActionName(action) != '\0') {
        spdlog::info("{}", ActionName(action));
        ran = true;
        std::optional<std::array<double, 6>> parameters;
        const auto step = static_cast<Action>(action);
        if (step == Action::ApplyAlignment) {
            const auto own = cmd_->cal_params.find(own_device_id_);
            if (cmd_->calc_result && own != cmd_->cal_params.end()) {
                const command::AlignmentCalibration& c = own->second;
                if (!std::isfinite(c.x_trans) || !std::isfinite(c.z_trans) || !std::isfinite(c.y_angle)) {
                    throw std::runtime_error("the forwarded alignment of this sensor is not a finite number");
                }
                parameters = std::array<double, 6>{c.x_trans, 0.0, c.z_trans, 0.0, c.y_angle, 0.0};
            }
        }
        // A failing step closes an opened camera batch and restarts capture; a
        // step that went through leaves capture as it decided.
        AssistCaptureGuard guard(target, AssistCaptureGuard::Start::CaptureAsItIs);
        switch (step) {
            case Action::ClearAlignmentBeforeRequestProfile:
                guard.BeginBatch();
                target.ClearAlignmentParams();
                target.SetFpgaParam();
                target.ClearCacheBuffer();
                guard.EndBatch();
                target.DisableDataCapture();
                break;
            case Action::RequestProfile:
                target.SingleFrames(kSingleFrameTries);
                profile = target.CopyCurrentProfile();
                spdlog::info("{} {}", ActionName(action), profile ? 1 : 0);
                if (!profile) {
                    // No frame came: the default profile is no measurement.
                    profile = std::make_shared<scan::ProfileData>();
                    ran = false;
                    target.RefreshAlignmentParams();
                    RewriteCamera(target, guard);
                    target.EnableDataCapture();
                }
                break;
            case Action::ApplyAlignment:
                if (parameters) {
                    if (!target.SetAlignmentParms(*parameters)) {
                        throw std::runtime_error("sensor " + own_device_id_ +
                                                 " could not take its alignment");
                    }
                } else {
                    target.RefreshAlignmentParams();
                }
                RewriteCamera(target, guard);
                measure = target.CurrentMeasure();
                yOffset = target.SensorsYOffset();
                if (cmd_->calc_result) {
                    target.DisableDataCapture();
                } else {
                    target.EnableDataCapture();
                }
                spdlog::info("{} {}", ActionName(action), cmd_->calc_result ? 1 : 0);
                break;
            case Action::ClearAlignment:
                if (!target.SetAlignmentParms({})) {
                    throw std::runtime_error("sensor " + own_device_id_ + " could not clear its alignment");
                }
                RewriteCamera(target, guard);
                measure = target.CurrentMeasure();
                yOffset = target.SensorsYOffset();
                target.DisableDataCapture();
                break;
            case Action::VekSingleFrameCapture:
            default:
                target.SingleFrames(kSingleFrameTries);
                target.EnableDataCapture();
                break;
        }
        guard.Keep();
    }
    return ResultAsStr(action, profile, yOffset, measure, own_device_id_, ran);
}

std::string ScanAlignmentAssistVekVisitor::ResultAsStr(std::int32_t action,
                                                       const std::shared_ptr<scan::ProfileData>& profile,
                                                       double yOffset, const std::array<double, 8>& measure,
                                                       const std::string& deviceId, bool ran) {
    namespace Keys = route::AssistAnswerKeys;
    Json::Value answer(Json::objectValue);
    answer[Keys::kActionType] = action;
    if (profile) {
        answer[Keys::kCalProfile] = ProfileJson(*profile);
    } else {
        Json::Value& values = answer[Keys::kCurrentMeasure] = Json::Value(Json::arrayValue);
        for (double value : measure) {
            values.append(value);
        }
        answer[Keys::kSensorsYOffset] = yOffset;
        answer[Keys::kCurDeviceId] = deviceId;
    }
    if (!ran) {
        // The values above are no measurement of this sensor.
        answer["vek_result"] = false;
    }
    return utility::JsonToStdString(answer);
}

}  // namespace Quorvane
