/*
 * Moves a command from request to end by a recorded trace of steps, which also decides what a
 * logic run does. A request command sends while its trace is at CREATED, and reads the answer once
 * both the status and the result reply are recorded; a publication command has only the reading
 * half. Either then raises the UI flag, and FinishUI closes the trace. Trace, reply, callback and
 * failure share one mutex, while the two work flags are atomics outside it.
 */
#include "command/VekCommand.h"

#include "common/desktop/TextUtility.h"
#include "common/utility/LongJsonText.h"
#include "shell/LogicModule.h"

#include <json/value.h>

#include <algorithm>
#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

VekCommand::VekCommand(std::string guid, std::int32_t group, std::string name, std::string description)
    : cmd::Command(std::move(guid), group, std::move(name), std::move(description)) {}

VekCommand::~VekCommand() = default;

void VekCommand::UpdateUI() {}

void VekCommand::RunLogic() {}

bool VekCommand::IsNeedUpdateUI() const {
    return need_update_ui_.load();
}

void VekCommand::SetNeedUpdateUI(bool need) {
    need_update_ui_ = need;
}

void VekCommand::FinishUpdateUI() {
    need_update_ui_ = false;
}

bool VekCommand::IsNeedRunLogic() const {
    return need_run_logic_.load();
}

void VekCommand::SetNeedRunLogic(bool need) {
    need_run_logic_ = need;
}

void VekCommand::FinishRunLogic() {
    need_run_logic_ = false;
}

void VekCommand::AppendStep(CommandState state) {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    result_.steps.push_back(state);
    // Only network steps count as progress; local ones such as LOGIC_FINISH leave the time alone,
    // so they cannot hide a silent backend.
    if (state == NET_REQUEST || state == NET_STATUS_REPLY || state == NET_RESULT_REPLY) {
        last_progress_ = Clock::now();
    }
}

void VekCommand::SetSendStatus(bool sent) {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    result_.send_status = sent;
}

VekCommand::ResultInfo VekCommand::GetResultInfo() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return result_;
}

std::vector<CommandState> VekCommand::GetSteps() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return result_.steps;
}

CommandState VekCommand::GetLastStep() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return result_.steps.empty() ? CREATED : result_.steps.back();
}

bool VekCommand::HasStep(CommandState state) const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return std::find(result_.steps.begin(), result_.steps.end(), state) != result_.steps.end();
}

void VekCommand::SetReplyText(std::shared_ptr<std::string> reply) {
    // The null tree also drops one left from an earlier reply, which would not belong to this
    // text.
    SetReplyText(std::move(reply), nullptr);
}

void VekCommand::SetReplyText(std::shared_ptr<std::string> reply, std::shared_ptr<Json::Value> parsed) {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    reply_ = std::move(reply);
    reply_parsed_ = std::move(parsed);
}

std::shared_ptr<std::string> VekCommand::GetReplyText() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return reply_;
}

void VekCommand::SetFinishCallback(FinishCallback callback) {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    callback_ = std::move(callback);
}

bool VekCommand::HasFinishCallback() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return static_cast<bool>(callback_);
}

// The callback is copied, not moved out, so it stays set and a second call runs it again. As the
// mutex is free by then, it may also use this command's own getters.
void VekCommand::CallFinishCallback() {
    FinishCallback callback;
    ResultInfo copy;
    {
        std::lock_guard<std::mutex> lock(reply_mutex_);
        callback = callback_;
        copy = result_;
    }
    // Outside the lock: the callback takes the command manager's mutex.
    if (callback) {
        callback(std::move(copy));
    }
}

// The first reason wins here, whereas EndAsFailed overwrites it.
void VekCommand::MarkFailed(const std::string& reason) {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    if (!failed_) {
        failed_ = true;
        failure_text_ = reason;
    }
}

