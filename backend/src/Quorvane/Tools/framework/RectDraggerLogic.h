#pragma once

#include "Quorvane/Tools/framework/ProfileAnchor.h"
#include "common/utility/IJsonConvertible.h"

#include <array>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::primitive {
class InteractivePrimitive;
}

namespace Quorvane::tools {

// One rectangular region of interest of a profile tool, defined by four
// double parameters of the tool (x, z, width, height). While anchored, the
// x (z) parameter holds the region's distance from the tool's x (z) anchor
// and every frame places the region at anchor minus offset. Held only by
// its tool, whose anchors it refers to; used on the thread that runs the
// job.
class RectDraggerLogic : public utility::IJsonConvertible {
public:
    using Rect = std::array<double, 4>;  // x, z, width, height

    RectDraggerLogic(ProfileAnchor& xAnchor, ProfileAnchor& zAnchor);

    // Takes the four parameters (all double-valued; another kind leaves the
    // region unchanged and reports false) and their current values as the
    // valid rectangle.
    bool UpdateParams(const std::shared_ptr<parameter::Parameter>& x, const std::shared_ptr<parameter::Parameter>& z,
                      const std::shared_ptr<parameter::Parameter>& width,
                      const std::shared_ptr<parameter::Parameter>& height);
    // Re-bases after a change of the parameters or of the bound sources.
    void DirtyUpdate();
    // Places the region for this frame; false when a bound source is not
    // usable.
    bool VekCall();
    void EnableRectDragger(bool enable) { enabled_ = enable; }
    bool IsEnabled() const { return enabled_; }
    const Rect& GetRectDraggerValidRect() const { return valid_rect_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // {"x_anchoring": {"anchoring", "offset"}, "z_anchoring": {...}}.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Both objects with their JSON types, else false and nothing changed;
    // the last values become the current parameter values.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // Fills the rectangle handle of the desktop program.
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitive>& handle) const;

private:
    struct Axis {
        Axis(ProfileAnchor& anchorOfTool, std::size_t rectIndex) : anchor(anchorOfTool), index(rectIndex) {}
        ProfileAnchor& anchor;
        std::size_t index;  // position in the valid rectangle
        bool anchoring = false;
        double offset = 0.0;
        double last = std::numeric_limits<double>::max();
        std::shared_ptr<parameter::DoubleValueParameter> parameter;
    };

    void DirtyUpdate(Axis& axis);
    void Place(Axis& axis);
    static double& ValueOf(parameter::DoubleValueParameter& parameter);

    Axis x_;
    Axis z_;
    std::shared_ptr<parameter::DoubleValueParameter> width_;
    std::shared_ptr<parameter::DoubleValueParameter> height_;
    Rect valid_rect_{0.0, 0.0, 0.0, 0.0};
    bool enabled_ = true;
    std::string name_;
};

}  // namespace Quorvane::tools
