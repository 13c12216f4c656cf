/*
 * Wraps the parameter classes in small helpers, so that tools can build inputs and outputs, read
 * them back and write results without repeating casts and tuple access. The Make functions create
 * parameters with their starting value and unit, and the Follow functions bring a group's children
 * in line with its check mark. The readers accept a null or wrongly typed parameter and answer
 * with a fallback, so they can be chained. ViewOf ties an output to a handle, through which Write,
 * MarkInvalid and the Of readers then reach its value, state and decision.
 */
#pragma once

// Reading and building the parameters the edge tools (round corner, panel)
// share: float inputs, choice lists, region groups and output values.

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/NamedParameter.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::tools::edge {

// The device's default for the identifier, else the fallback.
inline float DeviceDefault(const char* identifier, float fallback) {
    const auto found = utility::Module<ToolDefaultValueManager>::Instance().GetFloatValueById(identifier);
    // The second member counts only when the first says that the identifier was found.
    return found.first ? found.second : fallback;
}

inline std::shared_ptr<parameter::FloatValueParameter> MakeFloat(const std::string& name, float value,
                                                                 const std::string& unit) {
    auto parameter = MakeNamedParameter<parameter::FloatValueParameter>(name);
    // The first member of Value() holds the number in slot 1, where FloatOf reads it; the second
    // member holds the range that SetFloatRange fills.
    std::get<1>(parameter->Value().first) = value;
    parameter->SetUnitFlag(unit);
    return parameter;
}

inline void SetFloatRange(parameter::FloatValueParameter& parameter, float min, float max) {
    // Replaces the whole range record and leaves the current value as it is, even if that lies
    // outside the new limits.
    parameter.Value().second = parameter::ValueRange<float>{true, min, max, false};
}

inline std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakeList(
    const std::string& name, std::initializer_list<const char*> items, int active) {
    auto list = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>(name);
    // Keys are given by position from 0, and each text serves as both strings of its entry. With
    // items "A", "B", "C", active 1 picks "B"; reordering the items changes what a key means. A
    // list whose keys differ from its order has to be built by hand.
    int key = 0;
    for (const char* item : items) {
        list->AddListValue(key++, item, item);
    }
    list->ActiveListItemByKey(active);
    return list;
}

inline std::shared_ptr<parameter::DoubleValueParameter> MakeDouble(const std::string& name, double value,
                                                                   bool active) {
    auto parameter = MakeNamedParameter<parameter::DoubleValueParameter>(name);
    // A double parameter nests its value one level deeper than a float one, hence the two std::get
    // calls.
    std::get<1>(std::get<0>(parameter->Value())) = value;
    parameter->SetUnitFlag("mm");
    parameter->SetActive(active);
    return parameter;
}

// A checkable, checked region group with X, Z, Width and Height.
inline std::shared_ptr<parameter::GroupParameter> MakeRegionGroup(const std::string& name, double x, double z,
                                                                  double width, double height,
                                                                  bool childrenActive) {
    auto group = MakeNamedParameter<parameter::GroupParameter>(name);
    group->SetCheckable(true);
    group->SetChecked(true);
    group->SetCollapsed(false);
    // The indexes 0 to 3 fix the order X, Z, Width, Height, so code that fetches children by index
    // depends on them.
    group->AddParameter(MakeDouble("X", x, childrenActive), 0);
    group->AddParameter(MakeDouble("Z", z, childrenActive), 1);
    group->AddParameter(MakeDouble("Width", width, childrenActive), 2);
    group->AddParameter(MakeDouble("Height", height, childrenActive), 3);
    return group;
}

// A checkable group folds when unchecked and its children follow its check.
inline void FollowCheck(const std::shared_ptr<parameter::Parameter>& parameter) {
    auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
    // A null pointer, another parameter type or a group without a check box is left untouched.
    if (!group || !group->IsCheckable()) {
        return;
    }
    group->SetCollapsed(!group->IsChecked());
    for (const auto& child : group->GetParameters()) {
        if (child.second) {
            child.second->SetActive(group->IsChecked());
        }
    }
}

// A checkable null-fill group holds its "Null Fill Value" only while checked.
inline void FollowNullFillGroup(const std::shared_ptr<parameter::Parameter>& parameter, float value) {
    auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
    if (!group) {
        return;
    }
    if (!group->IsChecked()) {
        // Unchecking removes the child and with it any number typed in, so checking the group
        // again starts from the value argument.
        group->ClearAllParameters();
        return;
    }
    group->SetCollapsed(false);
    // The child is added only when absent, so repeated calls while the group stays checked keep
    // the user's number.
    if (!group->IsParameterIndexExisted(0)) {
        auto fill = MakeFloat("Null Fill Value", value, "mm");
        SetFloatRange(*fill, -1000.0F, 1000.0F);
        group->AddParameter(fill, 0);
    }
}

inline float FloatOf(const std::shared_ptr<parameter::Parameter>& parameter, float fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::FloatValueParameter>(parameter);
    // The cast yields null for a null pointer or another type, and both give the fallback.
    return value ? std::get<1>(value->Value().first) : fallback;
}

// Falls back both when the parameter is no such list and when the list has no active item. The key
// itself is not range-checked, so a caller that needs limits tests them, as
// EdgeTool::CacheParamers does.
inline int KeyOf(const std::shared_ptr<parameter::Parameter>& parameter, int fallback) {
    const auto list = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(parameter);
    if (!list) {
        return fallback;
    }
    const auto key = list->GetActiveItemKey();
    return key.first ? key.second : fallback;
}

inline bool IsSwitchedOn(const std::shared_ptr<parameter::Parameter>& parameter) {
    const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
    // A group that can't be checked counts as off, whatever its checked flag says.
    return group && group->IsCheckable() && group->IsChecked();
}

inline std::shared_ptr<parameter::Parameter> ChildOf(const std::shared_ptr<parameter::Parameter>& parameter,
                                                     std::uint32_t index) {
    const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
    // The null result can go straight into FloatOf, KeyOf or IsSwitchedOn, which treat it as a
    // missing parameter.
    return group ? group->GetParameter(index) : nullptr;
}

// An output group whose value starts measured, active as asked, with a
// share tag (0 for none).
inline std::shared_ptr<parameter::GroupParameter> MakeOutput(const std::string& name, bool active,
                                                             std::uint64_t tag, bool degrees) {
    auto output = ParameterUtility::MakeOutputParameter(name);
    auto value = ParameterUtility::GetOutputValueParameter(output);
    value->SetActive(active);
    value->SetValid(0);
    value->SetTag(tag);
    if (degrees) {
        // The degree sign goes on each limit in the output's decision group; an output without
        // such a group is left as it is. The unit of the value itself is not set here.
        if (auto decision = std::dynamic_pointer_cast<parameter::GroupParameter>(
                output->GetParameter(ParameterUtility::GetDecisionParameterIndex()))) {
            for (const auto& limit : decision->GetParameters()) {
                limit.second->SetUnitFlag("°");
            }
        }
    }
    return output;
}

// The output's value handle and display state.
inline std::pair<DoubleValueHandle, OutputView> ViewOf(const std::shared_ptr<parameter::Parameter>& output) {
    const auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
        ParameterUtility::GetOutputValueParameter(output));
    // An output without a double value yields a default view: inactive, unpinned and with an empty
    // guid.
    if (!value) {
        return {};
    }
    // The view is a copy taken now, so later changes to the active or pin flag show only after
    // ViewOf is called again.
    return {DoubleValueHandle(value), OutputView{value->IsActive(), value->IsPin(), value->GetRunTimeGuid()}};
}

