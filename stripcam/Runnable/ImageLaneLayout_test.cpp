/*
 * Checks the lane layout against hand-computed offsets, then by scattering and reordering regions
 * of many shapes, and lastly with layouts and buffers that must be refused. The round trip alone
 * would not notice a mistake shared by both directions, which is why the fixed offsets are tested
 * too.
 */
#include "stripcam/Runnable/ImageLaneLayout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace QuorvaneSDK {
namespace {

// Values wrap after 255, so long ramps repeat every 256 bytes.
std::vector<uint8_t> Ramp(size_t bytes, uint8_t first) {
    std::vector<uint8_t> data(bytes);
    std::iota(data.begin(), data.end(), first);
    return data;
}

// Each pixel equals its image offset here, so a chunk's first byte is 16 times its number: chunk 7
// starts with 112 and lies in lane 7 mod 4 = 3.
TEST(ImageLaneLayout, ChunksLieInTheirLanesAndTheTrailerFollowsLaneThree) {
    // 64 x 4 full frame: lanes of 64 bytes. A 32 x 4 region: 128 pixels, 8 chunks.
    const ImageLaneLayout layout{64, 4, 32, 4};
    EXPECT_EQ(layout.LaneBytes(), 64u);
    EXPECT_EQ(layout.TrailerOffset(), 3 * 64u + 32u);
    const std::vector<uint8_t> pixels = Ramp(128, 0);
    const std::vector<uint8_t> trailer = Ramp(32, 200);
    std::vector<uint8_t> buffer(64 * 5, 0);
    ASSERT_TRUE(ScatterImageLanes(pixels.data(), trailer.data(), buffer.data(), buffer.size(), layout));
    EXPECT_EQ(buffer[0], 0);           // chunk 0: lane 0, offset 0
    EXPECT_EQ(buffer[64], 16);         // chunk 1: lane 1, offset 0
    EXPECT_EQ(buffer[16], 64);         // chunk 4: lane 0, offset 16
    EXPECT_EQ(buffer[192 + 16], 112);  // chunk 7: lane 3, offset 16
    EXPECT_EQ(buffer[224], 200);       // trailer
}

TEST(ImageLaneLayout, ReorderRestoresRowsAndKeysForEveryRegionSize) {
    // Sizes that are and are not whole groups of four chunks, and below one group.
    const std::vector<ImageLaneLayout> layouts{
        {2064, 16, 2048, 16}, {64, 16, 60, 15}, {64, 16, 7, 3}, {128, 8, 100, 5}, {64, 4, 63, 1}};
    // Shared by all layouts with the largest first, so the later ones run with a scratch that is
    // bigger than they need and holds old bytes.
    std::vector<uint8_t> scratch;
    for (const ImageLaneLayout& layout : layouts) {
        SCOPED_TRACE(testing::Message() << layout.width << "x" << layout.height);
        const std::vector<uint8_t> pixels = Ramp(layout.PixelBytes(), 1);
        const std::vector<uint8_t> trailer = Ramp(32, 100);
        std::vector<uint8_t> buffer(static_cast<size_t>(layout.full_width) * (layout.full_height + 1), 0);
        ASSERT_TRUE(ScatterImageLanes(pixels.data(), trailer.data(), buffer.data(), buffer.size(), layout));
        ASSERT_TRUE(ReorderImageLanes(buffer.data(), buffer.size(), layout, scratch));
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), buffer.begin()));  // last pixels kept
        EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), buffer.begin() + layout.PixelBytes()));
    }
}

TEST(ImageLaneLayout, RefusesRegionsAndBuffersThatDoNotFit) {
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> buffer(64 * 5, 7);
    const ImageLaneLayout larger_than_frame{64, 4, 64, 5};
    EXPECT_FALSE(ReorderImageLanes(buffer.data(), buffer.size(), larger_than_frame, scratch));
    // One row of 65 pixels takes 32 bytes per lane and would fit the 64-byte lanes, so the width
    // check alone refuses it.
    const ImageLaneLayout wider_than_frame{64, 4, 65, 1};
    EXPECT_FALSE(ReorderImageLanes(buffer.data(), buffer.size(), wider_than_frame, scratch));
    // This layout needs 256 + 32 = 288 bytes: 256 are refused, and the same call with 320
    // succeeds.
    const ImageLaneLayout fits{64, 4, 64, 4};
    EXPECT_FALSE(ReorderImageLanes(buffer.data(), 64 * 4, fits, scratch));  // no room for the trailer
    EXPECT_EQ(buffer[0], 7);
    EXPECT_TRUE(ReorderImageLanes(buffer.data(), buffer.size(), fits, scratch));
}

}  // namespace
}  // namespace QuorvaneSDK
