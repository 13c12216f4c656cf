#pragma once

#include "Quorvane/parameter/ValueTypeParameter.h"

#include <Eigen/Core>

#include <string>

namespace Quorvane::parameter {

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
