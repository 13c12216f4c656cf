/*
 * Keeps a tool's choice lists in step with the features on offer and binds the chosen ones.
 * Observe hangs Refresh on the share manager under the owner's run-time guid; when the manager
 * calls it, the lists are refilled, the remembered keys are looked up again and the callbacks run.
 * Slots live in two maps under the same index, one for the declaration and one for the current
 * binding, and Add and Remove change both together.
 */
#include "Quorvane/Tools/framework/FeatureReferenceSlots.h"

#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

namespace Quorvane::tools {

namespace {

// A list item with its own show-name identifier; refused when the key is
// already listed.
void AddChoice(parameter::StringListOneActiveValueParameter& list, const std::string& key,
               const std::string& name, const std::string& identify) {
    // Two accepted pairs can admit the same feature, as (1, 0) and (1, 1) both do for a point
    // tagged 1; the key check keeps it to one entry.
    if (list.IsIndexExisted(key)) {
        return;
    }
    list.Value().second.emplace_back(key, name, identify, "");
}

}  // namespace

void FeatureReferenceSlots::Add(std::uint32_t index,
                                const std::shared_ptr<parameter::StringListOneActiveValueParameter>& choices,
                                const AcceptedKinds& accepted, BindingCallback callback) {
    declarations_[index] = {choices, accepted};
    bindings_[index] = {std::weak_ptr<Feature>(), std::move(callback)};
}

void FeatureReferenceSlots::Remove(std::uint32_t index) {
    declarations_.erase(index);
    bindings_.erase(index);
}

bool FeatureReferenceSlots::Exists(std::uint32_t index) const {
    return declarations_.count(index) != 0 && bindings_.count(index) != 0;
}

std::shared_ptr<Feature> FeatureReferenceSlots::GetBound(std::uint32_t index) const {
    const auto found = bindings_.find(index);
    return found == bindings_.end() ? nullptr : found->second.feature.lock();
}

void FeatureReferenceSlots::Refresh(Tool& owner, const ToolFeatureShareManager::SharedFeatureMap& shared) {
    const auto candidates = ReferenceRuleUtility::MatchRule(&owner, shared, 1);
    std::vector<ReferenceRuleUtility::Selection> selected;
    for (auto& [index, declaration] : declarations_) {
        auto& binding = bindings_[index];
        binding.feature.reset();
        std::shared_ptr<Feature> bound;
        if (declaration.choices) {
            auto& list = *declaration.choices;
            // Copied before the list is emptied, since the choice lives in the list.
            const auto [has, remembered] = list.GetActiveItemKey();
            list.RemoveAllItems();
            AddChoice(list, "", "forbidden", "forbidden");
            for (const auto& [type, tag] : declaration.accepted) {
                for (const auto& [groupTag, entries] : candidates) {
                    // A group tagged 3 passes for tag 1, as 3 & 1 is 1; a group tagged 1 fails for
                    // tag 2, as 1 & 2 is 0. Tag 0 passes for any group.
                    if ((groupTag & tag) != tag) {
                        continue;
                    }
                    for (const auto& [entryOwner, shownName, feature, callback] : entries) {
                        if (!feature || feature->GetFeatureType() != type) {
                            continue;
                        }
                        const std::string& guid = feature->GetRunTimeGuid();
                        // The test on bound keeps a feature met again under another pair from
                        // being selected twice.
                        if (!bound && has && !remembered.empty() && remembered == guid) {
                            bound = feature;
                            selected.emplace_back(feature->GetTag(), entryOwner, guid);
                        }
                        AddChoice(list, guid, shownName, kFeatureReferenceIdentify);
                    }
                }
            }
            // If the remembered feature was not met, the empty entry becomes active and the old
            // key is lost, so the feature is not bound again by itself when it returns.
            list.ActiveListItemByKey(bound ? remembered : std::string());
        }
        binding.feature = bound;
        // Runs at every refresh, even when the binding is unchanged. The loop still stands on this
        // slot, so the callback must not remove it.
        if (binding.callback) {
            binding.callback(bound.get());
        }
    }
    // Takes the selections of all slots at once, also when there are none, so that references from
    // an earlier choice do not linger.
    ReferenceRuleUtility::ToolReferenceValidChecked(&owner, selected, true);
}

void FeatureReferenceSlots::Observe(Tool& owner) {
    auto& manager = ToolFeatureShareManager::Instance();
    if (manager.IsObserverExisted(owner.GetRunTimeGuid())) {
        return;
    }
    // Weak, so an observer left behind by a tool dropped without
    // PreToolDestory does nothing; the slots live as long as their owner.
    std::weak_ptr<Tool> weakOwner = owner.weak_from_this();
    manager.RegisterObserver(owner.GetRunTimeGuid(),
                             [weakOwner, this](const ToolFeatureShareManager::SharedFeatureMap& shared) {
                                 if (const auto tool = weakOwner.lock()) {
                                     Refresh(*tool, shared);
                                 }
                             });
}

void FeatureReferenceSlots::StopObserving(const Tool& owner) {
    if (ToolFeatureShareManager::IsStartedUp() && !ToolFeatureShareManager::IsDestroyed()) {
        ToolFeatureShareManager::Instance().UnRegisterObserver(owner.GetRunTimeGuid());
    }
}

}  // namespace Quorvane::tools
