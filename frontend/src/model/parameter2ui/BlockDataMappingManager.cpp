#include "model/parameter2ui/BlockDataMappingManager.h"

#include "command/ToolEditCommands.h"
#include "model/parameter2ui/CommandSending.h"
#include "model/tools/Tool.h"

namespace Quorvane::parameter2ui {

void BlockDataMappingManager::MappingToolBlockDatas(const std::shared_ptr<tools::Tool>& tool) {
    block_data_values.clear();
    if (!tool) {
        return;
    }
    for (const auto& entry : tool->GetOutputBlockDatas()) {
        if (!entry.second || entry.second->GetType() != 1) {
            continue;
        }
        auto value = std::make_shared<PointSet3DBlockDataValue>();
        value->type = 1;
        value->name = entry.second->GetName();
        value->active = entry.second->IsActive();
        value->run_time_guid = entry.second->GetRunTimeGuid();
        block_data_values.push_back(std::move(value));
    }
}

bool BlockDataMappingManager::SendBlockDataChange(const std::string& blockDataRunTimeGuid, bool active,
                                                  const std::string& name) {
    const auto made =
        CreateCommand<command::UpdateToolOutputBlockData>(command::UpdateToolOutputBlockData::kGuid);
    if (!made) {
        return false;
    }
    made->SetToolRunTimeGuid(tool_run_time_guid);
    made->SetActive(active);
    made->SetBlockDataName(name);
    made->SetBlockDataRunTimeGuid(blockDataRunTimeGuid);
    return SendToSensor(made);
}

}  // namespace Quorvane::parameter2ui
