#pragma once

// Reading and making the parameters of the plane and flatness tools:
// lookups that answer null or leave the target alone for a child that is
// missing or of another class.

#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::tools::surface_parameters {

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<T>(parameter);
}

inline std::shared_ptr<parameter::Parameter> ChildOf(const std::shared_ptr<parameter::Parameter>& group,
                                                     std::uint32_t index) {
    const auto g = As<parameter::GroupParameter>(group);
    return g ? g->GetParameter(index) : nullptr;
}

inline bool Checked(const std::shared_ptr<parameter::Parameter>& parameter) {
    const auto group = As<parameter::GroupParameter>(parameter);
    return group && group->IsCheckable() && group->IsChecked();
}

inline void ReadKey(const std::shared_ptr<parameter::Parameter>& parameter, std::int32_t& target) {
    if (const auto list = As<parameter::Int32ListOneActiveValueParameter>(parameter)) {
        target = list->GetActiveItemKey().second;
    }
}

template <class Number>
void ReadFloat(const std::shared_ptr<parameter::Parameter>& parameter, Number& target) {
    if (const auto value = As<parameter::FloatValueParameter>(parameter)) {
        target = static_cast<Number>(std::get<1>(value->Value().first));
    }
}

inline void ReadBool(const std::shared_ptr<parameter::Parameter>& parameter, bool& target) {
    if (const auto value = As<parameter::BooleanValueParameter>(parameter)) {
        target = value->Value();
    }
}

// (key, name, description) items; the active one by key.
inline std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakeList(
    const std::string& name, const std::vector<std::tuple<std::int32_t, std::string, std::string>>& items,
    std::int32_t active) {
    auto list = ToolReferenceChoice::MakeNamed<parameter::Int32ListOneActiveValueParameter>(name);
    for (const auto& [key, item, description] : items) {
        list->AddListValue(key, item, description);
    }
    list->ActiveListItemByKey(active);
    return list;
}

// Items first .. last, each (k, "k", "k Region").
inline std::vector<std::tuple<std::int32_t, std::string, std::string>> RegionCountItems(std::int32_t first,
                                                                                        std::int32_t last) {
    std::vector<std::tuple<std::int32_t, std::string, std::string>> items;
    for (std::int32_t k = first; k <= last; ++k) {
        items.emplace_back(k, std::to_string(k), std::to_string(k) + " Region");
    }
    return items;
}

inline std::shared_ptr<parameter::FloatValueParameter> MakeFloat(const std::string& name, double value,
                                                                 const std::string& unit) {
    auto parameter = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>(name);
    std::get<1>(parameter->Value().first) = static_cast<float>(value);
    parameter->SetUnitFlag(unit);
    return parameter;
}

// A percentage with the range 0 .. 100 in use, no slider.
inline std::shared_ptr<parameter::FloatValueParameter> MakePercent(const std::string& name, double value) {
    auto parameter = MakeFloat(name, value, "%");
    parameter->Value().second = {true, 0.0F, 100.0F, false};
    return parameter;
}

inline std::shared_ptr<parameter::GroupParameter> MakeGroup(const std::string& name, bool checkable,
                                                            bool checked, bool collapsed) {
    auto group = ToolReferenceChoice::MakeNamed<parameter::GroupParameter>(name);
    group->SetCheckable(checkable);
    group->SetChecked(checked);
    group->SetCollapsed(collapsed);
    return group;
}

// A checkable group shows its children only while it is checked: expanded
// and active then, collapsed and inactive otherwise.
inline void ShowWhileChecked(parameter::GroupParameter& group) {
    if (!group.IsCheckable()) {
        return;
    }
    group.SetCollapsed(!group.IsChecked());
    for (const auto& [index, child] : group.GetParameters()) {
        if (child) {
            child->SetActive(group.IsChecked());
        }
    }
}

// The "Data Filtering" group: while on, its "High Percentile" and "Low
// Percentile" children (made at 95 and 5 when missing); while off, none.
inline void UpdatePercentiles(parameter::GroupParameter& group, bool on) {
    if (!on) {
        group.ClearAllParameters();
        return;
    }
    group.SetCollapsed(false);
    if (!group.IsParameterIndexExisted(0)) {
        group.AddParameter(MakePercent("High Percentile", 95.0), 0);
    }
    if (!group.IsParameterIndexExisted(1)) {
        group.AddParameter(MakePercent("Low Percentile", 5.0), 1);
    }
}

}  // namespace Quorvane::tools::surface_parameters
