#pragma once

#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"
#include "Quorvane/Tools/PointCloud/XYLine.h"
#include "Quorvane/Tools/framework/ValueHandle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
class StringListOneActiveValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

class Feature;
class Tool;

// The 3-D tools' hold on the values of a feature another tool publishes,
// bound from the feature-reference callbacks and read every run. The holds
// are weak: a feature dropped with its tool reads as unbound.

// A plane feature: x angle, y angle and distance.
class BoundPlane {
public:
    struct Reading {
        PlaneGeometry::Vector normal{0.0, 0.0, 1.0};
        double distance = 0.0;
        // The normal's length (1 up to rounding).
        double length = 1.0;
        // The three values in single precision (as used by Read).
        std::array<float, 3> values{};
    };
    // Null (or another kind of feature) unbinds.
    void Bind(const Feature* feature);
    bool IsBound() const;
    // Bound, with all three values in state 0.
    bool IsGood() const;
    // The plane with its angles and distance rounded to single precision;
    // none while unbound or for values the plane helper refuses.
    std::optional<Reading> Read() const;
    // The same from the values as stored (double precision), for the tools
    // that measure with the feature's own numbers.
    std::optional<Reading> ReadStored() const;
    // The angles and distance as stored (double precision); none while one of
    // the three values is missing.
    std::optional<PlaneGeometry::Angles> ReadAngles() const;

private:
    std::optional<Reading> ReadAs(bool single) const;

    std::array<DoubleValueHandle, 3> values_{};
};

// A 3-D point feature: x, y, z.
class BoundPoint3D {
public:
    void Bind(const Feature* feature);
    bool IsBound() const;
    // Bound, with all three values in state 0.
    bool IsGood() const;
    // The three coordinates; none while unbound or when one is not finite.
    std::optional<std::array<double, 3>> Read() const;
    // x and y alone; none while unbound or when one is not finite.
    std::optional<std::array<double, 2>> ReadXY() const;

private:
    std::array<DoubleValueHandle, 3> values_{};
};

// Whether the tool that published a feature is still in the job: the job's
// share list keeps a removed tool's feature alive until the next
// confluence, so a bound feature alone does not tell.
class FeatureOwner {
public:
    // The publishing tool's run-time GUID when the default job knows it,
    // else empty (nothing to check later).
    static std::string Of(const Feature* feature);
    static bool IsGone(const std::string& owner);
};

// A line feature: "is exist k", k and b. A line counts only when the values
// it uses are good (state 0) and finite: k and b for a sloped line, b (its
// X) for a line without slope.
class BoundLine {
public:
    void Bind(const Feature* feature);
    bool IsBound() const;
    std::optional<XYLine> Read() const;

private:
    BoolValueHandle exists_;
    DoubleValueHandle k_;
    DoubleValueHandle b_;
};

// A tool's feature choice list at an input index, or null.
struct FeatureChoice {
    static std::shared_ptr<parameter::StringListOneActiveValueParameter> List(const Tool& tool,
                                                                              std::uint32_t input);
};

// The value records of a tool's outputs and features as its runs write them.
class ResultValues {
public:
    // A new output group under the key, its value active or not and in
    // state 0; returns the value parameter.
    static std::shared_ptr<parameter::DoubleValueParameter> AddOutput(Tool& tool, std::uint32_t key,
                                                                      const std::string& name, bool active);
    // The value parameter of an output group, or null.
    static std::shared_ptr<parameter::DoubleValueParameter> OutputValue(const Tool& tool, std::uint32_t key);
    // The values of a tool's published feature while it is active; empty
    // handles otherwise.
    static std::vector<DoubleValueHandle> ActiveFeatureValues(const Tool& tool, std::uint32_t index,
                                                              std::uint32_t count);
    // A measured value: state 0, or state 1 with NaN when it is not finite.
    static void Write(DoubleValueRecord& record, double value);
    static void Write(parameter::DoubleValueParameter* parameter, double value);
    static void Write(const DoubleValueHandle& handle, double value);
    // No value: NaN with state 1.
    static void Invalidate(DoubleValueRecord& record);
    static void Invalidate(parameter::DoubleValueParameter* parameter);
    static void Invalidate(const DoubleValueHandle& handle);
    // State 1, the value left as it was.
    static void NotValid(parameter::DoubleValueParameter* parameter);
    static void NotValid(const DoubleValueHandle& handle);
    // A feature value standing for an output: its value, state and decision.
    static void CopyOutput(const DoubleValueHandle& target, const parameter::DoubleValueParameter* output);
    // The same without the decision: the feature keeps its own.
    static void CopyValueAndState(const DoubleValueHandle& target,
                                  const parameter::DoubleValueParameter* output);
};

}  // namespace Quorvane::tools
