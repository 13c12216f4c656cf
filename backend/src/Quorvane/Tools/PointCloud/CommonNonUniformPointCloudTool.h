#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Base of the 3-D tools that measure the keyed map of part clouds as part
// segmentation leaves them, not the gridded meshes: the same inputs,
// anchoring and regions, with sources drawn from their own share tags.
class CommonNonUniformPointCloudTool : public CommonPointCloudTool {
public:
    static constexpr ShareTags kNonUniformShareTags{
        {0x20000, 0x40000, 0x80000, 0x100000}, 0x200000, 0x200000, 0x3E0000};

    CommonNonUniformPointCloudTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
        : CommonPointCloudTool(typeGuid, runTimeGuid, type) {}

    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        return kPointCloudStatusNoInput;
    }
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        return kPointCloudStatusNoInput;
    }
    // The anchoring step: kPointCloudStatusOk or kPointCloudStatusAnchoringFailed.
    std::int32_t Vek(const RawCloudMap& clouds) override {
        SetResult(AnchoringVek());
        return GetResult();
    }
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> GetVekPointCloudData(
        const MeshGroup& top, const MeshGroup& bottom) override {
        return {};
    }

protected:
    const ShareTags& Tags() const override { return kNonUniformShareTags; }
};

}  // namespace Quorvane::tools
