#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/algorithms/TemplateMatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile template matching tool: teaches, selects and deletes master
// profiles (kept by the template master store), lays every frame's profile
// onto the selected master, reports the motion and the differences, and
// offers the aligned and the difference profile to other tools. Used on the
// thread that runs the job.
class TemplateMatchingTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 18;
    static constexpr std::uint32_t kRegionIndex = 3;
    static constexpr std::uint32_t kAlignedInput = 100;
    static constexpr std::uint32_t kDifferenceInput = 101;
    enum Operation : std::int32_t { Normal = 0, Save = 1, Delete = 2 };
    enum Output : std::uint32_t {
        TransformX = 0,
        TransformZ,
        TransformAngle,
        MaxHeightDifference,
        MaxDifferenceX,
        MaxDifferenceZ,
        StandardDeviation,
        DifferenceAverage,
        DifferenceSum,
        Variance,
        MatchingScore,
        OutputCount
    };

    TemplateMatchingTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void UpdateToolsConfluence() override;
    void PostConfluenceProcess() override;

    // One entry (tool type, true, true) per master saved or removed by the
    // last parameter update.
    struct ToolDataChange {
        ToolType type;
        bool first;
        bool second;
    };
    const std::vector<ToolDataChange>& ToolDataChanges() const { return tool_data_changes_; }

    scan::ProfileData* ProvideProfile(const std::string& key) const;
    const TemplateMatch& Match() const { return *match_; }
    int SelectedSlot() const { return selected_slot_; }

private:
    void MarkOutputsInvalid();
    void RefreshWindowMaster();
    void RebuildLists();
    void SelectAndLoad();
    void UpdateOptionalChildren();
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    std::vector<ToolDataChange> tool_data_changes_;
    std::shared_ptr<TemplateMatch> match_;
    std::shared_ptr<scan::ProfileData> aligned_;
    std::shared_ptr<scan::ProfileData> difference_;
    bool aligned_valid_ = false;
    bool difference_valid_ = false;
    bool input_valid_ = false;
    int selected_slot_ = 0;
    int operation_ = Normal;
    bool save_pending_ = false;
    bool region_flag_ = false;
    std::array<double, 4> region_{};
    bool coarse_ = false;
    float x_shift_window_ = 0.0F;
    bool fine_ = false;
    float match_window_ = 3.0F;
    int iterations_ = 3;
    bool display_master_ = false;
    bool display_aligned_ = false;
    bool share_aligned_ = false;
    bool difference_flag_ = false;
    bool display_difference_ = false;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    primitive::Point2d aligned_worst_{};
    primitive::Point2d master_worst_{};
};

}  // namespace Quorvane::tools
