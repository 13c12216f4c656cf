#pragma once

// Readers of the accelerator's JSON documents (Poco JSON); included only by
// the models' .cpp files. Every reader throws a Poco exception naming the
// key when the value is missing, null or of the wrong kind.

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <cstdint>
#include <string>

namespace Accelerator::json {

// Parses the whole text; the root must be an object.
Poco::JSON::Object::Ptr ParseObject(const std::string& text);

Poco::JSON::Array::Ptr ArrayAt(const Poco::JSON::Object& object, const std::string& key);
Poco::JSON::Object::Ptr ObjectIn(const Poco::JSON::Array& array, unsigned index, const std::string& arrayKey);

// A string as it is, a number or boolean in its text form.
std::string Text(const Poco::Dynamic::Var& value, const std::string& key);
// Any number, a boolean or a string holding a number.
double Number(const Poco::Dynamic::Var& value, const std::string& key);
// As Number, refusing a negative value or one beyond the range.
std::uint64_t Unsigned(const Poco::Dynamic::Var& value, const std::string& key);
// Only a JSON integer within the signed 64-bit range.
std::int64_t StrictInteger(const Poco::Dynamic::Var& value, const std::string& key);

inline std::string TextAt(const Poco::JSON::Object& object, const std::string& key) {
    return Text(object.get(key), key);
}
inline double NumberAt(const Poco::JSON::Object& object, const std::string& key) {
    return Number(object.get(key), key);
}
inline std::uint64_t UnsignedAt(const Poco::JSON::Object& object, const std::string& key) {
    return Unsigned(object.get(key), key);
}

}  // namespace Accelerator::json
