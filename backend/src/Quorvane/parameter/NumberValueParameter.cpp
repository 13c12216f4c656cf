#include "Quorvane/parameter/NumberValueParameter.h"

#include <json/value.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace Quorvane::parameter {
namespace {

Json::Value ToJson(int number) {
    return Json::Int(number);
}
Json::Value ToJson(std::uint64_t number) {
    return Json::UInt64(number);
}
Json::Value ToJson(float number) {
    return static_cast<double>(number);
}
Json::Value ToJson(double number) {
    return number;
}

void FromJson(const Json::Value& json, int& number) {
    number = json.asInt();
}
void FromJson(const Json::Value& json, std::uint64_t& number) {
    number = json.asUInt64();
}
// A finite number beyond float's range is refused like an int out of range,
// instead of silently becoming infinite.
void FromJson(const Json::Value& json, float& number) {
    const double wide = json.asDouble();
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) {
        Json::throwLogicError("number out of float range");
    }
    number = static_cast<float>(wide);
}
void FromJson(const Json::Value& json, double& number) {
    number = json.asDouble();
}

// The number inside each class's value: first member of the Int32 and
// UInt64 tuples, middle member of the Float and Double value tuples.
template <class Value>
auto& NumberOf(Value& value) {
    using First = std::remove_cv_t<std::tuple_element_t<0, std::remove_cv_t<Value>>>;
    if constexpr (std::is_arithmetic_v<First>) {
        return std::get<0>(value);
    } else {
        return std::get<1>(std::get<0>(value));
    }
}

}  // namespace

template <class Value, Parameter::ParameterValueType Code>
bool NumberValueParameter<Value, Code>::ConvertToJsonValue(Json::Value& value) const {
    Parameter::ConvertToJsonValue(value);
    value["value"] = ToJson(NumberOf(this->Value()));
    const auto& range = std::get<1>(this->Value());
    Json::Value& out = value["range"];
    out["use"] = std::get<0>(range);
    out["min"] = ToJson(std::get<1>(range));
    out["max"] = ToJson(std::get<2>(range));
    out["slider"] = std::get<3>(range);
    return true;
}

template <class Value, Parameter::ParameterValueType Code>
bool NumberValueParameter<Value, Code>::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadNumberAndRange(value);
    return true;
}

template <class Value, Parameter::ParameterValueType Code>
bool NumberValueParameter<Value, Code>::ReadNumberAndRange(const Json::Value& value) {
    FromJson(value["value"], NumberOf(this->Value()));
    constexpr std::string_view kRangeKey = "range";
    const Json::Value* found = value.find(kRangeKey.data(), kRangeKey.data() + kRangeKey.size());
    if (found == nullptr) {
        return false;
    }
    const Json::Value& in = *found;
    auto& range = std::get<1>(this->Value());
    std::get<0>(range) = in["use"].asBool();
    FromJson(in["min"], std::get<1>(range));
    FromJson(in["max"], std::get<2>(range));
    std::get<3>(range) = in["slider"].asBool();
    return true;
}

template <class Value, Parameter::ParameterValueType Code>
void NumberValueParameter<Value, Code>::CopyTo(const std::shared_ptr<Parameter>& target) const {
    if (auto typed = this->template BeginCopyTo<NumberValueParameter>(target)) {
        NumberOf(typed->Value()) = NumberOf(this->Value());
        std::get<1>(typed->Value()) = std::get<1>(this->Value());
    }
}

template class NumberValueParameter<Int32ValueParameter::ValueType, Parameter::Int32>;
template class NumberValueParameter<UInt64ValueParameter::ValueType, Parameter::UInt64>;
template class NumberValueParameter<FloatValueParameter::ValueType, Parameter::Float>;
template class NumberValueParameter<DoubleValueParameter::ValueType, Parameter::Double>;

Int32ValueParameter::Int32ValueParameter(const std::string& runTimeGuid)
    : NumberValueParameter(runTimeGuid, {0, {false, 0, 0, false}}) {}

UInt64ValueParameter::UInt64ValueParameter(const std::string& runTimeGuid)
    : NumberValueParameter(runTimeGuid, {0, {false, 0, 0, false}}) {}

FloatValueParameter::FloatValueParameter(const std::string& runTimeGuid)
    : NumberValueParameter(runTimeGuid, {{nullptr, 0.0f, nullptr}, {false, 0.0f, 0.0f, false}}) {
    std::get<0>(Value().first) = GetValidCell();
    std::get<2>(Value().first) = GetQualifiedCell();
}

DoubleValueParameter::DoubleValueParameter(const std::string& runTimeGuid)
    : NumberValueParameter(runTimeGuid, {{nullptr, 0.0, nullptr}, {false, 0.0, 0.0, false}, {false, 0.0}}) {
    std::get<0>(std::get<0>(Value())) = GetValidCell();
    std::get<2>(std::get<0>(Value())) = GetQualifiedCell();
}

bool DoubleValueParameter::ConvertToJsonValue(Json::Value& value) const {
    NumberValueParameter::ConvertToJsonValue(value);
    const auto& postProcess = std::get<2>(Value());
    value["post_process"]["enable"] = std::get<0>(postProcess);
    value["post_process"]["value"] = std::get<1>(postProcess);
    return true;
}

bool DoubleValueParameter::ConvertFromJsonValue(const Json::Value& value) {
    if (!Parameter::ConvertFromJsonValue(value)) {
        return false;
    }
    if (ReadNumberAndRange(value)) {
        auto& postProcess = std::get<2>(Value());
        const Json::Value& stored = value["post_process"];
        std::get<0>(postProcess) = stored["enable"].asBool();
        std::get<1>(postProcess) = stored["value"].asDouble();
    }
    return true;
}

void DoubleValueParameter::CopyTo(const std::shared_ptr<Parameter>& target) const {
    NumberValueParameter::CopyTo(target);
    if (auto typed = std::dynamic_pointer_cast<DoubleValueParameter>(target); typed && typed.get() != this) {
        std::get<2>(typed->Value()) = std::get<2>(Value());
    }
}

}  // namespace Quorvane::parameter
