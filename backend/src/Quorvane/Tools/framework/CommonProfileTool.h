#pragma once

#include "Quorvane/Tools/framework/OutputProcessSet.h"
#include "Quorvane/Tools/framework/Tool.h"

namespace Quorvane::tools {

// Base of the tools that measure on profiles: every output is processed
// (correction and decision) after the tool's own run, and the tool chooses
// its references among the profile share tags.
class CommonProfileTool : public Tool {
public:
    // The profile share tags: x and z positions, gaps and flushes, the cross
    // profile.
    static constexpr std::uint64_t kShareTagMask = 0xFDF;

    CommonProfileTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void PreToolDestory() override;
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override {}
    scan::ProfileData* GetCrossProfileData() override { return nullptr; }
    std::shared_ptr<std::string> GetPointCloudStreamData() override { return nullptr; }
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override { return 0; }
    // Profile tools do not run on clouds.
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override { return 2; }
    std::int32_t Vek(const RawCloudMap& clouds) override { return 2; }
    void PostVek() override;
    std::vector<std::shared_ptr<scan::ProfileData>> GetVekProfileData(const ProfileGroup& top,
                                                                     const ProfileGroup& bottom) override;
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(const MeshGroup& top,
                                                                               const MeshGroup& bottom) override {
        return {};
    }
    bool IsReferenceDataSource() const override { return false; }
    void PostConfluenceProcess() override {}

protected:
    // The shared values this tool uses, chosen among the candidates; none in
    // the base.
    virtual std::vector<ReferenceRuleUtility::Selection> SelectParameterReferences(
        const ReferenceRuleUtility::ParameterCandidates& candidates) {
        return {};
    }
    const OutputProcessSet& OutputProcesses() const { return output_processes_; }

private:
    OutputProcessSet output_processes_;
};

}  // namespace Quorvane::tools
