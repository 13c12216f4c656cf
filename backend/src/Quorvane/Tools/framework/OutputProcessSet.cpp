/*
 * Keeps one processor per output index and passes the tool's caching, update and per-frame calls
 * on to them. CacheParamers has to come first, since it alone fills and prunes the map. The two
 * observer functions tie a tool to the parameter share manager, with the tool's run-time GUID as
 * the key.
 */
#include "Quorvane/Tools/framework/OutputProcessSet.h"

#include "Quorvane/Tools/framework/ParameterProcess.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"

namespace Quorvane::tools {

void OutputProcessSet::CacheParamers(const Tool::ParameterMap& outputs) {
    for (const auto& [index, output] : outputs) {
        auto& slot = processes_[index];
        // A different output under a known index gets a new processor; an unchanged one keeps its
        // processor and is just cached again.
        if (!slot.second || slot.first.lock() != output) {
            slot = {output, std::make_shared<ParameterProcess>(output, ParameterProcess::ExtProcess(true, nullptr))};
        }
        slot.second->CacheParamers();
    }
    for (auto it = processes_.begin(); it != processes_.end();) {
        // Erasing yields the next iterator, which keeps the loop valid while entries go.
        it = outputs.count(it->first) != 0 ? std::next(it) : processes_.erase(it);
    }
}

void OutputProcessSet::UpdateParams() {
    for (auto& entry : processes_) {
        entry.second.second->UpdateParams();
    }
}

void OutputProcessSet::Vek() {
    for (auto& entry : processes_) {
        entry.second.second->Vek();
    }
}

std::shared_ptr<ParameterProcess> OutputProcessSet::GetProcess(std::uint32_t index) const {
    const auto found = processes_.find(index);
    return found == processes_.end() ? nullptr : found->second.second;
}

void RegisterParameterShareObserver(Tool& tool, std::uint64_t tagMask, ParameterReferenceChooser chooser) {
    auto& manager = ToolParameterShareManager::Instance();
    if (manager.IsObserverExisted(tool.GetRunTimeGuid())) {
        return;
    }
    std::weak_ptr<Tool> weakTool = tool.weak_from_this();
    manager.RegisterObserver(
        tool.GetRunTimeGuid(), [weakTool, tagMask, chooser = std::move(chooser)](
                                   const ToolParameterShareManager::SharedParameterMap& shared) {
            // The lock keeps the tool alive until its choice has been recorded.
            const auto observed = weakTool.lock();
            if (!observed) {
                return;
            }
            const auto candidates = ReferenceRuleUtility::MatchRule(observed.get(), shared, tagMask);
            ReferenceRuleUtility::ToolReferenceValidChecked(observed.get(), chooser(candidates), false);
        });
}

void UnregisterParameterShareObserver(const Tool& tool) {
    if (ToolParameterShareManager::IsStartedUp()) {
        ToolParameterShareManager::Instance().UnRegisterObserver(tool.GetRunTimeGuid());
    }
}

}  // namespace Quorvane::tools
