#include "Quorvane/Tools/framework/FeatureProfileTool.h"

#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <algorithm>

namespace Quorvane::tools {

namespace {

// A list item with its own show-name identifier; refused when the key is
// already listed.
void AddChoice(parameter::StringListOneActiveValueParameter& list, const std::string& key, const std::string& name,
               const std::string& identify) {
    if (list.IsIndexExisted(key)) {
        return;
    }
    list.Value().second.emplace_back(key, name, identify, "");
}

}  // namespace

void FeatureProfileTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    auto& manager = ToolFeatureShareManager::Instance();
    if (manager.IsObserverExisted(GetRunTimeGuid())) {
        return;
    }
    // Weak, so an observer left behind by a tool dropped without
    // PreToolDestory does nothing.
    std::weak_ptr<Tool> weakTool = weak_from_this();
    manager.RegisterObserver(GetRunTimeGuid(), [weakTool](const ToolFeatureShareManager::SharedFeatureMap& shared) {
        if (const auto tool = std::dynamic_pointer_cast<FeatureProfileTool>(weakTool.lock())) {
            tool->RefreshSlots(shared);
        }
    });
}

void FeatureProfileTool::PreToolDestory() {
    CommonProfileTool::PreToolDestory();
    if (ToolFeatureShareManager::IsStartedUp()) {
        ToolFeatureShareManager::Instance().UnRegisterObserver(GetRunTimeGuid());
    }
}

void FeatureProfileTool::AddFeatureReference(
    std::uint32_t index, const std::shared_ptr<parameter::StringListOneActiveValueParameter>& choices,
    const AcceptedKinds& accepted, BindingCallback callback) {
    slot_declarations_[index] = {choices, accepted};
    slot_bindings_[index] = {std::weak_ptr<Feature>(), std::move(callback)};
}

void FeatureProfileTool::RemoveFeatureReference(std::uint32_t index) {
    slot_declarations_.erase(index);
    slot_bindings_.erase(index);
}

bool FeatureProfileTool::IsFeatureReferenceExisted(std::uint32_t index) const {
    return slot_declarations_.count(index) != 0 && slot_bindings_.count(index) != 0;
}

std::shared_ptr<Feature> FeatureProfileTool::GetBoundFeature(std::uint32_t index) const {
    const auto found = slot_bindings_.find(index);
    return found == slot_bindings_.end() ? nullptr : found->second.feature.lock();
}

void FeatureProfileTool::RefreshSlots(const ToolFeatureShareManager::SharedFeatureMap& shared) {
    const auto candidates = ReferenceRuleUtility::MatchRule(this, shared, 1);
    std::vector<ReferenceRuleUtility::Selection> selected;
    for (auto& [index, declaration] : slot_declarations_) {
        auto& binding = slot_bindings_[index];
        binding.feature.reset();
        std::shared_ptr<Feature> bound;
        if (declaration.choices) {
            auto& list = *declaration.choices;
            const auto [has, remembered] = list.GetActiveItemKey();
            list.RemoveAllItems();
            AddChoice(list, "", "forbidden", "forbidden");
            for (const auto& [type, tag] : declaration.accepted) {
                for (const auto& [groupTag, entries] : candidates) {
                    if ((groupTag & tag) != tag) {
                        continue;
                    }
                    for (const auto& [owner, shownName, feature, callback] : entries) {
                        if (!feature || feature->GetFeatureType() != type) {
                            continue;
                        }
                        const std::string& guid = feature->GetRunTimeGuid();
                        if (!bound && has && !remembered.empty() && remembered == guid) {
                            bound = feature;
                            selected.emplace_back(feature->GetTag(), owner, guid);
                        }
                        AddChoice(list, guid, shownName, kFeatureReferenceIdentify);
                    }
                }
            }
            list.ActiveListItemByKey(bound ? remembered : std::string());
        }
        binding.feature = bound;
        if (binding.callback) {
            binding.callback(bound.get());
        }
    }
    ReferenceRuleUtility::ToolReferenceValidChecked(this, selected, true);
}

}  // namespace Quorvane::tools
