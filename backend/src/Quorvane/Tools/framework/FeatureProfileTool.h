#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureReferenceSlots.h"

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

// Base of the profile tools that take features of other tools as inputs.
// Each input is a slot: a choice list of the features the job's other
// tools offer, bound to the chosen feature at every confluence and handed
// to the derived tool through its callback. Used on the thread that runs
// the job.
class FeatureProfileTool : public CommonProfileTool {
public:
    // (feature type, tag): admits a feature of that type whose tag holds
    // every bit of the tag.
    using AcceptedKinds = FeatureReferenceSlots::AcceptedKinds;
    // Given the bound feature, or null when the slot has none.
    using BindingCallback = FeatureReferenceSlots::BindingCallback;

    static constexpr const char* kFeatureReferenceIdentify = FeatureReferenceSlots::kFeatureReferenceIdentify;

    FeatureProfileTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
        : CommonProfileTool(typeGuid, runTimeGuid, type) {}

    // Registers the slot refresher with the feature share manager once.
    void UpdateParams() override;
    void PreToolDestory() override;

    // Declares (or replaces) a slot and clears its binding; a slot without
    // a callback is bound but tells nobody.
    void AddFeatureReference(std::uint32_t index,
                             const std::shared_ptr<parameter::StringListOneActiveValueParameter>& choices,
                             const AcceptedKinds& accepted, BindingCallback callback);
    // The choice list itself stays among the tool's parameters.
    void RemoveFeatureReference(std::uint32_t index);
    bool IsFeatureReferenceExisted(std::uint32_t index) const;
    // The feature bound to the slot, or empty (none, or gone since).
    std::shared_ptr<Feature> GetBoundFeature(std::uint32_t index) const;

private:
    FeatureReferenceSlots slots_;
};

}  // namespace Quorvane::tools
