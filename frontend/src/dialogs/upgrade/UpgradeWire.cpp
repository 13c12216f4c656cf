#include "dialogs/upgrade/UpgradeWire.h"

#include <algorithm>
#include <cstring>

namespace Quorvane::upgrade_core {

namespace {

Bytes MakePacket(PacketType type, const std::uint8_t* payload, std::size_t count) {
    Bytes packet(kPacketHeaderBytes + count);
    WriteU16(packet.data(), static_cast<std::uint16_t>(packet.size()));
    WriteU16(packet.data() + 2, static_cast<std::uint16_t>(type));
    if (count > 0) {
        std::memcpy(packet.data() + kPacketHeaderBytes, payload, count);
    }
    return packet;
}

}  // namespace

Bytes FileSizePacket(std::uint64_t size) {
    std::uint8_t payload[kFileSizePayloadBytes];
    WriteU64(payload, size);
    return MakePacket(PacketType::FileSize, payload, sizeof payload);
}

Bytes FileNamePacket(const std::string& name) {
    Bytes field(kFileNameFieldBytes, 0);
    std::memcpy(field.data(), name.data(), std::min(name.size(), kFileNameFieldBytes - 1));
    return MakePacket(PacketType::FileName, field.data(), field.size());
}

Bytes FileDataPacket(const std::uint8_t* data, std::size_t count) {
    return MakePacket(PacketType::FileData, data, std::min(count, kMaxPayloadBytes));
}

Bytes ControlPacket(std::uint16_t fileCount, const std::string& version, ClientMsgType subType) {
    std::uint8_t payload[kClientMsgRecordBytes] = {};
    WriteU16(payload, fileCount);
    std::memcpy(payload + kClientMsgVersionOffset, version.data(),
                std::min(version.size(), kMaxVersionChars));
    WriteU16(payload + kClientMsgCodeOffset, static_cast<std::uint16_t>(subType));
    return MakePacket(PacketType::ClientMsg, payload, sizeof payload);
}

void ServerMessageReader::Feed(const std::uint8_t* data, std::size_t count) {
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + count);
}

ServerMessageReader::Result ServerMessageReader::Next(std::uint8_t& code) {
    const std::size_t left = Buffered();
    const std::uint8_t* at = buffer_.data() + start_;
    if (left >= 2 && ReadU16(at) != kServerInfoPacketBytes) {
        return Result::Malformed;
    }
    if (left >= kPacketHeaderBytes && ReadU16(at + 2) != static_cast<std::uint16_t>(PacketType::ServerInfo)) {
        return Result::Malformed;
    }
    if (left < kServerInfoPacketBytes) {
        return Result::NeedMore;
    }
    code = at[kServerInfoPacketBytes - 1];
    start_ += kServerInfoPacketBytes;
    return Result::Message;
}

}  // namespace Quorvane::upgrade_core
