/*
 * Takes a new point spacing from a request into this sensor's modules, hands it to the other
 * sensors and answers with the resulting models. VekControlLogic posts a walk visitor that writes
 * the core settings, then passes the value to the reconstruction and the generator. Its report
 * comes back to UpdateControlLogic under scan_solution_notify_name_. Forward sends the spacing on
 * under a fresh GUID, and SendResultMsgToFrontend posts a second visitor that composes the reply.
 * The core step must run first, because it checks the value and sets solution_, which the later
 * steps read.
 */
#include "Quorvane/route/acquisition/ScanSolutionControl.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <cmath>
#include <exception>

namespace Quorvane {
namespace {

const char* const kSolutionReplyGuid = "67D76724-9620-47F3-BC60-C6076DCDEFD9";
const char* const kSolutionForAssistGuid = "27698CA1-5D37-47F1-9419-C1587B529624";

}  // namespace

ScanSolutionGlobalVekVisitor::ScanSolutionGlobalVekVisitor(std::shared_ptr<command::ScanSolutionCmd> request,
                                                           std::string controlId)
    : SettingWalkVisitor(std::move(controlId)), request_(std::move(request)) {}

bool ScanSolutionGlobalVekVisitor::UsableSpacing(float spacing) {
    // The comparison alone turns away zero, negatives and NaN, but infinity would pass it, so
    // isfinite is needed as well.
    return std::isfinite(spacing) && spacing > 0.0f;
}

// Both checks come before the first write, so a refused request leaves the table, the stored
// models and the project's saved state as they were.
void ScanSolutionGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr || !request_) {
        StopWith("no settings to take the point spacing");
        return;
    }
    // The spacing divides the profile width downstream.
    if (!UsableSpacing(request_->solution)) {
        StopWith("the point spacing must be a positive number; nothing changed");
        return;
    }
    solution_ = request_->solution;
    {
        // The lock covers the table write and is released before UpdateSettings runs. Only devices
        // already in the table are touched: with MAIN and A at 0.05, a request for 0.125 sets both
        // to 0.125 and adds no entry.
        auto lock = settings->Lock();
        for (auto& [device, spacing] : settings->PointSpacingTable) {
            spacing.spacing = static_cast<double>(solution_);
        }
    }
    settings->UpdateSettings(scan::ScanCommonGuid::SensorPointSpacing_);
    route::MarkProjectUnsaved();
}

void ScanSolutionGlobalVekVisitor::ApplyInReconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        StopWith("the camera does not run; the point spacing was not applied to it");
        return;
    }
    // A reconstruction that is not ready is passed over without stopping the walk; the spacing is
    // already in the core settings by then.
    if (recon->IsReconstructionReady()) {
        recon->SetScanSolution(static_cast<double>(solution_));
    }
}

void ScanSolutionGlobalVekVisitor::ApplyInPointCloudGen() {
    auto* generator = route::RunningModule<PointCloudGenModule>();
    if (generator == nullptr) {
        StopWith("the point-cloud generator does not run");
        return;
    }
    const double spacing = static_cast<double>(solution_);
    // The float is widened before this exact comparison. A requested 0.1f becomes about
    // 0.1000000015, which differs from a stored double 0.1 and marks the generator dirty; the same
    // request again compares equal and does not.
    if (generator->x_spacing_ != spacing) {
        generator->x_spacing_ = spacing;
        generator->dirty_ = true;
    }
    generator->DirtyUpdate();
    // The generator is the last step, so the walk is finished here and not in the steps before it.
    Finish();
}

std::string ScanSolutionGlobalVekVisitor::DroppedText() const {
    return "the point spacing did not reach the modules";
}

std::shared_ptr<SettingStepNotify> ScanSolutionGlobalVekVisitor::MakeReport() const {
    auto notify = std::make_shared<SettingStepNotify>(route::ScanSolutionControl::scan_solution_notify_name_,
                                                      ControlId());
    return notify;
}

SendScanSolutionResultToFrontend::SendScanSolutionResultToFrontend(
    std::shared_ptr<command::ScanSolutionCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> SendScanSolutionResultToFrontend::ComposeResult(std::string& failure) {
    const auto result = route::ModelsReplyText(scan::ScanCommonGuid::SensorPointSpacing_, true, failure);
    // Without a reply text there is no result, and the per-device models below are left alone.
    if (!result) {
        return std::nullopt;
    }
    // The per-device models follow the settings too; they are not part of the reply.
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* jobs = route::RunningModule<job::JobManager>();
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    // A missing manager or default job only skips the per-device refresh; the result composed
    // above is still returned.
    if (scanParameters != nullptr && settings != nullptr && job) {
        std::vector<std::string> devices;
        {
            // The enabled device ids are copied under the lock and the models are updated after
            // its release, so no model call runs while this function holds the settings.
            auto lock = settings->Lock();
            for (const auto& [device, entry] : settings->MatrixEditTable) {
                if (entry.enabled) {
                    devices.push_back(device);
                }
            }
        }
        for (const std::string& device : devices) {
            if (const auto model = scanParameters->GetParameterModelByGuid(
                    job->GetGuid(), scan::ScanCommonGuid::SensorPointSpacing_, device)) {
                model->UpdateSettingToParameter();
            }
        }
    }
    return result;
}

std::string SendScanSolutionResultToFrontend::ReplyText(const std::string& result) {
    command::ScanSolutionCmd reply(kSolutionReplyGuid);
    reply.parameter_serialize_string = result;
    // The reply carries the requester's run-time GUID, which lets the frontend match it to its
    // request.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanSolutionControl::scan_solution_notify_name_ = "DD3469E3-F3E5-4D76-98DF-363216A3D2CF";

ScanSolutionControl::ScanSolutionControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void ScanSolutionControl::VekControlLogic() {
    // The cast gives null for any other command type. SendResultMsgToFrontend tests the same
    // pointer, so it answers such a request with an error instead of posting the reply visitor.
    request_ = std::dynamic_pointer_cast<command::ScanSolutionCmd>(command);
    if (!request_) {
        FailControl("the request is not a point-spacing command");
        return;
    }
    PostVisitor(std::make_shared<ScanSolutionGlobalVekVisitor>(request_, control_run_time_guid));
    AwaitOwnReport();
}

void ScanSolutionControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, scan_solution_notify_name_);
}

void ScanSolutionControl::Forward(const SettingStepNotify&) {
    auto assist = MakeCommandAs<command::ScanSolutionForAssistCmd>(kSolutionForAssistGuid);
    if (!assist) {
        FailControl("the point spacing cannot be forwarded; the other sensors were not changed");
        return;
    }
    // A GUID of its own, so that answers to an earlier request cannot count.
    assist->run_time_guid = NewCorrelationGuid();
    // Relies on VekControlLogic having stored request_ before the forward step is reached.
    assist->solution = request_->solution;
    const std::string text = CommandToText(*assist);
    if (text.empty()) {
        FailControl("the point spacing cannot be forwarded; the other sensors were not changed");
        return;
    }
    // Collecting starts before the command goes out, so even an immediate answer meets the GUID
    // and layout it is compared with.
    forward_answers_.Begin(assist->run_time_guid, layout, true, false);
    SendToOtherBackends(text);
    AwaitForward();
}

void ScanSolutionControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a point-spacing command");
        return;
    }
    PostVisitor(std::make_shared<SendScanSolutionResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
