/*
 * Declares, writes and draws the eight outputs that describe one crack on a circle. Declare
 * creates them and Cache fetches their handles and display flags, after which each frame ends in
 * Report, Fail or MarkInvalid. Report also keeps the geometry of the last good result, and Draw
 * uses it together with the state stored in the outputs, so old geometry is not shown as a current
 * result.
 */
#include "Quorvane/Tools/profile/CircleCrackOutputs.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kNoCrackValue = std::numeric_limits<double>::quiet_NaN();
// The order follows the Output keys, as Declare looks names up by key. A key added without a name
// would still compile and leave a null pointer here.
constexpr const char* kCrackOutputNames[CircleCrackOutputs::OutputCount] = {
    "Middle X", "Middle Z", "Left X", "Left Z", "Right X", "Right Z", "Width", "Angle"};

}  // namespace

CircleCrackOutputs::CircleCrackOutputs() : circle_{kNoCrackValue, kNoCrackValue, kNoCrackValue} {}

void CircleCrackOutputs::Declare(Tool::ParameterMap& outputs) {
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == MiddleX ? 1 : (index == MiddleZ ? 64 : 0);
        outputs[index] = edge::MakeOutput(kCrackOutputNames[index], index == MiddleX, tag, false);
    }
}

void CircleCrackOutputs::Cache(const Tool& tool) {
    CacheOutputViews(tool, outputs_, views_);
}

double CircleCrackOutputs::DegreesFromCentre(double cx, double cz, double x, double z) {
    // atan2 gives -180 .. 180, so a point straight below the centre comes out as -90 and becomes
    // 270.
    double degrees = std::atan2(z - cz, x - cx) * 180.0 / M_PI;
    if (degrees < 0.0) {
        degrees += 360.0;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay
    // within the half-open range.
    return degrees >= 360.0 ? 0.0 : degrees;
}

void CircleCrackOutputs::Fail() {
    for (const auto& output : outputs_) {
        edge::Write(output, kNoCrackValue, 1);
    }
}

void CircleCrackOutputs::MarkInvalid() {
    for (const auto& output : outputs_) {
        edge::MarkInvalid(output);
    }
}

void CircleCrackOutputs::Report(const TrimmedCircleFit::CircleValues& circle,
                                const primitive::Point2d& middle, const primitive::Point2d& left,
                                const primitive::Point2d& right) {
    const auto& [cx, cz, r] = circle;
    const double values[OutputCount] = {middle[0],
                                        middle[1],
                                        left[0],
                                        left[1],
                                        right[0],
                                        right[1],
                                        std::hypot(left[0] - right[0], left[1] - right[1]),
                                        DegreesFromCentre(cx, cz, middle[0], middle[1])};
    // All eight values are checked before the first is written, so one that is not finite fails
    // the whole frame instead of leaving a mix of new and old outputs. The kept geometry then
    // stays as it was.
    for (const double value : values) {
        if (!std::isfinite(value)) {
            Fail();
            return;
        }
    }
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        edge::Write(outputs_[index], values[index], 0);
    }
    circle_ = circle;
    middle_ = middle;
    left_ = left;
    right_ = right;
}

void CircleCrackOutputs::Draw(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const auto& [cx, cz, r] = circle_;
    // Just these three outputs have a drawing; the pinned flag selects whether their pin or their
    // active state decides.
    for (std::uint32_t index : {MiddleX, MiddleZ, Width}) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        if (index != Width) {
            const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
            drawing.ValueText(index == MiddleX ? "X:" : "Z:", edge::ValueOf(outputs_[index]), quality,
                              middle_, false, range);
        }
        // The text for the middle is drawn without a result too, at the last known place. Lines
        // and markers stop here, since they would show the geometry of an earlier frame.
        if (valid != 0) {
            continue;
        }
        if (index == MiddleX) {
            drawing.Line({middle_[0], range.z_min}, {middle_[0], range.z_max}, kResultYellow);
        } else if (index == MiddleZ) {
            drawing.Line({range.x_min, middle_[1]}, {range.x_max, middle_[1]}, kResultYellow);
        }
        if (index != Width) {
            drawing.Marker(middle_, kResultYellow);
        }
        drawing.Marker(left_, kResultYellow);
        drawing.Marker(right_, kResultYellow);
        // Report checks the outputs, not the circle, and atan2 can return a finite angle even for
        // an infinite centre. The circle is therefore tested again before its centre is drawn.
        if (index == MiddleX && std::isfinite(cx) && std::isfinite(cz) && std::isfinite(r)) {
            drawing.Marker({cx, cz}, kResultYellow);
            drawing.Line({cx, cz}, middle_, kResultYellow, false, true);
        } else if (index == Width) {
            drawing.Line(left_, right_, kResultYellow, true, true);
        }
    }
}

}  // namespace Quorvane::tools
