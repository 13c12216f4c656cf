/*
 * Converts between the FPGA's four-lane image buffer and plain rows. One chunk walk yields
 * matching lane and image offsets, and both directions copy through it, so they cannot disagree
 * about the layout. Each direction first checks the layout and the buffer size, and writes nothing
 * if either fails.
 */
#include "stripcam/Runnable/ImageLaneLayout.h"

#include <algorithm>
#include <cstring>

namespace QuorvaneSDK {
namespace {

constexpr size_t kGroupBytes = kImageChunkBytes * kImageLanes;

// Calls copy(lane offset in the buffer, image offset, bytes) for every chunk.
template <class Copy>
void ForEachChunk(const ImageLaneLayout& layout, Copy&& copy) {
    const size_t lane_bytes = layout.LaneBytes();
    const size_t pixels = layout.PixelBytes();
    const size_t groups = pixels / kGroupBytes;
    for (size_t lane = 0; lane < kImageLanes; ++lane) {
        const size_t lane_start = lane * lane_bytes;
        for (size_t j = 0; j < groups; ++j) {
            copy(lane_start + kImageChunkBytes * j, kGroupBytes * j + kImageChunkBytes * lane,
                 kImageChunkBytes);
        }
        // The last group may hold fewer than four chunks, its last one short.
        const size_t tail = kGroupBytes * groups + kImageChunkBytes * lane;
        // For 900 pixels, 14 whole groups cover 896 bytes; lane 0 then copies the last 4 bytes,
        // and lanes 1 to 3 start past the end and copy nothing.
        if (tail < pixels) {
            copy(lane_start + kImageChunkBytes * groups, tail, std::min(kImageChunkBytes, pixels - tail));
        }
    }
}

// Bytes of one lane's share of the image, rounded up to whole chunks.
size_t LaneShareBytes(const ImageLaneLayout& layout) {
    return kImageChunkBytes * ((layout.PixelBytes() + kGroupBytes - 1) / kGroupBytes);
}

}  // namespace

// Height is bounded through the lane share: in a 64 x 4 frame a 64 x 5 region needs 80 bytes per
// lane, but a lane has 64.
bool ImageLaneLayout::IsValid() const {
    // Every lane's share stays inside its lane.
    return width != 0 && height != 0 && width <= full_width && LaneShareBytes(*this) <= LaneBytes();
}

size_t ImageLaneLayout::RequiredBytes() const {
    const size_t lane_end = (kImageLanes - 1) * LaneBytes() + LaneShareBytes(*this);
    return std::max({TrailerOffset() + kImageTrailerBytes, lane_end, PixelBytes() + kImageTrailerBytes});
}

bool ReorderImageLanes(uint8_t* buffer, size_t buffer_bytes, const ImageLaneLayout& layout,
                       std::vector<uint8_t>& scratch) {
    if (!layout.IsValid() || layout.RequiredBytes() > buffer_bytes) {
        return false;
    }
    const size_t pixels = layout.PixelBytes();
    if (scratch.size() < pixels + kImageTrailerBytes) {
        scratch.resize(pixels + kImageTrailerBytes);
    }
    uint8_t* out = scratch.data();
    // Copying directly within the buffer would destroy unread data: chunk 1 belongs at offset 16,
    // where chunk 4 still lies in lane 0. Everything, trailer included, is therefore gathered in
    // scratch first.
    ForEachChunk(layout, [&](size_t lane_offset, size_t image_offset, size_t bytes) {
        std::memcpy(out + image_offset, buffer + lane_offset, bytes);
    });
    std::memcpy(out + pixels, buffer + layout.TrailerOffset(), kImageTrailerBytes);
    std::memcpy(buffer, out, pixels + kImageTrailerBytes);
    return true;
}

bool ScatterImageLanes(const uint8_t* pixels, const uint8_t* trailer, uint8_t* buffer, size_t buffer_bytes,
                       const ImageLaneLayout& layout) {
    if (!layout.IsValid() || layout.RequiredBytes() > buffer_bytes) {
        return false;
    }
    ForEachChunk(layout, [&](size_t lane_offset, size_t image_offset, size_t bytes) {
        std::memcpy(buffer + lane_offset, pixels + image_offset, bytes);
    });
    std::memcpy(buffer + layout.TrailerOffset(), trailer, kImageTrailerBytes);
    return true;
}

}  // namespace QuorvaneSDK
