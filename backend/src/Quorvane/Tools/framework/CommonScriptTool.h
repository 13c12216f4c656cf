#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/Tool.h"

#include <string>

namespace Quorvane::tools {

// Base of the script tool: it has no output processors; it sees the values
// the profile tools share.
class CommonScriptTool : public Tool {
public:
    static constexpr std::uint64_t kShareTagMask = CommonProfileTool::kShareTagMask;

    CommonScriptTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type);

    void InitTool() override { InitDeviceContextValues(); }
    void CacheParamers() override {}
    void UpdateParams() override;
    void PreToolDestory() override;
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override {}
    scan::ProfileData* GetCrossProfileData() override { return nullptr; }
    std::shared_ptr<std::string> GetPointCloudStreamData() override { return nullptr; }
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        SetResult(0);
        return 0;
    }
    // Only the script tool itself runs on clouds.
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override { return 2; }
    // Scripts do not run on the raw cloud stream.
    std::int32_t Vek(const RawCloudMap& clouds) override { return 2; }
    std::vector<std::shared_ptr<scan::ProfileData>> GetVekProfileData(const ProfileGroup& top,
                                                                     const ProfileGroup& bottom) override {
        return std::get<0>(top) ? std::get<1>(top) : std::vector<std::shared_ptr<scan::ProfileData>>();
    }
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(const MeshGroup& top,
                                                                               const MeshGroup& bottom) override {
        return {};
    }
    bool IsReferenceDataSource() const override { return true; }
    void PostConfluenceProcess() override {}

protected:
    virtual std::vector<ReferenceRuleUtility::Selection> SelectParameterReferences(
        const ReferenceRuleUtility::ParameterCandidates& candidates) {
        return {};
    }
    std::string& CachedScript() { return cached_script_; }

private:
    std::string cached_script_;
};

}  // namespace Quorvane::tools
