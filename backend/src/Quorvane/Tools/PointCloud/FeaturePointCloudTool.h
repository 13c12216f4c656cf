#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/framework/FeatureReferenceSlots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Base of the point-cloud tools that take features of other tools as
// input: numbered slots, each a choice list of the features the job's
// other tools offer, bound at every confluence and handed to the derived
// tool through its callback. Used on the thread that runs the job.
class FeaturePointCloudTool : public CommonPointCloudTool {
public:
    using AcceptedKinds = FeatureReferenceSlots::AcceptedKinds;
    using BindingCallback = FeatureReferenceSlots::BindingCallback;

    FeaturePointCloudTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
        : CommonPointCloudTool(typeGuid, runTimeGuid, type) {}

    // Registers the slot refresher with the feature share manager once.
    void UpdateParams() override;
    void PreToolDestory() override;

    bool IsFeatureReferenceExisted(std::uint32_t index) const { return slots_.Exists(index); }
    // Declares (or replaces) a slot and clears its binding.
    void AddFeatureReference(std::uint32_t index,
                             const std::shared_ptr<parameter::StringListOneActiveValueParameter>& choices,
                             const AcceptedKinds& accepted, BindingCallback callback) {
        slots_.Add(index, choices, accepted, std::move(callback));
    }
    void RemoveFeatureReference(std::uint32_t index) { slots_.Remove(index); }
    // The feature bound to the slot, or empty (none, or gone since).
    std::shared_ptr<Feature> GetBoundFeature(std::uint32_t index) const { return slots_.GetBound(index); }

private:
    FeatureReferenceSlots slots_;
};

}  // namespace Quorvane::tools
