#pragma once

#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterTree.h"

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>

// Setting-field helpers the scan models share: range records, the choices
// of a list parameter as the panels' combo boxes show them, and checks of
// float arrays from the sensor.
namespace Quorvane::scan {

// A parameter's range as a setting field.
template <class T>
struct RangeRecord {
    bool slider = false;
    T max{};
    T min{};
    bool use = false;

    bool operator==(const RangeRecord& other) const {
        return slider == other.slider && max == other.max && min == other.min && use == other.use;
    }
};

// The range tuple (use, min, max, slider) of a number parameter as a record.
template <class Tuple>
auto ToRangeRecord(const Tuple& range) {
    using T = std::decay_t<decltype(std::get<1>(range))>;
    return RangeRecord<T>{std::get<3>(range), std::get<2>(range), std::get<1>(range), std::get<0>(range)};
}

// A list's items as key to name, and the keys by position (ascending key
// order), the order a combo box shows them in.
struct ListChoices {
    std::map<int, std::string> names;
    std::map<int, int> keys;

    // The position of key; -1 when no item has it.
    int PositionOf(int key) const;
};

ListChoices ReadChoices(const parameter::Int32ListOneActiveValueParameter& list);
// The same from the shown names the list's last JSON read carried (the
// sensor's translated texts); empty before any read.
ListChoices ReadShownChoices(const parameter::Int32ListOneActiveValueParameter& list);

// The key a combo position stands for; the position itself when keys has none there.
int KeyAtPosition(const std::map<int, int>& keys, int position);

// True when the float array at path holds at least count values.
bool HasFloatArray(const parameter::Parameter& root, const parameter::tree::Path& path, std::size_t count,
                   std::string& reason);

// True when the list at path has an item with its active key (a combo
// position for that key exists).
bool HasListedActiveKey(const parameter::Parameter& root, const parameter::tree::Path& path,
                        std::string& reason);

}  // namespace Quorvane::scan
