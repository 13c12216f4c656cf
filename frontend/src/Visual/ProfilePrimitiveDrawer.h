#pragma once

// Draws a tool's display primitives into the profile plot that is open (x
// and z in millimetres): decides per primitive whether it shows (tool
// ownership, pin, job state), draws it by type, and fills the anchor record
// from the axis primitives.

#include <QVector>

#include <memory>
#include <string>

namespace Quorvane::primitive {
class Primitive;
}

namespace Quorvane::visual {

struct ProfileAnchor;

// The run-time GUIDs of the active tool and of the tool shown dynamically,
// one each for the program; the 2-D view's slots set them.
void SetProfileActiveToolGuid(const std::string& guid);
void SetProfileDynamicShowGuid(const std::string& guid);
const std::string& GetProfileActiveToolGuid();
const std::string& GetProfileDynamicShowGuid();

enum class PrimitivePass { kShapes, kMarkers, kTexts };

// Whether the primitive is drawn in the pass under job state `jobState`.
bool IsShownInPass(const primitive::Primitive& primitive, PrimitivePass pass, int jobState,
                   const std::string& activeGuid, const std::string& dynamicGuid);

// The job state of the scan parameters; none when its model is missing.
bool ReadJobState(int& jobState);

// Between BeginPlot and EndPlot of the profile plot.
void DrawToolPrimitives(QVector<std::shared_ptr<primitive::Primitive>> primitives, ProfileAnchor& anchor);
// Draws one primitive by type, whatever the visibility rules say.
void DrawPrimitive(const primitive::Primitive& primitive, ProfileAnchor& anchor);

}  // namespace Quorvane::visual
