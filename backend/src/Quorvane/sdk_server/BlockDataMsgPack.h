#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {
namespace tools {
class BlockData;
}  // namespace tools

// The block data sent with every frame: per tool of the current job (by its
// index in the job) the tool's block data. Held weakly: a tool or block that
// a job change has released is left out instead of being read after it is
// gone, and the tool is held while its blocks' point lists are read.
struct BlockDataCollectInfo {
    struct ToolBlockData {
        std::weak_ptr<const void> tool;  // the tool, which owns its blocks' point lists
        std::vector<std::weak_ptr<tools::BlockData>> blocks;
    };
    std::map<std::uint32_t, ToolBlockData> tool_block_data;
    std::uint64_t frame_key = 0;
};

// The block-data body of the SDK data channel: frame key, tool count, and
// per tool its index, block count and blocks (type, name and, for 3-D point
// sets, the points as float32 triples).
class BlockDataMsgPackUtility {
public:
    static std::shared_ptr<std::string> PackBlockData(const BlockDataCollectInfo& collection);
};

}  // namespace Quorvane
