#pragma once

#include <cstddef>
#include <cstdint>

// The upgrade file-transfer protocol between the desktop program's upgrade
// client and this sensor. Every integer is little-endian; every packet opens
// with a u16 length (header included) and a u16 type.
namespace Quorvane::upgrade_core {

enum class DeviceType : std::uint8_t { Sensor = 1 };
enum class SensorType : std::uint8_t { Main = 1, Assist = 2 };

enum class PacketType : std::uint16_t {
    FileSize = 1,
    FileName = 2,
    FileData = 3,
    ClientMsg = 4,
    ServerInfo = 5
};

enum class ClientMsgType : std::uint16_t {
    StartSendData = 1,
    SendFileFinished = 2,
    SendFileNotFinished = 3,
    StartPostProcess = 4,
    StartWriteScript = 5,
    StartReboot = 6,
};

enum class ServerMsg : std::uint8_t {
    None = 0,
    FirstServerInfo = 1,
    RecvFileSucceed = 2,
    RecvFileFailed = 3,
    PostProcessSucceed = 4,
    PostProcessFailed = 5,
    WriteScriptSucceed = 6,
    WriteScriptFailed = 7,
};

// The in-memory view of one packet, pointing into the receive ring.
struct Packet {
    std::uint16_t length = 0;
    std::uint16_t type = 0;
    const std::uint8_t* payload = nullptr;
};

inline constexpr std::size_t kPacketHeaderBytes = 4;
inline constexpr std::size_t kMaxPacketBytes = 1024;
inline constexpr std::size_t kMaxPayloadBytes = kMaxPacketBytes - kPacketHeaderBytes;
inline constexpr std::size_t kFileSizePayloadBytes = 8;
// The client writes each name into a zero-padded field of this size.
inline constexpr std::size_t kFileNameFieldBytes = 400;

// ClientMsgRecord: file count, version text, message code.
inline constexpr std::size_t kClientMsgRecordBytes = 34;
inline constexpr std::size_t kClientMsgFileCountOffset = 0;
inline constexpr std::size_t kClientMsgVersionOffset = 2;
inline constexpr std::size_t kClientMsgVersionBytes = 30;
inline constexpr std::size_t kClientMsgCodeOffset = 32;

// ServerInfoRecord: device type, sensor type, identifier text, message code.
inline constexpr std::size_t kServerInfoRecordBytes = 18;
inline constexpr std::size_t kServerInfoPacketBytes = kPacketHeaderBytes + kServerInfoRecordBytes;
inline constexpr std::size_t kServerInfoIdentifierBytes = 15;

inline std::uint16_t ReadU16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint64_t ReadU64(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline void WriteU16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteU64(std::uint8_t* bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace Quorvane::upgrade_core
