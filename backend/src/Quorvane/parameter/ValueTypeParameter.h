#pragma once

#include "Quorvane/parameter/Parameter.h"

#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace Quorvane::parameter {

// Range of a number: use flag (the bounds apply), min, max, slider flag.
template <class N>
using ValueRange = std::tuple<bool, N, N, bool>;

// A parameter whose value of type T lives in a shared holder, so that a
// value can pass from one parameter to another without a copy.
template <class T>
class ValueTypeParameter : public Parameter {
public:
    using ValueType = T;

    ValueTypeParameter(const std::string& runTimeGuid, ParameterValueType type, T initial)
        : Parameter(runTimeGuid, type), value_(std::make_shared<utility::Any>(std::move(initial))) {}

    // Shares the given holder; a holder of another type is refused, so the
    // typed access below can never read a foreign value.
    void SetValueAsAny(std::shared_ptr<utility::Any>& value) override {
        if (!value || !value->Holds<T>()) {
            throw std::invalid_argument(
                "SetValueAsAny: the holder does not hold this parameter's value type");
        }
        value_ = value;
    }
    std::shared_ptr<utility::Any>& GetValueAsAny() override { return value_; }

    T& Value() { return value_->Get<T>(); }
    const T& Value() const { return value_->Get<T>(); }

protected:
    std::shared_ptr<utility::Any> value_;
};

}  // namespace Quorvane::parameter
