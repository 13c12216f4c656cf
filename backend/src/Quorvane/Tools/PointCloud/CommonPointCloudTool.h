#pragma once

#include "Quorvane/Tools/framework/OutputProcessSet.h"
#include "Quorvane/Tools/framework/Tool.h"

namespace Quorvane::tools {

// Base of the tools that measure on gridded point clouds: every output is
// processed (correction and decision) after the tool's own run, and the tool
// chooses its references among the 3-D share tags.
class CommonPointCloudTool : public Tool {
public:
    // The 3-D share tags: x, y, z, z angle and stream.
    static constexpr std::uint64_t kShareTagMask = 0x1F000;

    CommonPointCloudTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type);

    void InitTool() override { InitDeviceContextValues(); }
    void CacheParamers() override { output_processes_.CacheParamers(GetOutputParameters()); }
    void UpdateParams() override;
    void PreToolDestory() override { UnregisterParameterShareObserver(*this); }
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override {}
    scan::ProfileData* GetCrossProfileData() override { return nullptr; }
    std::shared_ptr<std::string> GetPointCloudStreamData() override { return nullptr; }
    // Point-cloud tools do not run on profiles.
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override { return 2; }
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override { return 0; }
    std::int32_t Vek(const RawCloudMap& clouds) override { return 2; }
    void PostVek() override;
    std::vector<std::shared_ptr<scan::ProfileData>> GetVekProfileData(const ProfileGroup& top,
                                                                     const ProfileGroup& bottom) override {
        return {};
    }
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(const MeshGroup& top,
                                                                               const MeshGroup& bottom) override;
    bool IsReferenceDataSource() const override { return false; }
    void PostConfluenceProcess() override {}

protected:
    // The shared values this tool uses, chosen among the candidates; none in
    // the base.
    virtual std::vector<ReferenceRuleUtility::Selection> SelectParameterReferences(
        const ReferenceRuleUtility::ParameterCandidates& candidates) {
        return {};
    }

private:
    OutputProcessSet output_processes_;
};

}  // namespace Quorvane::tools
