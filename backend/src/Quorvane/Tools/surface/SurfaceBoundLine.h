#pragma once

#include <array>
#include <string>

namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::tools {

// A yellow guide line of width 1 bound to one output (or feature) and
// following its pin flag, as the position and volume tools draw them;
// nothing for an end that is not finite.
struct SurfaceBoundLine {
    static void Add(primitive::PrimitiveBatch& batch, const std::array<float, 3>& start,
                    const std::array<float, 3>& end, const std::string& targetGuid, bool pin,
                    bool arrows = false);
};

}  // namespace Quorvane::tools
