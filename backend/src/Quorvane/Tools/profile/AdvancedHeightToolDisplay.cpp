/*
 * Draws the height tool's last measurement into a primitive batch, either for the live view or,
 * with pinned set, for the pinned outputs. DrawResults puts profiles and region outlines down
 * first, in the live pass alone, then hands the output indices to DrawOutput, which adds each
 * one's markers, lines and label. Nothing is measured here: both read members such as outputs_,
 * line_k_ and base_point_ that a frame has filled. A validity of 0 means that the output holds a
 * value.
 */
#include "Quorvane/Tools/profile/AdvancedHeightTool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

// The order follows the output indices from BaseHeight on, because LabelOf subtracts BaseHeight to
// find the entry. A change to those indices has to be repeated here.
constexpr const char* kHeightLabels[] = {"BaseHeight:",         "MasterCorrectionX:",    "MasterCorrectionZ:",
                                         "MasterCorrectionZAngle:", "MaxHeightDifference:", "MaxDifferencePositionX:",
                                         "MaxDifferencePositionZ:"};
constexpr primitive::Color4f kMasterWhite{1.0F, 1.0F, 1.0F, 1.0F};
constexpr primitive::Color4f kDifferenceBlue{0.0F, 0.0F, 1.0F, 1.0F};
constexpr primitive::Color4f kCorrectedGreen{0.0F, 1.0F, 0.0F, 1.0F};

bool Known(const primitive::Point2d& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]);
}

void Points(primitive::PrimitiveBatch& batch, const scan::ProfileData& profile, const primitive::Color4f& color) {
    auto item = batch.AddPrimitive<primitive::PointsPrimitive>(primitive::Primitive::Points, 0);
    item->x_points = profile.profile_data_x32;
    item->z_points = profile.profile_data_z32;
    item->color = color;
    item->point_pix_size = 1.5F;
}

// Heights are numbered from 1 for the reader, so index 2 gives "Height3:". From BaseHeight on the
// table answers, and the index must stay within its seven entries.
std::string LabelOf(std::uint32_t index) {
    if (index < AdvancedHeightTool::BaseHeight) {
        return "Height" + std::to_string(index + 1) + ":";
    }
    return kHeightLabels[index - AdvancedHeightTool::BaseHeight];
}

}  // namespace

void AdvancedHeightTool::DrawOutline(primitive::PrimitiveBatch& batch, const Outline& outline) const {
    if (!outline.known) {
        return;
    }
    static const std::string kUnbound;
    BoundDrawing drawing(batch, kUnbound, false, 0);
    for (std::size_t i = 0; i < outline.corners.size(); ++i) {
        const auto& from = outline.corners[i];
        const auto& to = outline.corners[(i + 1) % outline.corners.size()];
        drawing.Line({from.first, from.second}, {to.first, to.second}, kGeometryCyan);
    }
}

