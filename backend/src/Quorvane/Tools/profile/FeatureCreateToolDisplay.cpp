// The feature create tool's two displays: the geometry behind each output,
// the value labels and, in the normal display, the tool's own features.
#include "Quorvane/Tools/profile/FeatureCreateTool.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>
#include <optional>
#include <tuple>

namespace Quorvane::tools {

namespace fc = feature_creation;
using primitive::Color4f;
using primitive::Point2d;

namespace {

// Yellow marks an output's axis line, its result marker and the referenced points, cyan the
// referenced geometry and the result circle, and white the tool's own features.
constexpr Color4f kYellow{1.0F, 1.0F, 0.0F, 1.0F};
constexpr Color4f kCyan{0.0F, 1.0F, 1.0F, 1.0F};
constexpr Color4f kWhite{1.0F, 1.0F, 1.0F, 1.0F};
constexpr primitive::Primitive::PrimitiveBindToTarget kBindToTool = 0;
constexpr primitive::Primitive::PrimitiveBindToTarget kBindToFeature = 1;
constexpr primitive::Primitive::PrimitiveBindToTarget kBindToOutput = 2;
// Indexed by output number, so the order must stay that of the output indexes: X, Y, Z, then the
// three angles.
constexpr const char* kValueTags[fc::OutputCount] = {"X:", "Y:", "Z:", "xAngle:", "yAngle:", "zAngle:"};

using Segment = std::pair<Point2d, Point2d>;

// False for infinities as well as for values that are not numbers; one bad coordinate is enough to
// reject the point.
bool IsFinite(const Point2d& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]);
}

// Segments across the measuring range.
class RangeLines {
public:
    explicit RangeLines(const fc::MeasuringRange& range) : range_(range) {}

    // z = k x + b, run along the axis it climbs least against.
    Segment Sloped(double k, double b) const {
        // A steep line run over the x range would end far outside the z range, so from a slope of
        // 1 on, the ends are solved from z instead. With k = 2, b = 1 and z from -5 to 5, the ends
        // stand at x = -3 and x = 2. The division cannot meet a zero k, because that case has
        // already returned. A k that is not a number also lands here and gives ends that Drawer
        // leaves out.
        if (std::fabs(k) < 1.0) {
            return XSpan(k, b);
        }
        return {{(range_.z_min - b) / k, range_.z_min}, {(range_.z_max - b) / k, range_.z_max}};
    }
    // The offset follows from the point: through (2, 3) with k = -0.5 it is 3 + 1 = 4.
    Segment Through(const Point2d& point, double k) const { return Sloped(k, point[1] - k * point[0]); }
    // The ends are not clipped in z: k = 10 and b = 0 over x from -5 to 5 reach z from -50 to 50.
    // Callers that need a steep line kept within the z range go through Sloped.
    Segment XSpan(double k, double b) const {
        return {{range_.x_min, b + k * range_.x_min}, {range_.x_max, b + k * range_.x_max}};
    }
    Segment Horizontal(double z) const { return {{range_.x_min, z}, {range_.x_max, z}}; }
    Segment Vertical(double x) const { return {{x, range_.z_min}, {x, range_.z_max}}; }
    // Where every line without slope stands.
    Segment VerticalAtCentre() const { return Vertical(range_.XCentre()); }
    // A referenced or created line.
    Segment Of(const fc::Line& line) const {
        // The slope flag decides first, so k and b of a line without slope are not read.
        return line.has_slope ? Sloped(line.k.value, line.b.value) : VerticalAtCentre();
    }
    Segment TwoPoints(const Point2d& first, const Point2d& second) const {
        // Both comparisons are exact. Coincident points satisfy this first one and give a
        // horizontal line; the second one keeps a zero x difference out of the division below. For
        // (1, 2) and (3, 6) the slope is -4 / -2 = 2 and the offset is 0.
        if (first[1] == second[1]) {
            return Horizontal(first[1]);
        }
        if (first[0] == second[0]) {
            return Vertical(first[0]);
        }
        return Through(first, (first[1] - second[1]) / (first[0] - second[0]));
    }

private:
    fc::MeasuringRange range_;
};

