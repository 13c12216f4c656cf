/*
 * Turns measured geometry into display primitives and supplies the range they are drawn in. A tool
 * makes one BoundDrawing per output or feature; its drawing methods go through Add, which puts a
 * primitive in the batch and stamps it with the guid, pin flag and target, and then fill in the
 * shape. FromSettings gives the bounds used for full-width lines and for labels that have no
 * usable point, and Qualitifiled reduces state and decision to the code that ValueText takes.
 */
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {

DisplayRange DisplayRange::FromSettings() {
    using Settings = utility::Module<setting::CoreSettingManager>;
    // The module's state is checked before Instance is called, so the settings are touched only
    // between start-up and destruction.
    if (!Settings::IsStartedUp() || Settings::IsDestroyed()) {
        // A tool made without the sensor's settings (the catalogue, a stored
        // job read before start-up) draws in the settings' built-in range.
        return {-18.0, 18.0, 18.0, -18.0};
    }
    auto& settings = Settings::Instance();
    // The lock is held until the four bounds have been copied, so the caller gets its own copy and
    // needs no lock to use it. The order is X minimum, X maximum, Z minimum, Z maximum.
    const auto lock = settings.Lock();
    const auto& dimension = settings.GetDataDimension();
    return {dimension[0], dimension[1], dimension[2], dimension[3]};
}

primitive::Point2d NormalOf(double k) {
    // The angle lies between -90 and 90 degrees, so the cosine is not negative and the normal
    // points up. For k = 1 the result is about (-0.707, 0.707).
    const double phi = std::atan(k);
    // 0.0 - sin keeps a level line's normal at (0, 1), not (-0, 1).
    return {0.0 - std::sin(phi), std::cos(phi)};
}

std::int32_t Qualitifiled(std::uint8_t valid, bool qualified) {
    // States 1 and 2 win over the decision: valid 1 with qualified true gives 2, while valid 0
    // gives 1 or 0 by the decision alone.
    return valid == 1 || valid == 2 ? 2 : (qualified ? 1 : 0);
}

// The batch and the guid are held by reference, so both must outlive this object; a temporary
// string passed as guid would dangle after the constructor call.
BoundDrawing::BoundDrawing(primitive::PrimitiveBatch& batch, const std::string& guid, bool pin,
                           std::uint8_t target)
    : batch_(batch), guid_(guid), pin_(pin), target_(target) {}

// The type code and Kind are passed separately and nothing here checks that they match, so each
// caller must name the same primitive in both. The template body is visible only in this source
// file, which is enough because Add is private.
template <class Kind>
std::shared_ptr<Kind> BoundDrawing::Add(std::uint8_t type) {
    auto item = batch_.AddPrimitive<Kind>(type, target_);
    item->SetTargetRunTimeGuid(guid_);
    item->SetPin(pin_);
    return item;
}

void BoundDrawing::Line(const primitive::Point2d& from, const primitive::Point2d& to,
                        const primitive::Color4f& color, bool startArrow, bool endArrow) {
    auto line = Add<primitive::LinePrimitive>(primitive::Primitive::Line);
    line->start_point = from;
    line->end_point = to;
    line->color = color;
    line->start_arrow_visible = startArrow;
    line->end_arrow_visible = endArrow;
}

void BoundDrawing::Dashed(const primitive::Point2d& from, const primitive::Point2d& to,
                          const primitive::Color4f& color) {
    auto line = Add<primitive::LineDashedPrimitive>(primitive::Primitive::LineDashed);
    line->start_point = from;
    line->end_point = to;
    line->color = color;
}

void BoundDrawing::Ticks(const primitive::Point2d& at, const primitive::Point2d& direction,
                         const primitive::Color4f& color, float pixels) {
    // One primitive per side: direction (0, 1) gives ticks along (0, 1) and (0, -1), both starting
    // at the point.
    for (double sign : {1.0, -1.0}) {
        auto tick = Add<primitive::FixedPixLengthLinePrimitive>(primitive::Primitive::FixedPixLengthLine);
        tick->start_point = at;
        tick->direction = {sign * direction[0], sign * direction[1]};
        tick->color = color;
        tick->pix_length = pixels;
    }
}

void BoundDrawing::Circle(const primitive::Point2d& centre, double radius, std::int32_t segments,
                          const primitive::Color4f& color) {
    auto circle = Add<primitive::CirclePrimitive>(primitive::Primitive::Circle);
    circle->center = centre;
    circle->radius = radius;
    circle->num_segments = segments;
    circle->color = color;
}

void BoundDrawing::Marker(const primitive::Point2d& at, const primitive::Color4f& outline) {
    auto marker = Add<primitive::CircleMakerPrimitive>(primitive::Primitive::CircleMaker);
    marker->position = at;
    marker->outline_color = outline;
    marker->marker_size = 3;
    marker->fill_alpha = 1.0F;
}

void BoundDrawing::Arc(const primitive::Point2d& centre, double pixelRadius, double fromDegree,
                       double toDegree, const primitive::Color4f& color) {
    auto arc = Add<primitive::ArcPrimitive>(primitive::Primitive::Arc);
    arc->center = centre;
    arc->radius = pixelRadius;
    // This flag goes with a radius given in pixels, unlike Circle, which passes its radius on
    // without one.
    arc->pix_uinit_raduis = true;
    arc->start_end_degree = {fromDegree, toDegree};
    arc->color = color;
}

void BoundDrawing::ValueText(const std::string& label, double value, std::int32_t qualitifiled,
                             const primitive::Point2d& beside, bool atCentre, const DisplayRange& range) {
    auto text = Add<primitive::FloatValueTextWithChecked>(primitive::Primitive::FloatValueWithChecked);
    text->value_tag = label;
    text->float_value = value;
    text->qualitifiled = qualitifiled;
    // Code 2 moves the label to the range centre even if the point is known, and atCentre does so
    // when the point's coordinates can't be used, such as NaN. Otherwise it is shifted by 0.1 on
    // both axes: a point at (5, 2) puts the text at (5.1, 1.9).
    text->text_center_position =
        atCentre || qualitifiled == 2 ? range.Centre() : primitive::Point2d{beside[0] + 0.1, beside[1] - 0.1};
}

void BoundDrawing::SlopeLine(const primitive::Point2d& through, double k, const DisplayRange& range,
                             const primitive::Color4f& color, bool dashed) {
    primitive::Point2d from;
    primitive::Point2d to;
    // Solving for Z on shallow lines and for X on steep ones keeps the division away from k near
    // zero. With k = 0.5 through (0, 1) and X from -18 to 18, Z runs from -8 to 10. With k = 2
    // through (1, 0) and Z from -10 to 10, X runs from -4 to 6. The ends are not clipped on the
    // other axis.
    if (std::fabs(k) < 1.0) {
        from = {range.x_min, through[1] + k * (range.x_min - through[0])};
        to = {range.x_max, through[1] + k * (range.x_max - through[0])};
    } else {
        from = {through[0] + (range.z_min - through[1]) / k, range.z_min};
        to = {through[0] + (range.z_max - through[1]) / k, range.z_max};
    }
    if (dashed) {
        Dashed(from, to, color);
    } else {
        Line(from, to, color);
    }
}

}  // namespace Quorvane::tools
