#pragma once

#include "Quorvane/records/LightPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sf {
class Packet;
}

namespace Quorvane {
namespace scan {
class ProfileData;
}

// One profile group of a frame: present flag and its profiles.
using SdkProfileGroup = std::pair<bool, std::vector<std::shared_ptr<scan::ProfileData>>>;
// The unit in which profiles travel from the capture loop to the data
// channel: (frame key, time key, encoder value) and (top group, bottom group).
using KeyedProfileFrame = std::pair<FrameKey, std::pair<SdkProfileGroup, SdkProfileGroup>>;

// The messages of the SDK data channel: each one ZeroMQ message holding one
// packet (version text, type GUID, body) without a size prefix.
namespace DataChannelMessage {

extern const std::string kProfileTypeGuid;
extern const std::string kImageTypeGuid;
extern const std::string kPointCloudTypeGuid;
extern const std::string kBlockDataTypeGuid;

// Appends the whole profile message of the frame. Only what a client can
// read back is written: a profile's intensity only when it has one byte per
// point, raw X values exactly one per point (missing ones as invalid), and
// empty profile pointers are left out of their group.
// Fields follow each other in SFML's packet encoding (big-endian integers,
// doubles as their native bytes), which the clients read.
void WriteProfileMessage(const KeyedProfileFrame& frame, sf::Packet& packet);
// The same message appended to a text.
void AppendProfileMessage(const KeyedProfileFrame& frame, std::string& out);

// The version, type and body-size fields that precede a packed body; the
// body's bytes follow them in the same message.
std::string BodyMessageHeader(const std::string& typeGuid, std::size_t bodySize);

// The heartbeat packet of the TCP side.
sf::Packet HeartbeatPacket(std::uint64_t counter);

}  // namespace DataChannelMessage
}  // namespace Quorvane