// Adds primitives with one binding; anything with a coordinate that is not
// a number is left out, so the desktop program never receives one.
class Drawer {
public:
    // Keeps a reference to the batch, so a Drawer must not outlive it; the guid is held as its own
    // string.
    Drawer(primitive::PrimitiveBatch& batch, primitive::Primitive::PrimitiveBindToTarget target,
           std::string guid, bool pin)
        : batch_(batch), target_(target), guid_(std::move(guid)), pin_(pin) {}

    void Line(const Segment& segment, const Color4f& color) const {
        // The check comes before AddPrimitive, so a rejected segment leaves no half-filled
        // primitive in the batch.
        if (!IsFinite(segment.first) || !IsFinite(segment.second)) {
            return;
        }
        auto line = batch_.AddPrimitive<primitive::LinePrimitive>(primitive::Primitive::Line, target_);
        Bind(*line);
        line->start_point = segment.first;
        line->end_point = segment.second;
        line->color = color;
        line->line_width = 1;
    }
    void Marker(const Point2d& position, const Color4f& color) const {
        if (!IsFinite(position)) {
            return;
        }
        auto marker =
            batch_.AddPrimitive<primitive::CircleMakerPrimitive>(primitive::Primitive::CircleMaker, target_);
        Bind(*marker);
        marker->position = position;
        marker->outline_color = color;
        marker->fill_alpha = 1.0F;
        marker->marker_size = 3;
    }
    void Circle(const Point2d& center, double radius, const Color4f& color) const {
        // The radius is checked like the centre: circle_radius_ starts out as kNotANumber, and no
        // circle is drawn until it holds a finite value.
        if (!IsFinite(center) || !std::isfinite(radius)) {
            return;
        }
        auto circle = batch_.AddPrimitive<primitive::CirclePrimitive>(primitive::Primitive::Circle, target_);
        Bind(*circle);
        circle->center = center;
        circle->radius = radius;
        circle->color = color;
        circle->num_segments = 100;
        circle->line_width = 1;
    }
    primitive::PrimitiveBatch& Batch() const { return batch_; }
    // Takes the base class so that each kind of primitive gets its guid and pin flag in the same
    // way.
    void Bind(primitive::Primitive& primitive) const {
        primitive.SetTargetRunTimeGuid(guid_);
        primitive.SetPin(pin_);
    }

private:
    primitive::PrimitiveBatch& batch_;
    primitive::Primitive::PrimitiveBindToTarget target_;
    std::string guid_;
    bool pin_;
};

// Puts x on the first display axis and z on the second. The good flags are not looked at here;
// GoodPoint is the variant that respects them.
Point2d Of(const fc::Point& point) {
    return {point.x.value, point.z.value};
}

// The references and ranges one display call works from.
struct DisplayInput {
    // The references are optional one by one, so a helper that dereferences one relies on its
    // caller having tested it. The result holds X and Z of the result point; Y has no place in the
    // profile plane.
    fc::References references;
    fc::MeasuringRange range;
    RangeLines lines;
    Point2d result;
};

// The yellow line through the point across the referenced line.
Segment Perpendicular(const DisplayInput& in) {
    // Both references must be present; HasPresence makes sure of that before DrawOutput gets here.
    const auto& line = *in.references.line2;
    const Point2d point = Of(*in.references.point1);
    if (!line.has_slope) {
        return in.lines.Horizontal(point[1]);
    }
    // A flat line needs its own case: -1 / 0 would give an infinite slope, the ends would no
    // longer be finite and Drawer would drop the line. Otherwise k = 2 through (2, 3) becomes z =
    // -0.5 x + 4.
    if (line.k.value == 0.0) {
        return in.lines.VerticalAtCentre();
    }
    return in.lines.Through(point, -1.0 / line.k.value);
}

Segment Parallel(const DisplayInput& in) {
    const auto& line = *in.references.line2;
    const Point2d point = Of(*in.references.point1);
    // A line without slope has no usable k, so its parallel is placed by the point's x alone.
    // Needs point1 and line2, like Perpendicular.
    return line.has_slope ? in.lines.Through(point, line.k.value) : in.lines.Vertical(point[0]);
}

// The point of the first slot when it is there and both its values are good.
std::optional<Point2d> GoodPoint(const fc::References& references) {
    if (!references.point1 || !references.point1->x.good || !references.point1->z.good) {
        return std::nullopt;
    }
    return Of(*references.point1);
}

