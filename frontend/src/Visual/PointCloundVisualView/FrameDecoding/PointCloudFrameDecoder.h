#pragma once

// Reads the backend's point-cloud messages: the frame stream (a plain run of
// MessagePack objects: envelope, frame key, presence flags, cloud bodies) and
// a tool's regenerated-cloud stream, each cloud in its grid or xyz form.
// Every read is bounded by the bytes left and checked for its kind; nothing
// throws to the caller, a malformed message gives false and the reason.

#include "Visual/PointCloundVisualView/FrameDecoding/FramePointCloud.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::visual {

class PointCloudFrameDecoder {
public:
    // (true, frame) for a whole message, a frame without clouds for an absent
    // or empty one; (false, null) for a malformed one.
    static std::pair<bool, std::shared_ptr<FrameMulitPointCloud>> DecodeRawFrame(
        const std::shared_ptr<const std::string>& raw, std::string* error = nullptr);
    // One frame stream holding exactly one cloud, read from position on
    // (which advances); false without a cloud when bytes or length is 0 or
    // the stream is malformed.
    static std::pair<bool, std::shared_ptr<FramePointCloud>> DecodeSingleCloud(const char* bytes,
                                                                               std::size_t length,
                                                                               std::size_t& position,
                                                                               std::string* error = nullptr);
    // The entries of a tool stream, each cloud converted. Reading stops after
    // an entry whose nested stream is empty (that entry has no cloud). False
    // for a malformed message; entries then holds what was read before.
    static bool DecodeToolStream(const std::shared_ptr<const std::string>& raw,
                                 std::vector<ToolCloudEntry>& entries, std::string* error = nullptr);

    // 16-bit values to doubles (1e9 for those without value); consumes the
    // xyz form's raw points. Always true.
    static bool ConvertRawValues(FramePointCloud& cloud);
    // One point per grid cell (z NaN without value). Always true.
    static bool ExpandToPoints(FramePointCloud& cloud);
};

}  // namespace Quorvane::visual
