#pragma once

#include "Quorvane/parameter/ValueTypeParameter.h"

#include <Eigen/Core>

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

// Fixed-size vectors written as arrays of their components. A "value" of
// another length is refused (false, components kept). When required is
// false a missing "value" keeps the components, as stored JSON of these
// classes may have none.
template <class Vector, Parameter::ParameterValueType Code, bool Required>
class EigenVectorValueParameter : public ValueTypeParameter<Vector> {
public:
    static constexpr Parameter::ParameterValueType kValueType = Code;
    explicit EigenVectorValueParameter(const std::string& runTimeGuid)
        : ValueTypeParameter<Vector>(runTimeGuid, Code, Vector::Zero()) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;
};

class Int32Vector2ValueParameter
    : public EigenVectorValueParameter<Eigen::Vector2i, Parameter::Int32Vector2, true> {
public:
    using EigenVectorValueParameter::EigenVectorValueParameter;
};
class Int32Vector3ValueParameter
    : public EigenVectorValueParameter<Eigen::Vector3i, Parameter::Int32Vector3, false> {
public:
    using EigenVectorValueParameter::EigenVectorValueParameter;
};
class Int32Vector4ValueParameter
    : public EigenVectorValueParameter<Eigen::Vector4i, Parameter::Int32Vector4, true> {
public:
    using EigenVectorValueParameter::EigenVectorValueParameter;
};
class FloatVector2ValueParameter
    : public EigenVectorValueParameter<Eigen::Vector2f, Parameter::FloatVector2, false> {
public:
    using EigenVectorValueParameter::EigenVectorValueParameter;
};
class FloatVector3ValueParameter
    : public EigenVectorValueParameter<Eigen::Vector3f, Parameter::FloatVector3, false> {
public:
    using EigenVectorValueParameter::EigenVectorValueParameter;
};

}  // namespace Quorvane::parameter
