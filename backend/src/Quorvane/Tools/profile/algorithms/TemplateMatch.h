/*
 * Keeps the taught master, its windowed copy and the settings as public members that the caller
 * fills in, while the resampling and moving helpers are static and work on whatever profiles they
 * are given. The caller stores master, builds window_master from it with LinearInterpolation and
 * sets the valid flags before calling compute. GetResult takes a profile already moved by the
 * motion compute found, so TransProfile runs between the two.
 */
#pragma once

#include "Quorvane/records/ProfileData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace Quorvane::tools {

// Lays a measured profile onto a taught master (mean height, a branch and
// bound X shift, then 2-D ICP steps) and measures how the aligned profile
// differs from the master.
class TemplateMatch {
public:
    // (on, (x, z, width, height)).
    using Region = std::pair<bool, std::array<double, 4>>;

    struct TemplateMatchParam {
        Region region{false, {0.0, 0.0, 0.0, 0.0}};
        bool coarse_align = true;
        bool fine_align = true;
        double x_shift_window = 20.0;  // mm
        std::int32_t max_iteration = 3;
        double match_window = 3.0;  // mm
    };

    struct TemplateMatchResult {
        double angle = 0.0;
        double trans_x = 0.0;
        double trans_z = 0.0;
        double max_height_difference = 0.0;
        double max_difference_x = 0.0;
        double max_difference_z = 0.0;
        double master_max_x = 0.0;
        double master_max_z = 0.0;
        double standard_deviation = 0.0;
        double difference_average = 0.0;
        double difference_sum = 0.0;
        double variance = 0.0;
        double matching_score = 0.0;  // NaN when either profile is flat
    };

    struct BABbranch {
        double shift_begin = 0.0;
        double shift_end = 0.0;
        double bound = 0.0;
    };

    bool compute(const scan::ProfileData& profile, const std::shared_ptr<TemplateMatchResult>& result);
    // Returns false when the window misses the profile or the source has too few points; the last
    // sample of the copy stays missing even if it was measured.
    static bool LinearInterpolation(const scan::ProfileData& source, scan::ProfileData& target, const Region& region);
    static double MeanZ(const scan::ProfileData& profile);
    double CalTransXBAB(const scan::ProfileData& profile, double resolution) const;
    // Strict order on bound alone, so a standard heap using it keeps the largest bound on top.
    static bool dcmp(const BABbranch& a, const BABbranch& b) { return a.bound < b.bound; }
    void Cal2dICP(const scan::ProfileData& profile, double resolution, double& angle, double& tx, double& tz) const;
    static void Tran2d(scan::ProfileData& profile, double angle, double tx, double tz);
    static void TransProfile(const scan::ProfileData& source, scan::ProfileData& target, double angle, double tx,
                             double tz, bool forward);
    bool GetResult(const scan::ProfileData& aligned, const std::shared_ptr<TemplateMatchResult>& result,
                   scan::ProfileData& difference) const;

    bool master_valid = false;
    bool window_master_valid = false;
    scan::ProfileData master;
    scan::ProfileData window_master;
    // Held by shared pointer: copying a matcher shares these settings, so a change through one
    // copy shows in the other.
    std::shared_ptr<TemplateMatchParam> param = std::make_shared<TemplateMatchParam>();
};

}  // namespace Quorvane::tools
