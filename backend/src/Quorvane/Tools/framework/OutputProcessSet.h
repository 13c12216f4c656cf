#pragma once

#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"
#include "Quorvane/Tools/framework/Tool.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace Quorvane::tools {

class ParameterProcess;

// One processor per output parameter of a tool, kept in step with the
// tool's outputs; what the profile and point-cloud tool bases share.
class OutputProcessSet {
public:
    // Makes a processor for each output that has none (or whose output was
    // replaced), caches every processor and drops those of removed outputs.
    void CacheParamers(const Tool::ParameterMap& outputs);
    void UpdateParams();
    void Vek();
    std::shared_ptr<ParameterProcess> GetProcess(std::uint32_t index) const;

private:
    std::map<std::uint32_t, std::pair<std::weak_ptr<parameter::Parameter>, std::shared_ptr<ParameterProcess>>>
        processes_;
};

// The tool's choice among the candidates: (tag, owner tool GUID, item GUID)
// of each item it uses.
using ParameterReferenceChooser = std::function<std::vector<ReferenceRuleUtility::Selection>(
    const ReferenceRuleUtility::ParameterCandidates&)>;

// Registers, once, the tool's observer with the parameter share manager: it
// asks the reference rules for the candidates under the mask, lets the tool
// choose and records the choice in the tool's reference list. The observer
// holds the tool weakly, so a tool dropped without PreToolDestory is skipped.
void RegisterParameterShareObserver(Tool& tool, std::uint64_t tagMask, ParameterReferenceChooser chooser);
// Removes the observer; nothing when the share manager is not running.
void UnregisterParameterShareObserver(const Tool& tool);

}  // namespace Quorvane::tools
