#pragma once

#include <memory>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

// The "Region" group of a 3-D tool: the box's lowest corner (X, Y, Z), its
// size (Width, Length, Height) and, in the forms with it, its "Z Angle".
class PointCloudParameterUtility {
public:
    // A plain region with direct pointers to its child values; they stay
    // valid while the group lives.
    struct AreaHandle {
        std::shared_ptr<parameter::GroupParameter> group;
        double* x = nullptr;
        double* y = nullptr;
        double* z = nullptr;
        double* width = nullptr;
        double* length = nullptr;
        double* height = nullptr;
        double* z_angle = nullptr;  // null in the form without z angle
    };

    struct Box {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double width = 0.0;
        double length = 0.0;
        double height = 0.0;
    };

    static std::shared_ptr<AreaHandle> CreateAreaParameter(bool checkable, bool checked, bool expanded,
                                                           double x, double y, double z, double width,
                                                           double length, double height);
    static std::shared_ptr<AreaHandle> CreateAreaParameter(bool checkable, bool checked, bool expanded,
                                                           double x, double y, double z, double width,
                                                           double length, double height, double zAngle);
    static std::shared_ptr<parameter::GroupParameter> CreateInteractionAreaParameter(
        bool checkable, bool checked, bool expanded, double x, double y, double z, double width,
        double length, double height);
    static std::shared_ptr<parameter::GroupParameter> CreateInteractionAreaParameter(
        bool checkable, bool checked, bool expanded, double x, double y, double z, double width,
        double length, double height, double zAngle);

private:
    static std::shared_ptr<AreaHandle> BuildArea(bool checkable, bool checked, bool expanded, const Box& box,
                                                 const double* zAngle);
};

}  // namespace Quorvane::tools
