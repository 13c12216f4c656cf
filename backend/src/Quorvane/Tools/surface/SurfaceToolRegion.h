#pragma once

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/scan/RegionInform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

class CommonPointCloudTool;

// The checkable "Region" box of the height, position and volume tools: its
// group at one input index, the cube dragger of the same index and the
// anchored rectangle last read from it.
class SurfaceToolRegion {
public:
    using Rectangle = scan::RegionInform::Rectangle;

    explicit SurfaceToolRegion(std::uint32_t index) : index_(index) {}

    // The middle half of the point-cloud measure area (the core settings'
    // module error when they do not run).
    static Rectangle MiddleHalf();
    // Checkable, checked and expanded, over the rectangle.
    static std::shared_ptr<parameter::GroupParameter> MakeGroup(const Rectangle& box);
    // A stored tree must hold the group with its seven values.
    static bool IsSound(const Tool::ParameterMap& inputs, std::uint32_t index, std::string& why);

    // Collapsed while unchecked; the values active while checked.
    void Show(const Tool::ParameterMap& inputs) const;
    // Whether the region is used; a used region gets its dragger bound and
    // read, and the dragger follows the check box.
    void Cache(CommonPointCloudTool& tool);
    // The dragger's anchored rectangle, when there is a dragger.
    void Refresh(const CommonPointCloudTool& tool);

    bool Used() const { return used_; }
    const Rectangle& Box() const { return box_; }
    void SetBox(const Rectangle& box) { box_ = box; }
    std::uint32_t Index() const { return index_; }

private:
    std::uint32_t index_;
    bool used_ = false;
    Rectangle box_{};
};

}  // namespace Quorvane::tools
