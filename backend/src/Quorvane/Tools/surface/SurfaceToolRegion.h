#pragma once

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/scan/RegionInform.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

class CommonPointCloudTool;

// The checkable "Region" box of a surface tool: its group at one input
// index (checkable, checked), the cube dragger of the same index and the
// anchored box last read from it. The plain form has six values and no
// turn; the turned form a seventh, "Z Angle". Used on the thread that runs
// the job.
class SurfaceToolRegion {
public:
    using Rectangle = scan::RegionInform::Rectangle;

    SurfaceToolRegion(std::uint32_t index, bool turned) : index_(index), turned_(turned) {}

    // The middle half of the point-cloud measure area (the core settings'
    // module error when they do not run).
    static Rectangle MiddleHalf();
    // The middle half, when the core settings run (the catalogue makes
    // tools before they may).
    void ReadDefault();
    // Adds the group over the middle half at the region's input index.
    void AddTo(Tool& tool);
    // A stored tree must hold the group and, while it is ticked, its six
    // (seven when turned) values.
    bool IsSound(const Tool::ParameterMap& inputs, std::string& why) const;

    // Collapsed while unchecked; the values active while checked.
    void Show(const Tool::ParameterMap& inputs) const;
    // Used when checked and its dragger could be made from the values; the
    // dragger follows the check box.
    void Cache(CommonPointCloudTool& tool);
    // The dragger's box of this run or after a confluence, while used.
    void Follow(const CommonPointCloudTool& tool);
    // A run's first steps, then the box follows the anchors.
    using Run = SurfaceToolRun;
    Run Begin(CommonPointCloudTool& tool, const Tool::MeshGroup& top, const Tool::MeshGroup& bottom);

    bool IsUsed() const { return used_; }
    // Corner, sizes and Z angle (0 in the plain form).
    const Rectangle& Box() const { return box_; }
    std::uint32_t Index() const { return index_; }

private:
    std::uint32_t index_;
    bool turned_;
    bool used_ = false;
    Rectangle box_{};
};

}  // namespace Quorvane::tools
