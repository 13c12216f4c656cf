#pragma once

// What the area, bounding box and roughness tool tests share: choosing list
// items, placing region groups, reading point features and drawing a tool.

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::tools::testing {

inline bool ChooseKey(const std::shared_ptr<parameter::Parameter>& list, int key) {
    const auto items = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list);
    return items && items->ActiveListItemByKey(key);
}

// The test device has a top source only: offers the combined choice too, as
// a device with both would.
inline void OfferTopAndBottom(Tool& tool) {
    std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(tool.GetInputParameterByIndex(0))
        ->AddListValue(2, "TopAndBottom", "Data source of top and bottom");
}

// Switches a tool's point feature on (a new feature is off).
inline void ActivateFeature(Tool& tool, std::uint32_t index) { tool.GetOutputFeatures().at(index)->SetActive(true); }

// Writes X, Z, Width and Height into a region group's children.
inline void PlaceRegionGroup(const std::shared_ptr<parameter::Parameter>& group, double x, double z, double width,
                             double height) {
    const double values[4] = {x, z, width, height};
    for (std::uint32_t child = 0; child < 4; ++child) {
        std::get<1>(std::get<0>(
            std::dynamic_pointer_cast<parameter::DoubleValueParameter>(edge::ChildOf(group, child))->Value())) =
            values[child];
    }
}

// (value, state) of a point feature's X or Z.
inline std::pair<double, int> PointFeatureValue(const Tool& tool, std::uint32_t index, bool zAxis) {
    const auto point = std::dynamic_pointer_cast<PointFeature>(tool.GetOutputFeatures().at(index));
    const auto handle = zAxis ? point->GetPointZValue() : point->GetPointXValue();
    const auto* record = handle.Get();
    return {std::get<1>(*record), *std::get<0>(*record)};
}
inline std::pair<double, int> PointFeatureX(const Tool& tool, std::uint32_t index) {
    return PointFeatureValue(tool, index, false);
}

inline std::shared_ptr<primitive::PrimitiveBatch> DrawnBatch(Tool& tool, bool pinned = false) {
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
    tool.BeginPrimitiveBatch();
    if (pinned) {
        tool.UpdatePinPrimitiveBatch(batch);
    } else {
        tool.UpdatePrimitiveBatch(batch);
    }
    tool.EndPrimitiveBatch();
    return batch;
}

// Every number a primitive carries is finite; only a value text's value
// may be NaN (an output without value).
inline bool AllNumbersFinite(const Json::Value& value) {
    if (value.isDouble()) {
        return std::isfinite(value.asDouble());
    }
    if (value.isArray()) {
        for (const auto& item : value) {
            if (!AllNumbersFinite(item)) {
                return false;
            }
        }
    }
    if (value.isObject()) {
        for (const auto& key : value.getMemberNames()) {
            if (key != "float_value" && !AllNumbersFinite(value[key])) {
                return false;
            }
        }
    }
    return true;
}

inline bool AllPrimitivesFinite(Tool& tool) {
    for (bool pinned : {false, true}) {
        const auto batch = DrawnBatch(tool, pinned);
        for (const auto& item : batch->GetPrimitives()) {
            Json::Value json;
            item->ConvertToJsonValue(json);
            if (!AllNumbersFinite(json)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace Quorvane::tools::testing
