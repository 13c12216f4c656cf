/*
 * Declares the height tool with the numbering its parameters, outputs and draggers share, and the
 * state that passes between its stages. Settings cached from the parameter tree feed the process
 * parameters, and a measured frame leaves points and outlines that drawing can use without
 * measuring again. The process and the two result profiles are held by shared pointers created in
 * the constructor. The tool has no locking of its own, so these stages must not overlap.
 */
#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/algorithms/AdvancedHeightProcess.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

// Profile height tool: the heights of up to sixteen regions of a profile,
// against a base region, a reference line and an optionally taught master
// (aligned by an edge in x and the reference line in z and angle), with the
// largest difference to the master. Offers the difference and the corrected
// profile to other tools. Used on the thread that runs the job.
class AdvancedHeightTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 15;
    static constexpr std::size_t kRegionCount = AdvancedHeightProcess::kHeightWindowCount;
    // The values index outputs_ directly. KeepResults writes Height1 + i for each region, so
    // BaseHeight must not be lower than kRegionCount, and the values from BaseHeight on must
    // follow the order of the names in the source file.
    enum Output : std::uint32_t {
        Height1 = 0,
        BaseHeight = 16,
        CorrectionX = 17,
        CorrectionZ = 18,
        CorrectionAngle = 19,
        MaxDifference = 20,
        MaxDifferenceX = 21,
        MaxDifferenceZ = 22,
        OutputCount = 23
    };
    // Keys of the input map. A restored job brings parameters under these numbers, so changing one
    // separates them from their meaning. CorrectionShareInput must directly follow
    // DifferenceShareInput, as InitTool fills the two by adding 0 and 1.
    enum Input : std::uint32_t {
        MasterInput = 1,
        ReferenceLineInput = 2,
        HeightPositionInput = 3,
        BaseHeightInput = 4,
        DifferenceInput = 5,
        CorrectionInput = 60,
        DifferenceShareInput = 100,
        CorrectionShareInput = 101
    };
    // Line2Dragger must be Line1Dragger + 1, because BuildParam reaches it by adding the region
    // index.
    enum Dragger : std::uint32_t { EdgeDragger = 10, Line1Dragger = 15, Line2Dragger = 16, BaseDragger = 50 };
    // Also the keys of the "Operation" list.
    enum Operation : std::int32_t { Normal = 0, Save = 1, Delete = 2 };
    // Region 0 has dragger 18 and region 15 has 48, so the sixteen even numbers end just before
    // BaseDragger at 50.
    static constexpr std::uint32_t HeightDragger(std::size_t region) {
        return 18 + 2 * static_cast<std::uint32_t>(region);
    }

    using Rect = AdvancedHeightProcess::Region;

    AdvancedHeightTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void UpdateToolsConfluence() override;
    void PostConfluenceProcess() override;

    const AdvancedHeightProcess& Process() const { return *process_; }
    int CurrentMasterSlot() const { return current_slot_; }
    bool SaveRequested() const { return save_requested_; }
    bool ProfileAvailable() const { return profile_available_; }
    // The profile offered under a shared value text ("Aligned" or
    // "Difference"), null when the last frame made none.
    scan::ProfileData* ProvideProfile(const std::string& key) const;

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    // Marks a missing value or point. NaN is unequal even to itself, so test with std::isfinite,
    // not with ==.
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    using Point = primitive::Point2d;
    // Once known is set it stays set; moved drops to false when a later result has no transformed
    // outline for the region, while corners keeps the last one.
    struct Outline {
        bool known = false;
        bool moved = false;
        AdvancedHeightProcess::AdvanceHeightResult::CorrectionRegion corners{};
    };

    AdvancedHeightProcess::AdvanceHeightParam BuildParam();
    void UpdateMaster();
    void SelectMaster();
    void UpdateXCorrection(const std::shared_ptr<parameter::GroupParameter>& master);
    void UpdateReferenceLine();
    void UpdateHeightPosition();
    void UpdateBaseHeight();
    void UpdateProfileGroups();
    void EnsureRegion(const std::shared_ptr<parameter::GroupParameter>& parent, std::uint32_t child,
                      const std::string& name, const Rect& rect, std::uint32_t dragger);
    void InstallMaster(const std::shared_ptr<scan::ProfileData>& master);
    void WriteOutput(std::uint32_t index, double value);
    void KeepResults(const AdvancedHeightProcess::AdvanceHeightResult& result);
    void DrawOutput(primitive::PrimitiveBatch& batch, std::uint32_t index, bool pinned,
                    const DisplayRange& range) const;
    void DrawOutline(primitive::PrimitiveBatch& batch, const Outline& outline) const;

    std::shared_ptr<AdvancedHeightProcess> process_;
    // The flag tells whether the profile beside it holds a difference for the current frame.
    std::shared_ptr<std::pair<bool, scan::ProfileData>> difference_;
    std::shared_ptr<scan::ProfileData> corrected_;

    bool master_enabled_ = false;
    std::int32_t operation_ = Normal;
    // Slot in the master table; negative when no master is available.
    std::int32_t current_slot_ = 0;
    // Set by UpdateMaster once a slot is reserved, cleared by Vek at the next single, uniform
    // profile.
    bool save_requested_ = false;
    bool display_master_ = false;
    bool x_correction_ = false;
    Rect edge_region_{};
    std::int32_t edge_direction_ = 0;
    std::int32_t count_direction_ = 0;
    std::int32_t edge_index_ = 1;
    bool reference_line_ = false;
    std::int32_t line_region_count_ = 1;
    std::array<Rect, 2> line_regions_{};
    std::int32_t region_count_ = 0;
    std::array<Rect, kRegionCount> height_regions_{};
    // List keys, not process codes; ModeCode converts them.
    std::array<std::int32_t, kRegionCount> height_modes_{};
    bool base_height_ = false;
    Rect base_region_{};
    std::int32_t base_mode_ = 0;
    bool difference_enabled_ = false;
    bool display_difference_ = false;
    bool correction_enabled_ = false;
    bool display_correction_ = false;
    // True only for a group this instance has created, which tells it from one brought in by a
    // restored job.
    bool difference_made_ = false;
    bool correction_made_ = false;
    // Follows the last profile whose grid was checked. Frames that end before that check leave it
    // unchanged, unlike frame_measured_.
    bool profile_available_ = false;
    // The last frame measured: only then are the offered profiles its own.
    bool frame_measured_ = false;
    double resolution_ = 0.0;
    bool master_used_ = false;
    AdvancedHeightProcess::AdvanceHeightParam param_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};

    // What the last measured frame leaves for the display.
    std::array<Point, kRegionCount> height_points_{};
    // Where the perpendicular from a height point meets the base line; NaN for regions without a
    // result.
    std::array<Point, kRegionCount> foot_points_{};
    Point base_point_{kNone, kNone};
    Point edge_point_{kNone, kNone};
    double master_edge_x_ = kNone;
    double line_k_ = kNone;
    double line_b_ = kNone;
    // On the measured line, while line_b_point_ lies on the master line; both are NaN unless both
    // lines are there.
    Point line_a_{kNone, kNone};
    Point line_b_point_{kNone, kNone};
    Point difference_point_{kNone, kNone};
    Outline base_outline_;
    std::vector<Outline> region_outlines_;
};

}  // namespace Quorvane::tools
