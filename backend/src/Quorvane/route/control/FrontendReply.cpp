#include "Quorvane/route/control/FrontendReply.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

namespace Quorvane::route {
namespace {

constexpr std::uint8_t kErrorLevel = 2;
constexpr std::int32_t kErrorCode = -1;

void WriteError(Json::Value& reply, const std::string& reason, std::int32_t errorCode = kErrorCode) {
    error::ErrorMsg error;
    error.error_level = kErrorLevel;
    error.error_code = errorCode;
    error.error_msg = reason;
    Json::Value errorValue(Json::objectValue);
    error.ConvertToJsonValue(errorValue);
    reply["error"] = errorValue;
}

}  // namespace

void SendFrontendError(const command::Command& request, const std::string& requestRunTimeGuid,
                       const std::string& reason) {
    Json::Value reply;
    request.ConvertToJsonValue(reply);
    reply["run_time_guid"] = requestRunTimeGuid;
    WriteError(reply, reason);
    SendToFrontend(utility::JsonToStdString(reply));
}

void SendFrontendError(const std::string& requestText, const std::string& reason, std::int32_t errorCode) {
    const auto [guid, runTimeGuid] = command::CmdUtility::GetCmdGuid(requestText);
    Json::Value reply(Json::objectValue);
    reply["guid"] = guid;
    reply["run_time_guid"] = runTimeGuid;
    WriteError(reply, reason, errorCode);
    SendToFrontend(utility::JsonToStdString(reply));
}

}  // namespace Quorvane::route
