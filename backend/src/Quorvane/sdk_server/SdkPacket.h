#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Quorvane {

// Writes the packet encoding of the SDK channels into a string: integers of
// 16, 32 and 64 bits big-endian, bool and bytes as one byte, strings as an
// unsigned 32-bit big-endian byte count and the bytes, doubles as their eight
// native (little-endian on the sensor) bytes. Fields follow without padding.
class SdkPacketWriter {
public:
    explicit SdkPacketWriter(std::string& out) : out_(out) {}

    void WriteBool(bool value) { out_.push_back(value ? '\1' : '\0'); }
    void WriteU8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void WriteU16(std::uint16_t value) { WriteBigEndian(value, 2); }
    void WriteI16(std::int16_t value) { WriteBigEndian(static_cast<std::uint16_t>(value), 2); }
    void WriteU32(std::uint32_t value) { WriteBigEndian(value, 4); }
    void WriteU64(std::uint64_t value) { WriteBigEndian(value, 8); }
    void WriteI64(std::int64_t value) { WriteBigEndian(static_cast<std::uint64_t>(value), 8); }
    void WriteDouble(double value) {
        char bytes[sizeof(double)];
        std::memcpy(bytes, &value, sizeof(double));
        out_.append(bytes, sizeof(double));
    }
    void WriteBytes(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
    // False, nothing written, for a text longer than a 32-bit count can say.
    bool WriteString(const std::string& text);

private:
    void WriteBigEndian(std::uint64_t value, int bytes) {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
            out_.push_back(static_cast<char>((value >> shift) & 0xFFu));
        }
    }

    std::string& out_;
};

// The TCP framing of the SDK channels: an unsigned 32-bit big-endian size,
// then the packet.
std::string FrameSdkPacket(const std::string& packet);

}  // namespace Quorvane
