/*
 * Turns a type code into a new parameter of the matching class, through one switch that all the
 * creating functions share. The caller's GUID travels down as a pointer, where null asks for a
 * generated one. Creation from JSON takes the code and the GUID out of the object first, makes the
 * parameter and then lets it read the whole object.
 */
#include "Quorvane/parameter/ParameterFactory.h"

#include "Quorvane/parameter/EigenVectorValueParameter.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/runtime/UUID.h"

#include <json/value.h>

#include <string>
#include <string_view>

namespace Quorvane::parameter {
namespace {

// Under the given run-time GUID, else a fresh one.
template <class T>
std::shared_ptr<Parameter> Make(const std::string* guid) {
    // The UUID is generated only when no GUID was passed. T needs a constructor that takes just
    // the run-time GUID.
    return std::make_shared<T>(guid != nullptr ? *guid : utility::UUID::GenerateUUID());
}

// Each case must make the class whose kValueType is that code: CreateParameterFromTypeT casts the
// result to its T and gives an empty pointer on a mismatch. A new type code needs its case here,
// or it ends in the default branch.
std::shared_ptr<Parameter> Create(std::int32_t type, const std::string* guid) {
    switch (type) {
        case Parameter::Group:
            return Make<GroupParameter>(guid);
        case Parameter::Boolean:
            return Make<BooleanValueParameter>(guid);
        case Parameter::Int32:
            return Make<Int32ValueParameter>(guid);
        case Parameter::Float:
            return Make<FloatValueParameter>(guid);
        case Parameter::Int32Vector2:
            return Make<Int32Vector2ValueParameter>(guid);
        case Parameter::Int32Vector3:
            return Make<Int32Vector3ValueParameter>(guid);
        case Parameter::Int32Vector4:
            return Make<Int32Vector4ValueParameter>(guid);
        case Parameter::FloatVector2:
            return Make<FloatVector2ValueParameter>(guid);
        case Parameter::FloatVector3:
            return Make<FloatVector3ValueParameter>(guid);
        case Parameter::Uint8Array:
            return Make<Uint8ArrayValueParameter>(guid);
        case Parameter::FloatArray:
            return Make<FloatArrayValueParameter>(guid);
        case Parameter::String:
            return Make<StringValueParameter>(guid);
        case Parameter::Int32ListOneActive:
            return Make<Int32ListOneActiveValueParameter>(guid);
        case Parameter::StringListOneActive:
            return Make<StringListOneActiveValueParameter>(guid);
        case Parameter::Double:
            return Make<DoubleValueParameter>(guid);
        case Parameter::UInt64:
            return Make<UInt64ValueParameter>(guid);
        case Parameter::StringScript:
            return Make<StringScriptValueParameter>(guid);
        default:
            return nullptr;
    }
}

}  // namespace

std::shared_ptr<Parameter> ParameterFactory::CreateParameterFromType(std::int32_t type) {
    return Create(type, nullptr);
}

std::shared_ptr<Parameter> ParameterFactory::CreateParameterFromType(std::int32_t type,
                                                                     const std::string& runTimeGuid) {
    // The string is passed by address and used only during the call. An empty one is still taken
    // as the GUID; only the null pointer of the other overload asks for a fresh one.
    return Create(type, &runTimeGuid);
}

std::shared_ptr<Parameter> ParameterFactory::CreateParameterFromJson(const Json::Value& value) {
    // Anything but an object, and an object without "type", gives code 0, which has no class, so
    // the result is an empty pointer and not an error.
    const int type = value.isObject() ? value["type"].asInt() : 0;
    // Made under the run-time GUID the read takes: a fresh one first would be
    // thrown away, and making one reads the system's source each time.
    constexpr std::string_view kGuidKey = "run_time_guid";
    const Json::Value* stored =
        value.isObject() ? value.find(kGuidKey.data(), kGuidKey.data() + kGuidKey.size()) : nullptr;
    const std::string storedGuid =
        stored != nullptr && stored->isString() ? stored->asString() : std::string();
    // A GUID that is missing, empty or not text counts as none here. With "type" 3 and
    // "run_time_guid" "a", an Int32ValueParameter is made under "a" and then reads the object.
    auto parameter = Create(type, storedGuid.empty() ? nullptr : &storedGuid);
    if (parameter) {
        parameter->ConvertFromJsonValue(value);
    }
    return parameter;
}

}  // namespace Quorvane::parameter
