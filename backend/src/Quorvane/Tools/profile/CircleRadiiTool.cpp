/*
 * Measures radii or diameters of a round profile at a series of angles, with one output per angle
 * and kind. The number of outputs follows the settings: CacheParamers reads these, has
 * MatchOutputs grow or shrink the output list, and only then takes handles and views for it. Vek
 * fills input_, runs the computation, writes the outputs and keeps the centre and the points on
 * the outline for drawing. OutputEntries and AngleOf must agree on how output keys map to angles.
 * DrawResults relies on the sizes of the kept lists to tell whether they still match the outputs.
 */
#include "Quorvane/Tools/profile/CircleRadiiTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"
#include "common/runtime/StringUtility.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// Written as the value of each output without a result and as the coordinate of each missing
// point.
constexpr double kRadiiNone = std::numeric_limits<double>::quiet_NaN();
// The {0} is filled per output with the angle text through SetNameIdentifyParameter, so the
// outputs share two templates.
constexpr const char* kRadiusTemplate = "Radius at {0}";
constexpr const char* kDiameterTemplate = "Diameter at {0}";

bool FinitePoint(const BoundingBoxMath::Point& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]);
}

// The radii tool's markers are smaller than the other tools'.
void RadiiMarker(primitive::PrimitiveBatch& batch, const BoundingBoxMath::Point& at, std::uint8_t target,
                 const OutputView& view) {
    auto marker =
        batch.AddPrimitive<primitive::CircleMakerPrimitive>(primitive::Primitive::CircleMaker, target);
    marker->position = at;
    marker->outline_color = kResultYellow;
    marker->marker_size = 2;
    marker->fill_alpha = 1.0F;
    marker->SetPin(view.pin);
    // Only markers with target 2 carry the output's identifier; DrawOutput uses that for the
    // points on the outline and target 0 for the centre.
    if (target == 2) {
        marker->SetTargetRunTimeGuid(view.guid);
    }
}

}  // namespace

CircleRadiiTool::CircleRadiiTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile circle radii tool");
    SetShowNameIdentify("Profile circle radii tool");
    // Starting values only: FillInput overwrites these with the cached parameters and the current
    // region.
    input_.angle_start = 0.0;
    input_.angle_step = 90.0;
    input_.angle_end = 90.0;
    input_.angle_tolerance = 1.0;
    input_.region = {true, {10.0, -4.825, 20.0, 14.826}};
}

bool CircleRadiiTool::ConvertFromJsonValue(const Json::Value& value) {
    return StoredRegionGroupIsWhole(value, RegionInput) && FeatureProfileTool::ConvertFromJsonValue(value);
}

void CircleRadiiTool::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), true);
    auto centre = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Center Selection");
    centre->AddListValue(0, "Bounding Box", " Bounding Box");
    centre->AddListValue(1, "Feature Input", " Feature Input");
    centre->ActiveListItemByKey(centre_selection_);
    inputs[CenterSelectionInput] = centre;
    inputs[InputCenterInput] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Input Center");
    const std::pair<const char*, float> angles[] = {
        {"Angle Start", angle_start_}, {"Angle Step", angle_step_}, {"Angle End", angle_end_}};
    // The three keys must follow each other as start, step, end. Only the step, i = 1, has the
    // range 1 to 180; its lower limit keeps it from being zero, while start and end may be 0 to
    // 360.
    for (std::uint32_t i = 0; i < 3; ++i) {
        auto angle = edge::MakeFloat(angles[i].first, angles[i].second, "deg");
        edge::SetFloatRange(*angle, i == 1 ? 1.0F : 0.0F, i == 1 ? 180.0F : 360.0F);
        inputs[AngleStartInput + i] = angle;
    }
    auto tolerance = MakeNamedParameter<parameter::GroupParameter>("Tolerance Type");
    tolerance->SetCheckable(false);
    tolerance->SetChecked(false);
    tolerance->SetCollapsed(false);
    // The positions 0 for the type and 1 for the value are the ones CacheParamers reads back.
    tolerance->AddParameter(edge::MakeList("Select Tolerance Type", {"Closest", "Average"}, tolerance_type_),
                            0);
    auto toleranceValue = edge::MakeFloat("Tolerance Value", tolerance_, "deg");
    edge::SetFloatRange(*toleranceValue, 0.0F, 360.0F);
    tolerance->AddParameter(toleranceValue, 1);
    inputs[ToleranceTypeInput] = tolerance;
    auto averaging = MakeNamedParameter<parameter::Int32ValueParameter>("Averaging Size");
    // The size counts angle steps, not degrees, as the unit text says.
    averaging->Value() = {averaging_size_, parameter::ValueRange<int>{true, 0, 360, false}};
    averaging->SetUnitFlag("Angle Step");
    inputs[AveragingSizeInput] = averaging;
    inputs[OutputKindInput] =
        edge::MakeList("Output", {"Radius", "Diameter", "Radius & Diameter"}, output_kind_);
    inputs[SelectionInput] =
        edge::MakeList("Selection", {"Custom", "EnableAll", "DisableAll"}, output_selection_);

    auto& outputs = GetOutputParameters();
    // The list is built anew from the members' current settings, with the first output active and
    // the others off.
    outputs.clear();
    const auto entries = OutputEntries();
    for (std::uint32_t key = 0; key < entries.size(); ++key) {
        auto output = ParameterUtility::MakeOutputParameter(entries[key].name_template);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetNameIdentifyParameter(0, entries[key].angle_text);
        value->SetActive(key == 0);
        value->SetValid(0);
        outputs[key] = output;
    }
}

