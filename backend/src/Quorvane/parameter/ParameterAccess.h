#pragma once

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Short hands for building and reading the parameter trees of the scan
// models (the sensor's and the desktop's): the value and range of each
// parameter class sit at different places of its value tuple.
namespace Quorvane::parameter::access {

using parameter::BooleanValueParameter;
using parameter::DoubleValueParameter;
using parameter::FloatArrayValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Int32ValueParameter;
using parameter::StringValueParameter;
using parameter::UInt64ValueParameter;

inline bool& ValueOf(BooleanValueParameter& p) {
    return p.Value();
}
inline int& ValueOf(Int32ValueParameter& p) {
    return std::get<0>(p.Value());
}
inline float& ValueOf(FloatValueParameter& p) {
    return std::get<1>(p.Value().first);
}
inline double& ValueOf(DoubleValueParameter& p) {
    return std::get<1>(std::get<0>(p.Value()));
}
inline std::uint64_t& ValueOf(UInt64ValueParameter& p) {
    return std::get<0>(p.Value());
}
inline std::string& ValueOf(StringValueParameter& p) {
    return p.Value();
}
inline std::vector<float>& ValueOf(FloatArrayValueParameter& p) {
    return p.Value();
}

// Range tuple: use, min, max, slider.
inline parameter::ValueRange<int>& RangeOf(Int32ValueParameter& p) {
    return std::get<1>(p.Value());
}
inline parameter::ValueRange<float>& RangeOf(FloatValueParameter& p) {
    return p.Value().second;
}
inline parameter::ValueRange<double>& RangeOf(DoubleValueParameter& p) {
    return std::get<1>(p.Value());
}

// The type of the value that parameter class T holds.
template <class T>
using ValueTypeOf = std::remove_reference_t<decltype(ValueOf(std::declval<T&>()))>;

template <class T>
std::shared_ptr<T> Make() {
    return parameter::ParameterFactory::CreateParameterFromTypeT<T>();
}

// A value parameter holding value.
template <class T>
std::shared_ptr<T> MakeWith(const ValueTypeOf<T>& value) {
    auto p = Make<T>();
    ValueOf(*p) = value;
    return p;
}

// A number parameter with its range in use and no slider.
template <class T>
std::shared_ptr<T> MakeRanged(ValueTypeOf<T> value, ValueTypeOf<T> min, ValueTypeOf<T> max,
                              bool slider = false) {
    auto p = MakeWith<T>(value);
    RangeOf(*p) = {true, min, max, slider};
    return p;
}

// A ranged number parameter's value and bounds from fields, or into them.
template <class P, class T>
void WriteRanged(P& p, T value, T min, T max) {
    ValueOf(p) = value;
    std::get<1>(RangeOf(p)) = min;
    std::get<2>(RangeOf(p)) = max;
}
template <class P, class T>
void ReadRanged(P& p, T& value, T& min, T& max) {
    value = ValueOf(p);
    min = std::get<1>(RangeOf(p));
    max = std::get<2>(RangeOf(p));
}

// The name and the identifier it is localised under, the same text.
template <class T>
std::shared_ptr<T> Named(std::shared_ptr<T> p, const std::string& name) {
    p->SetName(name);
    p->SetShowNameIdentify(name);
    return p;
}

template <class T>
std::shared_ptr<T> Inactive(std::shared_ptr<T> p) {
    p->SetActive(false);
    return p;
}

// Appends the item (key, name) with an empty show-name identifier; false,
// and nothing changed, when the key is already there.
bool AddItem(Int32ListOneActiveValueParameter& list, int key, const char* name);

// A list with the items (key, name), each with an empty show-name
// identifier, and the given key active.
std::shared_ptr<Int32ListOneActiveValueParameter> MakeList(
    std::initializer_list<std::pair<int, const char*>> items, int activeKey);

// A group holding the children under the keys 0, 1, 2, ... in order.
std::shared_ptr<GroupParameter> MakeGroup(
    std::initializer_list<std::shared_ptr<parameter::Parameter>> children);

}  // namespace Quorvane::parameter::access
