#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

#include <memory>
#include <string>

namespace Quorvane::tools {

// The cloud a preparing surface tool offers to the later tools of its job
// under one of its parameters: each run's cloud with its 16-bit heights and
// a packed form made afresh through the cloud event. The getter the share
// manager holds keeps the offer itself, never the tool. Used on the thread
// that runs the job.
class StreamCloudOffer {
public:
    StreamCloudOffer();

    // Offers this run's cloud (a fresh object): 16-bit heights rebuilt from
    // its float heights, then the cloud event packs it into a new string.
    void Publish(std::shared_ptr<scan::ScanPointCloudMesh> cloud);
    // Nothing offered: a reader falls back to its own source.
    void Withdraw();
    // The first cloud of the tool's run; without one, nothing is offered,
    // the tool's status is 2 and the answer is null.
    std::shared_ptr<scan::ScanPointCloudMesh> RunInput(CommonPointCloudTool& tool, const Tool::MeshGroup& top,
                                                       const Tool::MeshGroup& bottom);
    // Registers the getter under the tool's shown name with `parameter`,
    // or unregisters that parameter when `on` is false.
    void Share(const Tool& tool, const std::shared_ptr<parameter::Parameter>& parameter, bool on) const;
    // Unregisters while the share manager lives (a tool that goes).
    static void Unshare(const std::shared_ptr<parameter::Parameter>& parameter);

    // A new cloud with the source's header (grid, pitches, origin, 16-bit
    // scale and offset, intensity flag) and no cells filled.
    static std::shared_ptr<scan::ScanPointCloudMesh> HeaderOf(const scan::ScanPointCloudMesh& source);

    std::shared_ptr<scan::ScanPointCloudMesh> Cloud() const;
    std::shared_ptr<std::string> Packed() const;

private:
    struct Slot;
    std::shared_ptr<Slot> slot_;
};

}  // namespace Quorvane::tools