// The Line feature's perpendicular of mode 1, drawn from what is good of the point.
Segment CreatedPerpendicular(const DisplayInput& in) {
    // Only line2 must be present here; the point may be missing or bad, and each branch then has a
    // fallback.
    const auto& line = *in.references.line2;
    const auto point = GoodPoint(in.references);
    if (!line.has_slope) {
        // A horizontal line depends on z alone, so the z flag is tested by itself: a point with a
        // bad x still places the line, and without a good z it goes to the centre of the range.
        const bool zGood = in.references.point1 && in.references.point1->z.good;
        return in.lines.Horizontal(zGood ? in.references.point1->z.value : in.range.ZCentre());
    }
    if (line.k.value == 0.0 || !point) {
        return in.lines.VerticalAtCentre();
    }
    return in.lines.Through(*point, -1.0 / line.k.value);
}

// The Line feature's parallel of mode 2.
Segment CreatedParallel(const DisplayInput& in) {
    const auto& line = *in.references.line2;
    const auto point = GoodPoint(in.references);
    // Differs from Parallel, which stands at the point's x when the line has no slope; here that
    // case and a missing or bad point both end at the centre.
    if (!line.has_slope || !point) {
        return in.lines.VerticalAtCentre();
    }
    return in.lines.Through(*point, line.k.value);
}

// Guards the dereferences in DrawOutput, so a mode that starts to use another reference there must
// ask for it here too. It tests presence only, not whether the values are good.
bool HasPresence(std::uint8_t mode, const fc::References& references) {
    switch (mode) {
        case fc::LineFromTwoPoints:
            return references.point1 && references.point2;
        case fc::PerpendicularLineFromPointAndLine:
        case fc::ParallelLineFromPointAndLine:
            return references.point1 && references.line2;
        case fc::CircleFromPoints:
            return references.point1 && references.point2 && references.point3;
        case fc::PointFromLineAndCircle:
            return references.circle2.has_value();
        case fc::PointFromLineAndLine:
            // No reference is demanded because DrawOutput tests both lines itself and can still
            // draw the axis line and the marker without them.
            return true;
        case fc::PointOnly:
            return references.point1.has_value();
        case fc::LineOnly:
            return references.line1.has_value();
        default:
            // A mode value outside the eight, such as kNoCreationMode, ends here and gets no
            // output drawings.
            return false;
    }
}

void AddReferenceMarkers(const Drawer& draw, const fc::References& references, int count) {
    // Pointers to the optionals let the loop pick the first slots by number without copying them.
    // The count must not exceed 3; an empty slot is skipped and the later ones are still drawn.
    const std::optional<fc::Point>* points[3] = {&references.point1, &references.point2, &references.point3};
    for (int index = 0; index < count; ++index) {
        if (*points[index]) {
            draw.Marker(Of(**points[index]), kYellow);
        }
    }
}

