/*
 * Feeds framed byte streams to PacketFraming in different cuts and compares the packets taken and
 * the final failure state with a table of cases. SizeField and FramedPacket build the streams; one
 * loop plays the arrivals of a case into a fresh object.
 */
#include "PacketFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velnor::com::PacketFraming;

std::string SizeField(std::uint32_t size) {
    std::string field;
    for (int shift = 24; shift >= 0; shift -= 8) {
        field.push_back(static_cast<char>((size >> shift) & 0xFFu));
    }
    return field;
}

std::string FramedPacket(const std::string& packet) {
    return SizeField(static_cast<std::uint32_t>(packet.size())) + packet;
}

struct FramingCase {
    const char* name;
    std::vector<std::string> arrivals;
    std::vector<std::string> packets;
    bool failed;
};

TEST(PacketFraming, CutsPacketsHoweverTheyArriveAndRefusesOversizedOnes) {
    const std::string a = FramedPacket("first");
    const std::string b = FramedPacket("second packet");
    const std::string oversized = SizeField(PacketFraming::kMaxPacketSize + 1);
    // Packet a is 9 bytes, 4 of size and 5 of text. The second case cuts it into 2, 5 and 2 bytes,
    // so one cut falls inside the size and one inside the text.
    const FramingCase cases[] = {
        {"two in one piece", {a + b}, {"first", "second packet"}, false},
        {"cut inside the size and the bytes", {a.substr(0, 2), a.substr(2, 5), a.substr(7)}, {"first"}, false},
        {"empty packet", {FramedPacket("")}, {""}, false},
        {"largest allowed size announced", {SizeField(PacketFraming::kMaxPacketSize)}, {}, false},
        {"oversized first", {oversized + "abc"}, {}, true},
        {"oversized behind a whole packet", {a + oversized}, {"first"}, true},
        {"nothing after a refusal", {oversized, b}, {}, true},
    };
    for (const auto& c : cases) {
        PacketFraming framing;
        std::vector<std::string> taken;
        for (const auto& bytes : c.arrivals) {
            framing.Append(bytes.data(), bytes.size());
            std::string packet;
            // Draining also uncovers an oversized size field behind a whole packet, which Append
            // could not yet see.
            while (framing.TakePacket(packet)) {
                taken.push_back(packet);
            }
        }
        EXPECT_EQ(taken, c.packets) << c.name;
        EXPECT_EQ(framing.Failed(), c.failed) << c.name;
    }
}

}  // namespace
