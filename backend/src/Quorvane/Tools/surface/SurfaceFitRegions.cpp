/*
 * Builds and maintains the parameter groups for fit boxes and the plane filter, and keeps each box
 * in step with its cube dragger. Box k sits at parameter index k of the region group, behind the
 * list at index 0, and uses dragger k + 1. The methods keep no state: the groups and the tool are
 * passed in, and calling them again adds only what is missing.
 */
#include "Quorvane/Tools/surface/SurfaceFitRegions.h"

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/GroupParameter.h"

#include <string>

namespace Quorvane::tools {

using namespace surface_parameters;

// The list's keys count from 0, so regionNumber 0 means one box.
std::shared_ptr<parameter::GroupParameter> SurfaceFitRegions::MakeRegion(std::int32_t regionNumber) {
    auto region = MakeGroup("Region", true, false, true);
    region->AddParameter(MakeList("Region Number",
                                  {{0, "1 Region", "one region"},
                                   {1, "2 Regions", "two regions"},
                                   {2, "3 Regions", "three regiona"},
                                   {3, "4 Regions", "four regions"}},
                                  regionNumber),
                         0);
    return region;
}

// regionNumber must be 0 to 3, since box k is read from boxes[k - 1] without a check.
void SurfaceFitRegions::UpdateBoxes(CommonPointCloudTool& tool, parameter::GroupParameter& region,
                                    std::int32_t regionNumber, bool used,
                                    const std::array<Box, kMaxRegions>& boxes, const Bind& bind) {
    ShowWhileChecked(region);
    for (std::int32_t k = 1; k <= regionNumber + 1; ++k) {
        const auto index = static_cast<std::uint32_t>(k);
        // An existing box is left alone, so values the user has set survive later updates.
        if (used && !region.IsParameterIndexExisted(index)) {
            const Box& b = boxes[static_cast<std::size_t>(k - 1)];
            auto area = PointCloudParameterUtility::CreateAreaParameter(false, false, false, b[0], b[1], b[2],
                                                                        b[3], b[4], b[5]);
            const std::string name = "Region " + std::to_string(k);
            area->group->SetName(name);
            area->group->SetShowNameIdentify(name);
            region.AddParameter(area->group, index);
            bind(index, *area->group);
        }
        // Comes after bind, which may just have created this dragger.
        if (tool.IsCubeDraggerExisted(index + 1)) {
            tool.EnableCubeDragger(index + 1, used);
        }
    }
    // With regionNumber 1, boxes 1 and 2 stay; 3 and 4 go, and draggers 4 and 5 are switched off.
    for (std::int32_t k = regionNumber + 2; k <= kMaxRegions; ++k) {
        region.RemoveParameter(static_cast<std::uint32_t>(k));
        // A removed region's box is no longer offered for editing.
        tool.EnableCubeDragger(static_cast<std::uint32_t>(k + 1), false);
    }
}

bool SurfaceFitRegions::UpdateFilter(parameter::GroupParameter& filter, std::uint32_t child,
                                     const Rectangle& box) {
    if (!filter.IsChecked()) {
        // Clearing also discards the user's box; checking the filter again makes a new one from
        // `box`.
        filter.ClearAllParameters();
        return false;
    }
    filter.SetCollapsed(false);
    // A child that exists but is not a group matches neither branch and stays as it is.
    if (const auto region = As<parameter::GroupParameter>(filter.GetParameter(child))) {
        ShowWhileChecked(*region);
    } else if (!filter.IsParameterIndexExisted(child)) {
        auto made = PointCloudParameterUtility::CreateInteractionAreaParameter(
            true, false, false, box.x_, box.y_, box.z_, box.size_x_, box.size_y_, box.size_z_, box.angle_);
        made->SetName("Region");
        made->SetShowNameIdentify("Region");
        filter.AddParameter(made, child);
    }
    return true;
}

void SurfaceFitRegions::InDegrees(const std::shared_ptr<parameter::Parameter>& output) {
    const auto decision = ChildOf(output, ParameterUtility::GetDecisionParameterIndex());
    // Index 0 and 1 are the two bounds of the decision; one that is absent is skipped.
    for (std::uint32_t bound : {0u, 1u}) {
        if (const auto limit = ChildOf(decision, bound)) {
            limit->SetUnitFlag("°");
        }
    }
}

void SurfaceFitRegions::AddPlaneFeature(Tool& tool) {
    auto feature = FeatureFactory::CreateFeatureFromType(PlaneFeature::kFeatureType);
    feature->SetName("Plane");
    feature->InitFeature();
    // Replaces whatever feature held index 0, after the new one has been initialised.
    tool.GetOutputFeatures()[0] = feature;
}

}  // namespace Quorvane::tools
