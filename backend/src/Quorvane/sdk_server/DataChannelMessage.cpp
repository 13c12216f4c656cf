/*
 * Encodes frames and message headers into SFML packets and appends their bytes to texts without a
 * size prefix. AppendProfileMessage goes through WriteProfileMessage, which writes the keys and
 * both present flags, then hands each present group to WriteGroup and from there profile by
 * profile to WriteProfile. Field order is the format: a reader has no names or offsets to go by,
 * so a change here must be matched where the message is read.
 */
#include "Quorvane/sdk_server/DataChannelMessage.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/sdk_server/TcpSocket.h"

#include <limits>

namespace Quorvane {
namespace DataChannelMessage {

const std::string kProfileTypeGuid = "AB7AB0CB-75CB-47B6-8F5F-842A4F964621";
const std::string kImageTypeGuid = "EBAFC1D4-94A1-4CBF-9E8D-517081FBB581";
const std::string kPointCloudTypeGuid = "DD5DDA31-A4BA-47E1-AC40-13C76C0C030B";
const std::string kBlockDataTypeGuid = "4612934F-F5D0-44DA-8360-7EE3DB6C2DCB";

namespace {

constexpr std::size_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

using rawc::com::Packet;

void AppendTo(const Packet& packet, std::string& out) {
    out.append(static_cast<const char*>(packet.getData()), packet.getDataSize());
}

// Raw codes in bulk: SFML's packet takes one field per call, which at the
// sensor's profile rate costs more than the channel can spare. The bytes are
// those it writes for each code (big-endian), appended at once.
template <class Code>
void AppendCodes(Packet& packet, std::size_t count, Code code) {
    // The buffer keeps its capacity between calls, so repeated profiles of similar size allocate
    // nothing new; being per thread, it needs no lock.
    thread_local std::string bytes;
    bytes.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(code(i));
        // The high byte goes first: -200 becomes 0xFF38 as unsigned and is stored as FF 38.
        bytes[2 * i] = static_cast<char>(value >> 8);
        bytes[2 * i + 1] = static_cast<char>(value & 0xFFu);
    }
    packet.append(bytes.data(), bytes.size());
}

// Copied once: every message carries it.
const std::string& Version() {
    static const std::string version = GetVersion();
    return version;
}

void WriteProfile(Packet& packet, const scan::ProfileData& profile) {
    const bool uniform = profile.uniform_sampling;
    // A count that 32 bits cannot hold is written as 0, and the codes are left out with it, so
    // count and data still agree.
    const std::size_t count = profile.profile_data_z.size() <= kMaxCount ? profile.profile_data_z.size() : 0;
    packet << profile.order_ << uniform;
    packet << (uniform ? profile.resolution : profile.resolution_x) << profile.resolution_z << profile.x_begin
           << profile.x_end << profile.z_bottom << profile.z_top << profile.alignment_shift_x
           << profile.alignment_shift_z;
    packet << static_cast<sf::Uint32>(count);
    AppendCodes(packet, count, [&profile](std::size_t i) { return profile.profile_data_z[i]; });
    if (!uniform) {
        // Clients pair raw X with raw Z by index and read exactly as many.
        packet << static_cast<sf::Uint32>(count);
        // With three Z codes and two X codes, the third X is written as SInvalidValue16.
        AppendCodes(packet, count, [&profile](std::size_t i) {
            return i < profile.profile_data_x.size() ? profile.profile_data_x[i] : scan::SInvalidValue16;
        });
    }
    // Clients read one intensity byte per point once the flag is set.
    const bool intensity = profile.has_intensity && profile.intensity.size() == count;
    packet << intensity;
    if (intensity) {
        packet.append(profile.intensity.data(), count);
    }
}

void WriteGroup(Packet& packet, const SdkProfileGroup& group) {
    // The count precedes the profiles, so it is taken in a pass of its own: {p, null, q} gives 2,
    // then p and q.
    std::uint32_t present = 0;
    for (const auto& profile : group.second) {
        if (profile && present < kMaxCount) {
            ++present;
        }
    }
    packet << static_cast<sf::Uint32>(present);
    std::uint32_t written = 0;
    for (const auto& profile : group.second) {
        if (profile && written < present) {
            WriteProfile(packet, *profile);
            ++written;
        }
    }
}

}  // namespace

void WriteProfileMessage(const KeyedProfileFrame& frame, Packet& packet) {
    packet << Version() << kProfileTypeGuid;
    const auto& [frameKey, timeKey, encoder] = frame.first;
    packet << static_cast<sf::Uint64>(frameKey) << static_cast<sf::Uint64>(timeKey)
           << static_cast<sf::Int64>(encoder);
    const SdkProfileGroup& top = frame.second.first;
    const SdkProfileGroup& bottom = frame.second.second;
    packet << top.first << bottom.first;
    // Both flags are already written, so an absent group adds no count and no profiles here.
    if (top.first) {
        WriteGroup(packet, top);
    }
    if (bottom.first) {
        WriteGroup(packet, bottom);
    }
}

void AppendProfileMessage(const KeyedProfileFrame& frame, std::string& out) {
    Packet packet;
    WriteProfileMessage(frame, packet);
    AppendTo(packet, out);
}

std::string BodyMessageHeader(const std::string& typeGuid, std::size_t bodySize) {
    Packet packet;
    // The size is encoded like a string's length prefix, so a client can read header and body
    // together as three strings.
    packet << Version() << typeGuid << static_cast<sf::Uint32>(bodySize);
    std::string header;
    AppendTo(packet, header);
    return header;
}

Packet HeartbeatPacket(std::uint64_t counter) {
    Packet packet;
    packet << static_cast<sf::Uint64>(counter);
    return packet;
}

}  // namespace DataChannelMessage
}  // namespace Quorvane
