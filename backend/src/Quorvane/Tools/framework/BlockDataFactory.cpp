#include "Quorvane/Tools/framework/BlockDataFactory.h"

#include "Quorvane/core/UUID.h"

#include <json/value.h>

namespace Quorvane::tools {

std::shared_ptr<BlockData> BlockDataFactory::CreateBlockDataFromType(BlockData::BlockDataType type) {
    if (type == PointSetBlockData3D::kBlockDataType) {
        return std::make_shared<PointSetBlockData3D>(utility::UUID::GenerateUUID());
    }
    return nullptr;
}

std::shared_ptr<BlockData> BlockDataFactory::CreateFeatureFromJson(const Json::Value& value) {
    if (!value.isObject() || !value["type"].isIntegral()) {
        return nullptr;
    }
    auto blockData = CreateBlockDataFromType(static_cast<BlockData::BlockDataType>(value["type"].asInt64() & 0xFF));
    if (blockData) {
        blockData->ConvertFromJsonValue(value);
    }
    return blockData;
}

}  // namespace Quorvane::tools
