#pragma once

#include "Quorvane/camera/FrameMemoryManager.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace scan {
class ScanPointCloudMesh;
}

// ((sequence id, sequence type, sequence number), frame key).
using PointCloudSequenceKey = std::tuple_element_t<0, FrameMemoryManager::PointCloudFrame>;
using PointCloudFrame = FrameMemoryManager::PointCloudFrame;

// The point-cloud body that the SDK data channel and the desktop program's
// point-cloud command carry. Every record carries exactly what a reader can
// decode: a grid whose heights do not match rows x columns, or a selected
// cloud the frame does not hold, is written as an empty record (no rows, no
// columns), and intensity only with one byte per cell or valid point.
class PointCloudMsgPackUtility {
public:
    // The live body of the frame (top, bottom and the displayed sensors'
    // clouds by the core settings' display flags), stored in the frame's body
    // member. Throws the module error when the core settings are not running.
    static void PackPointCloudInfo(const std::shared_ptr<PointCloudFrame>& frame);
    // One stand-alone grid as the live body's only (top) cloud.
    static std::shared_ptr<std::string> PackPointCloudData(const PointCloudSequenceKey& key,
                                                           const scan::ScanPointCloudMesh& mesh);
    // Every sensor's cloud with the numbers stored beside it, no selection,
    // behind the frame's key triple: the layout of the desktop program's
    // project upload. SDK clients read only the live body; this one never
    // goes on the data channel.
    static std::shared_ptr<std::string> EmulatorPackPointCloudData(
        const std::shared_ptr<PointCloudFrame>& frame);
};

}  // namespace Quorvane
