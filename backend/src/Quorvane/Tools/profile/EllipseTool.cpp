/*
 * Fits an ellipse to the points of one evenly sampled profile and publishes its highest point,
 * centre, axes and angle. InitTool builds the parameters, CacheParamers copies them into members,
 * and Vek reads those members for each frame, so an edit counts only once it has been cached. Vek
 * writes the outputs and leaves the same numbers in kept_ and the dropped points in
 * removed_points_, from which DrawResults draws later. A run without a result either keeps the old
 * numbers as invalid or replaces them with NaN, depending on why it failed.
 */
#include "Quorvane/Tools/profile/EllipseTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/Ellipsefit.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

// The not-uniform code; the ellipse tool gives it also when no output is asked for.
constexpr std::int32_t kEllipseCannotMeasure = kStatusNotUniform;
constexpr double kEllipseNone = std::numeric_limits<double>::quiet_NaN();
// The names are looked up by output index, so their order has to match the Output enum.
constexpr const char* kEllipseOutputNames[EllipseTool::OutputCount] = {
    "Extreme X",          "Extreme Z",          "Ellipse X",    "Ellipse Z",
    "Ellipse Major Axis", "Ellipse Minor Axis", "Ellipse Angle"};
constexpr primitive::Color4f kRemovedBlue{0.0F, 0.0F, 1.0F, 1.0F};

// The marker gets no target GUID, unlike the primitives in FeatureCircleTool::DrawGap, so it is
// not tied to one output.
void UnboundMarker(primitive::PrimitiveBatch& batch, const primitive::Point2d& at,
                   const primitive::Color4f& outline) {
    auto marker = batch.AddPrimitive<primitive::CircleMakerPrimitive>(primitive::Primitive::CircleMaker, 0);
    marker->position = at;
    marker->outline_color = outline;
    marker->marker_size = 3;
    marker->fill_alpha = 1.0F;
}

}  // namespace

EllipseTool::EllipseTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile Ellipse Fit tool");
    SetShowNameIdentify("Profile Ellipse Fit tool");
    // Without this kept_ would hold zeros, which read as a real ellipse at the origin.
    kept_.fill(kEllipseNone);
}

void EllipseTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), true);
    inputs[OutlierFractionInput] = edge::MakeFloat("Outlier Fraction", 0.0F, "%");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        auto output = ParameterUtility::MakeOutputParameter(kEllipseOutputNames[index]);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        // A new tool asks for Extreme X only; the others are there but start inactive.
        value->SetActive(index == ExtremeX);
        value->SetValid(0);
        outputs[index] = output;
    }
}

void EllipseTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    outlier_fraction_ = edge::FloatOf(GetInputParameterByIndex(OutlierFractionInput), outlier_fraction_);
    any_output_active_ = CacheOutputViews(*this, outputs_, views_);
}

void EllipseTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
}

void EllipseTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    region_.Refresh(*this);
}

// Takes away the numbers as well as the validity, for profiles that were looked at but gave no
// ellipse.
void EllipseTool::Fail() {
    for (const auto& output : outputs_) {
        edge::Write(output, kEllipseNone, 1);
    }
}

std::int32_t EllipseTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    if (IsAnchoringValid()) {
        region_.Refresh(*this);
    }
    // Without exactly one profile, or with a failed anchor, nothing was measured in this frame:
    // the outputs turn invalid but keep their last numbers, and the status of the base run is
    // passed on.
    if (status == kStatusAnchoringFailed || profiles.size() != 1 || !profiles.front()) {
        for (const auto& output : outputs_) {
            edge::MarkInvalid(output);
        }
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!any_output_active_ || !profile.uniform_sampling || !IsUniformGrid(profile)) {
        Fail();
        return kEllipseCannotMeasure;
    }
    Ellipsefit fit;
    fit.SetRegion(region_.Pair());
    // The fit takes a share outside 0 .. 100 % as none or all of the points.
    fit.outlier_fraction = static_cast<double>(outlier_fraction_);
    const auto [ok, extremeX, extremeZ] = fit.excute(profile);
    // Taken before the result is checked, so the failure branch below has to clear the list again.
    removed_points_ = fit.removed_points;
    const Ellipsefit::Ellipse ellipse = fit.getellipse();
    // The fit gives the minor axis at index 2 and the major axis at 3, while the Output enum has
    // the major axis first, hence the crossed order.
    const std::array<double, OutputCount> values{extremeX,   extremeZ,   ellipse[0], ellipse[1],
                                                 ellipse[3], ellipse[2], ellipse[4]};
    const bool finite =
        std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
    // One number that is not finite discards all seven, so no half-valid ellipse is published. The
    // status stays that of the base run: four points, too few for an ellipse, still end with
    // kStatusOk.
    if (!ok || !finite) {
        Fail();
        removed_points_.clear();
        return status;
    }
    kept_ = values;
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        edge::Write(outputs_[index], values[index], 0);
    }
    return status;
}

void EllipseTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    // After a run that ended early, kept_ and removed_points_ can still hold an older frame. The
    // validity of the centre therefore decides whether anything is drawn.
    if (pinned || edge::ValidOf(outputs_[EllipseX]) != 0) {
        return;
    }
    UnboundMarker(batch, {kept_[ExtremeX], kept_[ExtremeZ]}, kResultYellow);
    for (const auto& [x, z] : removed_points_) {
        if (std::isfinite(x) && std::isfinite(z)) {
            UnboundMarker(batch, {x, z}, kRemovedBlue);
        }
    }
    auto ellipse = batch.AddPrimitive<primitive::EllipsePrimitive>(primitive::Primitive::Ellipse, 0);
    ellipse->center = {kept_[EllipseX], kept_[EllipseZ]};
    ellipse->radius_a = kept_[MinorAxis];
    ellipse->radius_b = kept_[MajorAxis];
    ellipse->rotate_x_angle = -kept_[Angle];
    ellipse->color = kFeatureWhite;
}

}  // namespace Quorvane::tools
