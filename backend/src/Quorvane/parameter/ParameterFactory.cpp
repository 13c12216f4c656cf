#include "Quorvane/parameter/ParameterFactory.h"

#include "Quorvane/core/UUID.h"
#include "Quorvane/parameter/EigenVectorValueParameter.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <json/value.h>

namespace Quorvane::parameter {
namespace {

template <class T>
std::shared_ptr<Parameter> Make() {
    return std::make_shared<T>(utility::UUID::GenerateUUID());
}

}  // namespace

std::shared_ptr<Parameter> ParameterFactory::CreateParameterFromType(std::int32_t type) {
    switch (type) {
        case Parameter::Group:
            return Make<GroupParameter>();
        case Parameter::Boolean:
            return Make<BooleanValueParameter>();
        case Parameter::Int32:
            return Make<Int32ValueParameter>();
        case Parameter::Float:
            return Make<FloatValueParameter>();
        case Parameter::Int32Vector2:
            return Make<Int32Vector2ValueParameter>();
        case Parameter::Int32Vector3:
            return Make<Int32Vector3ValueParameter>();
        case Parameter::Int32Vector4:
            return Make<Int32Vector4ValueParameter>();
        case Parameter::FloatVector2:
            return Make<FloatVector2ValueParameter>();
        case Parameter::FloatVector3:
            return Make<FloatVector3ValueParameter>();
        case Parameter::Uint8Array:
            return Make<Uint8ArrayValueParameter>();
        case Parameter::FloatArray:
            return Make<FloatArrayValueParameter>();
        case Parameter::String:
            return Make<StringValueParameter>();
        case Parameter::Int32ListOneActive:
            return Make<Int32ListOneActiveValueParameter>();
        case Parameter::StringListOneActive:
            return Make<StringListOneActiveValueParameter>();
        case Parameter::Double:
            return Make<DoubleValueParameter>();
        case Parameter::UInt64:
            return Make<UInt64ValueParameter>();
        case Parameter::StringScript:
            return Make<StringScriptValueParameter>();
        default:
            return nullptr;
    }
}

std::shared_ptr<Parameter> ParameterFactory::CreateParameterFromJson(const Json::Value& value) {
    const int type = value.isObject() ? value["type"].asInt() : 0;
    auto parameter = CreateParameterFromType(type);
    if (parameter) {
        parameter->ConvertFromJsonValue(value);
    }
    return parameter;
}

}  // namespace Quorvane::parameter