// One output's drawing; output is its index, 0 X and 2 Z taking their axis line.
void DrawOutput(const Drawer& draw, std::uint8_t mode, std::uint32_t output, const DisplayInput& in,
                double circleRadius) {
    const bool isX = output == fc::X;
    const bool isZ = output == fc::Z;
    // X gives a vertical line at the result's x and Z a horizontal one at its z. Y and the angles
    // have no axis line, so the call does nothing for them.
    const auto axisLine = [&] {
        if (isX) {
            draw.Line(in.lines.Vertical(in.result[0]), kYellow);
        } else if (isZ) {
            draw.Line(in.lines.Horizontal(in.result[1]), kYellow);
        }
    };
    const auto& refs = in.references;
    switch (mode) {
        case fc::LineFromTwoPoints:
            axisLine();
            if (isX || isZ) {
                draw.Marker(in.result, kYellow);
            }
            AddReferenceMarkers(draw, refs, 2);
            // Both points can be dereferenced because HasPresence demanded them for this mode.
            draw.Line(in.lines.TwoPoints(Of(*refs.point1), Of(*refs.point2)), kCyan);
            break;
        case fc::PerpendicularLineFromPointAndLine:
        case fc::ParallelLineFromPointAndLine:
            axisLine();
            draw.Marker(in.result, kYellow);
            // The parallel's reference line is drawn from its k and b whatever its slope flag.
            draw.Line(mode == fc::ParallelLineFromPointAndLine
                          ? in.lines.Sloped(refs.line2->k.value, refs.line2->b.value)
                          : in.lines.Of(*refs.line2),
                      kCyan);
            draw.Line(mode == fc::ParallelLineFromPointAndLine ? Parallel(in) : Perpendicular(in), kYellow);
            break;
        case fc::CircleFromPoints:
            axisLine();
            // Relies on X, Y and Z being the lowest output indexes: Y gets the marker too, while
            // the angles get only the reference markers and the circle.
            if (output <= fc::Z) {
                draw.Marker(in.result, kYellow);
            }
            AddReferenceMarkers(draw, refs, 3);
            draw.Circle(in.result, circleRadius, kCyan);
            break;
        case fc::PointFromLineAndLine:
            // The lines are drawn as a pair or not at all, as either slot may be empty in this
            // mode.
            if (refs.line1 && refs.line2) {
                draw.Line(in.lines.Of(*refs.line2), kCyan);
                draw.Line(in.lines.Of(*refs.line1), kCyan);
            }
            axisLine();
            draw.Marker(in.result, kYellow);
            break;
        case fc::LineOnly:
            axisLine();
            draw.Marker(in.result, kYellow);
            draw.Line(in.lines.Sloped(refs.line1->k.value, refs.line1->b.value), kCyan);
            break;
        default:  // modes 4 and 6
            axisLine();
            draw.Marker(in.result, kYellow);
            break;
    }
}

}  // namespace

bool FeatureCreateTool::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    // The base class goes first, and when it returns false nothing of this tool is added.
    if (!FeatureProfileTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    AddOutputDrawings(*batch, false);
    AddValueLabels(*batch, false);
    AddFeatureDrawings(*batch);
    AddAutoLineDrawing(*batch);
    return true;
}

bool FeatureCreateTool::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    // The base class is called before the batch is tested; a null batch then returns false ahead
    // of the dereferences below. The pinned display gets outputs and labels but none of the tool's
    // own features.
    if (!FeatureProfileTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    AddOutputDrawings(*batch, true);
    AddValueLabels(*batch, true);
    return true;
}

void FeatureCreateTool::AddOutputDrawings(primitive::PrimitiveBatch& batch, bool pinned) const {
    const fc::MeasuringRange range = ReadMeasuringRange();
    const DisplayInput in{ReadReferences(), range, RangeLines(range), {result_point_[0], result_point_[2]}};
    // Drawn ahead of the output loop, so the referenced line and circle appear once per call,
    // bound to the tool, and do not depend on which outputs are switched on.
    if (creation_mode_ == fc::PointFromLineAndCircle && in.references.line1 && in.references.circle2) {
        const Drawer reference(batch, kBindToTool, "", false);
        const auto& circle = *in.references.circle2;
        reference.Line(in.lines.Of(*in.references.line1), kCyan);
        reference.Circle({circle.center_x.value, circle.center_z.value}, circle.radius.value, kCyan);
    }
    if (!HasPresence(creation_mode_, in.references)) {
        return;
    }
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        const auto& view = outputs_[index];
        const auto* record = view.value.Get();
        // The normal display goes by the enabled flag and the pinned one by the pin flag. The null
        // test has to stand before the status is read through the record; any status other than 0
        // suppresses the drawing.
        if (!(pinned ? view.pin : view.enabled) || record == nullptr || *std::get<0>(*record) != 0) {
            continue;
        }
        // Each output has its own Drawer and guid, so shared geometry is added once per output:
        // with X and Z enabled in the two-point mode, the cyan line enters the batch twice.
        const Drawer draw(batch, kBindToOutput, view.run_time_guid, view.pin);
        DrawOutput(draw, creation_mode_, index, in, circle_radius_);
    }
}

