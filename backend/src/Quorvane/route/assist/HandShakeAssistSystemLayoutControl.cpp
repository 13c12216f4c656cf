/*
 * Applies a layout received during the handshake and restarts the sensor into it. VekControl posts
 * the layout step, UpdateControl takes its result, and Answer ends the request once, whether by
 * result, error or replacement. The layout step and the restart step share one atomic flag, so the
 * restart step can see a write made after Answer ran.
 */
#include "Quorvane/route/assist/HandShakeAssistSystemLayoutControl.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/route/assist/AssistSystemLayoutControl.h"
#include "Quorvane/route/control/AssistControlBase.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/HandShakeSystemLayoutControl.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

const char* const kSystemLayoutForAssistGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";

}  // namespace

HandShakeSendAssistSystemLayoutResultToFrontend::HandShakeSendAssistSystemLayoutResultToFrontend(
    std::string runTimeGuid, bool result, std::shared_ptr<const std::atomic<bool>> written)
    : IModuleVisitor(EModuleTyp_Logic),
      run_time_guid_(std::move(runTimeGuid)),
      result_(result),
      written_(std::move(written)) {}

// Sends the reply before posting the restart step, so the desktop program is answered first. A
// reply that cannot be written becomes an error message, and the restart step is posted all the
// same.
void HandShakeSendAssistSystemLayoutResultToFrontend::PostUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    command::SystemLayoutForAssistCmd reply(kSystemLayoutForAssistGuid);
    reply.run_time_guid = run_time_guid_;
    reply.result = result_;
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, run_time_guid_, "the layout reply cannot be written");
    } else {
        route::SendToFrontend(text);
    }
    route::PostVisitor(std::make_shared<HandShakeLayoutRebootVekVisitor>(written_));
}

namespace route {

const std::string HandShakeAssistSystemLayoutControl::handshake_system_layout_assist_vek_notify_ =
    "F38E67B0-B14F-4C0A-B7E7-49E4889BFF69";

// Answer compares the role only with kFromFrontend, so every other value is handled like the main
// sensor's.
HandShakeAssistSystemLayoutControl::HandShakeAssistSystemLayoutControl(const std::string& ownDeviceId,
                                                                       std::uint8_t role)
    : own_device_id_(ownDeviceId), role_(role) {}

void HandShakeAssistSystemLayoutControl::VekControl() {
    if (!command) {
        // Also makes a later AbandonControl return early in Answer, which would otherwise
        // dereference the null command for the frontend role.
        answered_ = true;  // nothing to answer to
        RequestDestroySelf();
        return;
    }
    forwarded_guid_ = command->guid;
    forwarded_run_time_guid_ = command->run_time_guid;
    auto layout = std::dynamic_pointer_cast<command::SystemLayoutForAssistCmd>(command);
    if (!layout) {
        Answer("the command is not a system layout");
        return;
    }
    // Set before posting, so every later end of the request knows the settings may change. A
    // command of the wrong class never gets here and causes no restart.
    layout_posted_ = true;
    PostVisitor(std::make_shared<SystemLayoutAssistVekVisitor>(
        std::move(layout), ControlIdentity(), layout_written_, handshake_system_layout_assist_vek_notify_));
}

void HandShakeAssistSystemLayoutControl::UpdateControl(std::shared_ptr<IStateNotify> notify) {
    if (!notify || answered_) {
        return;
    }
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step == nullptr || step->control_id != ControlIdentity()) {
        return;
    }
    if (step->GetNotifyName() == handshake_system_layout_assist_vek_notify_) {
        // A notice that carries no failure text counts as success.
        const auto* done = dynamic_cast<const AssistStepNotify*>(step);
        Answer(done != nullptr ? done->failure : std::string());
    }
}

void HandShakeAssistSystemLayoutControl::AbandonControl() {
    Answer("replaced by a newer request before it finished");
}

void HandShakeAssistSystemLayoutControl::Answer(const std::string& failure) {
    if (answered_) {
        return;
    }
    // Set before anything is sent, so a step result arriving after AbandonControl cannot cause a
    // second answer or restart step.
    answered_ = true;
    if (!failure.empty()) {
        spdlog::error("handshake layout on sensor {}: {}", own_device_id_, failure);
    }
    if (role_ == kFromFrontend) {
        if (failure.empty()) {
            // The reply goes first; the restart ends the control.
            PostVisitor(std::make_shared<HandShakeSendAssistSystemLayoutResultToFrontend>(
                forwarded_run_time_guid_, true, layout_written_));
            // Leaves without RequestDestroySelf and without the restart step below, because the
            // reply visitor posts that step itself.
            return;
        }
        SendFrontendError(*command, forwarded_run_time_guid_, failure);
    } else if (failure.empty()) {
        // The main sensor hears only of a layout that was taken; its own
        // bounded wait ends the request otherwise.
        const std::string text =
            AssistControlBase::AnswerText(own_device_id_, forwarded_guid_, forwarded_run_time_guid_, {});
        if (!text.empty()) {
            SendToMainBackend(text);
        }
    }
    // A place that reached the settings, or may still reach them from the
    // step already posted, takes effect only through a restart.
    if (layout_posted_) {
        // With role 1 replaced after posting, for example, the error goes out first, then this
        // step, then the control leaves.
        PostVisitor(std::make_shared<HandShakeLayoutRebootVekVisitor>(layout_written_));
    }
    RequestDestroySelf();
}

}  // namespace route
}  // namespace Quorvane
