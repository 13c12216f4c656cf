#pragma once

// The image buffer as the FPGA writes it: four lanes of a quarter of the
// full frame each; the region of interest is cut into 16-byte chunks, chunk c
// lying in lane c mod 4 at offset 16 * (c div 4); the 32-byte key trailer
// follows lane 3's share of the image. The video stream reorders it in place
// into plain rows followed by the trailer; the simulated FPGA scatters with
// the same rule.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QuorvaneSDK {

constexpr size_t kImageChunkBytes = 16;
constexpr size_t kImageLanes = 4;
constexpr size_t kImageTrailerBytes = 32;

struct ImageLaneLayout {
    uint32_t full_width = 0;   // W, the sensor's largest image
    uint32_t full_height = 0;  // H
    uint32_t width = 0;        // w, the region of interest
    uint32_t height = 0;       // h

    size_t LaneBytes() const { return static_cast<size_t>(full_width) * full_height / kImageLanes; }
    size_t PixelBytes() const { return static_cast<size_t>(width) * height; }
    size_t TrailerOffset() const { return (kImageLanes - 1) * LaneBytes() + PixelBytes() / kImageLanes; }
    // Bytes a buffer needs for this layout before and after reordering.
    size_t RequiredBytes() const;
    // The region of interest fits the full frame.
    bool IsValid() const;
};

// Puts the pixels of `buffer` into row order followed by the trailer, in
// place, using `scratch` (grown when needed, never shrunk). A last group of
// fewer than four chunks keeps its pixels. False, with the buffer untouched,
// when the layout is invalid or does not fit `buffer_bytes`.
bool ReorderImageLanes(uint8_t* buffer, size_t buffer_bytes, const ImageLaneLayout& layout,
                       std::vector<uint8_t>& scratch);

// The FPGA's side: writes `pixels` (PixelBytes, row order) and the 32-byte
// trailer into `buffer` in lane order. False when it does not fit.
bool ScatterImageLanes(const uint8_t* pixels, const uint8_t* trailer, uint8_t* buffer, size_t buffer_bytes,
                       const ImageLaneLayout& layout);

}  // namespace QuorvaneSDK
