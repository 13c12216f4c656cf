/*
 * Helpers for profile tools that read parameters, features and stored JSON and cope with absent or
 * wrongly typed entries. The caching functions turn such entries into unbound handles, so a tool
 * can call them on each caching and never keep an old binding. StoredRegionGroupIsWhole rebuilds
 * the stored region and applies HasRegionChildren to it, the same test that serves a live group.
 */
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane::tools {

bool CacheOutputViews(const Tool& tool, std::size_t count, DoubleValueHandle* outputs, OutputView* views) {
    bool anyActive = false;
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto output = tool.GetOutputParameters().find(index);
        // A missing output overwrites its slot with an empty handle and view, so nothing from an
        // earlier caching remains. The loop does not stop at the first active output, because each
        // slot has to be refreshed.
        std::tie(outputs[index], views[index]) = output == tool.GetOutputParameters().end()
                                                     ? std::pair<DoubleValueHandle, OutputView>{}
                                                     : edge::ViewOf(output->second);
        anyActive = anyActive || views[index].active;
    }
    return anyActive;
}

PointFeatureView PointFeatureViewOf(const Tool& tool) {
    const auto found = tool.GetOutputFeatures().find(0);
    const auto point = found == tool.GetOutputFeatures().end()
                           ? nullptr
                           : std::dynamic_pointer_cast<PointFeature>(found->second);
    if (!point || !point->IsActive()) {
        return {};
    }
    return {point->GetPointXValue(), point->GetPointZValue(), point->GetRunTimeGuid()};
}

bool HasRegionChildren(const std::shared_ptr<parameter::GroupParameter>& group) {
    if (!group) {
        return false;
    }
    for (std::uint32_t child = 0; child < 4; ++child) {
        if (!std::dynamic_pointer_cast<parameter::DoubleValueParameter>(group->GetParameter(child))) {
            return false;
        }
    }
    return true;
}

bool StoredRegionGroupIsWhole(const Json::Value& tool, std::uint32_t input) {
    if (!tool.isObject() || !tool["input_parameters"].isArray()) {
        // Without a list of inputs there is no region to object to, so the answer is true.
        return true;
    }
    for (const auto& element : tool["input_parameters"]) {
        const Json::Value& index = element["index"];
        // The type is tested first because asInt64 throws on values such as strings.
        if (!index.isInt64() || index.asInt64() != static_cast<std::int64_t>(input)) {
            continue;
        }
        std::shared_ptr<parameter::Parameter> stored;
        try {
            // A throw while rebuilding the parameter is turned into a refusal here and does not
            // reach the caller.
            stored = parameter::ParameterFactory::CreateParameterFromJson(element["value"]);
        } catch (const std::exception& error) {
            spdlog::error("stored profile tool refused: its region cannot be read ({})", error.what());
            return false;
        }
        // A stored value of another type becomes a null group in the cast and is refused like one
        // with a missing child.
        if (!HasRegionChildren(std::dynamic_pointer_cast<parameter::GroupParameter>(stored))) {
            spdlog::error("stored profile tool refused: its region group lacks X, Z, Width or Height");
            return false;
        }
        return true;
    }
    return true;
}

void SetDecisionUnit(const std::shared_ptr<parameter::Parameter>& output, const std::string& unit) {
    const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(output);
    const auto decision = group ? std::dynamic_pointer_cast<parameter::GroupParameter>(
                                      group->GetParameter(ParameterUtility::GetDecisionParameterIndex()))
                                : nullptr;
    // An output that is not a group, or has no decision group, is left unchanged without a
    // message.
    if (!decision) {
        return;
    }
    for (const auto& limit : decision->GetParameters()) {
        if (limit.second) {
            limit.second->SetUnitFlag(unit);
        }
    }
}

}  // namespace Quorvane::tools
