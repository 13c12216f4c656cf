#include "Quorvane/sdk_server/DataChannelMessage.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/sdk_server/SdkPacket.h"

#include <limits>

namespace Quorvane {
namespace DataChannelMessage {

const std::string kProfileTypeGuid = "AB7AB0CB-75CB-47B6-8F5F-842A4F964621";
const std::string kImageTypeGuid = "EBAFC1D4-94A1-4CBF-9E8D-517081FBB581";
const std::string kPointCloudTypeGuid = "DD5DDA31-A4BA-47E1-AC40-13C76C0C030B";
const std::string kBlockDataTypeGuid = "4612934F-F5D0-44DA-8360-7EE3DB6C2DCB";

namespace {

constexpr std::size_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

// Copied once: every message carries it.
const std::string& Version() {
    static const std::string version = GetVersion();
    return version;
}

void WriteProfile(SdkPacketWriter& writer, const scan::ProfileData& profile) {
    const bool uniform = profile.uniform_sampling;
    const std::size_t count = profile.profile_data_z.size() <= kMaxCount ? profile.profile_data_z.size() : 0;
    writer.WriteBool(profile.order_);
    writer.WriteBool(uniform);
    writer.WriteDouble(uniform ? profile.resolution : profile.resolution_x);
    writer.WriteDouble(profile.resolution_z);
    writer.WriteDouble(profile.x_begin);
    writer.WriteDouble(profile.x_end);
    writer.WriteDouble(profile.z_bottom);
    writer.WriteDouble(profile.z_top);
    writer.WriteDouble(profile.alignment_shift_x);
    writer.WriteDouble(profile.alignment_shift_z);
    writer.WriteU32(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        writer.WriteI16(profile.profile_data_z[i]);
    }
    if (!uniform) {
        // Clients pair raw X with raw Z by index and read exactly as many.
        writer.WriteU32(static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            writer.WriteI16(i < profile.profile_data_x.size() ? profile.profile_data_x[i]
                                                              : scan::SInvalidValue16);
        }
    }
    // Clients read one intensity byte per point once the flag is set.
    const bool intensity = profile.has_intensity && profile.intensity.size() == count;
    writer.WriteBool(intensity);
    if (intensity) {
        writer.WriteBytes(profile.intensity.data(), count);
    }
}

void WriteGroup(SdkPacketWriter& writer, const SdkProfileGroup& group) {
    std::uint32_t present = 0;
    for (const auto& profile : group.second) {
        if (profile && present < kMaxCount) {
            ++present;
        }
    }
    writer.WriteU32(present);
    std::uint32_t written = 0;
    for (const auto& profile : group.second) {
        if (profile && written < present) {
            WriteProfile(writer, *profile);
            ++written;
        }
    }
}

}  // namespace

void AppendProfileMessage(const KeyedProfileFrame& frame, std::string& out) {
    SdkPacketWriter writer(out);
    writer.WriteString(Version());
    writer.WriteString(kProfileTypeGuid);
    const auto& [frameKey, timeKey, encoder] = frame.first;
    writer.WriteU64(frameKey);
    writer.WriteU64(timeKey);
    writer.WriteI64(encoder);
    const SdkProfileGroup& top = frame.second.first;
    const SdkProfileGroup& bottom = frame.second.second;
    writer.WriteBool(top.first);
    writer.WriteBool(bottom.first);
    if (top.first) {
        WriteGroup(writer, top);
    }
    if (bottom.first) {
        WriteGroup(writer, bottom);
    }
}

std::string BodyMessageHeader(const std::string& typeGuid, std::size_t bodySize) {
    std::string header;
    SdkPacketWriter writer(header);
    writer.WriteString(Version());
    writer.WriteString(typeGuid);
    writer.WriteU32(static_cast<std::uint32_t>(bodySize));
    return header;
}

std::string HeartbeatPacket(std::uint64_t counter) {
    std::string packet;
    SdkPacketWriter(packet).WriteU64(counter);
    return packet;
}

}  // namespace DataChannelMessage
}  // namespace Quorvane
