#include "Quorvane/sdk_server/BlockDataMsgPack.h"

#include "Quorvane/Tools/framework/BlockData.h"
#include "common/utility/MsgPackBody.h"

#include <limits>
#include <utility>

namespace Quorvane {

using utility::MsgPackBody;

namespace {

struct LiveTool {
    std::uint32_t index;
    std::shared_ptr<const void> tool;  // keeps the blocks' point lists alive while they are written
    std::vector<std::shared_ptr<tools::BlockData>> blocks;
};

void PackBlock(MsgPackBody& body, const tools::BlockData& block) {
    auto& packer = body.Packer();
    packer.pack_uint8(block.GetBlockDataType());
    body.PackString(block.GetName());
    if (block.GetBlockDataType() != tools::PointSetBlockData3D::kBlockDataType) {
        return;
    }
    const auto* pointSet = dynamic_cast<const tools::PointSetBlockData3D*>(&block);
    const tools::PointSetBlockData3D::PointList* points = pointSet ? pointSet->GetPoints() : nullptr;
    const std::size_t count =
        points && points->size() <= std::numeric_limits<std::uint32_t>::max() ? points->size() : 0;
    packer.pack_uint32(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        packer.pack_array(3);
        for (float coordinate : (*points)[i]) {
            body.PackFloat32(coordinate);
        }
    }
}

}  // namespace

std::shared_ptr<std::string> BlockDataMsgPackUtility::PackBlockData(const BlockDataCollectInfo& collection) {
    std::vector<LiveTool> live;
    for (const auto& [index, entry] : collection.tool_block_data) {
        LiveTool tool{index, entry.tool.lock(), {}};
        if (!tool.tool) {
            continue;
        }
        for (const auto& weakBlock : entry.blocks) {
            if (auto block = weakBlock.lock()) {
                tool.blocks.push_back(std::move(block));
            }
        }
        live.push_back(std::move(tool));
    }
    MsgPackBody body;
    auto& packer = body.Packer();
    packer.pack_uint64(collection.frame_key);
    packer.pack_uint32(static_cast<std::uint32_t>(live.size()));
    for (const auto& tool : live) {
        packer.pack_uint32(tool.index);
        packer.pack_uint32(static_cast<std::uint32_t>(tool.blocks.size()));
        for (const auto& block : tool.blocks) {
            PackBlock(body, *block);
        }
    }
    return std::make_shared<std::string>(std::move(body.Text()));
}

}  // namespace Quorvane