void FeatureCreateTool::AddValueLabels(primitive::PrimitiveBatch& batch, bool pinned) const {
    const fc::MeasuringRange range = ReadMeasuringRange();
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        const auto& view = outputs_[index];
        const auto* record = view.value.Get();
        // Unlike the drawings, a label does not need status 0: an output that failed still gets
        // one, marked as invalid below.
        if (!(pinned ? view.pin : view.enabled) || record == nullptr) {
            continue;
        }
        auto label = batch.AddPrimitive<primitive::FloatValueTextWithChecked>(
            primitive::Primitive::FloatValueWithChecked, kBindToOutput);
        label->SetTargetRunTimeGuid(view.run_time_guid);
        label->SetPin(view.pin);
        label->value_tag = kValueTags[index];
        const std::uint8_t valid = *std::get<0>(*record);
        const double value = std::get<1>(*record);
        const Point2d shifted{result_point_[0] - 0.1, result_point_[2] - 0.1};
        // The position counts as well as the value: a finite value is still shown as invalid when
        // the result point has no finite x or z.
        const bool invalid = valid == 1 || valid == 2 || !std::isfinite(value) || !IsFinite(shifted);
        // 2 stands for invalid, otherwise the record's flag gives 1 or 0. Status 0, value 12.5, a
        // true flag and a result at x = 1, z = 2 give 1 with the label at (0.9, 1.9); with status
        // 1 the same output gives 2 and the label moves to the centre of the range.
        label->qualitifiled = invalid ? 2 : (*std::get<2>(*record) ? 1 : 0);
        // A value without result is shown as such, never as a number.
        label->float_value = std::isfinite(value) ? value : 0.0;
        label->text_center_position = invalid ? Point2d{range.XCentre(), range.ZCentre()} : shifted;
    }
}

