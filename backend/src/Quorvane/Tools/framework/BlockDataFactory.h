#pragma once

#include "Quorvane/Tools/framework/BlockData.h"

#include <memory>

namespace Quorvane::tools {

// Creates block data by type code or from their JSON form; a code without a
// class gives an empty pointer.
class BlockDataFactory {
public:
    static std::shared_ptr<BlockData> CreateBlockDataFromType(BlockData::BlockDataType type);
    // Named so for its callers although it makes block data. "type" is
    // compared whole; not an object, a code without a class or a record the
    // block datum refuses: empty.
    static std::shared_ptr<BlockData> CreateFeatureFromJson(const Json::Value& value);
};

}  // namespace Quorvane::tools
