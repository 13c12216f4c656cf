/*
 * Keeps track of sent commands until they finish: one slot for NET_WRITE and a map by run-time
 * GUID for each of NET_READ and INTERNAL. SendCommand records a command, gives it a callback and
 * queues it. Each call of that callback arrives in OnCommandFinished, which logs the steps so far
 * and removes the entry once the last step is FINISHED. ExpireOverdueCommands sends silent
 * commands down the same path. Signals, callbacks and busy handlers run after mutex_ is released,
 * because they may call back into the manager and the mutex is not recursive.
 */
#include "command/CommandManager.h"

#include "common/desktop/ErrorObject.h"
#include "shell/LogicModule.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"

#include <QCoreApplication>

#include <algorithm>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// Guards each use of the hub's Instance(), so that commands sent or finished while the hub is not
// running merely go unannounced.
bool HubAlive() {
    return ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed();
}

// The level of the line written per step; a failed command gets a second entry at kFailureLevel.
constexpr error::ErrorObject::ErrorLevel kTrafficLevel = 1;
constexpr error::ErrorObject::ErrorLevel kFailureLevel = 2;

// The text is the lookup key in the "CommandManager" translation context, and is shown as it
// stands when no translation is loaded.
void EmitSync(CommandSyncInfo info, const char* text) {
    if (HubAlive()) {
        emit ui::UISignalsAndSlots::Instance().UpdateSyncInfo(
            info, QCoreApplication::translate("CommandManager", text));
    }
}

void EmitLog(error::ErrorObject::ErrorLevel level, const std::string& text) {
    if (HubAlive()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(
            error::ErrorObject(level, QString::fromStdString(text)));
    }
}

}  // namespace

// Returns true in every case, also for null and for an unknown route, so the result does not tell
// whether the command was queued. The run-time GUID must be set before the call, since it becomes
// the key and is copied into the callback.
bool CommandManager::SendCommand(const std::shared_ptr<VekCommand>& command, std::uint8_t route,
                                 BusyHandler handler) {
    if (!command) {
        return true;
    }
    auto meta = std::make_shared<CmdMeta>();
    meta->command = command;
    meta->net_type = command->GetNetType();
    const std::uint8_t netType = meta->net_type;
    const std::string runTimeGuid = command->GetRunTimeGuid();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A new entry replaces an old one without ending it: NET_WRITE has a single slot, and the
        // maps hold one command per run-time GUID. An unknown channel is not recorded, so its
        // steps are not logged either.
        switch (netType) {
            case INTERNAL:
                internal_commands_[runTimeGuid] = meta;
                break;
            case NET_READ:
                parallel_commands_[runTimeGuid] = meta;
                break;
            case NET_WRITE:
                exclusive_command_ = meta;
                break;
            default:
                break;
        }
        // Replaces the stored handler even when the new one is empty, so each send cancels a
        // handler that was waiting.
        busy_handler_ = std::move(handler);
        allowed_guids_.clear();
        // The callback reaches the manager through the module: a command that
        // outlives this manager (still queued at shut-down) then finds none,
        // or a newer one that does not know it.
        command->SetFinishCallback([netType, runTimeGuid](VekCommand::ResultInfo result) {
            // Captures the channel and the GUID but not the command: a shared pointer to the
            // command inside its own callback would keep it alive for good.
            if (CommandManager::IsStartedUp() && !CommandManager::IsDestroyed()) {
                CommandManager::Instance().OnCommandFinished(netType, runTimeGuid, std::move(result));
            }
        });
    }
    // Logs the state at sending. It comes after the lock is released, because the callback locks
    // mutex_, and before the push, so that this line is written before the receiving thread can
    // add steps.
    command->CallFinishCallback();
    if (route == kLogicRoute) {
        if (logic::LogicModule::IsStartedUp() && !logic::LogicModule::IsDestroyed()) {
            logic::LogicModule::Instance().PushCommand(command);
        }
    } else if (route == kGuiRoute) {
        if (ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed()) {
            ui::UICmdRouter::Instance().PushCommand(command);
        }
    }
    if (netType == NET_WRITE) {
        // The reset command skips only this announcement; its success or failure is still shown
        // when it finishes.
        if (command->GetGuid() != kResetCommandStateGuid) {
            EmitSync(SYNCHRONIZING, "Synchronizing...");
        }
        // Applies to the exclusive channel alone: a group 7 command on NET_READ emits nothing.
        if (command->GetGroup() == 7 && HubAlive()) {
            emit ui::UISignalsAndSlots::Instance().MeasureToolParamChanged();
        }
    }
    return true;
}