inline void Write(const DoubleValueHandle& handle, double value, std::uint8_t valid) {
    // Slot 1 of the record holds the value itself, while slots 0 and 2 point to the state and the
    // decision. Writing leaves the decision alone, and a handle without a record makes the call do
    // nothing.
    if (auto* record = handle.Get()) {
        std::get<1>(*record) = value;
        *std::get<0>(*record) = valid;
    }
}

inline void MarkInvalid(const DoubleValueHandle& handle) {
    // The number stays readable through ValueOf, so a reader must look at the state before using
    // it.
    if (auto* record = handle.Get()) {
        *std::get<0>(*record) = 1;
    }
}

// Every handle keeps its value with state 1.
template <class Handles>
void MarkAllInvalid(const Handles& handles) {
    for (const DoubleValueHandle& handle : handles) {
        MarkInvalid(handle);
    }
}

inline std::uint8_t ValidOf(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    // A missing record reports state 1, which Qualitifiled turns into 2, so the output is shown as
    // having no value.
    return record ? *std::get<0>(*record) : 1;
}

inline bool QualifiedOf(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    // Without a record the answer is false, and the test order keeps the null pointer from being
    // followed.
    return record && *std::get<2>(*record);
}

inline double ValueOf(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    // The 0.0 for a missing record looks like a real measurement; only ValidOf tells the two
    // apart.
    return record ? std::get<1>(*record) : 0.0;
}

}  // namespace Quorvane::tools::edge
