/*
 * Keeps a box region in place relative to a tool's anchors by converting its position parameters
 * between absolute and anchor-relative values. UpdateParams loads the raw parameter values into
 * the valid area, DirtyUpdate re-bases what changed and rewrites the parameters, and VekCall
 * derives absolute positions from the anchors. The four records share their order with the JSON
 * keys, while each record's own index points into the seven-slot valid area.
 */
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"

#include "common/primitive/InteractivePrimitive.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cmath>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;

namespace {

// Anchor and parameter moves below this are taken as no move.
constexpr double kTolerance = 1e-4;
constexpr std::array<const char*, 4> kRecordKeys{"x_anchoring", "y_anchoring", "z_anchoring",
                                                 "z_angle_anchoring"};

bool IsAnchoringRecord(const Json::Value& record) {
    // The object test comes first because jsoncpp allows a string subscript only on an object or
    // null. A missing member reads as null and fails its type test.
    return record.isObject() && record["anchoring"].isBool() && record["offset"].isNumeric();
}

std::shared_ptr<DoubleValueParameter> AsDouble(const std::shared_ptr<parameter::Parameter>& parameter) {
    return parameter && parameter->GetType() == parameter::Parameter::Double
               ? std::dynamic_pointer_cast<DoubleValueParameter>(parameter)
               : nullptr;
}

// The anchor's value for this region: NaN when unbound, gone or failed.
double UsableSourceValue(const ProfileAnchor& anchor) {
    return anchor.IsUsable() ? anchor.SourceValue() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// The z angle is record 3 but area slot 6, since slots 3 to 5 hold the sizes.
CubeDraggerLogic::CubeDraggerLogic(Anchors& anchors)
    : records_{Record(anchors[0], 0), Record(anchors[1], 1), Record(anchors[2], 2),
               Record(anchors[3], kZAngleIndex)} {}

double& CubeDraggerLogic::ValueOf(DoubleValueParameter& parameter) {
    return std::get<1>(DoubleRecordOf(parameter));
}

bool CubeDraggerLogic::UpdateParams(const std::shared_ptr<parameter::Parameter>& x,
                                    const std::shared_ptr<parameter::Parameter>& y,
                                    const std::shared_ptr<parameter::Parameter>& z,
                                    const std::shared_ptr<parameter::Parameter>& w,
                                    const std::shared_ptr<parameter::Parameter>& d,
                                    const std::shared_ptr<parameter::Parameter>& h,
                                    const std::shared_ptr<parameter::Parameter>& zAngle) {
    std::array<std::shared_ptr<DoubleValueParameter>, 6> box{AsDouble(x), AsDouble(y), AsDouble(z),
                                                             AsDouble(w), AsDouble(d), AsDouble(h)};
    auto angle = AsDouble(zAngle);
    // The checks run before the first assignment, so a refusal cannot leave the region half
    // replaced. An empty box parameter is refused too, whereas an empty zAngle passes.
    for (const auto& parameter : box) {
        if (!parameter) {
            spdlog::error("region {}: its parameters must be double values; region left unchanged", name_);
            return false;
        }
    }
    if (zAngle && !angle) {
        spdlog::error("region {}: its z angle must be a double value; region left unchanged", name_);
        return false;
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        records_[axis].parameter = box[axis];
        sizes_[axis] = box[axis + 3];
    }
    records_[3].parameter = std::move(angle);
    for (std::size_t index = 0; index < box.size(); ++index) {
        // For an anchored axis this is the relative number, not a position: with anchor 10 and
        // offset 6 the slot holds -6 until Place turns it into 10 - 6 = 4.
        valid_area_[index] = ValueOf(*box[index]);
    }
    valid_area_[kZAngleIndex] = records_[3].parameter ? ValueOf(*records_[3].parameter) : 0.0;
    return true;
}

void CubeDraggerLogic::Place(Record& record) {
    if (!record.anchor.IsBound() || !record.anchoring) {
        return;
    }
    // A region without z angle has nothing the z-angle anchor could turn.
    if (record.index == kZAngleIndex && !record.parameter) {
        return;
    }
    const double source = UsableSourceValue(record.anchor);
    // Without a usable source the stored anchor value stands in, so the region is still placed
    // when VekCall answers false.
    valid_area_[record.index] = (std::isnan(source) ? record.anchor.value : source) - record.offset;
}

bool CubeDraggerLogic::VekCall() {
    for (auto& record : records_) {
        Place(record);
    }
    bool usable = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const ProfileAnchor& anchor = records_[axis].anchor;
        // The z-angle anchor is left out, so losing it alone does not make the result false.
        usable = usable && (!anchor.IsBound() || anchor.IsUsable());
    }
    return usable;
}

// Stores position minus anchor in the parameter and its negative as the offset. With position 4
// and a first anchor at 10, the offset becomes 6 and the parameter -6. If the source then moves to
// 12 while anchor.value is still 10, the parameter first returns to 10 + (-6) = 4, then becomes -8
// with offset 8, so the region stays at 4. This relies on anchor.value still holding the previous
// base.
void CubeDraggerLogic::DirtyUpdate(Record& record) {
    const ProfileAnchor& anchor = record.anchor;
    const bool bound = anchor.IsBound();
    if (!record.parameter) {
        record.anchoring = false;
        return;
    }
    double& parameter = ValueOf(*record.parameter);
    double& position = valid_area_[record.index];
    // The other tool's record is never written: a failed source is NaN in
    // this copy only.
    const double source = UsableSourceValue(anchor);
    // A failed source counts as unmoved, so losing the anchor's value does not by itself cause a
    // re-base.
    const bool unchanged = bound && (std::isnan(source) || std::fabs(source - anchor.value) <= kTolerance);
    if (!unchanged && record.anchoring) {
        // Back to an absolute position before a new base is taken.
        parameter = anchor.value + parameter;
        // UpdateParams may have left the relative number in this slot; the offset below needs the
        // absolute one.
        position = parameter;
    }
    if (!bound) {
        record.anchoring = false;
        return;
    }
    // cached starts at the largest double, so the first bound pass re-bases even if the anchor did
    // not move.
    if (!unchanged || std::fabs(record.cached - parameter) > kTolerance) {
        const double base = std::isnan(source) ? anchor.value : source;
        record.offset = base - position;
        parameter = position - base;
        record.anchoring = true;
        // Keeps the next pass from taking the relative number just written for an edit and
        // subtracting the anchor again.
        record.cached = parameter;
    }
}

void CubeDraggerLogic::DirtyUpdate() {
    for (auto& record : records_) {
        DirtyUpdate(record);
    }
    enabled_last_seen_ = enabled_;
}

bool CubeDraggerLogic::ConvertToJsonValue(Json::Value& value) const {
    for (std::size_t axis = 0; axis < records_.size(); ++axis) {
        value[kRecordKeys[axis]]["anchoring"] = records_[axis].anchoring;
        value[kRecordKeys[axis]]["offset"] = records_[axis].offset;
    }
    return true;
}

bool CubeDraggerLogic::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    for (const char* key : kRecordKeys) {
        if (!IsAnchoringRecord(value[key])) {
            return false;
        }
    }
    for (std::size_t axis = 0; axis < records_.size(); ++axis) {
        Record& record = records_[axis];
        record.anchoring = value[kRecordKeys[axis]]["anchoring"].asBool();
        record.offset = value[kRecordKeys[axis]]["offset"].asDouble();
        // The next re-base happens only when the anchor moves or a
        // parameter is edited.
        if (record.parameter) {
            // Takes effect only if UpdateParams ran before; without a parameter, cached keeps its
            // old value and a later pass can re-base over the restored offset.
            record.cached = ValueOf(*record.parameter);
        }
    }
    return true;
}

