/*
 * Measures how two circles found by other tools lie to each other: two distances along the line
 * through their centres and the differences of the centres. CacheParamers ties each circle list to
 * a feature reference, whose callback stores handles to the circle's values; Vek reads those
 * handles afresh in each run, works in the xy plane and writes the outputs. The meshes go only to
 * the base class. Vek also leaves the points, centres and radii in members, from which
 * UpdatePrimitiveBatch draws the active distances.
 */
#include "Quorvane/Tools/profile/FeatureCircleTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

// In the order of the Output enum, as InitTool takes the names by index.
constexpr const char* kCircleOutputs[FeatureCircleTool::OutputCount] = {
    "MinDistance", "MaxDistance", "DiffX", "DiffY", "DiffCenter", "DiffZ"};
constexpr float kNoPosition = std::numeric_limits<float>::quiet_NaN();
constexpr primitive::Color4f kCircleYellow{1.0F, 1.0F, 0.0F, 1.0F};
// Centres closer than this in x lie on a line parallel to y.
constexpr double kUprightSpan = 0.001;

// The two crossings of a circle with y = m x + c, the one of smaller x first.
std::array<FeatureCircleTool::Point, 2> Crossings(const FeatureCircleTool::Circle& circle, double m,
                                                  double c) {
    const double p = 2.0 * (circle.x - m * (c - circle.y));
    const double q = circle.x * circle.x + (c - circle.y) * (c - circle.y) - circle.r * circle.r;
    const double a = 1.0 + m * m;
    const double root = std::sqrt(p * p - 4.0 * a * q);
    const auto low = static_cast<float>((p - root) / (2.0 * a));
    const auto high = static_cast<float>((p + root) / (2.0 * a));
    // y is worked out from the x already rounded to float, so that the stored point stays on the
    // line.
    const auto yOf = [m, c](float x) { return static_cast<float>(c + m * static_cast<double>(x)); };
    if (high < low) {
        return {{{high, yOf(high)}, {low, yOf(low)}}};
    }
    return {{{low, yOf(low)}, {high, yOf(high)}}};
}

float Length(const FeatureCircleTool::Point& from, const FeatureCircleTool::Point& to) {
    const float dx = from[0] - to[0];
    const float dy = from[1] - to[1];
    return std::sqrt(dx * dx + dy * dy);
}

// The middle of the point-cloud extent; the origin without the settings.
primitive::Point3f ExtentCentre() {
    using Settings = utility::Module<setting::CoreSettingManager>;
    if (!Settings::IsStartedUp() || Settings::IsDestroyed()) {
        return {0.0F, 0.0F, 0.0F};
    }
    auto& settings = Settings::Instance();
    // GetDataDimension gives a reference into the settings, so the lock has to last until the
    // three middles are computed.
    const auto lock = settings.Lock();
    const auto& d = settings.GetDataDimension();
    return {static_cast<float>((d[4] + d[5]) / 2.0), static_cast<float>((d[6] + d[7]) / 2.0),
            static_cast<float>((d[8] + d[9]) / 2.0)};
}

}  // namespace

// One missing handle is enough for the whole circle to count as unbound.
bool FeatureCircleTool::CircleReference::IsBound() const {
    for (const auto& value : values) {
        if (!value.IsBound()) {
            return false;
        }
    }
    return true;
}

FeatureCircleTool::FeatureCircleTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Circle");
    SetShowNameIdentify("Feature Circle");
    // NaN stands for nothing measured, since 0 would be a real distance and a real position.
    // DrawGap tests the first centre for it.
    gaps_.min_distance = gaps_.max_distance = kNoPosition;
    gaps_.min_pair = gaps_.max_pair = centres_ = {{{kNoPosition, kNoPosition}, {kNoPosition, kNoPosition}}};
}

void FeatureCircleTool::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[g_circle_feature_ref_input_param_index1_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Circle1");
    inputs[g_circle_feature_ref_input_param_index2_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Circle2");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kCircleOutputs[index], index == MinDistance, 0, false);
        // Nothing measured yet: no value, not a measured 0.
        edge::Write(edge::ViewOf(outputs[index]).first, std::numeric_limits<double>::quiet_NaN(), 1);
    }
}

