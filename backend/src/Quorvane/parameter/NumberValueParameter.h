#pragma once

#include "Quorvane/parameter/ValueTypeParameter.h"

#include <cstdint>
#include <tuple>
#include <utility>

namespace Quorvane::parameter {

// A number with a range. JSON: "value" and "range" {"use", "min", "max",
// "slider"}; the range is read only when "range" is present. CopyTo copies
// number and range, never the cells a Float or Double value refers to.
template <class Value, Parameter::ParameterValueType Code>
class NumberValueParameter : public ValueTypeParameter<Value> {
public:
    static constexpr Parameter::ParameterValueType kValueType = Code;

    NumberValueParameter(const std::string& runTimeGuid, Value initial)
        : ValueTypeParameter<Value>(runTimeGuid, Code, std::move(initial)) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;

protected:
    // True when "range" was present and read.
    bool ReadNumberAndRange(const Json::Value& value);
};

class Int32ValueParameter : public NumberValueParameter<std::tuple<int, ValueRange<int>>, Parameter::Int32> {
public:
    explicit Int32ValueParameter(const std::string& runTimeGuid);

    const int& GetInt32Value() const { return std::get<0>(Value()); }
};

class UInt64ValueParameter
    : public NumberValueParameter<std::tuple<std::uint64_t, ValueRange<std::uint64_t>>, Parameter::UInt64> {
public:
    explicit UInt64ValueParameter(const std::string& runTimeGuid);
};

// The value tuple refers to the validity code and qualified flag of the
// parameter that created it (shared cells), so code that has only the value
// can mark it valid or invalid, qualified or not.
class FloatValueParameter
    : public NumberValueParameter<
          std::pair<std::tuple<Parameter::ValidCell, float, Parameter::QualifiedCell>, ValueRange<float>>,
          Parameter::Float> {
public:
    explicit FloatValueParameter(const std::string& runTimeGuid);
};

// As Float, plus the post-processed value (enable flag, value) that
// measurement statistics take as their sample; "post_process" is read only
// together with "range".
class DoubleValueParameter
    : public NumberValueParameter<
          std::tuple<std::tuple<Parameter::ValidCell, double, Parameter::QualifiedCell>, ValueRange<double>,
                     std::tuple<bool, double>>,
          Parameter::Double> {
public:
    explicit DoubleValueParameter(const std::string& runTimeGuid);

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;
};

}  // namespace Quorvane::parameter
