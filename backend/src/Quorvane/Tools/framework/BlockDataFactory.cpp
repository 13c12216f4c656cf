/*
 * Maps a type code to a new block datum with a generated identity, and for JSON lets that datum
 * check and read the record itself.
 */
#include "Quorvane/Tools/framework/BlockDataFactory.h"

#include "common/runtime/UUID.h"

#include <json/value.h>

namespace Quorvane::tools {

std::shared_ptr<BlockData> BlockDataFactory::CreateBlockDataFromType(BlockData::BlockDataType type) {
    if (type == PointSetBlockData3D::kBlockDataType) {
        return std::make_shared<PointSetBlockData3D>(utility::UUID::GenerateUUID());
    }
    return nullptr;
}

std::shared_ptr<BlockData> BlockDataFactory::CreateFeatureFromJson(const Json::Value& value) {
    // The code's low 8 bits name the kind: 257 is a point set.
    if (!value.isObject()) {
        return nullptr;
    }
    const Json::Value& type = value["type"];
    if (!type.isIntegral() || !type.isInt64()) {
        return nullptr;
    }
    auto blockData = CreateBlockDataFromType(static_cast<BlockData::BlockDataType>(type.asInt64() & 0xFF));
    // Reading replaces the generated identity with the record's "run_time_guid", so a datum made
    // from JSON keeps its stored identity, or an empty one if the key is absent.
    if (blockData && !blockData->ConvertFromJsonValue(value)) {
        return nullptr;
    }
    return blockData;
}

}  // namespace Quorvane::tools