void FeatureCircleTool::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const std::uint32_t inputs[2] = {g_circle_feature_ref_input_param_index1_,
                                     g_circle_feature_ref_input_param_index2_};
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            GetInputParameterByIndex(inputs[slot]));
        // A list read again from JSON is a new object and needs its slot again.
        if (list && (!IsFeatureReferenceExisted(slot) || lists_[slot].lock() != list)) {
            lists_[slot] = list;
            // The handles came from the list that was replaced and must not be read until the new
            // reference has been resolved.
            circles_[slot] = CircleReference{};
            AddFeatureReference(
                slot, list, {{Circle3DFeature::kFeatureType, 1}}, [this, slot](Feature* feature) {
                    // Cleared first, so that a null feature or one of another type leaves the slot
                    // without a circle instead of with the former one.
                    circles_[slot] = CircleReference{};
                    if (const auto* circle = dynamic_cast<const Circle3DFeature*>(feature)) {
                        // Centre x, centre y, radius, centre z: ReadCircle relies on this order,
                        // with the radius third.
                        circles_[slot].values = {circle->GetCenterxValue(), circle->GetCenteryValue(),
                                                 circle->GetRadiusValue(), circle->GetCenterzValue()};
                    }
                });
        }
    }
    CacheOutputViews(*this, outputs_, views_);
}

// Takes the circle only if all four values are there, valid (code 0) and finite, and the radius is
// not negative; a radius of 0 passes. On false the caller must not use `circle`, which may already
// have been written.
bool FeatureCircleTool::ReadCircle(const CircleReference& reference, Circle& circle) {
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t index = 0; index < 4; ++index) {
        const auto* record = reference.values[index].Get();
        if (record == nullptr || *std::get<0>(*record) != 0 || !std::isfinite(std::get<1>(*record))) {
            return false;
        }
        values[index] = std::get<1>(*record);
    }
    circle = {values[0], values[1], values[2], values[3]};
    return circle.r >= 0.0;
}

// Pairs the points on the same side of both circles, not the ones facing each other. For radius 1
// at (0, 0) and radius 2 at (10, 0) the crossings are x -1 and 1, and 8 and 12, so the distances
// are 8 - (-1) = 9 and 12 - 1 = 11. They differ from the centre distance of 10 by the difference
// of the radii.
FeatureCircleTool::Gaps FeatureCircleTool::SideGaps(const Circle& first, const Circle& second) {
    std::array<Point, 2> one;
    std::array<Point, 2> two;
    // The slope below divides by the distance in x, so centres above each other, or the same
    // centre twice, need a way without it.
    if (std::fabs(second.x - first.x) < kUprightSpan) {
        const auto x = static_cast<float>(first.x);
        // Rounding x to float moves the line slightly off the centre, and the offset corrects the
        // half chords for that. A radius smaller than the offset gives NaN and so no measurement.
        const double offset = static_cast<double>(x) - first.x;
        const double h1 = std::sqrt(first.r * first.r - offset * offset);
        const double h2 = std::sqrt(second.r * second.r - offset * offset);
        // Upper point first on both circles, so that upper is paired with upper and lower with
        // lower, as the smaller x is with the smaller x in the other branch.
        one = {{{x, static_cast<float>(first.y + h1)}, {x, static_cast<float>(first.y - h1)}}};
        two = {{{x, static_cast<float>(second.y + h2)}, {x, static_cast<float>(second.y - h2)}}};
    } else {
        const double m = (second.y - first.y) / (second.x - first.x);
        const double c = second.y - m * second.x;
        one = Crossings(first, m, c);
        two = Crossings(second, m, c);
    }
    // A and C on the first circle, B and D on the second.
    const Point& a = one[0];
    const Point& cross = one[1];
    const Point& b = two[0];
    const Point& d = two[1];
    const float ab = Length(a, b);
    const float cd = Length(cross, d);
    Gaps gaps;
    // NaN makes this comparison false and ends up in one of the two distances of the other branch,
    // which is why Vek has to test both. In each pair the point on the first circle comes first.
    if (ab < cd) {
        gaps = {ab, cd, {a, b}, {cross, d}};
    } else {
        gaps = {cd, ab, {cross, d}, {a, b}};
    }
    return gaps;
}

