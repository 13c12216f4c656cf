/*
 * Settings go in through SetAdvancedHeightParam, and each measurement then fills one
 * AdvanceHeightResult and a difference profile. The master is public state that the owner fills
 * in. With master_profile and master_valid set first, SetAdvancedHeightParam also derives the
 * master's edge and line. Compute1 and Compute find the same features in the measured profile, and
 * the two sets together give the shift and angle. Without a master, heights are still measured
 * against the profile's own line or base, but the transform stays invalid.
 */
#pragma once

#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/records/ProfileData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// The measuring core of the advanced height tool: heights in up to 16
// windows and a base window, after the profile was registered to a taught
// master (X from an edge crossing, Z and angle from a reference line), and
// the difference profile to the master with its largest deviation.
class AdvancedHeightProcess {
public:
    using Region = FitLine::Region;  // (x, z, width, height)
    static constexpr std::size_t kHeightWindowCount = 16;

    // The median of an even count is the lower middle point: 1.00, 1.02, 1.04 and 1.06 give 1.02.
    enum HeightMode : std::uint32_t { kMaximum = 0, kMinimum = 1, kAverage = 2, kMedian = 3 };

    struct HeightRegion {
        std::uint32_t mode = kMaximum;
        double z_max = 0.0;
        double z_min = 0.0;
        double x_max = 0.0;
        double x_min = 0.0;
    };

    struct HeightWindowSetting {
        bool enabled = false;
        std::uint32_t mode = kMaximum;
        Region region{};
    };

    struct AdvanceHeightParam {
        bool z_correction = false;
        bool x_correction = false;
        // The crossing level is the region's mid height, and z is its lower side: {8, 4, 4, 5}
        // searches X 8 to 12 at level 4 + 5 / 2 = 6.5.
        Region edge_region{};
        // Rising means Z grows with X, whichever end the search starts from.
        bool edge_rising = true;
        bool left_to_right = true;
        // Counts from 1, and only crossings of the chosen direction. With steps up at X 5 and 15
        // and down at 10, rising edge 2 is at 15 from the left and at 5 from the right.
        std::int32_t edge_index = 1;
        bool line_regions_enabled = false;
        // Capped by the size of line_regions, so 5 with a single region uses that one.
        std::int32_t line_region_count = 1;
        std::vector<Region> line_regions;
        std::array<HeightWindowSetting, kHeightWindowCount> height_regions{};
        bool base_enabled = false;
        std::int32_t base_mode = kMaximum;
        Region base_region{};
    };

    struct AdvanceHeightResult {
        // Corners (x_min, z_max), (x_max, z_max), (x_max, z_min), (x_min, z_min).
        using CorrectionRegion = std::array<std::pair<double, double>, 4>;
        struct Height {
            bool valid = false;
            // Measured from the reference: a block top at 8 over a line at Z 5 gives 3, and
            // without a line, z 1.02 over a base at 0.2 gives 0.82.
            double height = 0.0;
            double x = 0.0;
            double z = 0.0;
        };
        struct Outline {
            bool transformed = false;
            CorrectionRegion region{};
        };

        bool x_correction_used = false;
        double master_edge_x = 0.0;
        double master_edge_z = 0.0;
        bool edge_found = false;
        double edge_x = 0.0;
        double edge_z = 0.0;
        bool master_line_used = false;
        double master_k = 0.0;
        double master_b = 0.0;
        bool line_valid = false;
        double line_k = 0.0;
        double line_b = 0.0;
        bool edge_shift_valid = false;
        std::vector<CorrectionRegion> correction_regions;
        // Indexed by window slot, so window 3 reports in heights[3]; a window whose band holds no
        // point stays invalid.
        std::vector<Height> heights = std::vector<Height>(kHeightWindowCount);
        std::vector<Outline> region_outlines = std::vector<Outline>(kHeightWindowCount);
        bool base_valid = false;
        double base_height = 0.0;
        double base_x = 0.0;
        double base_z = 0.0;
        bool base_outline_transformed = false;
        CorrectionRegion base_outline{};
        bool base_line_valid = false;
        double base_line_k = 0.0;
        double base_line_b = 0.0;
        bool transform_valid = false;
        // Under a tilt this can differ a little from the plain displacement, since the rotation
        // also moves the edge.
        double x_shift = 0.0;
        double z_shift = 0.0;
        double angle = 0.0;
        // Stays false without a master; the difference profile then holds InvalidValue at every
        // position.
        bool max_difference_valid = false;
        double max_height_difference = 0.0;
        double max_difference_x = 0.0;
        double max_difference_z = 0.0;
        bool master_present = false;
    };

    AdvancedHeightProcess();

    void SetAdvancedHeightParam(const AdvanceHeightParam& param);
    // Prepares the master again after the tool replaced it.
    void UpdateCornerParam();

    // A step between two samples yields the point halfway, such as 4.99 for samples at 4.98 and
    // 5.00. A sample exactly on the level counts once. Returns false when there are fewer
    // crossings than the index asks for.
    bool GetXCorrention(const scan::ProfileData& profile, double& x, double& z) const;
    void GetCorrention(const scan::ProfileData& profile, AdvanceHeightResult& result);
    // forward: master frame to profile frame; else profile frame to master frame.
    static void TransProfile(const scan::ProfileData& source, scan::ProfileData& target, double x_shift,
                             double z_shift, double angle, bool forward);
    static void TransPoint(double& x, double& z, double x_shift, double z_shift, double angle, bool forward);
    void GetHeight(const scan::ProfileData& corrected, const scan::ProfileData& profile, AdvanceHeightResult& result,
                   const HeightRegion& window, int window_number, bool is_base) const;
    void GetMaxHeight(const scan::ProfileData& corrected, const scan::ProfileData& profile,
                      AdvanceHeightResult& result, scan::ProfileData& difference) const;

    // False only for a profile off a usable grid or on another grid than the master's.
    bool Compute1(const scan::ProfileData& profile, AdvanceHeightResult& result,
                  std::pair<bool, scan::ProfileData>& difference, scan::ProfileData& corrected);
    bool Compute(const scan::ProfileData& profile, AdvanceHeightResult& result,
                 std::pair<bool, scan::ProfileData>& difference);

    std::shared_ptr<FitLine> fit_line;
    bool master_valid = false;
    scan::ProfileData master_profile;
    // Check this before reading master_line: a skipped or failed fit, such as a vertical wall,
    // leaves the old numbers in place.
    bool master_line_valid = false;
    FitLine::LineParam master_line;
    bool master_edge_valid = false;
    double master_edge_x = 0.0;
    double master_edge_z = 0.0;

private:
    bool Run(const scan::ProfileData& profile, AdvanceHeightResult& result,
             std::pair<bool, scan::ProfileData>& difference, scan::ProfileData& corrected);

    bool z_correction_ = false;
    // When off, the master's edge is not refitted even if a master is present.
    bool x_correction_ = false;
    HeightRegion edge_window_;
    bool edge_rising_ = true;
    bool left_to_right_ = true;
    int edge_index_ = 1;
    bool line_regions_enabled_ = false;
    std::vector<Region> line_regions_;
    std::array<std::pair<bool, HeightRegion>, kHeightWindowCount> height_windows_{};
    bool base_enabled_ = false;
    HeightRegion base_window_;
};

}  // namespace Quorvane::tools
