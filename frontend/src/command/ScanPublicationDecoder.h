#pragma once

// Decoders of the scan publications: profile frames (JSON) and camera
// images with their light points (a run of message-pack objects). They run
// on the logic thread; a message that breaks the layout or a bound gives
// nothing and names its problem, so nothing of it is shown.

#include "command/FrameProfileDataInfo.h"
#include "command/ImageBufferObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::command {

constexpr std::size_t kMaxProfilePoints = 65536;
constexpr std::size_t kMaxFrameProfiles = 64;
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint32_t kMaxBytesPerPixel = 4;
constexpr std::size_t kMaxLightPoints = 65536;

// The mark of an invalid point in x and z.
constexpr float kInvalidPoint = 1e9f;

// One profile object; false (problem named) when a member has another type
// or the profile holds more than kMaxProfilePoints points.
bool DecodeProfile(const Json::Value& object, FrameProfileDataInfo::ProfileDataInfo& profile,
                   std::string& problem);

// A whole frame publication; empty (problem named) when any part of it
// cannot be read or it holds more than kMaxFrameProfiles profiles.
std::shared_ptr<FrameProfileDataInfo> DecodeProfileFrame(const Json::Value& root, std::string& problem);

struct ImageMessage {
    std::string guid;
    std::string run_time_guid;
    std::string name;
    std::string description;
    std::string device_id;
    // Material setting 1 to 3, bytes per pixel, width, height.
    std::uint32_t values[6] = {0, 0, 0, 0, 0, 0};
    std::shared_ptr<std::vector<std::uint8_t>> image_bytes;
    std::vector<LightPoint> light_points;
};

// The image message: GUID, run-time GUID, name, description, device id (str
// or bin each), six unsigned values, the image bytes (str or bin) and the
// light-point array. False (problem named, message left partly filled) when
// the layout or a bound is broken: width and height up to kMaxImageSide,
// 1 to kMaxBytesPerPixel bytes per pixel, exactly width × height × bytes per
// pixel image bytes, at most kMaxLightPoints light points.
bool DecodeImageMessage(const char* data, std::size_t size, ImageMessage& message, std::string& problem);

}  // namespace Quorvane::command
