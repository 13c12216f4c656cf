/*
 * Measures gap and flush between two rounded edges on one uniformly sampled profile. Two corner
 * finders, one per side, supply each edge's fitted surface line, edge point and arc centre. One
 * side serves as reference: flush is the other side's offset from its surface line, and gap is the
 * edge-to-edge distance along the configured axis. A false return can still leave new values in
 * the result.
 */
#include "Quorvane/Tools/profile/algorithms/GapAndFlash.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>

namespace Quorvane::tools {

GapAndFlash::GapAndFlashParam::GapAndFlashParam()
    : left_param(std::make_shared<RoundCornerParam>()), right_param(std::make_shared<RoundCornerParam>()) {
    right_param->from_left = false;
}

GapAndFlash::GapAndFlash()
    : left_corner(std::make_shared<FindRoundCorner>()),
      right_corner(std::make_shared<FindRoundCorner>()),
      param(std::make_shared<GapAndFlashParam>()) {
    left_corner->SetRoundCornerParam(param->left_param);
    right_corner->SetRoundCornerParam(param->right_param);
}

// A null or incomplete value is ignored and the previous parameters stay. An accepted object is
// kept, not copied, and its two from_left flags are overwritten, whatever the caller had set.
void GapAndFlash::setGapAndFlashParam(std::shared_ptr<GapAndFlashParam> value) {
    if (!value || !value->left_param || !value->right_param) {
        return;
    }
    param = std::move(value);
    param->left_param->from_left = true;
    param->right_param->from_left = false;
    left_corner->SetRoundCornerParam(param->left_param);
    right_corner->SetRoundCornerParam(param->right_param);
}

bool GapAndFlash::ComputeRoundCorner(const scan::ProfileData& profile,
                                     const std::shared_ptr<GapAndFlashResult>& result) {
    if (!result->left_result) {
        result->left_result = std::make_shared<RoundCornerResult>();
    }
    if (!result->right_result) {
        result->right_result = std::make_shared<RoundCornerResult>();
    }
    // Both searches run even if the left one fails, so both found flags are fresh.
    result->left_found = left_corner->compute(profile, result->left_result);
    result->right_found = right_corner->compute(profile, result->right_result);
    const double radii = std::fabs(left_corner->param->nominal_radius + right_corner->param->nominal_radius);
    // Arcs must not overlap: with radii 2 and 3, centres 4 apart in X fail and 6 apart pass.
    return result->left_found && result->right_found &&
           result->right_result->center_x - result->left_result->center_x > radii;
}

bool GapAndFlash::compute(const scan::ProfileData& profile, const std::shared_ptr<GapAndFlashResult>& result) {
    if (!result || !IsUniformGrid(profile) || !ComputeRoundCorner(profile, result)) {
        return false;
    }
    const RoundCornerResult& ref = param->reference_left ? *result->left_result : *result->right_result;
    const RoundCornerResult& other = param->reference_left ? *result->right_result : *result->left_result;
    const double mx = (other.line_start_x + other.line_end_x) / 2.0;
    const double mz = (other.line_start_z + other.line_end_z) / 2.0;
    // Signed perpendicular distance, positive when the midpoint lies below the reference line: k =
    // 0, b = 5, mz = 4.8 gives 0.2.
    result->flush = (ref.k * mx + ref.b - mz) / std::sqrt(1.0 + ref.k * ref.k);

    // Distance between two parallel lines of slope s, one through each edge point.
    auto across = [&](double s) {
        return std::fabs((other.edge_z - s * other.edge_x) - (ref.edge_z - s * ref.edge_x)) / std::sqrt(1.0 + s * s);
    };
    switch (param->measurement_axis) {
        case 0:
            result->gap = across(ref.edge_k);
            break;
        case 1:
            // Lines normal to the surface have slope -1/k; the small term keeps a level surface (k
            // = 0) finite, giving practically the X distance.
            result->gap = across(-1.0 / (ref.k + 9.999999717180685e-10));
            break;
        case 2:
            result->gap = std::hypot(ref.edge_z - other.edge_z, ref.edge_x - other.edge_x);
            break;
        default:
            // No axis to measure along: the gap is unknown.
            return false;
    }
    const double limit = param->max_gap_width;
    // The comparison is strict, so a gap equal to the limit fails, with gap and flush already
    // stored.
    return limit < 9.999999747378752e-05 || result->gap < limit;
}

}  // namespace Quorvane::tools
