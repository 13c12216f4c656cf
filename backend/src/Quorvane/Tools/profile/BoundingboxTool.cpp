/*
 * Measures the bounding box of a profile and publishes it as numeric outputs, point features and
 * an overlay. CacheParamers binds region, outputs, views and features; Vek then searches the box
 * with BoundingBoxMath, keeps it in geometry_ and writes outputs and features. DrawResults later
 * paints from geometry_ and the output values without searching again. An output's validity of 0
 * means usable and 1 means no value, and this decides whether its geometry is drawn.
 */
#include "Quorvane/Tools/profile/BoundingboxTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <array>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr float kBoxTickPixels = 30.0F;
// Indexed by output number, like the tags below and the values array in Vek; a new or moved output
// has to change in all of them together.
constexpr const char* kBoxOutputNames[BoundingboxTool::OutputCount] = {
    "X",          "Z",          "Width",       "Height",     "Global X", "Global Y", "Global Angle",
    "Left Top X", "Left Top Z", "Right Top X", "Right Top Z"};
constexpr std::uint64_t kBoxOutputTags[BoundingboxTool::OutputCount] = {1, 64, 0, 0, 0, 0, 0, 1, 64, 1, 64};
constexpr const char* kBoxLabels[] = {
    "X:", "Z:", "Width:", "Height:", "GlobalX:", "GlobalZ:", "GlobalAngle:"};
// Equals the number of labels above. The corner coordinates after it have neither label nor
// drawing, and a larger value would read past kBoxLabels.
constexpr std::uint32_t kBoxDrawnOutputs = 7;
// In feature order, which the points array in WriteFeatures repeats.
constexpr const char* kBoxFeatureNames[BoundingboxTool::FeatureCount] = {"Center Point", "Corner Point",
                                                                         "Lfet Top Point", "Right Top Point"};

// One coordinate that is NaN or infinite is enough to keep a point from being drawn.
bool IsFinitePoint(const primitive::Point2d& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]);
}

}  // namespace

BoundingboxTool::BoundingboxTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile boundingbox tool");
    SetShowNameIdentify("Profile boundingbox tool");
}

void BoundingboxTool::InitTool() {
    CommonProfileTool::InitTool();
    GetInputParameters()[kRegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), true);
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] =
            edge::MakeOutput(kBoxOutputNames[index], index == X, kBoxOutputTags[index], index == GlobalAngle);
    }
    for (std::uint32_t index = 0; index < FeatureCount; ++index) {
        auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
        feature->SetName(kBoxFeatureNames[index]);
        feature->InitFeature();
        GetOutputFeatures()[index] = feature;
    }
}

void BoundingboxTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(kRegionInput));
}

// Vek, WriteFeatures and the drawing work on the bindings taken here, not on the parameter maps,
// so this has to run before them and again after outputs or features are replaced.
void BoundingboxTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(kRegionInput));
    CacheOutputViews(*this, outputs_, views_);
    for (std::uint32_t index = 0; index < FeatureCount; ++index) {
        features_[index] = BoundPointFeature::Of(*this, index);
    }
}

void BoundingboxTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    region_.Refresh(*this);
}

// Marks all outputs as without a value. Vek calls it before the search, so each early return
// already leaves them invalid.
void BoundingboxTool::NoBox() {
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
}

// Publishes whatever geometry_ holds, found or not. The X and Z outputs are handed over with each
// point, so they must be written first.
void BoundingboxTool::WriteFeatures() const {
    const Geometry& g = geometry_;
    const primitive::Point2d points[FeatureCount] = {
        {g.center_x, g.center_z},
        {g.center_x - g.width / 2.0, g.center_z - g.height / 2.0},
        g.left_top,
        g.right_top};
    for (std::uint32_t index = 0; index < FeatureCount; ++index) {
        features_[index].Write(points[index][0], points[index][1], outputs_[X], outputs_[Z]);
    }
}