std::int32_t FeatureCircleTool::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const std::int32_t status = FeaturePointCloudTool::Vek(top, bottom);
    // The distances keep their numbers without a measurement, never as valid.
    edge::MarkAllInvalid(outputs_);
    if (status == kStatusAnchoringFailed) {
        return status;
    }
    // Only the outputs from DiffX on lose their numbers, which relies on the two distances
    // standing before DiffX in the enum. The stored points are cleared too, so there is nothing
    // left to draw.
    const auto noMeasurement = [this] {
        for (std::uint32_t index = DiffX; index < OutputCount; ++index) {
            edge::Write(outputs_[index], std::numeric_limits<double>::quiet_NaN(), 1);
        }
        gaps_.min_distance = gaps_.max_distance = kNoPosition;
        gaps_.min_pair = gaps_.max_pair =
            centres_ = {{{kNoPosition, kNoPosition}, {kNoPosition, kNoPosition}}};
    };
    Circle first;
    Circle second;
    if (!ReadCircle(circles_[0], first) || !ReadCircle(circles_[1], second)) {
        noMeasurement();
        return status;
    }
    const Gaps gaps = SideGaps(first, second);
    // Tested before any member is changed, so the stored geometry never holds a half-finished
    // result.
    if (!std::isfinite(gaps.min_distance) || !std::isfinite(gaps.max_distance)) {
        noMeasurement();
        return status;
    }
    gaps_ = gaps;
    centres_ = {{{static_cast<float>(first.x), static_cast<float>(first.y)},
                 {static_cast<float>(second.x), static_cast<float>(second.y)}}};
    radii_ = {first.r, second.r};
    const double dx = first.x - second.x;
    const double dy = first.y - second.y;
    // In the order of the Output enum. DiffCenter leaves z out: centres (0, 0, 0) and (3, -4, 1)
    // give DiffX 3, DiffY 4, DiffCenter 5 and DiffZ 1.
    const double values[OutputCount] = {gaps.min_distance,
                                        gaps.max_distance,
                                        std::fabs(dx),
                                        std::fabs(dy),
                                        std::sqrt(dx * dx + dy * dy),
                                        std::fabs(first.z - second.z)};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        edge::Write(outputs_[index], values[index], 0);
    }
    return status;
}

// Draws one distance, with each primitive tied to the GUID of its output. With both distances
// active the circles are therefore added twice, once for each. The geometry needs a valid output,
// but the label is added in any case, to show the state of an invalid one too.
void FeatureCircleTool::DrawGap(primitive::PrimitiveBatch& batch, std::uint32_t output) const {
    const OutputView& view = views_[output];
    const auto bind = [&](const auto& item) {
        item->SetTargetRunTimeGuid(view.guid);
        return item;
    };
    const std::uint8_t valid = edge::ValidOf(outputs_[output]);
    if (valid == 0 && std::isfinite(centres_[0][0])) {
        const auto& pair = output == MinDistance ? gaps_.min_pair : gaps_.max_pair;
        for (std::size_t circle = 0; circle < 2; ++circle) {
            auto outline =
                bind(batch.AddPrimitive<primitive::Circle3DPrimitive>(primitive::Primitive::Circle3D, 1));
            outline->center = centres_[circle];
            outline->radius = static_cast<float>(radii_[circle]);
            // Everything is drawn in the plane z = 0, whatever the z of the circles, as the
            // distances are measured in xy only.
            outline->plane_value = 0.0F;
            outline->color = kCircleYellow;
        }
        for (const Point& end : pair) {
            auto marker = bind(batch.AddPrimitive<primitive::PointMarker3DPrimitive>(
                primitive::Primitive::PointMarker3D, 2));
            marker->position = {end[0], end[1], 0.0F};
            marker->color = kCircleYellow;
        }
        // The line between the centres comes first and stays plain; the second, which spans the
        // measured distance, gets the arrows.
        const std::array<std::array<Point, 2>, 2> lines{centres_, pair};
        for (std::size_t line = 0; line < 2; ++line) {
            auto segment =
                bind(batch.AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 2));
            segment->start_point = {lines[line][0][0], lines[line][0][1], 0.0F};
            segment->end_point = {lines[line][1][0], lines[line][1][1], 0.0F};
            segment->color = kCircleYellow;
            segment->line_width = 1;
            segment->start_arrow_visible = segment->end_arrow_visible = line == 1;
        }
    }
    auto label = bind(batch.AddPrimitive<primitive::FloatValueTextWithChecked3D>(
        primitive::Primitive::FloatValueWithChecked3D, 2));
    label->float_value = edge::ValueOf(outputs_[output]);
    label->value_tag = "Z:";
    label->qualitifiled = Qualitifiled(valid, edge::QualifiedOf(outputs_[output]));
    label->text_center_position = ExtentCentre();
}

bool FeatureCircleTool::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!FeaturePointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    // The four differences have no drawing of their own here, even when they are active.
    for (const std::uint32_t output : {MinDistance, MaxDistance}) {
        if (views_[output].active) {
            DrawGap(*batch, output);
        }
    }
    return true;
}

}  // namespace Quorvane::tools
