#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/FrameMemoryManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Quorvane {

// Reads the recorded frames of a scan-data file: one line of standard
// Base64 holding consecutive msgpack objects, a record kind (1 profile
// frames, 2 point-cloud frames), a frame count and the frames. The bytes come
// from outside: every count is checked against the objects that follow, no
// size read from the file reserves more than the bytes that remain, and a
// frame that does not hold together is dropped and counted.
class ScanDataFileReader {
public:
    using PointCloudFrame = FrameMemoryManager::PointCloudFrame;
    using ProfileSink = std::function<void(MatchedProfileTypePtr)>;
    using PointCloudSink = std::function<void(std::shared_ptr<PointCloudFrame>)>;

    struct Result {
        std::int32_t record_kind = 0;  // 0 when the header could not be read
        std::uint32_t frames_read = 0;
        std::uint32_t malformed_frames = 0;
    };

    // Hands every complete frame of the decoded bytes to its sink, in file
    // order. A frame whose objects are of the wrong kind, out of range or
    // cut short ends the reading; one whose counts disagree with its arrays
    // is skipped and the reading goes on.
    static Result Read(std::string_view bytes, const ProfileSink& profiles,
                       const PointCloudSink& pointClouds);

    // The first line of the file, decoded and read; nothing for a file that
    // cannot be opened or whose line is not Base64.
    static Result ReadFile(const std::string& path, const ProfileSink& profiles,
                           const PointCloudSink& pointClouds);
};

}  // namespace Quorvane