std::vector<double> CircleRadiiTool::Angles() const {
    return BoundingBoxMath::CircleRadiiAngles(angle_start_, angle_step_, angle_end_);
}

// Goes angle by angle, radius before diameter. With angles 0 and 90 and both kinds, keys 0 to 3
// are radius at 0, diameter at 0, radius at 90 and diameter at 90. AngleOf reverses this order, so
// the two must change together.
std::vector<CircleRadiiTool::OutputEntry> CircleRadiiTool::OutputEntries() const {
    std::vector<OutputEntry> entries;
    for (const double angle : Angles()) {
        const std::string text = utility::Convert::ConvertDoubleToString3p(angle);
        if (output_kind_ != DiameterKind) {
            entries.push_back({kRadiusTemplate, text});
        }
        if (output_kind_ != RadiusKind) {
            entries.push_back({kDiameterTemplate, text});
        }
    }
    return entries;
}

// Changes the output list in place instead of building it anew, so outputs that remain keep their
// objects, and with Custom selection also their active state.
void CircleRadiiTool::MatchOutputs(const std::vector<OutputEntry>& entries) {
    auto& outputs = GetOutputParameters();
    // Keys run from 0 without holes, so the current size is the next free key. New outputs start
    // inactive and show up only once they are switched on.
    for (auto key = static_cast<std::uint32_t>(outputs.size()); key < entries.size(); ++key) {
        auto output = ParameterUtility::MakeOutputParameter(entries[key].name_template);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetActive(false);
        value->SetValid(0);
        value->SetQualified(false);
        outputs[key] = output;
    }
    // Removes the highest keys first, which keeps the remaining ones contiguous.
    while (outputs.size() > entries.size()) {
        outputs.erase(std::prev(outputs.end()));
    }
    for (const auto& [key, output] : outputs) {
        auto value = ParameterUtility::GetOutputValueParameter(output);
        if (!value || key >= entries.size()) {
            continue;
        }
        // A fresh identifier drops the old name's handle.
        value->SetShowNameIdentify("");
        value->SetShowNameIdentify(entries[key].name_template);
        value->SetNameIdentifyParameter(0, entries[key].angle_text);
        // Applied on every caching of the parameters, so with EnableAll or DisableAll a single
        // output's own active setting does not last. Custom matches neither branch and leaves it
        // alone.
        if (output_selection_ == EnableAll) {
            value->SetActive(true);
            value->SetValid(0);
            value->SetQualified(false);
        } else if (output_selection_ == DisableAll) {
            value->SetActive(false);
            value->SetValid(0);
        }
    }
}

void CircleRadiiTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    centre_selection_ =
        static_cast<std::uint8_t>(edge::KeyOf(GetInputParameterByIndex(CenterSelectionInput), 0));
    centre_feature_.Register(*this, GetInputParameterByIndex(InputCenterInput));
    angle_start_ = edge::FloatOf(GetInputParameterByIndex(AngleStartInput), angle_start_);
    angle_step_ = edge::FloatOf(GetInputParameterByIndex(AngleStepInput), angle_step_);
    angle_end_ = edge::FloatOf(GetInputParameterByIndex(AngleEndInput), angle_end_);
    const auto tolerance = GetInputParameterByIndex(ToleranceTypeInput);
    tolerance_type_ = static_cast<std::uint8_t>(edge::KeyOf(edge::ChildOf(tolerance, 0), tolerance_type_));
    tolerance_ = edge::FloatOf(edge::ChildOf(tolerance, 1), tolerance_);
    if (const auto averaging = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
            GetInputParameterByIndex(AveragingSizeInput))) {
        averaging_size_ = std::get<0>(averaging->Value());
    }
    const int kind = edge::KeyOf(GetInputParameterByIndex(OutputKindInput), output_kind_);
    // A key outside the known kinds falls back to Radius, so OutputEntries and AngleOf only ever
    // see the three kinds; the selection below falls back to Custom in the same way.
    output_kind_ = kind >= RadiusKind && kind <= RadiusAndDiameterKind
                       ? static_cast<std::uint8_t>(kind)
                       : static_cast<std::uint8_t>(RadiusKind);
    const int selection = edge::KeyOf(GetInputParameterByIndex(SelectionInput), output_selection_);
    output_selection_ = selection >= Custom && selection <= DisableAll ? static_cast<std::uint8_t>(selection)
                                                                       : static_cast<std::uint8_t>(Custom);
    // Has to come before the handles and views are taken, because it may add or remove outputs and
    // so changes the count they are sized by.
    MatchOutputs(OutputEntries());
    const std::size_t count = GetOutputParameters().size();
    // Old handles are dropped completely, so none is left from an output that has just been
    // removed.
    outputs_.assign(count, DoubleValueHandle());
    views_.assign(count, OutputView());
    CacheOutputViews(*this, count, outputs_.data(), views_.data());
}

void CircleRadiiTool::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    region_.Refresh(*this);
    if (const auto list = GetInputParameterByIndex(InputCenterInput)) {
        // The feature list is usable only when the centre comes from a feature; a selection other
        // than 0 or 1 leaves its state as it is.
        if (centre_selection_ == 0 || centre_selection_ == 1) {
            list->SetActive(centre_selection_ == 1);
        }
    }
}

// Runs separately from FillInput as well, when the anchor is not valid. For a selection other than
// 0 or 1 the last mode and centre stay in use.
void CircleRadiiTool::RefreshCentre() {
    if (centre_selection_ == 0) {
        input_.center_mode = 0;
    } else if (centre_selection_ == 1) {
        input_.center_mode = 1;
        const auto [x, z] = centre_feature_.Read();
        input_.center_x = x;
        input_.center_z = z;
    }
}

void CircleRadiiTool::FillInput() {
    // The region must be refreshed before Pair is read, or the computation would work with the
    // previous position.
    region_.Refresh(*this);
    input_.region = region_.Pair();
    input_.angle_start = angle_start_;
    input_.angle_step = angle_step_;
    input_.angle_end = angle_end_;
    input_.angle_tolerance = tolerance_;
    input_.smooth_half_width = averaging_size_;
    // Turns the list key into a flag: 0, Closest, gives 0 and any other key gives 1.
    input_.average = tolerance_type_ != 0 ? 1 : 0;
    RefreshCentre();
}

void CircleRadiiTool::PostConfluenceProcess() {
    FeatureProfileTool::PostConfluenceProcess();
    FillInput();
}

void CircleRadiiTool::NoResult() {
    for (const auto& output : outputs_) {
        edge::Write(output, kRadiiNone, 1);
    }
}

// Splits an output number into angle index and kind. With both kinds, output 5 gives 5 / 2 = 2 and
// an odd remainder, so it is the diameter at the third angle; with one kind the number is the
// angle index itself.
std::pair<std::size_t, bool> CircleRadiiTool::AngleOf(std::size_t k) const {
    if (output_kind_ == RadiusAndDiameterKind) {
        return {k / 2, k % 2 == 1};
    }
    return {k, output_kind_ == DiameterKind};
}

