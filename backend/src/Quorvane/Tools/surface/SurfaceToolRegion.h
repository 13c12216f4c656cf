#pragma once

#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/framework/Tool.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

class CommonPointCloudTool;

// The one box region of a surface tool: its "Region" group at input 1
// (checkable, checked), bound to cube dragger 1 and following the anchors.
// The plain form has six values and no turn; the turned form a seventh,
// "Z Angle". Used on the thread that runs the job.
class SurfaceToolRegion {
public:
    static constexpr std::uint32_t kInput = 1;
    static constexpr std::uint32_t kDragger = 1;

    explicit SurfaceToolRegion(bool turned) : turned_(turned) {}

    // The middle half of the measuring area, when the core settings run
    // (the catalogue makes tools before they may).
    void ReadDefault();
    // Adds the group with the default box at the input map's next index.
    void AddTo(Tool& tool);
    // Used when checked and its dragger could be made from the values.
    void Cache(CommonPointCloudTool& tool);
    // Collapsed while unchecked; the values active while checked.
    static void Update(const Tool& tool);
    // The dragger's box of this run or after a confluence, while used.
    void Follow(const CommonPointCloudTool& tool);
    // A run's first steps: the tool's cloud (none without one: status 2),
    // then anchoring (failed: status 4, no cloud handed on), then the box
    // follows the anchors.
    struct Run {
        std::shared_ptr<scan::ScanPointCloudMesh> cloud;
        std::int32_t status = 0;
    };
    Run Begin(CommonPointCloudTool& tool, const Tool::MeshGroup& top, const Tool::MeshGroup& bottom);
    // The group holds its six (seven when turned) values.
    bool IsSound(const Tool::ParameterMap& inputs, std::string& why) const;

    bool IsUsed() const { return used_; }
    // Corner, sizes and Z angle (0 in the plain form).
    const CubeDraggerLogic::Area& GetArea() const { return area_; }

private:
    bool turned_;
    bool used_ = false;
    CubeDraggerLogic::Area area_{};
};

}  // namespace Quorvane::tools
