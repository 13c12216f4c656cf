#include "stripcam/Runnable/ProfileBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace QuorvaneSDK {
namespace {

// A buffer of `size` bytes holding records with the given point counts.
std::vector<uint8_t> BufferWith(size_t size, const std::vector<uint64_t>& point_counts,
                                uint32_t point_bytes) {
    std::vector<uint8_t> buffer(size, 0xEE);
    size_t offset = 0;
    for (size_t i = 0; i < point_counts.size(); ++i) {
        ProfileRecordHeader header{100 + i, 2000 + i, -static_cast<int64_t>(i), point_counts[i]};
        if (offset + kProfileRecordHeaderBytes <= size) {
            WriteProfileRecordHeader(buffer.data() + offset, header);
        }
        offset += kProfileRecordHeaderBytes + point_counts[i] * point_bytes;
    }
    return buffer;
}

struct WalkCase {
    const char* name;
    std::vector<uint64_t> point_counts;
    uint32_t count;  // as the trailer says
    uint32_t records;
    uint32_t length;
    bool corrupt;
};

TEST(ProfileBuffer, WalkStaysInsideTheBuffer) {
    constexpr size_t kLimit = 248;  // 256-byte buffer, 8-byte trailer
    const std::vector<WalkCase> cases{
        {"empty", {}, 0, 0, 0, false},
        {"two records", {4, 10}, 2, 2, 32 + 8 + 32 + 20, false},
        {"count larger than the records written", {4}, 1000, 1, 40, true},
        {"exactly up to the trailer", {108}, 1, 1, 248, false},
        {"points past the trailer", {4, 200}, 2, 1, 40, true},
        {"header past the end", {100, 4}, 2, 1, 232, true},
        {"point count that overflows", {UINT64_MAX / 2}, 1, 0, 0, true},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> buffer = BufferWith(256, c.point_counts, 2);
        std::vector<uint64_t> frames;
        const ProfileWalk walk = WalkProfileRecords(
            buffer.data(), kLimit, c.count, 2,
            [&](uint32_t, const ProfileRecordHeader& header) { frames.push_back(header.frame_key); });
        EXPECT_EQ(walk.records, c.records);
        EXPECT_EQ(walk.length, c.length);
        EXPECT_EQ(walk.corrupt, c.corrupt);
        ASSERT_EQ(frames.size(), c.records);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i], 100 + i);
        }
    }
}

TEST(ProfileBuffer, HeaderFieldsAreLittleEndianAtTheirOffsets) {
    uint8_t data[kProfileRecordHeaderBytes] = {};
    WriteProfileRecordHeader(data, {0x0102030405060708ull, 9, -2, 2048});
    EXPECT_EQ(data[0], 0x08);
    EXPECT_EQ(data[7], 0x01);
    EXPECT_EQ(data[8], 9);
    EXPECT_EQ(data[16], 0xFE);
    EXPECT_EQ(data[23], 0xFF);
    EXPECT_EQ(ReadLe64(data + 24), 2048u);
    const ProfileRecordHeader back = ReadProfileRecordHeader(data);
    EXPECT_EQ(back.encoder_key, -2);
    EXPECT_EQ(ProfileRecordBytes(2048, 2), 32u + 4096u);
    EXPECT_EQ(ProfileRecordBytes(UINT64_MAX, 8), 0u);
}

}  // namespace
}  // namespace QuorvaneSDK