bool VekCommand::EndAsFailed(const std::string& reason) {
    {
        // Check and append happen under one lock, so of two callers only one gets true and
        // FINISHED is added once.
        std::lock_guard<std::mutex> lock(reply_mutex_);
        if (!result_.steps.empty() && result_.steps.back() == FINISHED) {
            return false;
        }
        failed_ = true;
        failure_text_ = reason;
        result_.steps.push_back(FINISHED);
    }
    need_run_logic_ = false;
    need_update_ui_ = false;
    return true;
}

bool VekCommand::IsFailed() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return failed_;
}

std::string VekCommand::GetFailureText() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return failure_text_;
}

VekCommand::Clock::time_point VekCommand::GetLastProgress() const {
    std::lock_guard<std::mutex> lock(reply_mutex_);
    return last_progress_;
}

std::size_t VekCommand::MaxAnswerBytes() const {
    return utility::kMaxJsonTextBytes;
}

// Meant to be run repeatedly. The first run sends, and the LOGIC_FINISH it appends keeps later
// runs from sending again; a run before both replies are there only appends another LOGIC_FINISH.
void VekCommand::RunRequestLogic(const std::function<void(const Json::Value& result)>& readResult) {
    if (GetLastStep() == CREATED) {
        Json::Value request(Json::objectValue);
        if (ConvertToJsonValue(request) && logic::LogicModule::IsStartedUp() &&
            !logic::LogicModule::IsDestroyed()) {
            logic::LogicModule::Instance().SendRequestJson(GetRunTimeGuid(),
                                                           utility::desktop::JsonToStdString(request));
        }
    } else if (HasStep(NET_STATUS_REPLY) && HasStep(NET_RESULT_REPLY)) {
        std::shared_ptr<std::string> reply;
        std::shared_ptr<Json::Value> value;
        {
            std::lock_guard<std::mutex> lock(reply_mutex_);
            reply = reply_;
            // Read once: the tree is not kept beside the text.
            value = std::move(reply_parsed_);
        }
        // Without a ready tree the text is parsed here, within the command's own size limit. If
        // that fails, value stays null and readResult is skipped, but the command still goes on to
        // the GUI thread.
        if (reply && !value) {
            auto [parsed, fresh] = utility::LongStdStringToJson(*reply, MaxAnswerBytes());
            if (parsed) {
                value = std::move(fresh);
            }
        }
        if (reply && value) {
            // Looking up a key in an array or a plain value is an error in JsonCpp, hence the
            // check first.
            if (value->isObject()) {
                // On a non-const value this lookup adds a null "error" member when there is none,
                // so readResult sees one.
                const Json::Value& error = (*value)["error"];
                // A result that reports an error is no success, whatever else it holds.
                if (error.isObject() && error["error_level"].isIntegral() &&
                    error["error_level"].asInt64() != 0) {
                    error_.ConvertFromJsonValue(error);
                    MarkFailed(error["error_msg"].isString() ? error["error_msg"].asString()
                                                             : std::string("error without a text"));
                }
                if (readResult) {
                    readResult(*value);
                }
            }
        }
        // The logic flag is lowered before the UI flag is raised, so the command is not marked for
        // both threads at once.
        FinishRunLogic();
        SetNeedUpdateUI(true);
    }
    AppendStep(LOGIC_FINISH);
}

void VekCommand::RunPublicationLogic(
    const std::function<void(const std::string& publication)>& readPublication) {
    // Either kind of publication step will do; until one is recorded, the flags stay as they are
    // and only LOGIC_FINISH is added.
    if (HasStep(NET_SUB) || HasStep(NET_SUB_PACK)) {
        const std::shared_ptr<std::string> reply = GetReplyText();
        if (reply && readPublication) {
            readPublication(*reply);
        }
        FinishRunLogic();
        SetNeedUpdateUI(true);
    }
    AppendStep(LOGIC_FINISH);
}

void VekCommand::FinishUI() {
    // The trace is closed before the flag drops, so whoever sees the flag cleared by this call
    // finds FINISHED already recorded.
    AppendStep(FINISHED);
    FinishUpdateUI();
}

}  // namespace Quorvane::command
