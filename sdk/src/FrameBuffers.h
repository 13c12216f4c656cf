#pragma once

#include "FrameTypes.h"

#include <memory>
#include <vector>

namespace flatbuffers {
class FlatBufferBuilder;
}

namespace velnor {

// The FlatBuffers buffers in which the C functions hand frames to the
// caller (schema velnor_sdk.fbs); each call finishes the builder's buffer.
namespace FrameBuffers {

void BuildProfileList(const std::vector<std::shared_ptr<FrameProfile>>& frames,
                      flatbuffers::FlatBufferBuilder& builder);
void BuildImageList(const std::vector<std::shared_ptr<FrameImage>>& frames,
                    flatbuffers::FlatBufferBuilder& builder);
void BuildPointCloudList(const std::vector<std::shared_ptr<FramePointCloud>>& frames,
                         flatbuffers::FlatBufferBuilder& builder);
void BuildToolsBlockDataList(const std::vector<std::shared_ptr<ToolsBlockDataList>>& frames,
                             flatbuffers::FlatBufferBuilder& builder);

}  // namespace FrameBuffers
}  // namespace velnor
