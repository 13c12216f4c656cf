#pragma once

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/TrimmedCircleFit.h"

#include <array>
#include <cstdint>

namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::tools {

// Keys of the eight outputs of the circle crack and gap tools.
struct CircleCrackOutputKeys {
    enum Output : std::uint32_t {
        MiddleX = 0,
        MiddleZ,
        LeftX,
        LeftZ,
        RightX,
        RightZ,
        Width,
        Angle,
        OutputCount
    };
};

// The outputs the circle crack and gap tools share: their declaration, the
// result of one frame (middle, edges, width and direction from the centre),
// what is kept of it for the display, and the display itself. Used on the
// thread that runs the job.
class CircleCrackOutputs : public CircleCrackOutputKeys {
public:
    CircleCrackOutputs();

    // Outputs 0 .. 7, the middle offered for anchoring.
    static void Declare(Tool::ParameterMap& outputs);
    // After the tool's CacheParamers: value records and display state.
    void Cache(const Tool& tool);
    // No result this frame: every output NaN with state 1.
    void Fail();
    // Every output state 1, its value as it was.
    void MarkInvalid();
    // A result on the circle; edges and middle as seen from its centre.
    void Report(const TrimmedCircleFit::CircleValues& circle, const primitive::Point2d& middle,
                const primitive::Point2d& left, const primitive::Point2d& right);
    void Draw(primitive::PrimitiveBatch& batch, bool pinned) const;

    // Direction of the point seen from the centre, in degrees within [0, 360).
    static double DegreesFromCentre(double cx, double cz, double x, double z);

private:
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    // The last reported result.
    TrimmedCircleFit::CircleValues circle_;
    primitive::Point2d middle_{};
    primitive::Point2d left_{};
    primitive::Point2d right_{};
};

}  // namespace Quorvane::tools
