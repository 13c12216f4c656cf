#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/algorithms/QuorvaPart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile part tool: counts and locates the parts on a profile, publishes a
// point per part and offers the longest and the second longest part as
// profiles of their own to other tools. Used on the thread that runs the job.
class QuorvaPartTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 33;
    static constexpr std::uint32_t kLongestInput = 100;
    static constexpr std::uint32_t kSecondInput = 101;
    static constexpr std::int32_t kMaxOutputNum = 200;

    QuorvaPartTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void UpdateToolsConfluence() override;

    // What a consumer of the shared profiles receives for a key.
    scan::ProfileData* ProvideProfile(const std::string& key) const;
    const std::vector<QuorvaPart::PartResult>& Parts() const { return parts_; }

private:
    void MarkAllInvalid();
    void RebuildSharedProfiles(const scan::ProfileData& measured);
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    double gap_width_ = 0.0;
    double gap_height_ = 0.0;
    double part_min_width_ = 0.0;
    std::int32_t feature_type_ = 0;
    std::int32_t output_num_ = 1;
    QuorvaPart part_;
    std::vector<QuorvaPart::PartResult> parts_;
    std::vector<DoubleValueHandle> outputs_;
    std::vector<OutputView> views_;
    std::vector<DoubleValueHandle> feature_x_;
    std::vector<DoubleValueHandle> feature_z_;
    std::vector<std::shared_ptr<scan::ProfileData>> frame_profiles_;
    std::shared_ptr<scan::ProfileData> longest_;
    std::shared_ptr<scan::ProfileData> second_;
    bool share_longest_ = false;
    bool share_second_ = false;
};

}  // namespace Quorvane::tools