void FeatureCreateTool::AddFeatureDrawings(primitive::PrimitiveBatch& batch) const {
    const fc::MeasuringRange range = ReadMeasuringRange();
    const DisplayInput in{ReadReferences(), range, RangeLines(range), {result_point_[0], result_point_[2]}};
    const auto& refs = in.references;
    // A handle without a record yields kNotANumber, which Drawer then filters out, so the code
    // below needs no test of its own for missing values.
    const auto value = [](const DoubleValueHandle& handle) {
        const auto* record = handle.Get();
        return record ? std::get<1>(*record) : fc::kNotANumber;
    };
    const auto& pointView = features_[PointFeatureIndex];
    const auto& lineView = features_[LineFeatureIndex];
    const auto& circleView = features_[CircleFeatureIndex];
    // The value slots differ by feature: the point holds x and z, the circle its centre and then
    // its radius, the line k and then b.
    const Point2d ownPoint{value(pointView.values[0]), value(pointView.values[1])};
    const Point2d ownCenter{value(circleView.values[0]), value(circleView.values[1])};
    const double ownRadius = value(circleView.values[2]);
    const auto ownLine = [&](const Drawer& draw, bool xSpan) {
        const bool* hasSlope = lineView.has_slope.Get();
        if (hasSlope == nullptr) {
            return;
        }
        const double k = value(lineView.values[0]);
        const double b = value(lineView.values[1]);
        draw.Line(
            *hasSlope ? (xSpan ? in.lines.XSpan(k, b) : in.lines.Sloped(k, b)) : in.lines.VerticalAtCentre(),
            kWhite);
    };
    const auto markers = [&](const Drawer& draw) {
        // The order of the tests matters: the last one compares by mode number and would also
        // catch LineFromTwoPoints, which needs two markers. It relies on the perpendicular and
        // parallel modes being numbered directly after that mode.
        const int count = creation_mode_ == fc::CircleFromPoints               ? 3
                          : creation_mode_ == fc::LineFromTwoPoints            ? 2
                          : creation_mode_ <= fc::ParallelLineFromPointAndLine ? 1
                                                                               : 0;
        AddReferenceMarkers(draw, refs, count);
    };
    const auto referenceLine = [&](const Drawer& draw) {
        // The line-only mode takes its line from the first slot, the other callers from the
        // second.
        const auto& line = creation_mode_ == fc::LineOnly ? refs.line1 : refs.line2;
        if (line) {
            draw.Line(in.lines.Of(*line), kCyan);
        }
    };
    const auto resultCircle = [&](const Drawer& draw) { draw.Circle(in.result, circle_radius_, kCyan); };
    const auto drawerFor = [&](const FeatureView& view) {
        return Drawer(batch, kBindToFeature, view.run_time_guid, false);
    };
    const std::uint8_t mode = creation_mode_;
    // Relies on LineOnly being the highest mode number; kNoCreationMode stops here, before any of
    // the tool's own features are drawn.
    if (mode > fc::LineOnly) {
        return;
    }
    // Each of the three features is handled on its own and repeats the references under its own
    // guid, so they stay visible whichever features are bound.
    if (pointView.bound) {
        const Drawer draw = drawerFor(pointView);
        markers(draw);
        draw.Marker(ownPoint, kWhite);
        if (mode == fc::PerpendicularLineFromPointAndLine || mode == fc::ParallelLineFromPointAndLine ||
            mode == fc::LineOnly) {
            referenceLine(draw);
        } else if (mode == fc::PointFromLineAndCircle && circleView.bound && !std::isnan(ownRadius)) {
            resultCircle(draw);
        }
    }
    if (lineView.bound) {
        const Drawer draw = drawerFor(lineView);
        markers(draw);
        if (mode == fc::PerpendicularLineFromPointAndLine || mode == fc::ParallelLineFromPointAndLine) {
            // Without a referenced line the reference stands at the centre.
            if (refs.line2) {
                referenceLine(draw);
            } else {
                draw.Line(in.lines.VerticalAtCentre(), kCyan);
            }
            // CreatedParallel and CreatedPerpendicular dereference line2, so without it only the
            // cyan line at the centre is drawn.
            if (refs.line2) {
                draw.Line(
                    mode == fc::ParallelLineFromPointAndLine ? CreatedParallel(in) : CreatedPerpendicular(in),
                    kWhite);
            }
        } else if (mode == fc::PointFromLineAndLine) {
            const auto* x = outputs_[fc::X].value.Get();
            const auto* z = outputs_[fc::Z].value.Get();
            // One of the two outputs with status 0 is enough. The position then comes from the
            // Circle feature's z, otherwise from the Point feature's x; if that feature has no
            // record, the value is not a number and no line appears.
            const bool good = (x && *std::get<0>(*x) == 0) || (z && *std::get<0>(*z) == 0);
            draw.Line(good ? in.lines.Horizontal(ownCenter[1]) : in.lines.Vertical(ownPoint[0]), kWhite);
        } else if (mode == fc::LineOnly) {
            draw.Line(refs.line1 ? in.lines.Of(*refs.line1) : in.lines.VerticalAtCentre(), kWhite);
        } else {
            // Reached by the two-point, circle, line-and-circle and point-only modes. Only the
            // two-point mode uses Sloped and so keeps a steep line within the z range.
            ownLine(draw, mode != fc::LineFromTwoPoints);
            if (mode == fc::PointFromLineAndCircle) {
                resultCircle(draw);
            }
        }
    }
    if (circleView.bound) {
        const Drawer draw = drawerFor(circleView);
        markers(draw);
        if (mode == fc::PerpendicularLineFromPointAndLine || mode == fc::ParallelLineFromPointAndLine) {
            referenceLine(draw);
        } else if (mode == fc::PointFromLineAndCircle) {
            resultCircle(draw);
        }
        // Attempted in each mode while the feature is bound; Drawer drops it when the centre or
        // radius is not finite.
        draw.Circle(ownCenter, ownRadius, kWhite);
    }
}

void FeatureCreateTool::AddAutoLineDrawing(primitive::PrimitiveBatch& batch) const {
    const auto& view = features_[AutoLineIndex];
    const bool* hasSlope = view.has_slope.Get();
    // Does not depend on the creation mode, so the typed line is still drawn when the mode is none
    // of the eight. The slope pointer is tested here because it is dereferenced below.
    if (!auto_line_enabled_ || !view.bound || hasSlope == nullptr) {
        return;
    }
    const auto value = [](const DoubleValueHandle& handle) {
        const auto* record = handle.Get();
        return record ? std::get<1>(*record) : fc::kNotANumber;
    };
    const RangeLines lines(ReadMeasuringRange());
    const double k = value(view.values[0]);
    const double b = value(view.values[1]);
    const Drawer draw(batch, kBindToFeature, view.run_time_guid, false);
    draw.Line(*hasSlope ? lines.XSpan(k, b) : lines.VerticalAtCentre(), kWhite);
}

}  // namespace Quorvane::tools
