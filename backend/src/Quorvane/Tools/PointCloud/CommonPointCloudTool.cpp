#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

CommonPointCloudTool::CommonPointCloudTool(const std::string& typeGuid, const std::string& runTimeGuid,
                                           ToolType type)
    : Tool(typeGuid, runTimeGuid, type) {
    SetToolClassify(ClassifyPointCloud);
    SetState(1);
}

void CommonPointCloudTool::UpdateParams() {
    output_processes_.UpdateParams();
    RegisterParameterShareObserver(*this, kShareTagMask, [this](const ReferenceRuleUtility::ParameterCandidates& c) {
        return SelectParameterReferences(c);
    });
}

void CommonPointCloudTool::PostVek() {
    output_processes_.Vek();
    Tool::PostVek();
}

std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> CommonPointCloudTool::GetVekPointCloudData(
    const MeshGroup& top, const MeshGroup& bottom) {
    if (!std::get<0>(top)) {
        return {};
    }
    return std::get<1>(top);
}

}  // namespace Quorvane::tools
