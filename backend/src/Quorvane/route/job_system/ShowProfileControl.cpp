/*
 * Changes which profiles are displayed and answers the desktop program with the resulting display
 * state. The control posts a visitor that edits the display settings in the core module and
 * reports through a notice bearing the control's run-time GUID. That notice ends the wait and,
 * when it holds no failure, finishes the control. A second visitor then builds the reply from the
 * current display instead of echoing the request. Both visitors keep a flag that lets only their
 * first result out.
 */
#include "Quorvane/route/job_system/ShowProfileControl.h"

#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/ProfileShowReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

constexpr const char* kShowProfileCmdGuid = "F9D4DF9B-022B-4F7A-BA06-EE660972A84B";
constexpr std::uint32_t kCombinedView = 0;
constexpr std::uint32_t kSensorView = 1;
// The surface scan mode shows at most the one profile a request names.
constexpr std::int32_t kSurfaceScanMode = 2;

}  // namespace

ShowProfileToGlobalVekVisitor::ShowProfileToGlobalVekVisitor(std::shared_ptr<command::ShowProfileCmd> cmd,
                                                             std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), command_(std::move(cmd)), control_id_(std::move(controlId)) {}

void ShowProfileToGlobalVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || reported_) {
        return;
    }
    try {
        Apply();
    } catch (const std::exception& error) {
        // If Apply has already reported before it throws, this report is dropped and the first one
        // stands.
        Report(std::string("the profile display could not be changed: ") + error.what());
    }
}

void ShowProfileToGlobalVekVisitor::Apply() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr || !command_) {
        Report("the core settings do not run");
        return;
    }
    {
        auto lock = settings->Lock();
        setting::ProfileDisplaySetting& display = settings->ProfileDisplay;
        // In this mode the flags are cleared before the request is applied. With Top shown, a
        // request to show Bottom leaves Bottom alone, while in other modes both would be shown. A
        // request to hide a profile leaves none shown.
        if (settings->ScanModel == kSurfaceScanMode) {
            display.top_show = display.bottom_show = display.top_and_bottom_show = false;
            for (auto& sensor : display.sensors) {
                std::get<3>(sensor) = false;
            }
        }
        profile_type = command_->profile_type;
        const std::string& name = command_->profile_name;
        const bool show = command_->profile_show;
        // The combined view knows three fixed names, and the sensor view compares the name with
        // the sensor ids. A name or type that matches nothing sets no flag, yet the steps below
        // still run and success is reported.
        if (profile_type == kCombinedView) {
            if (name == "Top") {
                display.top_show = show;
            } else if (name == "Bottom") {
                display.bottom_show = show;
            } else if (name == "Top+Bottom") {
                display.top_and_bottom_show = show;
            }
        } else if (profile_type == kSensorView) {
            // An id listed twice changes every entry of it.
            for (auto& sensor : display.sensors) {
                // Element 0 of the tuple is the id that the request names, and element 3 is the
                // flag that shows or hides the profile.
                if (std::get<0>(sensor) == name) {
                    std::get<3>(sensor) = show;
                }
            }
        }
        display.source_tool.clear();
    }
    // The settings lock ended with the block above, so the flush and the notice run without this
    // method holding it. A front-end project that does not run is no failure.
    if (auto* frontend = route::RunningModule<FrontendProject>()) {
        frontend->FlushProfileShowControlInfo();
    }
    Report({});
}

EModuleTyp ShowProfileToGlobalVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

void ShowProfileToGlobalVekVisitor::OnDropped() {
    // Past the core module the work is done; a device without the batch
    // module has nothing more to do.
    Report(cur_module_ == EModuleTyp_Core ? std::string()
                                          : "the profile display did not reach the core module");
}

void ShowProfileToGlobalVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    // Set before the notice is sent, so an exception from sending cannot lead to a second notice
    // through the handler in PreUpdate.
    reported_ = true;
    auto notify = std::make_shared<SettingStepNotify>(route::ShowProfileControl::show_profile_notify_name_,
                                                      control_id_);
    notify->failure = failure;
    route::NotifyHub(std::move(notify));
}

SendShowProfileStateVekResultToFrontend::SendShowProfileStateVekResultToFrontend(
    std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Core), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendShowProfileStateVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    try {
        if (route::RunningModule<setting::CoreSettingManager>() == nullptr) {
            Answer("the core settings do not run");
            return;
        }
        Json::Value displayJson(Json::objectValue);
        if (!route::WriteProfileShowControl(displayJson)) {
            Answer("the profile display cannot be written");
            return;
        }
        command::ShowProfileCmd reply(kShowProfileCmdGuid);
        reply.run_time_guid = request_run_time_guid_;
        reply.project_info = std::make_shared<std::string>(utility::JsonToStdString(displayJson));
        const std::string text = route::CommandToText(reply);
        if (text.empty()) {
            Answer("the reply cannot be written");
            return;
        }
        // Set before sending, so an exception from SendToFrontend cannot make Answer send an error
        // behind a reply that may already have left.
        answered_ = true;
        route::SendToFrontend(text);
    } catch (const std::exception& error) {
        Answer(error.what());
    }
}

// Serves the failures only; the successful reply is sent by PreUpdate itself. The error goes out
// under the run-time GUID of the request, like the normal reply.
void SendShowProfileStateVekResultToFrontend::Answer(const std::string& failure) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("show profile reply: {}", failure);
    command::ShowProfileCmd request(kShowProfileCmdGuid);
    route::SendFrontendError(request, request_run_time_guid_, failure);
}

namespace route {

const std::string ShowProfileControl::show_profile_notify_name_ = "F0A13AA1-2222-4CE2-9A5A-9D5070EECBA9";

void ShowProfileControl::VekControlLogic() {
    const auto request = std::dynamic_pointer_cast<command::ShowProfileCmd>(command);
    if (!request) {
        FailControl("not a show-profile request; the display is unchanged");
        return;
    }
    // The wait is opened before the visitor is posted, so its report cannot come in ahead of the
    // wait.
    AwaitOwnReport();
    PostVisitor(std::make_shared<ShowProfileToGlobalVekVisitor>(request, control_run_time_guid));
}

void ShowProfileControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const SettingStepNotify*>(notify.get());
    // Notices of another kind, name or control are passed over without touching the wait, so the
    // outcome of one show-profile request cannot finish another.
    if (step == nullptr || step->GetNotifyName() != show_profile_notify_name_ ||
        step->control_id != control_run_time_guid) {
        return;
    }
    StopOwnWait();
    if (!step->failure.empty()) {
        FailControl(step->failure);
        return;
    }
    ToFinishControlLogic();
}

void ShowProfileControl::SendResultMsgToFrontend() {
    // Only the run-time GUID is handed on, because the visitor writes the display state anew when
    // it reaches the core module.
    PostVisitor(std::make_shared<SendShowProfileStateVekResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