// Gives null for an unknown GUID, and also for a command that has finished, was replaced or was
// dropped.
std::shared_ptr<VekCommand> CommandManager::FindCommandByRunTimeGuid(const std::string& runTimeGuid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (exclusive_command_ && exclusive_command_->command->GetRunTimeGuid() == runTimeGuid) {
        return exclusive_command_->command;
    }
    for (const auto* map : {&parallel_commands_, &internal_commands_}) {
        const auto found = map->find(runTimeGuid);
        if (found != map->end()) {
            return found->second->command;
        }
    }
    return nullptr;
}

bool CommandManager::SetBusyHandler(BusyHandler handler, std::vector<std::string> allowedGuids) {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_handler_ = std::move(handler);
    allowed_guids_ = std::move(allowedGuids);
    return true;
}

// Tells whether a command may be sent on the channel. With consume set, a stored handler is used
// up by the first call that finds the channel idle: it is dropped unrun if guid is allowed,
// otherwise it runs and the answer is false. A busy channel leaves the handler in place.
bool CommandManager::CheckChannelIdle(std::uint8_t netType, bool consume, const std::string& guid) {
    BusyHandler handler;
    std::vector<std::string> allowed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reading and internal commands can always go out, NET_WRITE only while its slot is empty;
        // an unknown channel is never idle.
        const bool idle =
            netType == INTERNAL || netType == NET_READ || (netType == NET_WRITE && !exclusive_command_);
        if (!idle) {
            return false;
        }
        if (!busy_handler_ || !consume) {
            return true;
        }
        handler = std::move(busy_handler_);
        // A moved-from std::function is in an unspecified state, so it is emptied explicitly to
        // make the handler one-shot.
        busy_handler_ = nullptr;
        allowed = std::move(allowed_guids_);
        allowed_guids_.clear();
    }
    // An empty GUID names no class and therefore never counts as allowed.
    if (!guid.empty() && std::find(allowed.begin(), allowed.end(), guid) != allowed.end()) {
        return true;
    }
    handler();
    return false;
}

// Works from the command's own steps, not from the result. Steps of a command that is no longer
// recorded end at the null check below without a log line.
void CommandManager::OnCommandFinished(std::uint8_t netType, const std::string& runTimeGuid,
                                       VekCommand::ResultInfo /*result*/) {
    std::string text = "Msg Type:\t";
    std::shared_ptr<VekCommand> command;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto lookUp = [&](std::unordered_map<std::string, std::shared_ptr<CmdMeta>>& map) {
            const auto found = map.find(runTimeGuid);
            if (found == map.end()) {
                return;
            }
            // Copied out before the erase, which may free the entry; the log text below still
            // needs the command.
            command = found->second->command;
            if (command->GetLastStep() == FINISHED) {
                map.erase(found);
                finished = true;
            }
        };
        switch (netType) {
            case INTERNAL:
                text += "INTERNAL\n";
                lookUp(internal_commands_);
                break;
            case NET_READ:
                text += "NET_READ\n";
                lookUp(parallel_commands_);
                break;
            case NET_WRITE:
                text += "NET_WRITE\n";
                if (!exclusive_command_) {
                    return;
                }
                // After a replacement the slot holds another GUID. The old command then leaves the
                // new one untouched.
                if (exclusive_command_->command->GetRunTimeGuid() == runTimeGuid) {
                    command = exclusive_command_->command;
                    if (command->GetLastStep() == FINISHED) {
                        exclusive_command_.reset();
                        finished = true;
                    }
                }
                break;
            default:
                break;
        }
    }
    if (!command) {
        return;
    }
    const bool failed = finished && command->IsFailed();
    if (finished && netType == NET_WRITE) {
        if (failed) {
            EmitSync(SYNC_FAILED, "Synchronous...Failed");
        } else {
            EmitSync(SYNC_SUCCESS, "Synchronous...Success");
        }
    }
    text += "name:" + command->GetName() + "\n";
    text += "guid:" + command->GetGuid() + "\n";
    text += "run_time_guid:" + runTimeGuid + "\n";
    const std::string separator = "===>";
    for (const CommandState step : command->GetSteps()) {
        text += CommandStateText(step);
        text += separator;
    }
    // Cuts the last separator: "CREATED===>LOGIC_FINISH===>" loses its final "===>". It needs at
    // least one step, because erase throws when rfind finds nothing. A step without text leaves
    // its separator, so the line can still end in "===>".
    text.erase(text.rfind(separator));
    EmitLog(kTrafficLevel, text);
    if (failed) {
        EmitLog(kFailureLevel, "name:" + command->GetName() + "\nguid:" + command->GetGuid() +
                                   "\nrun_time_guid:" + runTimeGuid +
                                   "\nfailed:" + command->GetFailureText());
    }
}

