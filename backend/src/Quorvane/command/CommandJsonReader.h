#pragma once

#include "Quorvane/command/Command.h"

#include <json/value.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

// Reading and writing of the command classes' own keys. Included by the
// command sources only, never by a header that others include.
//
// Every command reads its keys from outside (the desktop program, other
// sensors, the master), so a value is taken only when its JSON kind fits and
// it lies inside the member's range; anything else raises Json::LogicError,
// the library's own type error, which the command factory turns into a
// refused request. A code held narrower than it is sent is read at 32 bits
// and keeps its low bits (ReadLowBits); nothing else is narrowed.
namespace Quorvane::command::reader {

[[noreturn]] void Refuse(const char* key, const char* why);

// True when the object holds the key with a value other than null.
bool Carries(const Json::Value& object, const char* key);
bool CarriesAll(const Json::Value& object, std::initializer_list<const char*> keys);

// The nested object or array under key; raises when it is of another kind.
const Json::Value& Object(const Json::Value& object, const char* key);
const Json::Value& Array(const Json::Value& object, const char* key);
// The nested object under key when the object carries one; null otherwise,
// which carries nothing. Raises when key holds something else.
const Json::Value& CarriedObject(const Json::Value& object, const char* key);

// One value of the given kind. Texts must be JSON strings; flags take
// booleans and numbers (non-zero is true); integers take numbers and
// booleans inside the member's range (a real is truncated once it is known
// to fit); reals take finite numbers inside the member's range.
void Read(const Json::Value& value, const char* key, std::string& member);
void Read(const Json::Value& value, const char* key, bool& member);
void Read(const Json::Value& value, const char* key, std::int32_t& member);
void Read(const Json::Value& value, const char* key, std::uint8_t& member);
void Read(const Json::Value& value, const char* key, std::int16_t& member);
void Read(const Json::Value& value, const char* key, std::uint16_t& member);
void Read(const Json::Value& value, const char* key, std::uint32_t& member);
void Read(const Json::Value& value, const char* key, std::uint64_t& member);
void Read(const Json::Value& value, const char* key, float& member);
void Read(const Json::Value& value, const char* key, double& member);

// A code sent at 32 bits and held narrower: the 32-bit value is checked,
// then only its low bits are kept (258 in 8 bits is 2, 65537 in 16 is 1,
// -1 in signed 16 stays -1). Signed members read a signed value unless the
// code is sent as a signed integer (Wide).
template <class Narrow,
          class Wide = std::conditional_t<std::is_signed_v<Narrow>, std::int32_t, std::uint32_t>>
void ReadLowBits(const Json::Value& value, const char* key, Narrow& member) {
    static_assert(std::is_integral_v<Narrow> && sizeof(Narrow) < sizeof(Wide));
    Wide wide = 0;
    Read(value, key, wide);
    member = static_cast<Narrow>(wide);
}

template <class Narrow,
          class Wide = std::conditional_t<std::is_signed_v<Narrow>, std::int32_t, std::uint32_t>>
void ReadLowBitsIfCarried(const Json::Value& object, const char* key, Narrow& member) {
    if (Carries(object, key)) {
        ReadLowBits<Narrow, Wide>(object[key], key, member);
    }
}

// A text that may also be sent as a number or boolean, kept as its JSON
// text ("12", "true"); an array or object is refused.
void ReadScalarText(const Json::Value& value, const char* key, std::string& member);

// A real sent at 32 bits and kept at 64.
double ReadReal32(const Json::Value& value, const char* key);

// "device_type" of a device's message: 0 main sensor, 1 assist sensor, 2
// master. A message without one reads 0 and, with its empty "device_id",
// names no known device; of a wider code only its low byte counts (258 is 2).
std::uint8_t ReadDeviceType(const Json::Value& object);

// Reads object[key] when the object carries it; otherwise the member keeps
// what it holds, so a partial request never zeroes what it did not carry.
template <class T>
void ReadIfCarried(const Json::Value& object, const char* key, T& member) {
    if (Carries(object, key)) {
        Read(object[key], key, member);
    }
}

inline void ReadReal32IfCarried(const Json::Value& object, const char* key, double& member) {
    if (Carries(object, key)) {
        member = ReadReal32(object[key], key);
    }
}

// A key that is not required: what it holds, or 0, false or an empty text
// when it is missing.
template <class T>
void ReadOrZero(const Json::Value& object, const char* key, T& member) {
    if (Carries(object, key)) {
        Read(object[key], key, member);
    } else {
        member = T{};
    }
}

inline void ReadReal32OrZero(const Json::Value& object, const char* key, double& member) {
    member = Carries(object, key) ? ReadReal32(object[key], key) : 0.0;
}

inline void ReadScalarTextOrEmpty(const Json::Value& object, const char* key, std::string& member) {
    if (Carries(object, key)) {
        ReadScalarText(object[key], key, member);
    } else {
        member.clear();
    }
}

// A required key: tested, then read; false when it is missing.
template <class T>
bool ReadRequired(const Json::Value& object, const char* key, T& member) {
    if (!Carries(object, key)) {
        return false;
    }
    Read(object[key], key, member);
    return true;
}

inline bool ReadRequiredScalarText(const Json::Value& object, const char* key, std::string& member) {
    if (!Carries(object, key)) {
        return false;
    }
    ReadScalarText(object[key], key, member);
    return true;
}

// JSON forms of the members, with their width kept.
inline Json::Value Write(const std::string& member) {
    return Json::Value(member);
}
// A shared text that was never attached is written empty, never as null.
inline Json::Value Write(const std::shared_ptr<std::string>& member) {
    return Json::Value(member ? *member : std::string());
}
inline Json::Value Write(bool member) {
    return Json::Value(member);
}
inline Json::Value Write(std::int32_t member) {
    return Json::Value(static_cast<Json::Int>(member));
}
inline Json::Value Write(std::uint8_t member) {
    return Json::Value(static_cast<Json::UInt>(member));
}
inline Json::Value Write(std::uint32_t member) {
    return Json::Value(static_cast<Json::UInt>(member));
}
inline Json::Value Write(std::uint64_t member) {
    return Json::Value(static_cast<Json::UInt64>(member));
}
inline Json::Value Write(float member) {
    return Json::Value(static_cast<double>(member));
}
inline Json::Value Write(double member) {
    return Json::Value(member);
}

// The envelope, then one key of the class: the writer of every command
// that adds a single key.
template <class T>
bool WriteEnvelopeAnd(const Command& command, Json::Value& value, const char* key, const T& member) {
    if (!command.Command::ConvertToJsonValue(value)) {
        return false;
    }
    value[key] = Write(member);
    return true;
}

// The envelope, then one required key of the class: false without it.
template <class T>
bool ReadEnvelopeAnd(Command& command, const Json::Value& value, const char* key, T& member) {
    if (!command.Command::ConvertFromJsonValue(value) || !CarriesAll(value, {key})) {
        return false;
    }
    Read(value[key], key, member);
    return true;
}

}  // namespace Quorvane::command::reader