void AdvancedHeightTool::DrawOutput(primitive::PrimitiveBatch& batch, std::uint32_t index, bool pinned,
                                    const DisplayRange& range) const {
    const OutputView& view = views_[index];
    // The two passes filter on separate flags: an output that is both active and pinned is drawn
    // in each of them.
    if (!(pinned ? view.pin : view.active)) {
        return;
    }
    BoundDrawing drawing(batch, view.guid, view.pin);
    const std::uint8_t valid = edge::ValidOf(outputs_[index]);
    const bool lineKnown = std::isfinite(line_k_) && std::isfinite(line_b_);
    const auto marker = [&drawing](const Point& at) {
        if (Known(at)) {
            drawing.Marker(at, kResultYellow);
        }
    };
    const auto segment = [&drawing](const Point& from, const Point& to) {
        if (Known(from) && Known(to)) {
            drawing.Line(from, to, kResultYellow);
        }
    };
    // Cut at the X borders without regard to Z: k = 2 and b = -20 over X 0 to 30 run from Z -20 to
    // 40. Callers check lineKnown first, as an unknown line has no finite ends.
    const auto acrossX = [&]() {
        drawing.Line({range.x_min, line_b_ + line_k_ * range.x_min}, {range.x_max, line_b_ + line_k_ * range.x_max},
                     kGeometryCyan);
    };
    if (index < BaseHeight) {
        if (valid == 0) {
            const Point& point = height_points_[index];
            marker(point);
            if (lineKnown) {
                acrossX();
                if (edge::ValidOf(outputs_[BaseHeight]) == 1) {
                    const double k = line_k_;
                    // Without a base height the distance counts from the line itself, so the foot
                    // is the perpendicular projection of the point. For (15, 14), k = 2 and b =
                    // -20: xf = (15 + 34 * 2) / 5 = 16.6, and Z is -20 + 33.2 = 13.2.
                    const double xf = (point[0] + (point[1] - line_b_) * k) / (k * k + 1.0);
                    segment(point, {xf, line_b_ + k * xf});
                }
            }
            if (edge::ValidOf(outputs_[BaseHeight]) == 0) {
                marker(base_point_);
                segment(point, foot_points_[index]);
                segment(base_point_, foot_points_[index]);
            }
        }
    } else if (index == BaseHeight) {
        if (valid == 0) {
            marker(base_point_);
        }
        // The last measured line stays drawn through frames without a value.
        if (lineKnown) {
            acrossX();
        }
    } else if (index == CorrectionX) {
        if (x_correction_) {
            // The edge is taken at the mid height of its region: Z -1 and height 5.1 give 1.55.
            // This line is drawn even when the frame found no edge.
            const double z = std::get<1>(edge_region_) + std::get<3>(edge_region_) / 2.0;
            const double x = std::get<0>(edge_region_);
            drawing.Line({x, z}, {x + std::get<2>(edge_region_), z}, kResultYellow);
        }
        if (valid == 0) {
            marker(edge_point_);
            marker({master_edge_x_, edge_point_[1]});
        }
    } else if (index == CorrectionZ || index == CorrectionAngle) {
        if (lineKnown) {
            if (std::fabs(line_k_) < 1.0) {
                acrossX();
            } else {
                // From slope 1 on, the line is cut at the Z borders instead, which keeps a steep
                // one inside the Z range. The division cannot hit zero in this branch. With k = 2,
                // b = -20 and Z -10 to 10 it runs from X 5 to 15.
                drawing.Line({(range.z_min - line_b_) / line_k_, range.z_min},
                             {(range.z_max - line_b_) / line_k_, range.z_max}, kGeometryCyan);
            }
        }
        if (edge::ValidOf(outputs_[CorrectionZ]) == 0) {
            marker(line_a_);
            marker(line_b_point_);
        }
    } else if (edge::ValidOf(outputs_[MaxDifference]) == 0) {
        // The outputs left over share one point and the validity of MaxDifference, so the position
        // outputs mark it too.
        marker(difference_point_);
    }
    drawing.ValueText(LabelOf(index), edge::ValueOf(outputs_[index]),
                      Qualitifiled(valid, edge::QualifiedOf(outputs_[index])), range.Centre(), true, range);
}

void AdvancedHeightTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    if (!pinned) {
        if (profile_available_) {
            if (process_->master_valid && display_master_) {
                Points(batch, process_->master_profile, kMasterWhite);
            }
            if (master_enabled_) {
                // A profile of another grid is left over from an earlier frame.
                if (difference_enabled_ && display_difference_ && difference_->first &&
                    difference_->second.resolution == resolution_) {
                    Points(batch, difference_->second, kDifferenceBlue);
                }
                if (master_used_ && correction_enabled_ && display_correction_ &&
                    corrected_->resolution == resolution_) {
                    Points(batch, *corrected_, kCorrectedGreen);
                }
            }
        }
        const bool corrected =
            edge::ValidOf(outputs_[CorrectionX]) == 0 || edge::ValidOf(outputs_[CorrectionZ]) == 0;
        if (corrected) {
            if (profile_available_ && base_height_) {
                DrawOutline(batch, base_outline_);
            }
            const std::size_t count = std::min(region_outlines_.size(), static_cast<std::size_t>(region_count_));
            for (std::size_t j = 0; j < count; ++j) {
                DrawOutline(batch, region_outlines_[j]);
            }
        }
    }
    for (std::uint32_t index = Height1; index < BaseHeight; ++index) {
        DrawOutput(batch, index, pinned, range);
    }
    // Base height and corrections need an available profile. Heights and differences are drawn
    // without one, so their labels stay in view even then.
    if (profile_available_) {
        for (std::uint32_t index = BaseHeight; index <= CorrectionAngle; ++index) {
            DrawOutput(batch, index, pinned, range);
        }
    }
    for (std::uint32_t index = MaxDifference; index < OutputCount; ++index) {
        DrawOutput(batch, index, pinned, range);
    }
}

}  // namespace Quorvane::tools
