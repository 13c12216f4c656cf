#pragma once

// Records that travel through the frame memory's queues and the camera
// manager's rings. Only shared pointers to the heavy members appear here, so
// the header stays light.

#include "Quorvane/records/LightPoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cv {
class Mat;
}  // namespace cv

namespace Quorvane {
namespace scan {
class ProfileData;
class ScanPointCloudMesh;
class ScanProPointCloud;
}  // namespace scan
class SensorFrameProfileData;

using SensorFrameMsgPtr = std::shared_ptr<SensorFrameProfileData>;

// One camera line-buffer callback as copied: remaining record count, read
// position of the next record in bytes, the bytes.
using RawLineBuffer = std::tuple<std::uint32_t, std::uint32_t, std::vector<char>>;
using RawLineBufferPtr = std::shared_ptr<RawLineBuffer>;

// Frame number, the image and the light points found in it.
using ImageFrame =
    std::tuple<std::uint64_t, std::shared_ptr<cv::Mat>, std::shared_ptr<scan::ImgLightPointList>>;

// A synchronised frame: the frame key and, per sensor id, (row, column, profile).
using MatchedProfileType =
    std::pair<FrameKey, std::unordered_map<std::string, std::tuple<std::uint32_t, std::uint32_t,
                                                                   std::shared_ptr<scan::ProfileData>>>>;
using MatchedProfileTypePtr = std::shared_ptr<MatchedProfileType>;

}  // namespace Quorvane
