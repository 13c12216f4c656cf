#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace scan {
class ProfileData;
}  // namespace scan

// One frame of one sensor of a multi-sensor layout, as an assist sensor
// sends it to the main sensor. Built once, then only read through shared
// ownership.
class SensorFrameProfileData {
public:
    std::string sensor_id;
    std::uint64_t frame_number = 0;
    std::uint64_t time_stamp = 0;
    std::int64_t encoder_value = 0;
    std::uint32_t row_index = 0;  // 0 upper group, 1 lower group
    std::uint32_t column_index = 0;
    std::shared_ptr<scan::ProfileData> profile;

    // The wire form between sensors: 24 MessagePack objects back to back, no
    // header. The record must carry a profile.
    static std::shared_ptr<std::string> FastSerialization(const std::shared_ptr<SensorFrameProfileData>& record);

    // Empty when the bytes hold no complete, consistent record: an object
    // missing, malformed or of the wrong type, or a per-point array whose
    // length differs from the point count. The caller drops the message.
    static std::shared_ptr<SensorFrameProfileData> FastDeserialization(const char* data, std::uint32_t length);
};

}  // namespace Quorvane
