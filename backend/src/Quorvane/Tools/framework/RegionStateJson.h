#pragma once

// The stored anchoring state of a tool's regions ("rect_dragger",
// "cube_dragger"): an array of {"index", "value"} over a map from index to
// region. Included by the tool bases' sources only.

#include <json/value.h>

#include <cstdint>

namespace Quorvane::tools {

template <class RegionMap>
Json::Value RegionStateJson(const RegionMap& regions) {
    Json::Value state(Json::arrayValue);
    for (const auto& [index, region] : regions) {
        Json::Value element;
        element["index"] = Json::UInt(index);
        region->ConvertToJsonValue(element["value"]);
        state.append(std::move(element));
    }
    return state;
}

// Applies the elements in order; false at the first one whose index names
// no region (the earlier ones stay applied), true when all were.
template <class RegionMap>
bool ApplyRegionStateJson(const Json::Value& state, RegionMap& regions) {
    for (const auto& element : state) {
        const Json::Value& index = element.isObject() ? element["index"] : Json::Value::nullSingleton();
        if (!index.isIntegral() || !index.isUInt64() || index.asUInt64() > 0xFFFFFFFFULL) {
            return false;
        }
        const auto found = regions.find(static_cast<std::uint32_t>(index.asUInt64()));
        if (found == regions.end()) {
            return false;
        }
        found->second->ConvertFromJsonValue(element["value"]);
    }
    return true;
}

}  // namespace Quorvane::tools
