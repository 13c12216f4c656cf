#include "Quorvane/sdk_server/SdkPacket.h"

#include <limits>

namespace Quorvane {
namespace {

constexpr std::size_t kSizeFieldBytes = 4;

std::uint32_t ReadBigEndian32(const char* bytes) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) |
           std::uint32_t{u[3]};
}

}  // namespace

bool SdkPacketWriter::WriteString(const std::string& text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    WriteU32(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
    return true;
}

std::string FrameSdkPacket(const std::string& packet) {
    std::string frame;
    frame.reserve(packet.size() + kSizeFieldBytes);
    SdkPacketWriter writer(frame);
    writer.WriteU32(static_cast<std::uint32_t>(packet.size()));
    frame.append(packet);
    return frame;
}

bool SdkFrameReader::Feed(const char* data, std::size_t size, const PacketFunction& onPacket) {
    if (failed_) {
        return false;
    }
    pending_.append(data, size);
    std::size_t position = 0;
    while (pending_.size() - position >= kSizeFieldBytes) {
        const std::uint32_t packetSize = ReadBigEndian32(pending_.data() + position);
        if (packetSize > max_packet_size_) {
            failed_ = true;
            pending_.clear();
            return false;
        }
        if (pending_.size() - position - kSizeFieldBytes < packetSize) {
            break;
        }
        const std::string packet = pending_.substr(position + kSizeFieldBytes, packetSize);
        position += kSizeFieldBytes + packetSize;
        if (onPacket) {
            onPacket(packet);
        }
    }
    pending_.erase(0, position);
    return true;
}

}  // namespace Quorvane
