#pragma once

#include "Quorvane/Tools/profile/algorithms/FindRoundCorner.h"

#include <cstdint>
#include <memory>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Gap and flush between two panels side by side on one profile, from the
// rounded edge of the left panel (searched from the start) and of the right
// panel (searched from the end).
class GapAndFlash {
public:
    using RoundCornerParam = FindRoundCorner::RoundCornerParam;
    using RoundCornerResult = FindRoundCorner::RoundCornerResult;

    struct GapAndFlashParam {
        GapAndFlashParam();
        std::shared_ptr<RoundCornerParam> left_param;
        std::shared_ptr<RoundCornerParam> right_param;
        bool reference_left = true;
        std::int32_t measurement_axis = 2;  // 0 across the edge tangent, 1 along the surface, 2 straight
        double max_gap_width = 0.0;          // below 1e-4 no limit
    };

    struct GapAndFlashResult {
        std::shared_ptr<RoundCornerResult> left_result = std::make_shared<RoundCornerResult>();
        std::shared_ptr<RoundCornerResult> right_result = std::make_shared<RoundCornerResult>();
        bool left_found = false;
        bool right_found = false;
        double gap = 0.0;
        double flush = 0.0;
    };

    GapAndFlash();

    void setGapAndFlashParam(std::shared_ptr<GapAndFlashParam> value);
    bool ComputeRoundCorner(const scan::ProfileData& profile, const std::shared_ptr<GapAndFlashResult>& result);
    bool compute(const scan::ProfileData& profile, const std::shared_ptr<GapAndFlashResult>& result);

    std::shared_ptr<FindRoundCorner> left_corner;
    std::shared_ptr<FindRoundCorner> right_corner;
    std::shared_ptr<GapAndFlashParam> param;
};

}  // namespace Quorvane::tools
