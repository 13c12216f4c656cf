#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

CommonProfileTool::CommonProfileTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
    : Tool(typeGuid, runTimeGuid, type) {
    SetToolClassify(ClassifyProfile);
    SetState(1);
}

void CommonProfileTool::InitTool() { InitDeviceContextValues(); }

void CommonProfileTool::CacheParamers() { output_processes_.CacheParamers(GetOutputParameters()); }

void CommonProfileTool::UpdateParams() {
    output_processes_.UpdateParams();
    RegisterParameterShareObserver(*this, kShareTagMask, [this](const ReferenceRuleUtility::ParameterCandidates& c) {
        return SelectParameterReferences(c);
    });
}

void CommonProfileTool::PreToolDestory() { UnregisterParameterShareObserver(*this); }

void CommonProfileTool::PostVek() {
    output_processes_.Vek();
    Tool::PostVek();
}

std::vector<std::shared_ptr<scan::ProfileData>> CommonProfileTool::GetVekProfileData(const ProfileGroup& top,
                                                                                      const ProfileGroup& bottom) {
    if (!std::get<0>(top)) {
        return {};
    }
    return std::get<1>(top);
}

}  // namespace Quorvane::tools
