#pragma once

// The output data blocks of the tool on show as the tool panel lists them
// (point sets only), and the switch and name of one sent to the sensor.

#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {
class Tool;
}

namespace Quorvane::parameter2ui {

class BlockDataMappingManager : public utility::Module<BlockDataMappingManager> {
public:
    struct BlockDataValueBase {
        virtual ~BlockDataValueBase() = default;
        std::uint8_t type = 0;
        std::string name;
        bool active = false;
        std::string run_time_guid;
    };
    struct PointSet3DBlockDataValue : BlockDataValueBase {};

    // Block data of a type other than 1 stay out of the list.
    void MappingToolBlockDatas(const std::shared_ptr<tools::Tool>& tool);
    bool SendBlockDataChange(const std::string& blockDataRunTimeGuid, bool active, const std::string& name);

    std::string tool_run_time_guid;
    std::vector<std::shared_ptr<BlockDataValueBase>> block_data_values;

private:
    friend class utility::Module<BlockDataMappingManager>;
    BlockDataMappingManager() = default;
};

}  // namespace Quorvane::parameter2ui