std::int32_t BoundingboxTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    NoBox();
    // The region is brought up to date before the search below reads it through Pair().
    if (IsAnchoringValid()) {
        region_.Refresh(*this);
    }
    if (status == kStatusAnchoringFailed || profiles.empty() || !profiles.front()) {
        // The last box stays for the display; its points keep their numbers,
        // no longer as valid.
        for (const auto& feature : features_) {
            feature.MarkInvalid();
        }
        return status;
    }
    BoundingBoxMath::GetBoundingBox box;
    // The first profile decides for the whole list. A uniform grid gets the axis-aligned box,
    // other profiles the rotated rectangle.
    const bool uniform = IsUniformGrid(*profiles.front());
    const bool found = uniform
                           ? BoundingBoxMath::FindBoundingBoxResult(profiles, region_.Pair(), box)
                           : BoundingBoxMath::FindNonuniformBoundingBoxResult(profiles, region_.Pair(), box);
    // A missing box does not change the returned status; the outputs, invalid since NoBox, are
    // what reports it. After a rotated search the whole last geometry stays.
    if (!found) {
        if (uniform) {
            // The axis-aligned search leaves only the corners of the last box.
            Geometry& g = geometry_;
            g.center_x = g.center_z = g.width = g.height = kNone;
            g.left_mid = g.right_mid = g.top_mid = g.bottom_mid = {kNone, kNone};
        }
        WriteFeatures();
        return status;
    }
    // Filled by position, so the order must match the members of Geometry. Swapping two numbers or
    // two points would still compile.
    geometry_ = {box.center_x,
                 box.center_z,
                 box.width,
                 box.height,
                 {box.left_mid_x, box.left_mid_z},
                 {box.right_mid_x, box.right_mid_z},
                 {box.top_mid_x, box.top_mid_z},
                 {box.bottom_mid_x, box.bottom_mid_z},
                 {box.left_top_x, box.left_top_z},
                 {box.right_top_x, box.right_top_z},
                 {box.left_bottom_x, box.left_bottom_z},
                 {box.right_bottom_x, box.right_bottom_z}};
    const double values[OutputCount] = {box.center_x,   box.center_z,    box.width,        box.height,
                                        box.global_x,   box.global_y,    box.global_angle, box.left_top_x,
                                        box.left_top_z, box.right_top_x, box.right_top_z};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // Validity is decided per output: one value that is not finite leaves the others usable.
        edge::Write(outputs_[index], values[index], std::isfinite(values[index]) ? 0 : 1);
    }
    // Comes after the outputs, because the features are written together with X and Z.
    WriteFeatures();
    return status;
}

// Draws the rectangle for any output, then the part that explains the given one. Outputs without a
// case, such as the global ones, show the rectangle alone.
void BoundingboxTool::DrawOutput(BoundDrawing& drawing, std::uint32_t index,
                                 const DisplayRange& range) const {
    const Geometry& g = geometry_;
    const primitive::Point2d centre{g.center_x, g.center_z};
    const primitive::Point2d corners[4] = {g.left_top, g.right_top, g.right_bottom, g.left_bottom};
    // All four corners are tested before the first line, so a partial rectangle is never drawn.
    for (const auto& corner : corners) {
        if (!IsFinitePoint(corner)) {
            return;
        }
    }
    drawing.Line(g.left_top, g.right_top, kResultYellow);
    drawing.Line(g.right_top, g.right_bottom, kResultYellow);
    drawing.Line(g.right_bottom, g.left_bottom, kResultYellow);
    drawing.Line(g.left_top, g.left_bottom, kResultYellow);
    switch (index) {
        case X:
            // X is shown as a vertical line through the centre over the full displayed height; Z
            // below is its horizontal counterpart.
            drawing.Line({g.center_x, range.z_min}, {g.center_x, range.z_max}, kResultYellow);
            drawing.Marker(centre, kResultYellow);
            break;
        case Z:
            drawing.Line({range.x_min, g.center_z}, {range.x_max, g.center_z}, kResultYellow);
            drawing.Marker(centre, kResultYellow);
            break;
        case Width:
        case Height: {
            const bool across = index == Width;
            const primitive::Point2d from = across ? g.left_mid : g.bottom_mid;
            const primitive::Point2d to = across ? g.right_mid : g.top_mid;
            // Leaves out the dimension line only; the rectangle is already drawn by now.
            if (!IsFinitePoint(from) || !IsFinitePoint(to)) {
                break;
            }
            // Width: left then right, ticks down then up; Height: upper then
            // lower, ticks left then right.
            const primitive::Point2d tick =
                across ? primitive::Point2d{0.0, -1.0} : primitive::Point2d{-1.0, 0.0};
            for (const auto& end : across ? std::array{from, to} : std::array{to, from}) {
                drawing.Marker(end, kResultYellow);
                drawing.Ticks(end, tick, kResultYellow, kBoxTickPixels);
            }
            drawing.Line(from, to, kResultYellow, true, true);
            break;
        }
        default:
            break;
    }
}

// Serves two passes: the pinned one takes outputs whose view is pinned, the other those whose view
// is active. An output that is both appears in both.
void BoundingboxTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const primitive::Point2d centre{geometry_.center_x, geometry_.center_z};
    for (std::uint32_t index = 0; index < kBoxDrawnOutputs; ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        // An invalid output loses its geometry but still gets its text, so the display shows that
        // the measurement failed.
        if (valid == 0) {
            DrawOutput(drawing, index, range);
        }
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        drawing.ValueText(kBoxLabels[index], edge::ValueOf(outputs_[index]), quality, centre,
                          !IsFinitePoint(centre), range);
    }
    // Feature markers belong to the pass for active views only.
    if (pinned) {
        return;
    }
    const Geometry& g = geometry_;
    const primitive::Point2d markers[2] = {{g.center_x, g.center_z},
                                           {g.center_x - g.width / 2.0, g.center_z - g.height / 2.0}};
    // The feature number also indexes markers, which holds just the centre and the lower left
    // corner. The two top points get no marker here.
    for (std::uint32_t index = CenterPoint; index <= CornerPoint; ++index) {
        if (features_[index].IsBound() && IsFinitePoint(markers[index])) {
            BoundDrawing drawing(batch, features_[index].guid, false, 1);
            drawing.Marker(markers[index], kFeatureWhite);
        }
    }
}

}  // namespace Quorvane::tools
