#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::command::CommandObjectType {

// Steps of a command, appended to its trace as it moves between the threads.
enum CommandState : std::uint8_t {
    CREATED = 0,
    NET_REQUEST = 1,
    NET_STATUS_REPLY = 2,
    NET_RESULT_REPLY = 3,
    NET_SUB = 4,
    // Created from a message-pack publication; the traffic log prints no text for it.
    NET_SUB_PACK = 5,
    LOGIC_FINISH = 6,
    FINISHED = 8,
};

// Channel class of a command in the command manager.
enum CmdNetType : std::uint8_t {
    INTERNAL = 0,
    NET_WRITE = 1,
    NET_READ = 2,
};

// What the sync indication beside the exclusive channel shows.
enum CommandSyncInfo : std::uint8_t {
    SYNCHRONIZING = 0,
    SYNC_SUCCESS = 1,
    SYNC_CLEARED = 2,
    SYNC_FAILED = 3,
};

// One tool of the tool lists the panels show.
struct ToolInfo {
    std::string name;
    std::string description;
    std::string guid;
    std::string text;
    std::uint32_t show_index = 0;
    std::int32_t state = 0;
};

// The command monitor's entries: a command the program holds, a network
// command of the run, and a camera-image publication.
struct CmdInfo {
    std::string guid;
    std::string run_time_guid;
    std::string name;
    CommandState state = CREATED;
};

struct CmdMonitorMetaInfo {
    std::string guid;
    std::string run_time_guid;
    std::string name;
    CmdNetType net_type = INTERNAL;
    CommandState state = CREATED;
};

struct CaptureCmdInfo : CmdInfo {};

// The traffic log's text of a step; empty for values without one.
const char* CommandStateText(CommandState state);

}  // namespace Quorvane::command::CommandObjectType
