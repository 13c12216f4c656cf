#pragma once

#include "Quorvane/parameter/ValueTypeParameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::parameter {

// Value parameters without a range. Each writes its value under "value".

// A flag or a text under "value".
template <class T, Parameter::ParameterValueType Code>
class PlainValueParameter : public ValueTypeParameter<T> {
public:
    static constexpr Parameter::ParameterValueType kValueType = Code;
    explicit PlainValueParameter(const std::string& runTimeGuid)
        : ValueTypeParameter<T>(runTimeGuid, Code, T()) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;
};

class BooleanValueParameter : public PlainValueParameter<bool, Parameter::Boolean> {
public:
    using PlainValueParameter::PlainValueParameter;
};

class StringValueParameter : public PlainValueParameter<std::string, Parameter::String> {
public:
    using PlainValueParameter::PlainValueParameter;
};

// The text of a script tool's script.
class StringScriptValueParameter : public PlainValueParameter<std::string, Parameter::StringScript> {
public:
    using PlainValueParameter::PlainValueParameter;
};

// An empty array is written as null; a missing or null "value" reads as an
// empty array.
class FloatArrayValueParameter : public ValueTypeParameter<std::vector<float>> {
public:
    static constexpr ParameterValueType kValueType = FloatArray;
    explicit FloatArrayValueParameter(const std::string& runTimeGuid);

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;
};

// Stored JSON of older versions has no "value": reading it keeps the bytes.
// Elements outside 0 to 255 are refused (false, bytes kept).
class Uint8ArrayValueParameter : public ValueTypeParameter<std::vector<std::uint8_t>> {
public:
    static constexpr ParameterValueType kValueType = Uint8Array;
    explicit Uint8ArrayValueParameter(const std::string& runTimeGuid);

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;
};

}  // namespace Quorvane::parameter
