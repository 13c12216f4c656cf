/*
 * Checks each JSON member before converting it, so that a field is either written with a fitting
 * value or left as it was. The typed readers first settle the absent case, then let Typed check
 * the JSON type, and the numeric ones add a range check before the value is narrowed. Each refusal
 * goes through Refuse, which counts it and sends one line to the hub's log. The two ReadKey
 * functions work without a reader object and report nothing themselves, leaving that to their
 * caller.
 */
#include "command/RecordFieldReader.h"

#include "command/CommandSteps.h"
#include "common/desktop/ErrorObject.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <cmath>
#include <limits>
#include <utility>

namespace Quorvane::command {
namespace {

constexpr error::ErrorObject::ErrorLevel kWarningLevel = 3;

// Numbers only: jsoncpp would also take a bool or null as 0 or 1.
bool IsNumber(const Json::Value& value) {
    return value.isNumeric() && !value.isBool();
}

// The reason a number does not fit its field.
std::string Misfit(const Json::Value& number, const std::string& range) {
    // With the range 0..255, 300 gives "outside 0..255" and 2.5 gives "not a whole number".
    return std::trunc(number.asDouble()) == number.asDouble() ? "outside " + range : "not a whole number";
}

// The low 8 bits of a whole number; false for anything else.
bool LowByteOf(const Json::Value& value, std::uint8_t& out) {
    if (!IsNumber(value)) {
        return false;
    }
    // jsoncpp also answers true for a real without a fraction, so 258.0 reads as 2. Going through
    // the unsigned type keeps the bits of a negative number: -1 becomes 255.
    if (value.isInt64()) {
        out = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value.asInt64()));
        return true;
    }
    // Reached by whole numbers above the signed 64-bit maximum.
    if (value.isUInt64()) {
        out = static_cast<std::uint8_t>(value.asUInt64());
        return true;
    }
    return false;
}

}  // namespace

void ReportRecordProblem(const std::string& text) {
    // Both states are checked before Instance is called, so a record can be read before the hub
    // starts or after it is gone.
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(
            error::ErrorObject(kWarningLevel, QString::fromStdString(text)));
    }
}

bool ReadKeyNumber(const Json::Value& object, const char* key, std::uint64_t highest, std::uint64_t& out) {
    const Json::Value* member = FindMember(object, key);
    if (member == nullptr) {
        out = 0;
        // Absence counts as 0 only within an object. For a record of another type, out is still
        // set to 0 but the result is false.
        return object.isObject();
    }
    // The order matters: asUInt64 throws on a value such as -1 or 2.5, so isUInt64 has to come
    // first. On false, out is left unchanged.
    if (!IsNumber(*member) || !member->isUInt64() || member->asUInt64() > highest) {
        return false;
    }
    out = member->asUInt64();
    return true;
}

bool ReadKeyLowByte(const Json::Value& object, const char* key, std::uint8_t& out) {
    const Json::Value* member = FindMember(object, key);
    if (member == nullptr) {
        out = 0;
        return object.isObject();
    }
    return LowByteOf(*member, out);
}

// The record is held by reference and must outlive the reader, while the owner's name is the
// reader's own string.
RecordFieldReader::RecordFieldReader(const Json::Value& record, std::string owner, Absent absent)
    : record_(record), owner_(std::move(owner)), absent_(absent) {}

// Concerns missing members only. One that is present with a wrong type is refused and keeps its
// field, even under ReadsZero.
bool RecordFieldReader::AbsentReadsZero(const char* key) const {
    return absent_ == Absent::ReadsZero && Member(key) == nullptr;
}

const Json::Value* RecordFieldReader::Member(const char* key) const {
    return FindMember(record_, key);
}

bool RecordFieldReader::Has(const char* key) const {
    return Member(key) != nullptr;
}

void RecordFieldReader::Refuse(const char* key, const std::string& why) {
    // Counted even when the hub is down and the line is not shown, so Refused stays correct.
    ++refused_;
    ReportRecordProblem(owner_ + ": \"" + key + "\" refused (" + why + "); the value held is kept");
}

