#pragma once

// The checkable "Region" group of the area, bounding box and roughness
// tools and the rect dragger it drives.

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>

namespace Quorvane::tools {

class MeasuringRegion {
public:
    using Rect = std::tuple<double, double, double, double>;  // x, z, width, height

    explicit MeasuringRegion(std::uint32_t draggerIndex) : index_(draggerIndex) {}

    // The default group: a square of half the Z range, centred in the
    // measuring range, its children inactive until UpdateParams.
    static std::shared_ptr<parameter::GroupParameter> MakeGroup(const DisplayRange& range, bool collapsed) {
        const double side = (range.z_max - range.z_min) / 2.0;
        auto group = edge::MakeRegionGroup("Region", (range.x_min + range.x_max) / 2.0 - side / 2.0,
                                           0.75 * range.z_min + 0.25 * range.z_max, side, side, false);
        group->SetCollapsed(collapsed);
        return group;
    }

    // CacheParamers: the switch, and the dragger bound to the group's four
    // children while it is on.
    void Cache(CommonProfileTool& tool, const std::shared_ptr<parameter::Parameter>& group) {
        enabled = edge::IsSwitchedOn(group);
        if (enabled) {
            tool.AddOrUpdateRectDraggerPrimitive(index_, group->GetShowName(), edge::ChildOf(group, 0),
                                                 edge::ChildOf(group, 1), edge::ChildOf(group, 2),
                                                 edge::ChildOf(group, 3));
        }
        if (tool.IsRectDraggerExisted(index_)) {
            tool.EnableRectDragger(index_, enabled);
        }
    }

    // Takes the dragger's rectangle after anchoring while the region is on;
    // a rectangle that is not finite is not taken.
    void Refresh(const CommonProfileTool& tool) {
        if (!enabled || !tool.IsRectDraggerExisted(index_)) {
            return;
        }
        const auto& valid = tool.GetRectDraggerValidRect(index_);
        if (std::isfinite(valid[0]) && std::isfinite(valid[1]) && std::isfinite(valid[2]) &&
            std::isfinite(valid[3])) {
            rect = {valid[0], valid[1], valid[2], valid[3]};
        }
    }

    std::pair<bool, Rect> Pair() const { return {enabled, rect}; }

    bool enabled = false;
    Rect rect{0.0, 0.0, 0.0, 0.0};

private:
    std::uint32_t index_;
};

}  // namespace Quorvane::tools
