/*
 * Builds messages by appending fields to a byte string, so the order of the calls is the wire
 * layout and no field is patched afterwards. Profile messages are written wholly through
 * PacketBuilder, while image and notify bodies are packed by MsgPackBody. BodyMessage puts a
 * finished body behind a version and a type, as one more length-prefixed text.
 */
#pragma once

// Builders of the sensor's data and notify messages for the SDK's tests,
// written from the channel layouts.

#include "common/utility/MsgPackBody.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velnor::test {

class PacketBuilder {
public:
    PacketBuilder& Bool(bool value) { return U8(value ? 1 : 0); }
    PacketBuilder& U8(std::uint8_t value) {
        bytes.push_back(static_cast<char>(value));
        return *this;
    }
    // Going through the unsigned type of the same width keeps the two's complement bits: -5
    // becomes 0xFFFB and is sent as FF FB.
    PacketBuilder& I16(std::int16_t value) { return BigEndian(static_cast<std::uint16_t>(value), 2); }
    PacketBuilder& U32(std::uint32_t value) { return BigEndian(value, 4); }
    PacketBuilder& U64(std::uint64_t value) { return BigEndian(value, 8); }
    PacketBuilder& I64(std::int64_t value) { return BigEndian(static_cast<std::uint64_t>(value), 8); }
    // The eight bytes are copied in the host's own order, unlike the integers, which are sent most
    // significant byte first.
    PacketBuilder& Double(double value) {
        char raw[8];
        std::memcpy(raw, &value, 8);
        bytes.append(raw, 8);
        return *this;
    }
    // The length counts bytes and no terminator follows, so binary bodies with zero bytes pass
    // intact; "ab" becomes 00 00 00 02 61 62.
    PacketBuilder& Text(const std::string& text) {
        U32(static_cast<std::uint32_t>(text.size()));
        bytes.append(text);
        return *this;
    }
    // Writes the low count bytes of value and drops higher bits. With count 2 the shifts are 8 and
    // 0, so 0x0102 gives 01 02.
    PacketBuilder& BigEndian(std::uint64_t value, int count) {
        for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xFFu));
        }
        return *this;
    }

    std::string bytes;
};

inline const char* const kProfileType = "AB7AB0CB-75CB-47B6-8F5F-842A4F964621";
inline const char* const kImageType = "EBAFC1D4-94A1-4CBF-9E8D-517081FBB581";
inline const char* const kPointCloudType = "DD5DDA31-A4BA-47E1-AC40-13C76C0C030B";
inline const char* const kBlockDataType = "4612934F-F5D0-44DA-8360-7EE3DB6C2DCB";

// Profile record with uniform x: heights only.
inline void UniformProfile(PacketBuilder& packet, const std::vector<std::int16_t>& heights, double xScale,
                           double xStart, double zScale = 1.0, double zOffset = 0.0) {
    // zScale goes between xScale and xStart, unlike the order of the parameters.
    packet.Bool(true).Bool(true).Double(xScale).Double(zScale).Double(xStart);
    packet.Double(0).Double(0).Double(0).Double(0).Double(zOffset);
    packet.U32(static_cast<std::uint32_t>(heights.size()));
    for (auto height : heights) {
        packet.I16(height);
    }
    packet.Bool(false);
}

// A whole profile message: one top group of one uniform profile.
inline std::string ProfileMessage(std::uint64_t frameNumber, const std::vector<std::int16_t>& heights) {
    PacketBuilder packet;
    // The second number is ten times the frame number, so frame 3 carries 3 and 30.
    packet.Text("2.6.0.1").Text(kProfileType).U64(frameNumber).U64(frameNumber * 10).I64(-5);
    // The count of 1 must match the single UniformProfile call below.
    packet.Bool(true).Bool(false).U32(1);
    UniformProfile(packet, heights, 0.05, -10.0);
    return packet.bytes;
}

inline std::string BodyMessage(const char* type, const std::string& body) {
    PacketBuilder packet;
    packet.Text("2.6.0.1").Text(type).Text(body);
    return packet.bytes;
}

// The pixel count is not compared with the dimensions, so callers must pass matching values when
// they want a consistent image.
inline std::string ImageBody(std::uint64_t channels, std::uint64_t width, std::uint64_t height,
                             const std::string& pixels) {
    std::string body;
    Quorvane::utility::MsgPackBody writer(body);
    writer.Packer().pack_uint64(channels);
    writer.Packer().pack_uint64(width);
    writer.Packer().pack_uint64(height);
    writer.PackBin(pixels.data(), pixels.size());
    return body;
}

// Notify body: version, GUID, code.
inline std::string NotifyBody(const std::string& guid, std::uint64_t code,
                              const std::string& version = "2.6.0.1") {
    std::string body;
    Quorvane::utility::MsgPackBody writer(body);
    writer.PackString(version);
    writer.PackString(guid);
    writer.Packer().pack_uint64(code);
    return body;
}

}  // namespace velnor::test
