#include "Quorvane/Tools/framework/CommonScriptTool.h"

namespace Quorvane::tools {

CommonScriptTool::CommonScriptTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
    : Tool(typeGuid, runTimeGuid, type) {
    SetToolClassify(ClassifyScript);
    SetState(1);
}

void CommonScriptTool::UpdateParams() {
    RegisterParameterShareObserver(*this, kShareTagMask, [this](const ReferenceRuleUtility::ParameterCandidates& c) {
        return SelectParameterReferences(c);
    });
}

void CommonScriptTool::PreToolDestory() { UnregisterParameterShareObserver(*this); }

}  // namespace Quorvane::tools
