/*
 * Finds one point per frame in a region of the profiles and publishes it as the outputs X and Z,
 * as a point feature and as drawings. InitTool builds the parameters and the feature;
 * CacheParamers copies the mode, the region and the value handles into members. Vek works from
 * those members, so a newly chosen mode counts only after the next caching. Vek hands its pick to
 * WriteResult, which also keeps the last point for DrawResults. NaN with validity 1 stands for "no
 * point" throughout.
 */
#include "Quorvane/Tools/profile/PositionTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

// These three tables are indexed by PositionTool::Output and must keep its order.
constexpr const char* kOutputNames[PositionTool::OutputCount] = {"X", "Z"};
constexpr const char* kOutputLabels[PositionTool::OutputCount] = {"X:", "Z:"};
constexpr std::uint64_t kOutputTags[PositionTool::OutputCount] = {1, 64};

// Nothing measured yet: no value, not a measured 0.
void MarkNone(const DoubleValueHandle& handle) {
    edge::Write(handle, std::numeric_limits<double>::quiet_NaN(), 1);
}

}  // namespace

PositionTool::PositionTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile position tool");
    SetShowNameIdentify("Profile position tool");
}

void PositionTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    inputs[kModeIndex] = MakePointModeList("Feature", mode_);
    // A square of half the Z range around the middle of the X range and the middle half of Z.
    const double side = (range.z_max - range.z_min) * 0.5;
    // With X 0..30 and Z -10..10 the side is 10, the left edge -5 + 15 = 10 and the lower edge 2.5
    // - 7.5 = -5, so the square covers X 10..20 and Z -5..5.
    inputs[kRegionIndex] = edge::MakeRegionGroup(
        "Region", (range.z_min - range.z_max) * 0.25 + (range.x_min + range.x_max) * 0.5,
        range.z_max * 0.25 + range.z_min * 0.75, side, side, false);
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == X, kOutputTags[index], false);
        MarkNone(edge::ViewOf(outputs[index]).first);
    }
    auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    feature->SetName("Point");
    feature->InitFeature();
    if (const auto point = std::dynamic_pointer_cast<PointFeature>(feature)) {
        // The feature needs its own mark: WriteResult passes it by until it is active, so an
        // initial number could otherwise be taken for a measurement.
        MarkNone(point->GetPointXValue());
        MarkNone(point->GetPointZValue());
    }
    GetOutputFeatures()[0] = feature;
}

void PositionTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    mode_ = edge::KeyOf(GetInputParameterByIndex(kModeIndex), mode_);
    picker_.CacheRegion(*this, kRegionIndex);
    CacheOutputViews(*this, outputs_, views_);
    const auto found = GetOutputFeatures().find(0);
    const auto point = found == GetOutputFeatures().end() ? nullptr
                                                          : std::dynamic_pointer_cast<PointFeature>(found->second);
    if (point && point->IsActive()) {
        feature_x_ = point->GetPointXValue();
        feature_z_ = point->GetPointZValue();
        feature_guid_ = point->GetRunTimeGuid();
    } else {
        // Unbound handles make WriteResult skip the feature and DrawResults leave out its marker,
        // so an inactive feature keeps the values it last had.
        feature_x_ = feature_z_ = DoubleValueHandle();
        feature_guid_.clear();
    }
}

void PositionTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(kRegionIndex));
}

void PositionTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    picker_.PlaceRegion(*this, kRegionIndex);
}

// Without a point, NaN replaces the previous coordinates, so no stale measurement survives. The
// feature is filled from the outputs once they are written, not from x and z, and so repeats their
// value, validity and decision.
void PositionTool::WriteResult(bool found, double x, double z) {
    last_x_ = found ? x : kNone;
    last_z_ = found ? z : kNone;
    const std::uint8_t valid = found ? 0 : 1;
    edge::Write(outputs_[X], last_x_, valid);
    edge::Write(outputs_[Z], last_z_, valid);
    const DoubleValueHandle* sources[OutputCount] = {&outputs_[X], &outputs_[Z]};
    const DoubleValueHandle* targets[OutputCount] = {&feature_x_, &feature_z_};
    for (std::uint32_t axis = 0; axis < OutputCount; ++axis) {
        if (auto* record = targets[axis]->Get()) {
            std::get<1>(*record) = edge::ValueOf(*sources[axis]);
            *std::get<0>(*record) = edge::ValidOf(*sources[axis]);
            *std::get<2>(*record) = edge::QualifiedOf(*sources[axis]);
        }
    }
}

std::int32_t PositionTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    picker_.PlaceRegion(*this, kRegionIndex);
    double x = kNone;
    double z = kNone;
    // After failed anchoring the short circuit skips Pick, so x and z stay NaN and the outputs are
    // cleared. A search that finds nothing clears them too, but leaves the status as the base
    // class returned it.
    const bool found = status != kStatusAnchoringFailed && picker_.Pick(mode_, profiles, x, z);
    WriteResult(found, x, z);
    return status;
}

void PositionTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const primitive::Point2d point{last_x_, last_z_};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // The pinned pass takes pinned outputs even when they are not active; the other pass takes
        // the active ones.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        if (valid == 0) {
            if (index == X) {
                drawing.Line({last_x_, range.z_min}, {last_x_, range.z_max}, kResultYellow);
            } else {
                drawing.Line({range.x_min, last_z_}, {range.x_max, last_z_}, kResultYellow);
            }
            drawing.Marker(point, kResultYellow);
        }
        // The text is drawn without a point too, so the output still shows that it has no value;
        // line and marker need real coordinates.
        drawing.ValueText(kOutputLabels[index], edge::ValueOf(outputs_[index]),
                          Qualitifiled(valid, edge::QualifiedOf(outputs_[index])), point, false, range);
    }
    if (!pinned && feature_x_.IsBound() && !std::isnan(last_x_)) {
        BoundDrawing drawing(batch, feature_guid_, false, 1);
        drawing.Marker(point, kFeatureWhite);
    }
}

}  // namespace Quorvane::tools
