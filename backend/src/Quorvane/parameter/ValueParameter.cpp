#include "Quorvane/parameter/ValueParameter.h"

#include "Quorvane/parameter/EigenVectorValueParameter.h"

#include <json/value.h>

namespace Quorvane::parameter {
namespace {

Json::Value ComponentToJson(int component) {
    return Json::Int(component);
}
Json::Value ComponentToJson(float component) {
    return static_cast<double>(component);
}

void ComponentFromJson(const Json::Value& json, int& component) {
    component = json.asInt();
}
void ComponentFromJson(const Json::Value& json, float& component) {
    component = json.asFloat();
}

}  // namespace

template <class T, Parameter::ParameterValueType Code>
bool PlainValueParameter<T, Code>::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    value["value"] = this->Value();
    return true;
}

template <class T, Parameter::ParameterValueType Code>
bool PlainValueParameter<T, Code>::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    this->Value() = value["value"].template as<T>();
    return true;
}

template <class T, Parameter::ParameterValueType Code>
void PlainValueParameter<T, Code>::CopyTo(const std::shared_ptr<Parameter>& target) const {
    if (auto typed = this->template BeginCopyTo<PlainValueParameter>(target)) {
        typed->Value() = this->Value();
    }
}

template class PlainValueParameter<bool, Parameter::Boolean>;
template class PlainValueParameter<std::string, Parameter::String>;
template class PlainValueParameter<std::string, Parameter::StringScript>;

FloatArrayValueParameter::FloatArrayValueParameter(const std::string& runTimeGuid)
    : ValueTypeParameter(runTimeGuid, kValueType, std::vector<float>(3, 0.0f)) {}

bool FloatArrayValueParameter::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    Json::Value& array = value["value"];
    for (const float element : Value()) {
        array.append(static_cast<double>(element));
    }
    return true;
}

bool FloatArrayValueParameter::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    std::vector<float> elements;
    for (const Json::Value& element : value["value"]) {
        elements.push_back(element.asFloat());
    }
    Value() = std::move(elements);
    return true;
}

void FloatArrayValueParameter::CopyTo(const std::shared_ptr<Parameter>& target) const {
    if (auto typed = BeginCopyTo<FloatArrayValueParameter>(target)) {
        typed->Value() = Value();
    }
}

Uint8ArrayValueParameter::Uint8ArrayValueParameter(const std::string& runTimeGuid)
    : ValueTypeParameter(runTimeGuid, kValueType, std::vector<std::uint8_t>(3, 0)) {}

bool Uint8ArrayValueParameter::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    Json::Value& array = value["value"];
    array = Json::Value(Json::arrayValue);
    for (const std::uint8_t element : Value()) {
        array.append(static_cast<Json::UInt>(element));
    }
    return true;
}

bool Uint8ArrayValueParameter::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    if (!value.isMember("value")) {
        return true;
    }
    const Json::Value& array = value["value"];
    if (!array.isArray()) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    for (const Json::Value& element : array) {
        // isUInt() checks the range before asUInt() could throw.
        if (!element.isUInt() || element.asUInt() > 0xFF) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(element.asUInt()));
    }
    Value() = std::move(bytes);
    return true;
}

void Uint8ArrayValueParameter::CopyTo(const std::shared_ptr<Parameter>& target) const {
    if (auto typed = BeginCopyTo<Uint8ArrayValueParameter>(target)) {
        typed->Value() = Value();
    }
}

template <class Vector, Parameter::ParameterValueType Code, bool Required>
bool EigenVectorValueParameter<Vector, Code, Required>::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    Json::Value& array = value["value"];
    array = Json::Value(Json::arrayValue);
    for (Eigen::Index i = 0; i < Vector::SizeAtCompileTime; ++i) {
        array.append(ComponentToJson(this->Value()(i)));
    }
    return true;
}

template <class Vector, Parameter::ParameterValueType Code, bool Required>
bool EigenVectorValueParameter<Vector, Code, Required>::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    if (!Required && !value.isMember("value")) {
        return true;
    }
    const Json::Value& array = value["value"];
    if (!array.isArray() || array.size() != static_cast<Json::ArrayIndex>(Vector::SizeAtCompileTime)) {
        return false;
    }
    Vector components;
    for (Eigen::Index i = 0; i < Vector::SizeAtCompileTime; ++i) {
        ComponentFromJson(array[static_cast<Json::ArrayIndex>(i)], components(i));
    }
    this->Value() = components;
    return true;
}

template <class Vector, Parameter::ParameterValueType Code, bool Required>
void EigenVectorValueParameter<Vector, Code, Required>::CopyTo(
    const std::shared_ptr<Parameter>& target) const {
    if (auto typed = this->template BeginCopyTo<EigenVectorValueParameter>(target)) {
        typed->Value() = this->Value();
    }
}

template class EigenVectorValueParameter<Eigen::Vector2i, Parameter::Int32Vector2, true>;
template class EigenVectorValueParameter<Eigen::Vector3i, Parameter::Int32Vector3, false>;
template class EigenVectorValueParameter<Eigen::Vector4i, Parameter::Int32Vector4, true>;
template class EigenVectorValueParameter<Eigen::Vector2f, Parameter::FloatVector2, false>;
template class EigenVectorValueParameter<Eigen::Vector3f, Parameter::FloatVector3, false>;

}  // namespace Quorvane::parameter
