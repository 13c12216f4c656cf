#include "Quorvane/route/control/AssistControlBase.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane {
namespace {

const char* const kAssistSettingNotifyGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";

}  // namespace

AssistStepNotify::AssistStepNotify(std::string name, std::string controlId, std::string why, std::string ext)
    : ControlWorkNotify(std::move(name), std::move(controlId), std::move(why)), extension(std::move(ext)) {}

namespace route {

AssistControlBase::AssistControlBase(const std::string& ownDeviceId, const std::string& finishNotifyName)
    : own_device_id(ownDeviceId), finish_notify_name_(finishNotifyName) {}

void AssistControlBase::VekControl() {
    if (!command) {
        // Nothing to answer to: the run-time state only installs a control
        // with its command.
        RequestDestroySelf();
        return;
    }
    feed_back_run_time_guid = command->run_time_guid;
    feed_back_cmd_guid = command->guid;
    std::string refusal;
    try {
        refusal = StartWork();
    } catch (const std::exception& error) {
        refusal = error.what();
    }
    if (!refusal.empty()) {
        // The main sensor learns of a failure only by the missing answer.
        DropUnanswered();
    }
}

void AssistControlBase::UpdateControl(std::shared_ptr<IStateNotify> notify) {
    if (!notify || answered_) {
        return;
    }
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step == nullptr || step->control_id != ControlIdentity() ||
        step->GetNotifyName() != finish_notify_name_) {
        return;
    }
    const auto* done = dynamic_cast<const AssistStepNotify*>(step);
    if (done != nullptr && !done->failure.empty()) {
        DropUnanswered();
        return;
    }
    AnswerMain(done != nullptr ? done->extension : std::string());
}

void AssistControlBase::AnswerMain(const std::string& extension) {
    if (answered_) {
        return;
    }
    answered_ = true;
    const std::string text =
        AnswerText(own_device_id, feed_back_cmd_guid, feed_back_run_time_guid, extension);
    if (!text.empty()) {
        SendToMainBackend(text);
    }
    RequestDestroySelf();
}

void AssistControlBase::DropUnanswered() {
    if (answered_) {
        return;
    }
    answered_ = true;
    RequestDestroySelf();
}

std::string AssistControlBase::AnswerText(const std::string& deviceId, const std::string& commandGuid,
                                          const std::string& runTimeGuid, const std::string& extension) {
    command::AssistSettingNotifyCmd answer(kAssistSettingNotifyGuid);
    answer.device_id = deviceId;
    answer.feed_back_cmd_guid = commandGuid;
    answer.feed_back_cmd_run_time_guid = runTimeGuid;
    answer.ext_str = extension;
    return CommandToText(answer);
}

std::optional<std::uint32_t> AssistControlBase::ModuleFps(double fps) {
    if (!std::isfinite(fps) || fps < 0.0 ||
        fps >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(fps);
}

}  // namespace route
}  // namespace Quorvane