// Null has two meanings, absent or already refused and logged. Callers treat both alike and leave
// the field, so they must not report again.
const Json::Value* RecordFieldReader::Typed(const char* key, bool (*isType)(const Json::Value&),
                                           const char* typeName) {
    const Json::Value* member = Member(key);
    if (member != nullptr && !isType(*member)) {
        Refuse(key, std::string("not a ") + typeName);
        return nullptr;
    }
    return member;
}

void RecordFieldReader::Bool(const char* key, bool& field) {
    if (AbsentReadsZero(key)) {
        field = false;
    } else if (const Json::Value* member = Typed(
                   key, [](const Json::Value& v) { return v.isBool(); }, "bool")) {
        field = member->asBool();
    }
}

void RecordFieldReader::String(const char* key, std::string& field) {
    if (AbsentReadsZero(key)) {
        field.clear();
    } else if (const Json::Value* member = Typed(
                   key, [](const Json::Value& v) { return v.isString(); }, "string")) {
        field = member->asString();
    }
}

void RecordFieldReader::Double(const char* key, double& field) {
    if (AbsentReadsZero(key)) {
        field = 0;
    } else if (const Json::Value* member = Typed(key, IsNumber, "number")) {
        field = member->asDouble();
    }
}

void RecordFieldReader::Measured(const char* key, double& field) {
    // Null has to be caught before Double, whose number check would refuse it. An absent member
    // still follows the reader's Absent rule.
    if (const Json::Value* member = Member(key); member != nullptr && member->isNull()) {
        field = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    Double(key, field);
}

void RecordFieldReader::Float(const char* key, float& field) {
    if (AbsentReadsZero(key)) {
        field = 0;
        return;
    }
    const Json::Value* member = Typed(key, IsNumber, "number");
    if (member == nullptr) {
        return;
    }
    const double wide = member->asDouble();
    // Tested while still a double, because converting a value outside float's range is undefined.
    // 1e39 is refused, since float ends near 3.4e38.
    if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<float>::max()) {
        Refuse(key, "beyond a 32-bit float");
        return;
    }
    field = static_cast<float>(wide);
}

void RecordFieldReader::LowByte(const char* key, std::uint8_t& field) {
    if (AbsentReadsZero(key)) {
        field = 0;
        return;
    }
    const Json::Value* member = Typed(key, IsNumber, "number");
    // Typed has already reported a member that is no number, so this second refusal is for
    // fractions and numbers too large for 64 bits. Each bad member gives one line.
    if (member != nullptr && !LowByteOf(*member, field)) {
        Refuse(key, "not a whole number");
    }
}

// Works in 64 bits for every unsigned field, with highest as the field's own limit. For a 16-bit
// field 70000 is refused as "outside 0..65535". On false the template in the header skips its
// write.
bool RecordFieldReader::TakeUnsigned(const char* key, std::uint64_t highest, std::uint64_t& out) {
    const Json::Value* member = Typed(key, IsNumber, "number");
    if (member == nullptr) {
        return false;
    }
    if (!member->isUInt64() || member->asUInt64() > highest) {
        Refuse(key, Misfit(*member, "0.." + std::to_string(highest)));
        return false;
    }
    out = member->asUInt64();
    return true;
}

bool RecordFieldReader::TakeSigned(const char* key, std::int64_t lowest, std::int64_t highest,
                                   std::int64_t& out) {
    const Json::Value* member = Typed(key, IsNumber, "number");
    if (member == nullptr) {
        return false;
    }
    // isInt64 guards the two conversions after it, which would throw on a fraction or a number
    // beyond 64 bits. For an 8-bit field -129 is refused as "outside -128..127".
    if (!member->isInt64() || member->asInt64() < lowest || member->asInt64() > highest) {
        Refuse(key, Misfit(*member, std::to_string(lowest) + ".." + std::to_string(highest)));
        return false;
    }
    out = member->asInt64();
    return true;
}

}  // namespace Quorvane::command
