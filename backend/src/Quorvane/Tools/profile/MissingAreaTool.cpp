/*
 * Estimates how much of a roughly rectangular section is missing: the area of the smallest
 * enclosing rectangle less the area of the convex hull around the measured points. Vek pools the
 * points of the given profiles, builds hull and rectangle, and writes results when both sides are
 * close to the expected size. A 20 by 20 section with a 4 by 4 corner cut off gives 400 - 392 = 8;
 * a dent inside the hull does not count. CacheParamers has to run before Vek, as it fetches the
 * output handles, and DrawResults shows the outline Vek stored.
 */
#include "Quorvane/Tools/profile/MissingAreaTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/algorithms/LegacyRotatedRect.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/recon/CalConvexHull.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kMissingNone = std::numeric_limits<double>::quiet_NaN();
// Indexed by the output enum, so the order has to match it or values appear under the wrong name.
constexpr const char* kMissingOutputNames[MissingAreaTool::OutputCount] = {"Missing Area", "Area",
                                                                           "Min Rect Area"};
constexpr primitive::Color4f kRectangleRed{1.0F, 0.0F, 0.0F, 1.0F};

// Both limits are exclusive: for 20 a side must lie between 16 and 24, and 16 itself fails. With
// an expected size of zero or below nothing passes.
bool Within(double side, double expected) {
    return 0.8 * expected < side && side < 1.2 * expected;
}

}  // namespace

MissingAreaTool::MissingAreaTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile missing area tool");
    SetShowNameIdentify("Profile missing area tool");
    AllowDataSource(DataSourceTopAndBottom, false);
}

void MissingAreaTool::InitTool() {
    CommonProfileTool::InitTool();
    GetInputParameters()[1] = edge::MakeFloat("Width", 20.0F, "mm");
    GetInputParameters()[2] = edge::MakeFloat("Height", 20.0F, "mm");
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        GetOutputParameters()[index] =
            edge::MakeOutput(kMissingOutputNames[index], index == MissingArea, 0, false);
    }
}

void MissingAreaTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    // The current value serves as the fallback.
    expected_width_ = edge::FloatOf(GetInputParameterByIndex(1), static_cast<float>(expected_width_));
    expected_height_ = edge::FloatOf(GetInputParameterByIndex(2), static_cast<float>(expected_height_));
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // Looked up with find, so a missing output gives an empty handle instead of adding an
        // entry to the map.
        const auto output = GetOutputParameters().find(index);
        outputs_[index] =
            output == GetOutputParameters().end() ? DoubleValueHandle() : edge::ViewOf(output->second).first;
    }
    ready_ = !GetOutputParameters().empty();
}

void MissingAreaTool::NoResult() {
    for (const auto& output : outputs_) {
        edge::Write(output, kMissingNone, 1);
    }
}

std::int32_t MissingAreaTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    if (status == kStatusAnchoringFailed) {
        // The last values stay, flagged as no result.
        edge::MarkAllInvalid(outputs_);
        return status;
    }
    // Cleared up front, so the early returns below leave NaN flagged as no result. A status other
    // than a failed anchoring does not stop the measurement and is passed on at the end.
    NoResult();
    if (!ready_) {
        return status;
    }
    constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max());
    std::vector<scan::CalConvexHull::Point> points;
    for (const auto& profile : profiles) {
        if (!profile) {
            continue;
        }
        const std::size_t count = PointCount(*profile);
        for (std::size_t k = 0; k < count; ++k) {
            const double x = profile->profile_data_x32[k];
            const double z = profile->profile_data_z32[k];
            // The points become floats further down, and a double beyond the float range has no
            // valid conversion. A NaN X fails the comparison too and is dropped.
            if (IsMeasured(z) && std::fabs(x) < kFloatLimit && std::fabs(z) < kFloatLimit) {
                points.emplace_back(x, z);
            }
        }
    }
    if (points.size() < 4) {
        return status;
    }
    std::vector<int> hull;
    // The hull comes back as indices into points, not as coordinates.
    scan::CalConvexHull().ConvexHull(points, hull);
    std::vector<cv::Point2f> polygon;
    polygon.reserve(hull.size());
    for (int index : hull) {
        const auto& point = points[static_cast<std::size_t>(index)];
        polygon.emplace_back(static_cast<float>(point.first), static_cast<float>(point.second));
    }
    const cv::RotatedRect rect = LegacyMinAreaRect(polygon);
    // The sides as the bounding box names them, so a tilt's sign never
    // decides which side is compared with "Width".
    const bool flat = std::fabs(rect.angle) < 45.0F;
    // A rectangle of size 10 by 30 at -80 degrees is not flat, so its width is taken as 30 and its
    // height as 10.
    const float width = flat ? rect.size.width : rect.size.height;
    const float height = flat ? rect.size.height : rect.size.width;
    if (!Within(width, expected_width_) || !Within(height, expected_height_)) {
        return status;
    }
    // Replaced after the size check has passed, so the stored outline belongs to the same
    // measurement as the values written below.
    hull_.clear();
    for (const auto& point : polygon) {
        hull_.push_back({point.x, point.y});
    }
    cv::Point2f corners[4];
    rect.points(corners);
    for (int k = 0; k < 4; ++k) {
        corners_[static_cast<std::size_t>(k)] = {corners[k].x, corners[k].y};
    }
    // With false the area is unsigned, so the hull's direction of travel does not matter.
    const double area = cv::contourArea(polygon, false);
    const double rectArea = static_cast<double>(width * height);
    edge::Write(outputs_[Area], area, 0);
    edge::Write(outputs_[MinRectArea], rectArea, 0);
    edge::Write(outputs_[MissingArea], rectArea - area, 0);
    return status;
}

// The flag decides whether the stored outline is current: after a refused or failed run hull_ and
// corners_ still hold an older shape.
void MissingAreaTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    if (pinned || edge::ValidOf(outputs_[MissingArea]) != 0) {
        return;
    }
    const std::string unbound;
    BoundDrawing drawing(batch, unbound, false, 0);
    for (std::size_t k = 0; k < 4; ++k) {
        drawing.Line(corners_[k], corners_[(k + 1) % 4], kRectangleRed);
    }
    // The modulo joins the last point to the first. An empty hull skips the loop, so there is no
    // division by zero.
    for (std::size_t k = 0; k < hull_.size(); ++k) {
        drawing.Line(hull_[k], hull_[(k + 1) % hull_.size()], kResultYellow);
    }
}

}  // namespace Quorvane::tools