std::int32_t CircleRadiiTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Without a valid anchor only the centre is brought up to date, and the region and angles stay
    // as they were last filled.
    if (IsAnchoringValid()) {
        FillInput();
    } else {
        RefreshCentre();
    }
    // The kept points stay from the last run, but DrawOutput skips them because NoResult has
    // marked the outputs invalid.
    if (status == kStatusAnchoringFailed) {
        NoResult();
        return status;
    }
    BoundingBoxMath::CircleRadiiResult result;
    if (!BoundingBoxMath::ComputeCircleRadii(profiles, input_, result)) {
        angles_.clear();
        kept_centre_ = {kRadiiNone, kRadiiNone};
        // Sized by the outputs instead of left empty, because DrawResults returns at once for an
        // empty list and the texts would vanish as well.
        kept_radius_points_.assign(outputs_.size(), Point{kRadiiNone, kRadiiNone});
        kept_diameter_points_.assign(outputs_.size(),
                                     {Point{kRadiiNone, kRadiiNone}, Point{kRadiiNone, kRadiiNone}});
        NoResult();
        return status;
    }
    angles_ = result.angles;
    kept_centre_ = {result.center_x, result.center_z};
    kept_radius_points_.assign(result.points.size(), Point{0.0, 0.0});
    kept_diameter_points_.assign(result.point_pairs.size(), {Point{0.0, 0.0}, Point{0.0, 0.0}});
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        const auto [angle, diameter] = AngleOf(k);
        const auto& values = diameter ? result.smoothed_diameters : result.smoothed_radii;
        // The result may hold fewer angles than there are outputs; the surplus outputs then get no
        // value.
        const double value = angle < values.size() ? values[angle] : kRadiiNone;
        // The negated comparison rejects NaN along with zero and negative values, and isfinite
        // rejects infinity.
        if (!(value > 0.0) || !std::isfinite(value)) {
            edge::Write(outputs_[k], kRadiiNone, 1);
            continue;
        }
        edge::Write(outputs_[k], value, 0);
        // Points are kept by angle, not by output, so the radius and the diameter at one angle
        // fill the same index in two lists.
        if (diameter && angle < kept_diameter_points_.size() && angle < result.point_pairs.size()) {
            kept_diameter_points_[angle] = result.point_pairs[angle];
        } else if (!diameter && angle < kept_radius_points_.size() && angle < result.points.size()) {
            kept_radius_points_[angle] = result.points[angle];
        }
    }
    return status;
}

void CircleRadiiTool::DrawOutput(primitive::PrimitiveBatch& batch, std::size_t k,
                                 const DisplayRange& range) const {
    const OutputView& view = views_[k];
    const std::uint8_t valid = edge::ValidOf(outputs_[k]);
    const double value = edge::ValueOf(outputs_[k]);
    const std::size_t n = kept_radius_points_.size();
    // The settings can change the number of outputs before the next Vek. Two angles with both
    // kinds need 4 outputs; if the count differs, the kept points may belong to other angles and
    // only the text is drawn.
    const std::size_t expected = output_kind_ == RadiusAndDiameterKind ? 2 * n : n;
    const auto [angle, diameter] = AngleOf(k);
    if (valid == 0 && outputs_.size() == expected && value > 0.0 && FinitePoint(kept_centre_)) {
        // A radius has one end and a diameter two. Each is joined to the centre, so a diameter
        // appears as two lines, and an end that is not finite is left out by itself.
        std::vector<Point> ends;
        if (!diameter && angle < kept_radius_points_.size()) {
            ends.push_back(kept_radius_points_[angle]);
        } else if (diameter && angle < kept_diameter_points_.size()) {
            ends.assign(kept_diameter_points_[angle].begin(), kept_diameter_points_[angle].end());
        }
        RadiiMarker(batch, kept_centre_, 0, view);
        BoundDrawing drawing(batch, view.guid, view.pin);
        for (const Point& end : ends) {
            if (FinitePoint(end)) {
                RadiiMarker(batch, end, 2, view);
                drawing.Line(end, kept_centre_, kResultYellow);
            }
        }
    }
    // Drawn in every case, so an output without a result still shows its text, at the centre of
    // the display range.
    BoundDrawing drawing(batch, view.guid, view.pin);
    drawing.ValueText("radius&diameter:", value, Qualitifiled(valid, edge::QualifiedOf(outputs_[k])),
                      range.Centre(), true, range);
}

void CircleRadiiTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const std::size_t n = kept_radius_points_.size();
    // Nothing is drawn before the first Vek, when the list is empty, or when the outputs number
    // neither one nor two per kept point. The factor of two covers the setting with both kinds.
    if (n == 0 || (outputs_.size() != n && outputs_.size() != 2 * n)) {
        return;
    }
    const DisplayRange range = DisplayRange::FromSettings();
    for (std::size_t k = 0; k < views_.size(); ++k) {
        if (pinned ? views_[k].pin : views_[k].active) {
            DrawOutput(batch, k, range);
        }
    }
}

}  // namespace Quorvane::tools
