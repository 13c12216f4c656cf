/*
 * Runs a request in the logic step and records whether its answer was readable. RunLogic hands the
 * result to ReadChecked, which stores the verdict of the derived class's ReadResult in
 * reply_read_. Commands that read their reply in the GUI step call BeginResult there instead.
 */
#include "command/ResultReadingCommand.h"

#include "command/CommandSteps.h"

#include <json/value.h>

#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

ResultReadingCommand::ResultReadingCommand(std::string guid, std::int32_t group, std::string name,
                                           std::string description)
    : VekCommand(std::move(guid), group, std::move(name), std::move(description)) {
    SetNeedRunLogic(true);
    SetNetType(NET_WRITE);
}

bool ResultReadingCommand::ConvertToJsonValue(Json::Value& value) const {
    if (!VekCommand::ConvertToJsonValue(value)) {
        return false;
    }
    WriteRequestKeys(value);
    return true;
}

void ResultReadingCommand::RunLogic() {
    RunRequestLogic([this](const Json::Value& result) { ReadChecked(result); });
}

bool ResultReadingCommand::BeginResult(Json::Value& root) {
    // The step is marked before parsing, so it counts as finished even when the reply is missing
    // or broken.
    AppendStep(FINISHED);
    const auto reply = GetReplyText();
    return ParseReply(reply.get(), root, MaxAnswerBytes());
}

bool ResultReadingCommand::ReadResult(const Json::Value& /*result*/) {
    return true;
}

void ResultReadingCommand::ReadChecked(const Json::Value& result) {
    reply_read_ = ReadResult(result);
}

}  // namespace Quorvane::command
