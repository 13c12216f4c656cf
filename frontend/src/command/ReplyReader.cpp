#include "command/ReplyReader.h"

#include "command/CommandSteps.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <limits>
#include <utility>

namespace Quorvane::command {

ReplyReader::ReplyReader(const Json::Value& value, std::string commandName)
    : value_(value), command_name_(std::move(commandName)) {}

const Json::Value* ReplyReader::Member(const char* key) const {
    return FindMember(value_, key);
}

bool ReplyReader::Has(const char* key) const {
    return Member(key) != nullptr;
}

void ReplyReader::Fail(const std::string& key) {
    if (failed_key_.empty()) {
        failed_key_ = key;
    }
}

namespace {

template <class Check, class Take, class T>
bool ReadMember(const Json::Value* member, T& out, Check check, Take take) {
    if (member == nullptr || !check(*member)) {
        return false;
    }
    out = take(*member);
    return true;
}

}  // namespace

#define QUORVANE_REPLY_READ(Name, Type, check, take)                             \
    bool ReplyReader::Name(const char* key, Type& out) {                         \
        if (ReadMember(                                                          \
                Member(key), out, [](const Json::Value& v) { return check; },    \
                [](const Json::Value& v) { return static_cast<Type>(take); })) { \
            return true;                                                         \
        }                                                                        \
        Fail(key);                                                               \
        return false;                                                            \
    }

QUORVANE_REPLY_READ(Bool, bool, v.isBool(), v.asBool())
QUORVANE_REPLY_READ(Int32, std::int32_t, v.isInt(), v.asInt())
QUORVANE_REPLY_READ(UInt32, std::uint32_t, v.isUInt(), v.asUInt())
QUORVANE_REPLY_READ(Int64, std::int64_t, v.isInt64(), v.asInt64())
QUORVANE_REPLY_READ(UInt64, std::uint64_t, v.isUInt64(), v.asUInt64())
QUORVANE_REPLY_READ(Double, double, v.isNumeric() && !v.isBool(), v.asDouble())
// A double beyond float's range would be undefined to narrow.
QUORVANE_REPLY_READ(Float, float,
                    v.isNumeric() && !v.isBool() && v.asDouble() <= std::numeric_limits<float>::max() &&
                        v.asDouble() >= std::numeric_limits<float>::lowest(),
                    v.asDouble())
QUORVANE_REPLY_READ(String, std::string, v.isString(), v.asString())

#undef QUORVANE_REPLY_READ

bool ReplyReader::OptBool(const char* key, bool& out) {
    return !Has(key) || Bool(key, out);
}
bool ReplyReader::OptInt32(const char* key, std::int32_t& out) {
    return !Has(key) || Int32(key, out);
}
bool ReplyReader::OptUInt32(const char* key, std::uint32_t& out) {
    return !Has(key) || UInt32(key, out);
}
bool ReplyReader::OptUInt64(const char* key, std::uint64_t& out) {
    return !Has(key) || UInt64(key, out);
}
bool ReplyReader::OptFloat(const char* key, float& out) {
    return !Has(key) || Float(key, out);
}
bool ReplyReader::OptString(const char* key, std::string& out) {
    return !Has(key) || String(key, out);
}

void ReplyReader::LogProblem() const {
    if (!Ok()) {
        LogCommandProblem(command_name_,
                          "reply member \"" + failed_key_ +
                              "\" is missing or of another type; nothing of the reply applied");
    }
}

void LogCommandProblem(const std::string& commandName, const std::string& text) {
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        emit ui::UISignalsAndSlots::Instance().LogMsg(QString::fromStdString(commandName + ": " + text));
    }
}

}  // namespace Quorvane::command
