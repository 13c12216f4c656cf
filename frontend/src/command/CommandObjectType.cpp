#include "command/CommandObjectType.h"

namespace Quorvane::command::CommandObjectType {

const char* CommandStateText(CommandState state) {
    switch (state) {
        case CREATED:
            return "CREATED";
        case NET_REQUEST:
            return "NET_REQUEST";
        case NET_STATUS_REPLY:
            return "NET_STATUS_REPLY";
        case NET_RESULT_REPLY:
            return "NET_RESULT_REPLY";
        case NET_SUB:
            return "NET_SUB";
        case LOGIC_FINISH:
            return "LOGIC_FINISH";
        case FINISHED:
            return "FINISHED";
        default:
            return "";
    }
}

}  // namespace Quorvane::command::CommandObjectType
