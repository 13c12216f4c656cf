/*
 * Keeps a rectangular region at a set distance from its tool's x and z anchors. UpdateParams takes
 * the four parameters and their values as the rectangle, DirtyUpdate turns the parameter of a
 * bound axis into a distance from its anchor, and VekCall works the position out again from the
 * anchor. Both axes run through the same helpers and write their own slot of valid_rect_. The JSON
 * methods carry the anchoring flag and offset of each axis, while the parameter values come from
 * UpdateParams.
 */
#include "Quorvane/Tools/framework/RectDraggerLogic.h"

#include "common/primitive/InteractivePrimitive.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;

namespace {

// Differences up to this size count as no change: a source going from 4 to 4.00005 causes no
// re-base, one going to 4.001 does.
constexpr double kTolerance = 1e-4;

// A present anchoring record; an absent flag or offset reads as false and 0.
// Only values the reader cannot convert (a damaged file) refuse it.
bool IsAnchoringRecord(const Json::Value& value, const char* key) {
    if (!value.isMember(key)) {
        return false;
    }
    const Json::Value& record = value[key];
    // Members looked up in a JSON null are null again and convert to false and 0.
    if (record.isNull()) {
        return true;
    }
    const auto convertible = [](const Json::Value& item) {
        return item.isNull() || item.isBool() || item.isNumeric();
    };
    // isObject has to come first, since JsonCpp throws on a key lookup in a number or a text.
    return record.isObject() && convertible(record["anchoring"]) && convertible(record["offset"]);
}

}  // namespace

RectDraggerLogic::RectDraggerLogic(ProfileAnchor& xAnchor, ProfileAnchor& zAnchor)
    : x_(xAnchor, 0), z_(zAnchor, 1) {}

double& RectDraggerLogic::ValueOf(DoubleValueParameter& parameter) {
    return std::get<1>(DoubleRecordOf(parameter));
}

bool RectDraggerLogic::UpdateParams(const std::shared_ptr<parameter::Parameter>& x,
                                    const std::shared_ptr<parameter::Parameter>& z,
                                    const std::shared_ptr<parameter::Parameter>& width,
                                    const std::shared_ptr<parameter::Parameter>& height) {
    const auto asDouble = [](const std::shared_ptr<parameter::Parameter>& parameter) {
        return parameter && parameter->GetType() == parameter::Parameter::Double
                   ? std::dynamic_pointer_cast<DoubleValueParameter>(parameter)
                   : nullptr;
    };
    auto typedX = asDouble(x);
    auto typedZ = asDouble(z);
    auto typedWidth = asDouble(width);
    auto typedHeight = asDouble(height);
    // All four are checked before the first is stored, so a refusal cannot leave a mix of old and
    // new parameters.
    if (!typedX || !typedZ || !typedWidth || !typedHeight) {
        spdlog::error("region {}: its parameters must be double values; region left unchanged", name_);
        return false;
    }
    x_.parameter = std::move(typedX);
    z_.parameter = std::move(typedZ);
    width_ = std::move(typedWidth);
    height_ = std::move(typedHeight);
    // Read through the members, because the moves above emptied the typed pointers.
    valid_rect_ = {ValueOf(*x_.parameter), ValueOf(*z_.parameter), ValueOf(*width_), ValueOf(*height_)};
    return true;
}

void RectDraggerLogic::Place(Axis& axis) {
    if (!axis.anchor.IsBound() || !axis.anchoring) {
        return;
    }
    const double source = axis.anchor.SourceValue();
    // A source of 4 with an offset of -6 puts the region at 10. A NaN source falls back to the
    // anchor's held value, so the rectangle never becomes NaN through the source.
    valid_rect_[axis.index] = (std::isnan(source) ? axis.anchor.value : source) - axis.offset;
}

bool RectDraggerLogic::VekCall() {
    Place(x_);
    Place(z_);
    // An axis without a source is fine as it stands. Both axes were placed already, so the
    // rectangle is updated even when the result is false.
    const auto usable = [](const Axis& axis) { return !axis.anchor.IsBound() || axis.anchor.IsUsable(); };
    return usable(x_) && usable(z_);
}

