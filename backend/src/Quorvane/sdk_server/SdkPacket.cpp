#include "Quorvane/sdk_server/SdkPacket.h"

#include <limits>

namespace Quorvane {
namespace {

constexpr std::size_t kSizeFieldBytes = 4;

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

}  // namespace Quorvane
