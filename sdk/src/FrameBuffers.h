#pragma once

#include "FrameTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace flatbuffers {
class FlatBufferBuilder;
}

namespace velnor {

// The FlatBuffers buffers in which the C functions hand frames to the
// caller (schema velnor_sdk.fbs); each call finishes the builder's buffer.
namespace FrameBuffers {

// The most one buffer may hold: a FlatBuffers builder cannot grow past it.
constexpr std::size_t kMaxBytes = 0x7FFFFFFFu;

// At least the bytes a frame takes in its buffer (each point a table of its
// own, with its offset, vtable share and alignment), whatever the builder's
// deduplication saves.
std::size_t UpperBoundBytes(const FrameProfile& frame);
std::size_t UpperBoundBytes(const FrameImage& frame);
std::size_t UpperBoundBytes(const FramePointCloud& frame);

// How many leading frames fit one buffer of at most maxBytes.
template <class Frame>
std::size_t FramesThatFit(const std::vector<std::shared_ptr<Frame>>& frames, std::size_t maxBytes) {
    // The list table, its vector and the buffer's root offset.
    constexpr std::size_t kListBytes = 64;
    std::size_t total = kListBytes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::size_t bytes = frames[i] ? UpperBoundBytes(*frames[i]) : 0;
        if (bytes > maxBytes || total > maxBytes - bytes) {
            return i;
        }
        total += bytes;
    }
    return frames.size();
}

void BuildProfileList(const std::vector<std::shared_ptr<FrameProfile>>& frames,
                      flatbuffers::FlatBufferBuilder& builder);
void BuildImageList(const std::vector<std::shared_ptr<FrameImage>>& frames,
                    flatbuffers::FlatBufferBuilder& builder);
void BuildPointCloudList(const std::vector<std::shared_ptr<FramePointCloud>>& frames,
                         flatbuffers::FlatBufferBuilder& builder);
// The profile list without the lines' intensity fields.
void BuildReducedProfileList(const std::vector<std::shared_ptr<FrameProfile>>& frames,
                             flatbuffers::FlatBufferBuilder& builder);

}  // namespace FrameBuffers
}  // namespace velnor
