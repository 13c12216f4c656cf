/*
 * Turns a list parameter into the two maps a combo box needs, key to name and position to key, and
 * checks that parts of a tree have the shape the models rely on. Both read functions fill the
 * names first and then let NumberPositions derive the positions from them. PositionOf and
 * KeyAtPosition translate in opposite directions, and the two checks write a reason only when they
 * fail.
 */
#include "panels/scanmodels/ScanModelFields.h"

#include "Quorvane/parameter/ParameterAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace Quorvane::scan {

int ListChoices::PositionOf(int key) const {
    for (const auto& [position, itemKey] : keys) {
        if (itemKey == key) {
            return position;
        }
    }
    return -1;
}

// With keys {0: 1, 1: 4}, position 1 gives 4, while position 2 has no entry and gives 2. An empty
// map thus hands each position back as its own key.
int KeyAtPosition(const std::map<int, int>& keys, int position) {
    const auto found = keys.find(position);
    return found == keys.end() ? position : found->second;
}

namespace {

// Must run after names is complete. A std::map iterates by ascending key, so items added as 5, 2
// become positions 0 for 2 and 1 for 5.
void NumberPositions(ListChoices& choices) {
    int position = 0;
    for (const auto& [key, name] : choices.names) {
        choices.keys[position++] = key;
    }
}

}  // namespace

ListChoices ReadChoices(const parameter::Int32ListOneActiveValueParameter& list) {
    ListChoices choices;
    for (const auto& item : list.Value().second) {
        // With a duplicate key, emplace keeps the first item's name.
        choices.names.emplace(std::get<0>(item), std::get<1>(item));
    }
    NumberPositions(choices);
    return choices;
}

ListChoices ReadShownChoices(const parameter::Int32ListOneActiveValueParameter& list) {
    ListChoices choices;
    for (const auto& [index, shown] : list.GetReadShowNames()) {
        choices.names.emplace(static_cast<int>(static_cast<std::int64_t>(index)), shown);
    }
    // An item the sensor sends without a shown text (its models' lists carry
    // no show-name identifier) shows its name.
    for (const auto& item : list.Value().second) {
        // Only a key that was read with an empty text gets the item's name. Items without a read
        // entry are not added, so the result stays empty before any read.
        const auto found = choices.names.find(std::get<0>(item));
        if (found != choices.names.end() && found->second.empty()) {
            found->second = std::get<1>(item);
        }
    }
    NumberPositions(choices);
    return choices;
}

bool HasFloatArray(const parameter::Parameter& root, const parameter::tree::Path& path, std::size_t count,
                   std::string& reason) {
    const auto* array =
        dynamic_cast<const parameter::FloatArrayValueParameter*>(parameter::tree::FindAt(root, path));
    // A child of another type casts to null just like a missing one, and the null test has to come
    // before Value() is used.
    const bool good = array != nullptr && array->Value().size() >= count;
    if (!good) {
        reason = parameter::tree::PathText(path) + " needs " + std::to_string(count) + " values";
    }
    return good;
}

bool HasListedActiveKey(const parameter::Parameter& root, const parameter::tree::Path& path,
                        std::string& reason) {
    const auto* list =
        dynamic_cast<const parameter::Int32ListOneActiveValueParameter*>(parameter::tree::FindAt(root, path));
    if (list == nullptr) {
        reason = parameter::tree::PathText(path) + " is no list";
        return false;
    }
    const int key = list->GetActiveItemKey().second;
    // With items 2 and 5 and active key 9, PositionOf gives -1 and the check fails.
    if (ReadChoices(*list).PositionOf(key) < 0) {
        reason = parameter::tree::PathText(path) + " has active key " + std::to_string(key) +
                 ", which none of its items has";
        return false;
    }
    return true;
}

}  // namespace Quorvane::scan