void CubeDraggerLogic::MakeInteractivePrimitiveBatch(
    const std::shared_ptr<primitive::InteractivePrimitive>& handle) const {
    const auto cube = std::dynamic_pointer_cast<primitive::InteractiveCubePrimitive>(handle);
    if (!cube) {
        return;
    }
    cube->SetName(name_);
    const auto fill = [](const Record& record, primitive::InteractiveAnchor& anchor) {
        anchor.enable = record.anchor.IsBound();
        // Same fallback as in Place, so the cube gets the base the region was placed from.
        anchor.value = !anchor.enable             ? 0.0
                       : record.anchor.IsUsable() ? record.anchor.SourceValue()
                                                  : record.anchor.value;
    };
    fill(records_[0], cube->init_anch_x);
    fill(records_[1], cube->init_anch_y);
    fill(records_[2], cube->init_anch_z);
    const auto guidOf = [](const std::shared_ptr<DoubleValueParameter>& parameter) {
        return parameter ? parameter->GetRunTimeGuid() : std::string();
    };
    cube->x_param_guid = guidOf(records_[0].parameter);
    cube->y_param_guid = guidOf(records_[1].parameter);
    cube->z_param_guid = guidOf(records_[2].parameter);
    cube->w_param_guid = guidOf(sizes_[0]);
    cube->d_param_guid = guidOf(sizes_[1]);
    cube->h_param_guid = guidOf(sizes_[2]);
    cube->z_angle_param_guid = guidOf(records_[3].parameter);
}

}  // namespace Quorvane::tools
