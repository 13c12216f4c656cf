#pragma once

#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvane::tools {

class Tool;

// Which shared items of the job's other tools a tool may use: never its
// own, never an inactive one, only of the tags it can use, and never one
// that closes a cycle of references. Keeps each tool's reference list equal
// to what it uses. Tools are looked up in the default job through
// ToolJobAccess; no state of its own.
class ReferenceRuleUtility {
public:
    using ParameterCandidates =
        std::map<std::uint64_t, std::vector<ToolParameterShareManager::Registry::Entry>>;
    using FeatureCandidates = std::map<std::uint64_t, std::vector<ToolFeatureShareManager::Registry::Entry>>;
    // (share tag, owner tool run-time GUID, item run-time GUID)
    using Selection = std::tuple<std::uint64_t, std::string, std::string>;

    static ParameterCandidates MatchRule(const Tool* tool, const ToolParameterShareManager::SharedParameterMap& shared,
                                         std::uint64_t tagMask);
    static FeatureCandidates MatchRule(const Tool* tool, const ToolFeatureShareManager::SharedFeatureMap& shared,
                                       std::uint64_t tagMask);
    // The tool's entries of the kind become exactly the distinct selections,
    // after the entries of the other kind.
    static void ToolReferenceValidChecked(Tool* tool, const std::vector<Selection>& selections, bool feature);
    // Whether the tool with run-time GUID start depends, directly or through
    // other tools of the default job, on the tool target. Each tool is
    // visited once, so a cycle already in stored references ends the walk.
    static bool UpToFind(const std::string& start, const std::string& target);
};

}  // namespace Quorvane::tools
