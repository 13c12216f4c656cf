#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace Quorvane::tools {

// The per-frame construction of the feature create tool: from the values of
// up to three referenced features, one result point with three direction
// angles and the tool's own point, line, circle and equation line. Plain
// numbers in, plain numbers out; the tool reads and writes the parameters.
namespace feature_creation {

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

enum CreationMode : std::uint8_t {
    LineFromTwoPoints = 0,
    PerpendicularLineFromPointAndLine = 1,
    ParallelLineFromPointAndLine = 2,
    CircleFromPoints = 3,
    PointFromLineAndCircle = 4,
    PointFromLineAndLine = 5,
    PointOnly = 6,
    LineOnly = 7,
};

enum IntersectionDirection : std::uint8_t { Upper = 0, Middle = 1, Lower = 2 };

// A value and whether it is good (its state is 0).
struct Value {
    double value = kNotANumber;
    bool good = false;
};

struct Point {
    Value x;
    Value z;
};

// z = k x + b; a line without slope is the vertical line at the centre of
// the X measuring range, its k and b carry no position.
struct Line {
    bool has_slope = false;
    Value k;
    Value b;
};

struct Circle {
    Value center_x;
    Value center_z;
    Value radius;
};

// What the reference slots hold this frame; an empty slot (or one of the
// other kind) is absent.
struct References {
    std::optional<Point> point1;
    std::optional<Line> line1;
    std::optional<Point> point2;
    std::optional<Line> line2;
    std::optional<Circle> circle2;
    std::optional<Point> point3;
};

struct MeasuringRange {
    double x_min = 0.0;
    double x_max = 0.0;
    double z_min = 0.0;
    double z_max = 0.0;
    double XCentre() const { return (x_min + x_max) / 2.0; }
    double ZCentre() const { return (z_min + z_max) / 2.0; }
};

struct Settings {
    std::uint8_t mode = LineFromTwoPoints;
    std::uint8_t direction = Upper;
    bool auto_line = false;
    double a = 1.0;
    double b = 1.0;
    double c = 1.0;
    // The first profile's decoding offsets; the circle fit works around them.
    double shift_x = 0.0;
    double shift_z = 0.0;
};

// Indexes of the six outputs.
enum Output : std::uint8_t { X = 0, Y = 1, Z = 2, XAngle = 3, YAngle = 4, ZAngle = 5, OutputCount = 6 };

struct Outcome {
    bool measured = false;
    // The six outputs, NaN when not measured. A failed frame keeps the
    // outputs' earlier values (marked not measured) when
    // keep_output_values is set, else writes these NaN.
    double outputs[OutputCount] = {kNotANumber, kNotANumber, kNotANumber,
                                   kNotANumber, kNotANumber, kNotANumber};
    bool keep_output_values = true;
    // The display copy: result angles are left as they were when
    // write_result_angles is false; the radius when write_circle_radius is.
    bool write_result_angles = true;
    double result_angles[3] = {kNotANumber, kNotANumber, kNotANumber};
    bool write_circle_radius = false;
    double circle_radius = kNotANumber;
    // The tool's features: the mode's shapes, or the placeholder (centre of
    // the measuring range, a line without slope) when its condition fails.
    // point_from_outputs: the point takes the decision of outputs X and Z.
    Point point;
    bool point_from_outputs = false;
    Line line;
    Circle circle;
    // Set when the equation line is switched on.
    std::optional<Line> auto_line;
};

// One frame's construction for the settings' mode. A mode outside 0..7
// measures nothing.
Outcome CreateFeatures(const References& references, const Settings& settings, const MeasuringRange& range);

// The line a x + b z + c = 0 as a feature line (without slope when b is 0).
Line EquationLine(double a, double b, double c);

// Degrees of an angle in radians, with the factor the outputs use.
inline double Degrees(double radians) {
    return radians * 57.29577951308232;
}

}  // namespace feature_creation
}  // namespace Quorvane::tools
