#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvane::command {

// One group of combined profiles (top or bottom): present, and its profiles.
using ProfileGroupView = std::tuple<bool, std::vector<std::shared_ptr<scan::ProfileData>>>;

// A point-cloud package as the core module holds it: whether it holds any
// cloud, and the packed message made for the desktop program.
struct PointCloudPackageView {
    bool has_cloud = false;
    std::shared_ptr<std::string> packed;
};

// What the core module knows about its current frame, as the commands'
// hooks read it. The core module publishes a new state after each frame;
// readers keep the state they took for the whole hook.
struct CoreFrameState {
    ImageFrame image;               // the current image record; its image may be empty
    MatchedProfileTypePtr frame;    // the current multi-sensor frame
    ProfileGroupView top;
    ProfileGroupView bottom;
    std::shared_ptr<PointCloudPackageView> point_cloud;
    std::string active_point_cloud_show_id;
    bool data_source_is_point_cloud_tool = false;
    // Run-time GUID of the tool whose data the desktop program shows; empty
    // when it shows no tool's data.
    std::string data_source_tool_run_time_guid;
};

// The latest states of the core and reconstruction modules. Each module
// publishes from its own thread; a hook takes a shared snapshot. Empty until
// published.
class CoreFrameAccess {
public:
    static void PublishCoreFrame(std::shared_ptr<const CoreFrameState> state);
    static std::shared_ptr<const CoreFrameState> CoreFrame();
    // The reconstruction module's latest image record.
    static void PublishReconstructionImage(std::shared_ptr<const ImageFrame> image);
    static std::shared_ptr<const ImageFrame> ReconstructionImage();
    static void Clear();
};

// The active tool's run-time GUID that the batch module holds: written when
// the job announces its active tool, read by the tool hooks on the core
// module's thread; a reader always gets a whole GUID.
class ActiveToolRunTimeGuid {
public:
    static void Set(const std::string& runTimeGuid);
    static std::string Get();
};

}  // namespace Quorvane::command
