/*
 * Measures the roughness figures of profiles that are not uniformly sampled and draws them over
 * the profile. CacheParamers turns the inputs into param_, ApplyRegion puts the region into both
 * param_ and the line fitter of bridge_, and Vek runs the computation. A complete result goes to
 * the outputs and to shown_, from which the drawing takes its geometry. Vek clears both before it
 * measures, so a frame without a result leaves NaN and validity 1 instead of older figures.
 */
#include "Quorvane/Tools/profile/BridgeValueTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

// This table and the labels below are indexed by Output, so their order must follow the enum.
constexpr const char* kRoughOutputNames[BridgeValueTool::OutputCount] = {
    "Offset", "Angle", "StdDev", "Average Deviation", "Max Height Difference"};
constexpr const char* kRoughLabels[BridgeValueTool::OutputCount] = {
    "BridgeValue:", "Angle:", "StdDev:", "Ra:", "Rz:"};
constexpr primitive::Color4f kRoughBand{1.0F, 1.0F, 0.0F, 0.5F};

// Limits a float input to the range 0 to max. The unit is free: the height difference threshold in
// mm is built here as well.
std::shared_ptr<parameter::FloatValueParameter> MakePercent(const std::string& name, float value, float max,
                                                            const std::string& unit) {
    auto parameter = edge::MakeFloat(name, value, unit);
    parameter->Value().second = parameter::ValueRange<float>{true, 0.0F, max, true};
    return parameter;
}

bool AllFinite(std::initializer_list<double> values) {
    for (double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

BridgeValueTool::BridgeValueTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), bridge_(std::make_shared<Bridgevalue>()) {
    SetName("Profile roughness tool");
    SetShowNameIdentify("Profile roughness tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    // Starting values only: ApplyRegion sets useRoi each time it runs and replaces the rectangle
    // whenever the region is on.
    param_.roiX = -40.095;
    param_.roiZ = -45.095;
    param_.roiWidth = param_.roiHeight = 80.19;
    param_.useRoi = true;
}

void BridgeValueTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange r = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    // CacheParamers reads these inputs back by the same numbers, so a slot changed here must
    // change there too.
    inputs[1] = MakePercent("Height Lower Limit", 0.0F, 100.0F, "%");
    inputs[2] = MakePercent("Height Upper Limit", 100.0F, 100.0F, "%");
    inputs[3] = MakePercent("Null Width Percent", 50.0F, 100.0F, "%");
    // The default is the full display height and the limit its diagonal: a display 300 high and
    // 400 wide gives 300 and 500.
    inputs[4] = MakePercent("Max Height Difference Threshold", static_cast<float>(r.z_max - r.z_min),
                            static_cast<float>(std::hypot(r.z_max - r.z_min, r.x_max - r.x_min)), "mm");
    inputs[5] = MakeNamedParameter<parameter::BooleanValueParameter>("Normalize Tilt");
    inputs[kRegionInput] = MeasuringRegion::MakeGroup(r, false);
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kRoughOutputNames[index], index == Offset, 0, index == Angle);
    }
}

void BridgeValueTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(kRegionInput));
}

void BridgeValueTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    const float lower = edge::FloatOf(GetInputParameterByIndex(1), 0.0F);
    const float upper = edge::FloatOf(GetInputParameterByIndex(2), 100.0F);
    // The limits are turned round into ranks, so the lower limit yields the larger number: inputs
    // 10 and 90 become ranks 90 and 10.
    param_.lowerEdgeRankPercent = static_cast<double>(100.0F - lower);
    param_.upperEdgeRankPercent = static_cast<double>(100.0F - upper);
    param_.nullWidthPercent = edge::FloatOf(GetInputParameterByIndex(3), 50.0F);
    param_.maxHeightDifference = edge::FloatOf(GetInputParameterByIndex(4), 200.0F);
    const auto tilt =
        std::dynamic_pointer_cast<parameter::BooleanValueParameter>(GetInputParameterByIndex(5));
    // An input that is missing or not boolean counts as tilt off.
    param_.normalizeTilt = tilt && tilt->Value();
    const DisplayRange r = DisplayRange::FromSettings();
    param_.dataWidth = r.x_max - r.x_min;
    region_.Cache(*this, GetInputParameterByIndex(kRegionInput));
    CacheOutputViews(*this, outputs_, views_);
}

// The computation and its line fitter follow the region, or the whole
// profile while the region is off.
void BridgeValueTool::ApplyRegion() {
    // Refresh comes first because the enabled flag and the rectangle are read from region_ right
    // after it.
    region_.Refresh(*this);
    param_.useRoi = region_.enabled;
    if (region_.enabled) {
        // The rectangle unpacks in the order x, z, width, height. The fitter gets the same one, so
        // that line and figures rest on the same area. With the region off, param_ keeps its old
        // numbers and useRoi alone disables them.
        std::tie(param_.roiX, param_.roiZ, param_.roiWidth, param_.roiHeight) = region_.rect;
        bridge_->fit_line->SetFitRegion({true, {region_.rect}});
    } else {
        bridge_->fit_line->SetFitRegion({false, {}});
    }
}

void BridgeValueTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    ApplyRegion();
}

// NaN in shown_ is also the sign by which DrawResults knows that there is no geometry to draw.
void BridgeValueTool::NoResult() {
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    shown_ = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
}

