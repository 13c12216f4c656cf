#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {
namespace command {
class Command;
}

namespace route {

// Answers a desktop request that failed: the request's command with its
// run-time GUID and an error record holding the reason, sent to the desktop
// program like every control's answer.
void SendFrontendError(const command::Command& request, const std::string& requestRunTimeGuid,
                       const std::string& reason);
// The same for a request that did not even become a command: its "guid" and
// "run_time_guid" as far as the text gives them.
void SendFrontendError(const std::string& requestText, const std::string& reason, std::int32_t errorCode = -1);

}  // namespace route
}  // namespace Quorvane
