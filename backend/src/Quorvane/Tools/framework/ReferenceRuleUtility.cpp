/*
 * Decides which shared items a tool may be offered and records the ones it picked. Both MatchRule
 * overloads run the same filter, which asks UpToFind whether an item's owner already depends on
 * the tool. UpToFind walks the reference lists that ToolReferenceValidChecked rewrites, so those
 * lists must be current before matching, or a cycle goes unnoticed.
 */
#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/Parameter.h"

#include <algorithm>
#include <unordered_set>

namespace Quorvane::tools {

namespace {

// This pair of overloads lets the Match template serve parameters and features alike.
bool ItemIsActive(const parameter::Parameter& item) { return item.IsActive(); }
bool ItemIsActive(const Feature& item) { return item.IsActive(); }

template <class Candidates, class SharedMap>
Candidates Match(const Tool* tool, const SharedMap& shared, std::uint64_t tagMask) {
    Candidates candidates;
    if (tool == nullptr) {
        return candidates;
    }
    const std::string& self = tool->GetRunTimeGuid();
    for (const auto& entry : shared) {
        const auto& [owner, displayName, item, callback] = entry.second;
        if (owner == self || !item || !ItemIsActive(*item)) {
            continue;
        }
        const std::uint64_t tag = item->GetTag();
        // Every bit of the tag must lie in the mask: tag 5 fails against mask 4, because 5 & 4 is
        // 4. The graph walk runs only for entries that passed the cheaper tests.
        if ((tag & tagMask) != tag || ReferenceRuleUtility::UpToFind(owner, self)) {
            continue;
        }
        // Grouped by the whole tag, not by single bits. The order inside a group follows the
        // unordered map and is not fixed.
        candidates[tag].push_back(entry.second);
    }
    return candidates;
}

}  // namespace

ReferenceRuleUtility::ParameterCandidates ReferenceRuleUtility::MatchRule(
    const Tool* tool, const ToolParameterShareManager::SharedParameterMap& shared, std::uint64_t tagMask) {
    return Match<ParameterCandidates>(tool, shared, tagMask);
}

ReferenceRuleUtility::FeatureCandidates ReferenceRuleUtility::MatchRule(
    const Tool* tool, const ToolFeatureShareManager::SharedFeatureMap& shared, std::uint64_t tagMask) {
    return Match<FeatureCandidates>(tool, shared, tagMask);
}

void ReferenceRuleUtility::ToolReferenceValidChecked(Tool* tool, const std::vector<Selection>& selections,
                                                     bool feature) {
    if (tool == nullptr) {
        return;
    }
    const std::uint8_t kind = feature ? Tool::kFeatureReference : Tool::kParameterReference;
    auto& list = tool->GetReferenceToolList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [kind](const Tool::ReferenceEntry& entry) { return entry.flag_type == kind; }),
               list.end());
    for (const auto& [tag, toolGuid, sourceGuid] : selections) {
        // A selection starts with the tag, an entry with the source GUID. Both GUIDs are strings,
        // so swapping them would still compile.
        const Tool::ReferenceEntry entry{sourceGuid, toolGuid, tag, kind};
        if (std::find(list.begin(), list.end(), entry) == list.end()) {
            list.push_back(entry);
        }
    }
}

bool ReferenceRuleUtility::UpToFind(const std::string& start, const std::string& target) {
    // Walked with an explicit stack: a long chain must not exhaust the
    // thread's stack either.
    std::unordered_set<std::string> visited{start};
    std::vector<std::string> pending{start};
    while (!pending.empty()) {
        const auto tool = ToolJobAccess::GetDefaultJobTool(pending.back());
        pending.pop_back();
        // A GUID that is not in the default job adds no references, so an unknown start gives
        // false.
        if (!tool) {
            continue;
        }
        for (const auto& entry : tool->GetReferenceToolList()) {
            // Tested before the visited check, so a path leading back to start is found when start
            // is also the target.
            if (entry.tool_guid == target) {
                return true;
            }
            if (visited.insert(entry.tool_guid).second) {
                pending.push_back(entry.tool_guid);
            }
        }
    }
    return false;
}

}  // namespace Quorvane::tools