std::int32_t BridgeValueTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Clearing before the first early return means that each exit but the last one leaves the
    // outputs invalid.
    NoResult();
    // Switching the region off reaches the computation on the next confluence.
    if (region_.enabled && IsAnchoringValid()) {
        ApplyRegion();
    }
    if (status == kStatusAnchoringFailed || profiles.empty() || !profiles.front()) {
        return status;
    }
    // The flag alone decides, whatever the pitch it carries.
    if (profiles.front()->uniform_sampling) {
        return kStatusOnUniformGrid;
    }
    MeasureResult result;
    // A failed computation still returns the status of the base class; it shows only in the
    // outputs, which stay NaN with validity 1.
    if (!bridge_->GetBridgevalue(profiles, param_, result)) {
        return status;
    }
    if (!param_.normalizeTilt) {
        // Height mode leaves the line's figures unwritten; the display reads them flat.
        result.slope = 0.0;
        result.fullOffset = result.offset;
    }
    const double values[OutputCount] = {result.offset, result.angle, result.stdDev, result.averageDeviation,
                                        result.maxHeightDifference};
    // One figure that is NaN or infinite discards the whole result. The last four are not outputs,
    // but the drawing needs them, so shown_ is either finite throughout or all NaN.
    if (!AllFinite({values[0], values[1], values[2], values[3], values[4], result.slope, result.fullOffset,
                    result.maxValue, result.minValue})) {
        return status;
    }
    shown_ = result;
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        edge::Write(outputs_[index], values[index], 0);
    }
    return status;
}

void BridgeValueTool::DrawGeometry(BoundDrawing& drawing, std::uint32_t index,
                                   const DisplayRange& range) const {
    const MeasureResult& m = shown_;
    const double offset = m.offset;
    const double k = m.slope;
    const bool tilt = param_.normalizeTilt;
    // Turns a distance square to the line into a vertical one by division: slope 0.75 gives c =
    // 0.8, so 0.4 off the line is 0.5 in height.
    const double c = std::cos(std::atan(k));
    const primitive::Point2d marker{(range.x_min + range.x_max) / 2.0, offset};
    // Draws one edge of a band. With tilt on, height is where the sloped edge crosses x = 0.
    auto level = [&](double height) {
        if (tilt) {
            drawing.SlopeLine({0.0, height}, k, range, kRoughBand, true);
        } else {
            drawing.Dashed({range.x_min, height}, {range.x_max, height}, kRoughBand);
        }
    };
    switch (index) {
        case Offset:
            drawing.Marker(marker, kResultYellow);
            drawing.Line({range.x_min, offset}, {range.x_max, offset}, kResultYellow);
            break;
        case Angle: {
            // The reference line is sloped in this mode, so a level line is added to show the
            // angle against.
            if (tilt) {
                drawing.Line({range.x_min, offset}, {range.x_max, offset}, kGeometryCyan);
            }
            const double dx = range.x_max - range.x_min;
            const double dz = range.z_max - range.z_min;
            // The arc needs (0, 0) inside the display range widened by half its size on each side.
            // The comparisons are strict: x from 10 to 30 widens to 0 to 40 and gets no arc.
            if (range.x_max + dx / 2.0 > 0.0 && range.x_min - dx / 2.0 < 0.0 &&
                range.z_min - dz / 2.0 < 0.0 && range.z_max + dz / 2.0 > 0.0) {
                drawing.Arc({0.0, offset}, 50.0, 0.0, m.angle, kResultYellow);
            }
            break;
        }
        case StdDev:
            drawing.Marker(marker, kResultYellow);
            break;
        case AverageDeviation:
            level(tilt ? offset + m.averageDeviation / c : offset + m.averageDeviation);
            level(tilt ? offset - m.averageDeviation / c : offset - m.averageDeviation);
            drawing.Marker(marker, kResultYellow);
            break;
        default:
            // With tilt on, the extremes are distances from the fitted line and are added to its
            // fullOffset: 0.4 at c = 0.8 above 2 gives 2.5. Otherwise they are used as heights
            // directly.
            level(tilt ? m.maxValue / c + m.fullOffset : m.maxValue);
            level(tilt ? m.minValue / c + m.fullOffset : m.minValue);
            drawing.Marker(marker, kResultYellow);
            break;
    }
}

void BridgeValueTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // A view that is both pinned and active is drawn in either pass.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        // Only the geometry depends on a result; the text below is drawn without one too.
        if (valid == 0 && std::isfinite(shown_.offset)) {
            // The reference line keeps the default pin flag.
            BoundDrawing reference(batch, view.guid, false);
            if (param_.normalizeTilt) {
                reference.SlopeLine({0.0, shown_.offset}, shown_.slope, range, kGeometryCyan, false);
            } else {
                reference.Line({range.x_min, shown_.offset}, {range.x_max, shown_.offset}, kGeometryCyan);
            }
            BoundDrawing drawing(batch, view.guid, view.pin);
            DrawGeometry(drawing, index, range);
        }
        BoundDrawing text(batch, view.guid, view.pin);
        // Validity 2 counts as no value except for the angle, which then goes by its qualified
        // flag. Quality is 2 for no value, 1 for qualified and 0 for not qualified.
        const bool noValue = index == Angle ? valid == 1 : (valid == 1 || valid == 2);
        const std::int32_t quality = noValue ? 2 : (edge::QualifiedOf(outputs_[index]) ? 1 : 0);
        const double xm = (range.x_min + range.x_max) / 2.0;
        // Without a result the text position is NaN in height, and the flag after it reports that.
        text.ValueText(kRoughLabels[index], edge::ValueOf(outputs_[index]), quality,
                       {xm - 0.1, shown_.offset}, !std::isfinite(shown_.offset), range);
    }
}

}  // namespace Quorvane::tools