// Here anchor.value is the old base, so it must not be advanced to the new source before this
// runs. The position in valid_rect_ is absolute whenever a new distance is taken from it.
void RectDraggerLogic::DirtyUpdate(Axis& axis) {
    if (!axis.parameter) {
        return;
    }
    ProfileAnchor& anchor = axis.anchor;
    double& parameter = ValueOf(*axis.parameter);
    double& position = valid_rect_[axis.index];
    const bool bound = anchor.IsBound();
    if (bound && !anchor.IsUsable()) {
        // The other tool's value is not usable: mark it so for every reader.
        if (auto* record = anchor.Record()) {
            std::get<1>(*record) = std::numeric_limits<double>::quiet_NaN();
        }
    }
    const double source = anchor.SourceValue();
    // NaN fails this test, so a lost source does not count as a move.
    const bool moved = bound && !std::isnan(source) && std::fabs(source - anchor.value) > kTolerance;
    if (axis.anchoring && (!bound || moved)) {
        // Back to an absolute position before a new base is taken.
        parameter = anchor.value + parameter;
        position = parameter;
    }
    if (bound && (moved || std::fabs(parameter - axis.last) > kTolerance)) {
        const double base = anchor.IsUsable() && !std::isnan(source) ? source : anchor.value;
        // With old base 4, parameter 6 and a source now at 5, the block above restores 10; here
        // offset becomes -5 and the parameter 5, so the region stays at 10. On a fresh axis last
        // is the largest double, which makes the first bound call take a base.
        axis.offset = base - position;
        parameter = position - base;
        axis.anchoring = true;
        axis.last = parameter;
    }
    if (!bound) {
        axis.anchoring = false;
    }
}

void RectDraggerLogic::DirtyUpdate() {
    DirtyUpdate(x_);
    DirtyUpdate(z_);
}

bool RectDraggerLogic::ConvertToJsonValue(Json::Value& value) const {
    value["x_anchoring"]["anchoring"] = x_.anchoring;
    value["x_anchoring"]["offset"] = x_.offset;
    value["z_anchoring"]["anchoring"] = z_.anchoring;
    value["z_anchoring"]["offset"] = z_.offset;
    return true;
}

bool RectDraggerLogic::ConvertFromJsonValue(const Json::Value& value) {
    // Both records are checked before any member is written, so a refusal changes neither axis.
    if (!value.isObject() || !IsAnchoringRecord(value, "x_anchoring") ||
        !IsAnchoringRecord(value, "z_anchoring")) {
        return false;
    }
    x_.anchoring = value["x_anchoring"]["anchoring"].asBool();
    x_.offset = value["x_anchoring"]["offset"].asDouble();
    z_.anchoring = value["z_anchoring"]["anchoring"].asBool();
    z_.offset = value["z_anchoring"]["offset"].asDouble();
    // The next re-base happens only when the anchor moves or a parameter is
    // edited.
    if (x_.parameter) {
        // Otherwise a stored distance could pass for an edit: 6 taken as a position with base 4
        // would shrink to 2.
        x_.last = ValueOf(*x_.parameter);
    }
    if (z_.parameter) {
        z_.last = ValueOf(*z_.parameter);
    }
    return true;
}

void RectDraggerLogic::MakeInteractivePrimitiveBatch(
    const std::shared_ptr<primitive::InteractivePrimitive>& handle) const {
    // A handle of another class, or a null one, is left untouched.
    const auto rect = std::dynamic_pointer_cast<primitive::InteractiveRectPrimitive>(handle);
    if (!rect) {
        return;
    }
    rect->color = {1.0F, 0.0F, 1.0F, 0.2F};
    rect->SetName(name_);
    const auto fill = [](const Axis& axis, primitive::InteractiveAnchor& anchor) {
        anchor.enable = axis.anchor.IsBound();
        anchor.value = !anchor.enable           ? 0.0
                       : axis.anchor.IsUsable() ? axis.anchor.SourceValue()
                                                : axis.anchor.value;
    };
    fill(x_, rect->init_anch_x);
    fill(z_, rect->init_anch_z);
    const auto guidOf = [](const std::shared_ptr<DoubleValueParameter>& parameter) {
        // Before UpdateParams has succeeded there is no parameter, and the handle gets an empty
        // GUID.
        return parameter ? parameter->GetRunTimeGuid() : std::string();
    };
    rect->x_param_guid = guidOf(x_.parameter);
    rect->z_param_guid = guidOf(z_.parameter);
    rect->w_param_guid = guidOf(width_);
    rect->h_param_guid = guidOf(height_);
}

}  // namespace Quorvane::tools