// Frees the channel without a sync signal or a log line. The command itself is not ended, and its
// later steps find no entry.
bool CommandManager::DropExclusiveCommand(const std::string& guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!exclusive_command_ || !exclusive_command_->command ||
        exclusive_command_->command->GetGuid() != guid) {
        return false;
    }
    exclusive_command_.reset();
    return true;
}

void CommandManager::OnShutDown() {
    std::lock_guard<std::mutex> lock(mutex_);
    internal_commands_.clear();
    parallel_commands_.clear();
    exclusive_command_.reset();
    busy_handler_ = nullptr;
    allowed_guids_.clear();
}

void CommandManager::SetReplyTimeouts(std::chrono::milliseconds status, std::chrono::milliseconds result) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_timeout_ = status;
    result_timeout_ = result;
}

// Ends network commands that have been silent too long and returns how many. Internal commands
// have no limit. The commands are copied out first, because the finish callback locks mutex_ and
// removes entries from the containers read here.
std::size_t CommandManager::ExpireOverdueCommands(VekCommand::Clock::time_point now) {
    std::vector<std::shared_ptr<VekCommand>> network;
    std::chrono::milliseconds statusLimit{};
    std::chrono::milliseconds resultLimit{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        statusLimit = status_timeout_;
        resultLimit = result_timeout_;
        if (exclusive_command_) {
            network.push_back(exclusive_command_->command);
        }
        for (const auto& [guid, meta] : parallel_commands_) {
            network.push_back(meta->command);
        }
    }
    std::size_t expired = 0;
    for (const auto& command : network) {
        if (!command->IsNeedRunLogic()) {
            continue;
        }
        const bool status = command->HasStep(NET_STATUS_REPLY);
        const bool result = command->HasStep(NET_RESULT_REPLY);
        // Both answers have arrived, so what remains is the command's own logic step, which has no
        // limit.
        if (status && result) {
            continue;
        }
        const auto silent = now - command->GetLastProgress();
        std::string reason;
        // With limits of 5000 and 60000 ms, 5001 ms of silence without a status ends the command
        // and exactly 5000 does not; once the status is there, 6000 ms is still fine.
        if (!status && silent > statusLimit) {
            reason = "no status answer within " + std::to_string(statusLimit.count()) + " ms";
        } else if (status && silent > resultLimit) {
            reason = "no result within " + std::to_string(resultLimit.count()) + " ms of the last answer";
        }
        // Counted only when EndAsFailed accepts. The callback then takes the usual way through
        // OnCommandFinished, which reports the failure and frees the entry.
        if (!reason.empty() && command->EndAsFailed(reason)) {
            command->CallFinishCallback();
            ++expired;
        }
    }
    return expired;
}

std::size_t CommandManager::GetPendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return internal_commands_.size() + parallel_commands_.size() + (exclusive_command_ ? 1 : 0);
}

// Asking has an effect: it consumes a stored handler, and with the empty GUID no allowed entry can
// match. With the channel free and a handler stored, the first call runs it and gives false, the
// next gives true.
bool IsExclusiveChannelIdle() {
    return CommandManager::IsStartedUp() && !CommandManager::IsDestroyed() &&
           CommandManager::Instance().CheckChannelIdle(CommandObjectType::NET_WRITE, true, "");
}

}  // namespace Quorvane::command
