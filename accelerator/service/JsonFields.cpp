#include "accelerator/service/JsonFields.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Parser.h>

#include <limits>
#include <typeinfo>

namespace Accelerator::json {

namespace {

bool IsObject(const Poco::Dynamic::Var& value) {
    return value.type() == typeid(Poco::JSON::Object::Ptr);
}
bool IsArray(const Poco::Dynamic::Var& value) {
    return value.type() == typeid(Poco::JSON::Array::Ptr);
}

void RequirePresent(const Poco::Dynamic::Var& value, const std::string& key) {
    if (value.isEmpty()) {
        throw Poco::NotFoundException("missing or null", key);
    }
}

// Numbers, booleans and strings convert; objects and arrays never do.
void RequireScalar(const Poco::Dynamic::Var& value, const std::string& key) {
    RequirePresent(value, key);
    if (IsObject(value) || IsArray(value)) {
        throw Poco::BadCastException("not a single value", key);
    }
}

}  // namespace

Poco::JSON::Object::Ptr ParseObject(const std::string& text) {
    // Key order is not kept: the readers look keys up by name.
    Poco::JSON::Parser parser;
    const Poco::Dynamic::Var root = parser.parse(text);
    if (!IsObject(root)) {
        throw Poco::JSON::JSONException("the document is no object");
    }
    return root.extract<Poco::JSON::Object::Ptr>();
}

Poco::JSON::Array::Ptr ArrayAt(const Poco::JSON::Object& object, const std::string& key) {
    const Poco::Dynamic::Var value = object.get(key);
    RequirePresent(value, key);
    if (!IsArray(value)) {
        throw Poco::BadCastException("not an array", key);
    }
    return value.extract<Poco::JSON::Array::Ptr>();
}

Poco::JSON::Object::Ptr ObjectIn(const Poco::JSON::Array& array, unsigned index,
                                 const std::string& arrayKey) {
    const Poco::Dynamic::Var value = array.get(index);
    RequirePresent(value, arrayKey);
    if (!IsObject(value)) {
        throw Poco::BadCastException("element is not an object", arrayKey);
    }
    return value.extract<Poco::JSON::Object::Ptr>();
}

std::string Text(const Poco::Dynamic::Var& value, const std::string& key) {
    RequireScalar(value, key);
    return value.convert<std::string>();
}

double Number(const Poco::Dynamic::Var& value, const std::string& key) {
    RequireScalar(value, key);
    return value.convert<double>();
}

std::uint64_t Unsigned(const Poco::Dynamic::Var& value, const std::string& key) {
    RequireScalar(value, key);
    return value.convert<Poco::UInt64>();
}

std::int64_t StrictInteger(const Poco::Dynamic::Var& value, const std::string& key) {
    RequirePresent(value, key);
    if (!value.isInteger() || value.isBoolean() || value.isString()) {
        throw Poco::BadCastException("not an integer", key);
    }
    if (value.type() == typeid(Poco::UInt64) &&
        value.extract<Poco::UInt64>() > static_cast<Poco::UInt64>(std::numeric_limits<Poco::Int64>::max())) {
        throw Poco::RangeException("beyond the signed 64-bit range", key);
    }
    return value.convert<Poco::Int64>();
}

}  // namespace Accelerator::json
