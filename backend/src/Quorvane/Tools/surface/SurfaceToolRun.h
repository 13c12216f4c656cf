#pragma once

#include "Quorvane/Tools/framework/Tool.h"

#include <cstdint>
#include <memory>

namespace Quorvane::scan {
class ScanPointCloudMesh;
}

namespace Quorvane::tools {

class CommonPointCloudTool;

// A surface tool's run up to its own measuring: the tool's first cloud
// (none without one: status 2), then anchoring (failed: status 4, no cloud
// handed on). The tool's result holds the status. Used on the thread that
// runs the job.
struct SurfaceToolRun {
    std::shared_ptr<scan::ScanPointCloudMesh> cloud;
    std::int32_t status = 0;

    static SurfaceToolRun Start(CommonPointCloudTool& tool, const Tool::MeshGroup& top,
                                const Tool::MeshGroup& bottom);
};

}  // namespace Quorvane::tools
