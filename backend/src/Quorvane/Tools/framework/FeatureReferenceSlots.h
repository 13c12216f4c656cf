#pragma once

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace Quorvane::parameter {
class StringListOneActiveValueParameter;
}

namespace Quorvane::tools {

class Tool;

// The feature inputs of one tool: each slot is a choice list of the
// features the job's other tools offer, bound to the chosen feature at
// every confluence and handed to the tool through its callback. Used on
// the thread that runs the job.
class FeatureReferenceSlots {
public:
    // (feature type, tag): admits a feature of that type whose tag holds
    // every bit of the tag.
    using AcceptedKinds = std::set<std::pair<Feature::FeatureType, std::uint64_t>>;
    // Given the bound feature, or null when the slot has none.
    using BindingCallback = std::function<void(Feature*)>;

    static constexpr const char* kFeatureReferenceIdentify = "feature refernce";

    // Declares (or replaces) a slot and clears its binding.
    void Add(std::uint32_t index,
             const std::shared_ptr<parameter::StringListOneActiveValueParameter>& choices,
             const AcceptedKinds& accepted, BindingCallback callback);
    void Remove(std::uint32_t index);
    bool Exists(std::uint32_t index) const;
    // The feature bound to the slot, or empty (none, or gone since).
    std::shared_ptr<Feature> GetBound(std::uint32_t index) const;
    // Refills every list from the shared features the owner may reference,
    // binds the remembered choices and calls the callbacks.
    void Refresh(Tool& owner, const ToolFeatureShareManager::SharedFeatureMap& shared);
    // Has the feature share manager refresh these slots of their owner (a
    // member of it) at every confluence; once per owner.
    void Observe(Tool& owner);
    // Stops that, when the manager still runs.
    static void StopObserving(const Tool& owner);

private:
    struct SlotDeclaration {
        std::shared_ptr<parameter::StringListOneActiveValueParameter> choices;
        AcceptedKinds accepted;
    };
    struct SlotBinding {
        // Weak: a feature dropped with its tool between confluences is seen
        // as gone, never read through.
        std::weak_ptr<Feature> feature;
        BindingCallback callback;
    };

    std::map<std::uint32_t, SlotDeclaration> declarations_;
    std::map<std::uint32_t, SlotBinding> bindings_;
};

}  // namespace Quorvane::tools
