/*
 * Matches answers from the master and the assist sensors to the run that asked for them, and tells
 * when nobody is left to wait for. Begin or BeginFor opens a round and discards the one before;
 * Take and TakeText then check each incoming text against the round's GUID and its awaited
 * senders, while Complete and Silent read what is still open. A text that does not belong to the
 * round gives nullopt and changes nothing. Opening a round also clears the accepted master
 * commands, so they have to be set after it.
 */
#include "Quorvane/route/control/ControlAnswerCollector.h"

#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

namespace Quorvane::route {
namespace {

const char* const kMasterSettingNotifyGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
const char* const kAssistSettingNotifyGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";

// A missing member and one that is not text both read as empty, so callers need no type checks.
// The value passed in has to be a JSON object or null, since jsoncpp does not allow a key lookup
// on other types.
std::string TextMember(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string();
}

// The extension is JSON inside a text member and has to be parsed a second time. The result is an
// object or null, never an array or a number, so a key can be looked up in it.
Json::Value Extension(const Json::Value& answer) {
    Json::Value extension;
    const std::string text = TextMember(answer, "ext_str");
    if (text.empty() || !utility::ParseJsonText(text, extension) || !extension.isObject()) {
        return Json::Value();
    }
    return extension;
}

}  // namespace

// Without a running settings module the answer is no master, so nobody waits for one.
bool ControlAnswerCollector::LayoutHasMaster() {
    auto* settings = RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        return false;
    }
    auto lock = settings->Lock();
    return settings->sensor_layout_.master_existed;
}

void ControlAnswerCollector::Begin(const std::string& correlationGuid, const SensorLayoutInfoType& layout,
                                   bool awaitAssists, bool awaitMaster) {
    running_ = true;
    correlation_guid_ = correlationGuid;
    master_commands_.clear();
    // Asking for the master is not enough: the layout has to have one, or the round would wait for
    // an answer nobody sends.
    master_awaited_ = awaitMaster && LayoutHasMaster();
    master_answered_ = false;
    assists_.clear();
    if (awaitAssists) {
        for (const auto& [deviceId, entry] : std::get<3>(layout)) {
            // Disabled sensors get no entry, so they neither hold the round up nor have an answer
            // accepted.
            if (std::get<0>(entry)) {
                assists_[deviceId] = false;
            }
        }
    }
}

// Unlike Begin it takes the caller's word: the ids are not checked for being enabled, nor the
// settings for a master.
void ControlAnswerCollector::BeginFor(const std::string& correlationGuid,
                                      const std::set<std::string>& assists, bool awaitMaster) {
    running_ = true;
    correlation_guid_ = correlationGuid;
    master_commands_.clear();
    master_awaited_ = awaitMaster;
    master_answered_ = false;
    assists_.clear();
    for (const std::string& deviceId : assists) {
        assists_[deviceId] = false;
    }
}

void ControlAnswerCollector::Send(const std::string& text) {
    SendToOtherBackends(text);
}

// Afterwards Complete returns true, Silent is empty and late answers are refused.
void ControlAnswerCollector::Stop() {
    running_ = false;
    master_awaited_ = false;
    assists_.clear();
}

bool ControlAnswerCollector::Complete() const {
    if (!running_) {
        return true;
    }
    if (master_awaited_ && !master_answered_) {
        return false;
    }
    for (const auto& [deviceId, answered] : assists_) {
        if (!answered) {
            return false;
        }
    }
    return true;
}

// Lists who still owes an answer, for example "the master, assist sensor B".
std::string ControlAnswerCollector::Silent() const {
    if (!running_) {
        return {};
    }
    std::string silent;
    const auto add = [&silent](const std::string& who) { silent += (silent.empty() ? "" : ", ") + who; };
    if (master_awaited_ && !master_answered_) {
        add("the master");
    }
    for (const auto& [deviceId, answered] : assists_) {
        if (!answered) {
            add("assist sensor " + deviceId);
        }
    }
    return silent;
}

std::optional<ControlAnswer> ControlAnswerCollector::Take(const IStateNotify& notify) {
    if (notify.GetNotifyName() != CommonNotifyName::backend_request_notify_) {
        return std::nullopt;
    }
    const std::string* text = NotifyText(notify);
    return text != nullptr ? TakeText(*text) : std::nullopt;
}

std::optional<ControlAnswer> ControlAnswerCollector::TakeText(const std::string& text) {
    Json::Value answer;
    if (!running_ || text.empty() || !utility::ParseJsonText(text, answer) || !answer.isObject() ||
        TextMember(answer, "feed_back_cmd_run_time_guid") != correlation_guid_) {
        return std::nullopt;
    }
    const std::string guid = TextMember(answer, "guid");
    ControlAnswer counted;
    if (guid == kMasterSettingNotifyGuid) {
        // With no accepted commands set, any master answer of this run counts; otherwise it has to
        // name one of them, so that an answer to another command cannot end the wait.
        if (!master_awaited_ || master_answered_ ||
            (!master_commands_.empty() &&
             master_commands_.count(TextMember(answer, "feed_back_cmd_guid")) == 0)) {
            return std::nullopt;
        }
        master_answered_ = true;
        counted.from = ControlAnswer::From::Master;
        counted.extension = Extension(answer);
        const Json::Value& stamp = counted.extension["master_time_stamp"];
        // A stamp that is negative, fractional or text is passed over, but the answer still
        // counts.
        if (stamp.isUInt64()) {
            counted.master_time_stamp = stamp.asUInt64();
        }
        return counted;
    }
    if (guid == kAssistSettingNotifyGuid) {
        const auto device = assists_.find(TextMember(answer, "device_id"));
        if (device == assists_.end() || (device->second && repeats_ == Repeats::Ignored)) {
            return std::nullopt;
        }
        // Read before the flag is set in the next step; the other way round every answer would
        // look repeated.
        counted.repeated = device->second;
        device->second = true;
        counted.from = ControlAnswer::From::Assist;
        counted.device_id = device->first;
        counted.extension = Extension(answer);
        return counted;
    }
    return std::nullopt;
}

}  // namespace Quorvane::route
