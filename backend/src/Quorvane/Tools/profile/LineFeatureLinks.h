#pragma once

// How the line and feature tools hold the points and lines of other tools
// (through their feature references) and publish their own: live value
// handles, never copies, with the "valid" state of every value.

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// One value as read: the number and whether it is measured (state 0).
struct ReadValue {
    double value = kNoValue;
    bool good = false;
    bool bound = false;
};

inline ReadValue Read(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    if (record == nullptr) {
        return {};
    }
    return {std::get<1>(*record), *std::get<0>(*record) == 0, true};
}

// Value and state of one record; nothing when the handle is empty.
inline void Publish(const DoubleValueHandle& handle, double value, std::uint8_t valid, bool qualified) {
    if (auto* record = handle.Get()) {
        std::get<1>(*record) = value;
        *std::get<0>(*record) = valid;
        *std::get<2>(*record) = qualified;
    }
}

// Value, with the state and decision of the output it stands for.
inline void PublishAs(const DoubleValueHandle& target, double value, const DoubleValueHandle& source) {
    const auto* from = source.Get();
    Publish(target, value, from != nullptr ? *std::get<0>(*from) : 1, from != nullptr && *std::get<2>(*from));
}

// A line of another tool, bound by a feature-reference callback.
struct LineReference {
    DoubleValueHandle k;
    DoubleValueHandle b;
    BoolValueHandle has_slope;

    // Anything but a line feature clears the hold.
    void Bind(const Feature* feature) {
        *this = LineReference{};
        if (const auto* line = dynamic_cast<const LineFeature*>(feature)) {
            k = line->GetLineKValue();
            b = line->GetLineBValue();
            has_slope = line->GetIsExistK();
        }
    }
    bool IsBound() const { return k.IsBound() && b.IsBound(); }
    // A line without slope when its flag is bound and false.
    bool HasSlope() const {
        const bool* flag = has_slope.Get();
        return flag == nullptr || *flag;
    }
};

// A point of another tool, bound by a feature-reference callback.
struct PointReference {
    DoubleValueHandle x;
    DoubleValueHandle z;

    void Bind(const Feature* feature) {
        *this = PointReference{};
        if (const auto* point = dynamic_cast<const PointFeature*>(feature)) {
            x = point->GetPointXValue();
            z = point->GetPointZValue();
        }
    }
    bool IsBound() const { return x.IsBound() && z.IsBound(); }
};

// The tool's own line feature while it is active.
struct BoundLineFeature {
    BoolValueHandle has_slope;
    DoubleValueHandle k;
    DoubleValueHandle b;
    std::string guid;

    static BoundLineFeature Of(const Tool& tool, std::uint32_t index) {
        const auto found = tool.GetOutputFeatures().find(index);
        const auto line = found == tool.GetOutputFeatures().end()
                              ? nullptr
                              : std::dynamic_pointer_cast<LineFeature>(found->second);
        if (!line || !line->IsActive()) {
            return {};
        }
        return {line->GetIsExistK(), line->GetLineKValue(), line->GetLineBValue(), line->GetRunTimeGuid()};
    }
    bool IsBound() const { return k.IsBound(); }
    void SetHasSlope(bool value) const {
        if (bool* flag = has_slope.Get()) {
            *flag = value;
        }
    }
    // No line this frame.
    void Invalidate() const {
        SetHasSlope(false);
        Publish(k, kNoValue, 1, false);
        Publish(b, kNoValue, 1, false);
    }
};

}  // namespace Quorvane::tools
