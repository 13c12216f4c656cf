#pragma once

#include "command/VekCommand.h"
#include "common/utility/Module.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane::command {

// A pending command and the channel it was sent on.
struct CmdMeta {
    std::shared_ptr<VekCommand> command;
    CommandObjectType::CmdNetType net_type = CommandObjectType::INTERNAL;
};

// Tracks the commands sent and not yet finished: one exclusive command at a
// time, any number of internal and parallel ones. Writes one traffic-log
// line per step of a command and shows the exclusive channel's sync state.
// Its one mutex guards its maps only: no callback or handler runs under it.
class CommandManager : public utility::Module<CommandManager> {
public:
    using BusyHandler = std::function<void()>;
    // Routes of SendCommand.
    static constexpr std::uint8_t kLogicRoute = 0;
    static constexpr std::uint8_t kGuiRoute = 1;
    // The exclusive command that is never announced as synchronising.
    static constexpr const char* kResetCommandStateGuid = "D46E584C-B3BF-4A40-808F-D5F326D4BCE3";

    bool SendCommand(const std::shared_ptr<VekCommand>& command, std::uint8_t route,
                     BusyHandler handler = {});
    // The exclusive command first, then the parallel, then the internal ones.
    std::shared_ptr<VekCommand> FindCommandByRunTimeGuid(const std::string& runTimeGuid) const;
    bool SetBusyHandler(BusyHandler handler, std::vector<std::string> allowedGuids);
    bool CheckChannelIdle(std::uint8_t netType, bool consume, const std::string& guid);
    // The completion callback's body, after every step of a sent command.
    void OnCommandFinished(std::uint8_t netType, const std::string& runTimeGuid,
                           VekCommand::ResultInfo result);

    // Forgets the pending exclusive command when it is of that class and
    // leaves every other one; true when one was dropped.
    bool DropExclusiveCommand(const std::string& guid);
    // Forgets every pending command, the busy handler and the allowed GUIDs
    // (the hub's DestoryAllCmdInCmdManager and module shut-down).
    void OnShutDown() override;

    // No command hangs: a network command without a status answer within
    // the first limit after its request, or without its result within the
    // second after the last answer, ends as failed (logic thread, each frame).
    void SetReplyTimeouts(std::chrono::milliseconds status, std::chrono::milliseconds result);
    std::size_t ExpireOverdueCommands(VekCommand::Clock::time_point now);

    std::size_t GetPendingCount() const;

private:
    friend class utility::Module<CommandManager>;
    CommandManager() = default;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<CmdMeta>> internal_commands_;
    std::unordered_map<std::string, std::shared_ptr<CmdMeta>> parallel_commands_;
    std::shared_ptr<CmdMeta> exclusive_command_;
    BusyHandler busy_handler_;
    std::vector<std::string> allowed_guids_;
    std::chrono::milliseconds status_timeout_{5000};
    std::chrono::milliseconds result_timeout_{60000};
};

// No exclusive command is pending, so an edit may be sent (a stored busy
// handler runs instead); false while the manager is not running.
bool IsExclusiveChannelIdle();

}  // namespace Quorvane::command
