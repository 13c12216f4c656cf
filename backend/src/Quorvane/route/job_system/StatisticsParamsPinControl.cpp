/*
 * Pins or unpins one output of a tool in the current job and tells the desktop program whether
 * that worked. The control posts a visitor that sets the flag in the core module and then
 * refreshes the tool, the statistics and the settings. Its notice brings the result back, and the
 * control stores it before the wait ends, because the reply visitor is built from it. A tool
 * re-run is posted after the reply.
 */
#include "Quorvane/route/job_system/StatisticsParamsPinControl.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "common/scan/ScanCommonGuid.h"

#include <exception>

namespace Quorvane {
namespace {

const char* const kNoCurrentJob = "there is no current job to pin an output of";

}  // namespace

// Carries two separate outcomes: a non-empty why is a failure, while pinned false with an empty
// why means that the work ran but found no such output.
StatisticsParamsVekNotify::StatisticsParamsVekNotify(std::string controlId, bool pinned, std::string why)
    : ControlWorkNotify(route::StatisticsParamsPinControl::statistics_params_vek_notify_,
                        std::move(controlId), std::move(why)),
      result(pinned) {}

StatisticsParamsVekVisitor::StatisticsParamsVekVisitor(
    std::shared_ptr<command::StatisticsParamsPinCmd> request, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), request_(std::move(request)), control_id_(std::move(controlId)) {}

void StatisticsParamsVekVisitor::PreUpdate() {
    // Checking reported_ here as well keeps a second pass through the core module from pinning and
    // refreshing again.
    if (cur_module_ != EModuleTyp_Core || reported_) {
        return;
    }
    auto* jobs = route::RunningModule<job::JobManager>();
    // Pin relies on these checks: it uses the job manager, the default job and request_ without
    // testing them again.
    if (jobs == nullptr || !jobs->GetDefaultJob() || !request_) {
        Report(false, kNoCurrentJob);
        return;
    }
    // An exception from the tool or the managers becomes a failure report, so the control does not
    // wait for a notice that never comes.
    try {
        Report(Pin(), {});
    } catch (const std::exception& error) {
        Report(false, error.what());
    }
}

// Returns whether the output was found and updated, not the pin state: a request with
// tool_param_pin false on an existing output clears the pin and returns true.
bool StatisticsParamsVekVisitor::Pin() {
    const auto job = route::RunningModule<job::JobManager>()->GetDefaultJob();
    const auto tool = job->GetToolByRunTimeGuid(request_->tool_runtime_guid);
    const auto output =
        tool ? tool->GetOutputParameterByRunTimeGuid(request_->tool_param_runtime_guid) : nullptr;
    // An unknown tool GUID and an unknown output GUID both end here, before anything has been
    // changed.
    if (!output) {
        return false;
    }
    output->SetPin(request_->tool_param_pin);
    // The statistics read the flag from the output's value.
    if (const auto value = tools::ParameterUtility::GetOutputValueParameter(output)) {
        value->SetPin(request_->tool_param_pin);
    }
    // The refreshes follow both SetPin calls, so the tool and the statistics work with the new
    // flag.
    tool->CacheParamers();
    tool->UpdateParams();
    // The statistics and settings managers are optional: if one is not running its refresh is left
    // out and the pin still counts as done.
    if (auto* statistics = route::RunningModule<staticstics::StatusStaticsManager>()) {
        statistics->UpdateStatusStatics();
    }
    if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
        settings->UpdateSettings(scan::ScanCommonGuid::ToolsParameterChangGuid_);
    }
    return true;
}

void StatisticsParamsVekVisitor::OnDropped() {
    Report(false, "the pin did not reach the core module");
}

void StatisticsParamsVekVisitor::Report(bool result, std::string failure) {
    // The first report wins, so a later drop cannot replace the result of a finished pin with a
    // failure.
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<StatisticsParamsVekNotify>(control_id_, result, std::move(failure)));
}

StatisticsParamsPinCmdVekResultToFrontend::StatisticsParamsPinCmdVekResultToFrontend(
    std::shared_ptr<command::StatisticsParamsPinCmd> request, std::string requestRunTimeGuid, bool result)
    : FrontendReplyVisitor(std::move(request), std::move(requestRunTimeGuid)), result_(result) {}

// The reply holds the result handed over by the control and does not look at the output again. An
// empty return means it was sent.
std::string StatisticsParamsPinCmdVekResultToFrontend::Answer() {
    command::StatisticsParamsPinCmd reply(scan::ScanCommonGuid::StatisticsParamsPinGuid_);
    reply.run_time_guid = RequestRunTimeGuid();
    reply.tool_param_pin_result = result_;
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        return "the pin's result could not be written";
    }
    route::SendToFrontend(text);
    // Without a running project the answer still succeeds; there is just nothing to mark as
    // unsaved.
    if (auto* project = route::RunningModule<project::AppProject>()) {
        project->is_save_job = false;
    }
    return {};
}

namespace route {

const std::string StatisticsParamsPinControl::statistics_params_vek_notify_ =
    "B241D494-A872-4EE5-BB0F-2DF5FE1EE12B";

StatisticsParamsPinControl::StatisticsParamsPinControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void StatisticsParamsPinControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::StatisticsParamsPinCmd>(command);
    if (!request_) {
        FailControl("the request is not a statistics pin");
        return;
    }
    PostVisitor(std::make_shared<StatisticsParamsVekVisitor>(request_, control_run_time_guid));
    AwaitOwnReport();
}

void StatisticsParamsPinControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* done = dynamic_cast<const StatisticsParamsVekNotify*>(notify.get());
    // The result is taken only from this control's own notice and only while it is working, so a
    // late notice from another pin request cannot overwrite it.
    if (done != nullptr && done->control_id == control_run_time_guid && GetStage() == Stage::Working) {
        result_ = done->result;
    }
    // Comes after result_ is stored, since ending the wait leads on to the reply, which is built
    // from result_. The notify must not be null here, although the cast above would accept it.
    EndOnOwnWorkReport(*notify, statistics_params_vek_notify_);
}

void StatisticsParamsPinControl::SendResultMsgToFrontend() {
    // request_ stays null when the command was of another type, so the error is sent directly and
    // no re-run is posted.
    if (!request_) {
        SendErrorToTarget("the request is not a statistics pin");
        return;
    }
    PostVisitor(std::make_shared<StatisticsParamsPinCmdVekResultToFrontend>(request_, request_run_time_guid,
                                                                            result_));
    // Queued behind the answer in the core module.
    PostVisitor(std::make_shared<ToolReRunVisitor>());
}

}  // namespace route
}  // namespace Quorvane
