/*
 * Forwards a tool's feature inputs to its slots object and ties their refreshing to the tool's
 * life: UpdateParams starts it, PreToolDestory ends it.
 */
#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

void FeatureProfileTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    // The observer holds the tool weakly, so a shared_ptr must already own the tool here. Repeated
    // calls find the observer and leave it.
    slots_.Observe(*this);
}

void FeatureProfileTool::PreToolDestory() {
    CommonProfileTool::PreToolDestory();
    FeatureReferenceSlots::StopObserving(*this);
}

void FeatureProfileTool::AddFeatureReference(
    std::uint32_t index, const std::shared_ptr<parameter::StringListOneActiveValueParameter>& choices,
    const AcceptedKinds& accepted, BindingCallback callback) {
    slots_.Add(index, choices, accepted, std::move(callback));
}

void FeatureProfileTool::RemoveFeatureReference(std::uint32_t index) { slots_.Remove(index); }

bool FeatureProfileTool::IsFeatureReferenceExisted(std::uint32_t index) const { return slots_.Exists(index); }

std::shared_ptr<Feature> FeatureProfileTool::GetBoundFeature(std::uint32_t index) const {
    return slots_.GetBound(index);
}

}  // namespace Quorvane::tools
