/*
 * Turns single JSON values into command members and raises Json::LogicError for a value that does
 * not fit. The numeric Read overloads go through ReadInteger or ReadFiniteNumber, which test kind
 * and range before converting, and failures end in Refuse. Since the member is assigned last, a
 * refused value leaves it as it was. Carries decides whether a key counts as present, and
 * CarriesAll and CarriedObject build on it.
 */
#include "Quorvane/command/CommandJsonReader.h"

#include "common/utility/JsonText.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace Quorvane::command::reader {
namespace {

template <class Int>
Int ReadInteger(const Json::Value& value, const char* key) {
    using Limits = std::numeric_limits<Int>;
    switch (value.type()) {
        case Json::booleanValue:
            return value.asBool() ? 1 : 0;
        case Json::intValue: {
            const Json::Int64 number = value.asInt64();
            // Negative and other numbers are compared apart, because a mixed signed and unsigned
            // comparison would turn -1 into a huge value. For an 8-bit unsigned member -1 and 256
            // are refused, 255 is taken.
            if (number < 0 ? (!Limits::is_signed || number < static_cast<Json::Int64>(Limits::min()))
                           : static_cast<Json::UInt64>(number) > static_cast<Json::UInt64>(Limits::max())) {
                Refuse(key, "is outside the member's range");
            }
            return static_cast<Int>(number);
        }
        case Json::uintValue: {
            const Json::UInt64 number = value.asUInt64();
            if (number > static_cast<Json::UInt64>(Limits::max())) {
                Refuse(key, "is outside the member's range");
            }
            return static_cast<Int>(number);
        }
        case Json::realValue: {
            // Bounds are powers of two, exact as doubles: [-2^digits, 2^digits).
            const double whole = std::trunc(value.asDouble());
            const double upper = std::ldexp(1.0, Limits::digits);
            const double lower = Limits::is_signed ? -upper : 0.0;
            // Written as a negation so that a NaN, for which both comparisons are false, is
            // refused as well.
            if (!(whole >= lower && whole < upper)) {
                Refuse(key, "is outside the member's range");
            }
            return static_cast<Int>(whole);
        }
        default:
            Refuse(key, "is not a number");
    }
}

// Booleans are refused here, unlike in ReadInteger; the flag overload takes them before it calls
// this.
double ReadFiniteNumber(const Json::Value& value, const char* key) {
    if (value.type() != Json::intValue && value.type() != Json::uintValue &&
        value.type() != Json::realValue) {
        Refuse(key, "is not a number");
    }
    const double number = value.asDouble();
    if (!std::isfinite(number)) {
        Refuse(key, "is not a finite number");
    }
    return number;
}

}  // namespace

void Refuse(const char* key, const char* why) {
    throw Json::LogicError(std::string("\"") + key + "\" " + why);
}

bool Carries(const Json::Value& object, const char* key) {
    // The kind is tested first, since JsonCpp's isMember raises an error on an array or text; here
    // such a value simply carries nothing.
    return object.isObject() && object.isMember(key) && !object[key].isNull();
}

bool CarriesAll(const Json::Value& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!Carries(object, key)) {
            return false;
        }
    }
    return true;
}

const Json::Value& Object(const Json::Value& object, const char* key) {
    // A missing key reads as JsonCpp's null value, so it is refused like a wrong kind.
    const Json::Value& value = object[key];
    if (!value.isObject()) {
        Refuse(key, "is not an object");
    }
    return value;
}

const Json::Value& CarriedObject(const Json::Value& object, const char* key) {
    // Static, because callers get a reference that must outlive this call.
    static const Json::Value none;
    return Carries(object, key) ? Object(object, key) : none;
}

const Json::Value& Array(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (!value.isArray()) {
        Refuse(key, "is not an array");
    }
    return value;
}

void Read(const Json::Value& value, const char* key, std::string& member) {
    if (!value.isString()) {
        Refuse(key, "is not a string");
    }
    member = value.asString();
}

void Read(const Json::Value& value, const char* key, bool& member) {
    if (value.isBool()) {
        member = value.asBool();
        return;
    }
    // Not truncated first, so 0.5 is true.
    member = ReadFiniteNumber(value, key) != 0.0;
}

void Read(const Json::Value& value, const char* key, std::int32_t& member) {
    member = ReadInteger<std::int32_t>(value, key);
}
void Read(const Json::Value& value, const char* key, std::uint8_t& member) {
    member = ReadInteger<std::uint8_t>(value, key);
}
void Read(const Json::Value& value, const char* key, std::int16_t& member) {
    member = ReadInteger<std::int16_t>(value, key);
}
void Read(const Json::Value& value, const char* key, std::uint16_t& member) {
    member = ReadInteger<std::uint16_t>(value, key);
}
void Read(const Json::Value& value, const char* key, std::uint32_t& member) {
    member = ReadInteger<std::uint32_t>(value, key);
}
void Read(const Json::Value& value, const char* key, std::uint64_t& member) {
    member = ReadInteger<std::uint64_t>(value, key);
}

void Read(const Json::Value& value, const char* key, float& member) {
    const double number = ReadFiniteNumber(value, key);
    // Tested before the cast, as converting a double beyond the float range is undefined; 1e39 is
    // refused here.
    if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
        Refuse(key, "is outside the 32-bit real range");
    }
    member = static_cast<float>(number);
}

void Read(const Json::Value& value, const char* key, double& member) {
    member = ReadFiniteNumber(value, key);
}

void ReadScalarText(const Json::Value& value, const char* key, std::string& member) {
    if (value.isString()) {
        member = value.asString();
        return;
    }
    if (value.isBool() || value.isNumeric()) {
        // The compact writer gives a number or boolean its JSON text.
        member = utility::JsonToStdString(value);
        return;
    }
    Refuse(key, "is not a text, number or boolean");
}

std::uint8_t ReadDeviceType(const Json::Value& object) {
    std::uint8_t deviceType = 0;
    // The signed 32-bit type is named because the default for an unsigned member would refuse -1;
    // this way -1 gives 255, while 4294967296 is still refused.
    ReadLowBitsIfCarried<std::uint8_t, std::int32_t>(object, "device_type", deviceType);
    return deviceType;
}

double ReadReal32(const Json::Value& value, const char* key) {
    // Passing through a float rounds 0.1 to about 0.10000000149.
    float member = 0.0f;
    Read(value, key, member);
    return member;
}

}  // namespace Quorvane::command::reader
