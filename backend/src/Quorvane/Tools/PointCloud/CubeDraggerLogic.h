#pragma once

#include "Quorvane/Tools/framework/ProfileAnchor.h"
#include "common/utility/IJsonConvertible.h"

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::primitive {
class InteractivePrimitive;
}

namespace Quorvane::tools {

// One box region of a 3-D tool, bound to seven double parameters of the
// tool (x, y, z, width, length, height, optional z angle). While anchored
// on an axis, that parameter holds the region's position relative to the
// tool's anchor of the axis, and every run places the region at anchor
// minus offset. The z-angle anchor moves the "Z Angle" parameter; a region
// without one ignores it. Held only by its tool, whose anchors it refers
// to; used on the thread that runs the job.
class CubeDraggerLogic : public utility::IJsonConvertible {
public:
    // x, y, z (the lowest corner), width, length, height, z angle.
    using Area = std::array<double, 7>;
    using Box = std::array<double, 6>;
    // x, y, z and z angle anchors of the tool.
    using Anchors = std::array<ProfileAnchor, 4>;

    explicit CubeDraggerLogic(Anchors& anchors);

    // Takes the parameters (the z angle may be empty) and their values as
    // the valid area. A parameter that is not a double value leaves the
    // region unchanged and answers false.
    bool UpdateParams(const std::shared_ptr<parameter::Parameter>& x,
                      const std::shared_ptr<parameter::Parameter>& y,
                      const std::shared_ptr<parameter::Parameter>& z,
                      const std::shared_ptr<parameter::Parameter>& w,
                      const std::shared_ptr<parameter::Parameter>& d,
                      const std::shared_ptr<parameter::Parameter>& h,
                      const std::shared_ptr<parameter::Parameter>& zAngle);
    // Places the region for this run; false when a bound x, y or z anchor
    // has no usable value.
    bool VekCall();
    // Re-bases after a change of the parameters or of the bound anchors.
    void DirtyUpdate();
    void EnableCubeDragger(bool enable) { enabled_ = enable; }
    bool IsEnabled() const { return enabled_; }
    const Area& GetCubeDraggerValidArea() const { return valid_area_; }
    bool IsAnchoring(std::size_t axis) const { return records_[axis].anchoring; }
    double GetOffset(std::size_t axis) const { return records_[axis].offset; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // {"x_anchoring", "y_anchoring", "z_anchoring", "z_angle_anchoring"},
    // each {"anchoring", "offset"}.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // All four records of their JSON types, else false and nothing changed.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitive>& handle) const;

    static constexpr std::size_t kZAngleIndex = 6;

private:
    struct Record {
        Record(ProfileAnchor& anchorOfTool, std::size_t areaIndex) : anchor(anchorOfTool), index(areaIndex) {}
        ProfileAnchor& anchor;
        std::size_t index;  // position in the valid area
        bool anchoring = false;
        double offset = 0.0;
        double cached = std::numeric_limits<double>::max();
        std::shared_ptr<parameter::DoubleValueParameter> parameter;
    };

    void Place(Record& record);
    void DirtyUpdate(Record& record);
    static double& ValueOf(parameter::DoubleValueParameter& parameter);

    std::array<Record, 4> records_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, 3> sizes_;  // w, d, h
    Area valid_area_{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    bool enabled_ = true;
    bool enabled_last_seen_ = true;
    std::string name_;
};

}  // namespace Quorvane::tools
