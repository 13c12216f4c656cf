#pragma once

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <memory>
#include <tuple>

namespace Quorvane::tools {

// A tool's hold on one value of another tool (a feature's value or a
// shared output): it reads the live value of the parameter it was taken
// from, and gives null once that parameter is gone (its owner read again
// from JSON, re-initialised or dropped), so a tool never reads through a
// dangling pointer. Taken once per confluence, read every frame, on the
// thread that runs the job.
template <class ValueParameter, class Record, Record& (*Access)(ValueParameter&)>
class ValueHandle {
public:
    ValueHandle() = default;
    explicit ValueHandle(const std::shared_ptr<ValueParameter>& parameter) : parameter_(parameter) {}

    // The live record, or null.
    Record* Get() const {
        const auto parameter = parameter_.lock();
        return parameter ? &Access(*parameter) : nullptr;
    }
    bool IsBound() const { return !parameter_.expired(); }

private:
    std::weak_ptr<ValueParameter> parameter_;
};

// (validity cell, value, qualified cell) of a double value.
using DoubleValueRecord = std::tuple<parameter::Parameter::ValidCell, double, parameter::Parameter::QualifiedCell>;

inline DoubleValueRecord& DoubleRecordOf(parameter::DoubleValueParameter& parameter) {
    return std::get<0>(parameter.Value());
}
inline bool& BoolRecordOf(parameter::BooleanValueParameter& parameter) { return parameter.Value(); }

using DoubleValueHandle = ValueHandle<parameter::DoubleValueParameter, DoubleValueRecord, DoubleRecordOf>;
using BoolValueHandle = ValueHandle<parameter::BooleanValueParameter, bool, BoolRecordOf>;

}  // namespace Quorvane::tools
