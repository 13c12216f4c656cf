#pragma once

#include "FrameTypes.h"

#include <memory>

namespace velnor {
namespace com {
class ByteReader;
}

// Post-processing of decoded point clouds, used as a bit set.
enum EPointCloudConfigOpt : int {
    None = 0,
    ConvertToPhysical = 2,
    BuildMesh = 4,
    BuildGridPoints = 8,
};

// The decoders of the four data-message bodies, each reading behind the type
// GUID. A body that does not hold what its counts announce is malformed: the
// decoder returns null and no frame is made of it.
namespace FrameDecoding {

std::shared_ptr<FrameProfile> DecodeProfile(com::ByteReader& packet);
std::shared_ptr<FrameImage> DecodeImage(com::ByteReader& packet);
std::shared_ptr<ToolsBlockDataList> DecodeToolsBlockData(com::ByteReader& packet);
std::shared_ptr<FrameMultiPointCloud> DecodePointCloud(com::ByteReader& packet);

// Applies the options (bits of EPointCloudConfigOpt, low byte) to one cloud.
void ApplyPointCloudOptions(FramePointCloud& cloud, int options);

}  // namespace FrameDecoding
}  // namespace velnor
