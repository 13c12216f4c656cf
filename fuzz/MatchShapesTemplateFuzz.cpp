// A match shapes template file as the tool reads it at construction: the
// text parsed into outline points, and points that were read written back
// and read again to the same outline.

#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Quorvane::MatchShapesPoints points;
    if (!Quorvane::ParseMatchShapesTemplate(text, points)) {
        if (!points.empty()) {
            std::abort();  // a refused file adds nothing
        }
        return 0;
    }
    if (points.size() < 3) {
        std::abort();  // fewer than three points are no template
    }
    Quorvane::MatchShapesPoints again;
    if (!Quorvane::ParseMatchShapesTemplate(Quorvane::MatchShapesTemplateText(points), again) ||
        again != points) {
        std::abort();  // what was read must write back readable
    }
    return 0;
}
