/*
 * Builds the parameter group that describes a box region, with an optional turn about z. The four
 * public forms pack their numbers into a Box and go through BuildArea, which fills the group child
 * by child and records where each value is stored. The area forms return that handle with its
 * pointers, while the interaction forms keep only the group.
 */
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"

#include <array>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::ParameterFactory;

namespace {

constexpr const char* kRegionName = "Region";
// The position in this table is the child's index in the group, and callers fetch children by that
// number, so reordering it changes what they read.
constexpr std::array<const char*, 7> kChildNames{"X", "Y", "Z", "Width", "Length", "Height", "Z Angle"};
constexpr std::size_t kZAngleChild = 6;

// Creates one child and returns the address of the number inside it. The index picks both the name
// and the place in the group, so it must be below 7.
double* AddChild(GroupParameter& group, std::uint32_t index, double value) {
    auto child = ParameterFactory::CreateParameterFromTypeT<DoubleValueParameter>();
    child->SetName(kChildNames[index]);
    child->SetShowNameIdentify(kChildNames[index]);
    child->SetActive(true);
    // This has to be a reference: a copy would leave the child without its value and the returned
    // pointer dangling.
    double& stored = std::get<1>(std::get<0>(child->Value()));
    stored = value;
    child->SetUnitFlag(index == kZAngleChild ? "\u00b0" : "mm");
    // The group's share of the child keeps the returned pointer valid once the local one is gone.
    group.AddParameter(child, index);
    return &stored;
}

}  // namespace

std::shared_ptr<PointCloudParameterUtility::AreaHandle> PointCloudParameterUtility::BuildArea(
    bool checkable, bool checked, bool expanded, const Box& box, const double* zAngle) {
    auto handle = std::make_shared<AreaHandle>();
    auto group = ParameterFactory::CreateParameterFromTypeT<GroupParameter>();
    group->SetName(kRegionName);
    group->SetShowNameIdentify(kRegionName);
    group->SetCheckable(checkable);
    group->SetChecked(checked);
    // The caller's flag says expanded but the group stores collapsed, hence the negation.
    group->SetCollapsed(!expanded);
    handle->x = AddChild(*group, 0, box.x);
    handle->y = AddChild(*group, 1, box.y);
    handle->z = AddChild(*group, 2, box.z);
    handle->width = AddChild(*group, 3, box.width);
    handle->length = AddChild(*group, 4, box.length);
    handle->height = AddChild(*group, 5, box.height);
    // A null pointer, not a zero angle, means no turn child: an angle of 0 still gives seven
    // children.
    if (zAngle != nullptr) {
        handle->z_angle = AddChild(*group, kZAngleChild, *zAngle);
    }
    // The move comes last because every AddChild call above still dereferences the local pointer.
    handle->group = std::move(group);
    return handle;
}

std::shared_ptr<PointCloudParameterUtility::AreaHandle> PointCloudParameterUtility::CreateAreaParameter(
    bool checkable, bool checked, bool expanded, double x, double y, double z, double width, double length,
    double height) {
    return BuildArea(checkable, checked, expanded, {x, y, z, width, length, height}, nullptr);
}

std::shared_ptr<PointCloudParameterUtility::AreaHandle> PointCloudParameterUtility::CreateAreaParameter(
    bool checkable, bool checked, bool expanded, double x, double y, double z, double width, double length,
    double height, double zAngle) {
    // The address of the by-value argument is enough, as BuildArea copies the number before it
    // returns.
    return BuildArea(checkable, checked, expanded, {x, y, z, width, length, height}, &zAngle);
}

std::shared_ptr<GroupParameter> PointCloudParameterUtility::CreateInteractionAreaParameter(
    bool checkable, bool checked, bool expanded, double x, double y, double z, double width, double length,
    double height) {
    // The handle dies with this statement, but the group is copied out first and lives on through
    // the returned pointer.
    return BuildArea(checkable, checked, expanded, {x, y, z, width, length, height}, nullptr)->group;
}

std::shared_ptr<GroupParameter> PointCloudParameterUtility::CreateInteractionAreaParameter(
    bool checkable, bool checked, bool expanded, double x, double y, double z, double width, double length,
    double height, double zAngle) {
    return BuildArea(checkable, checked, expanded, {x, y, z, width, length, height}, &zAngle)->group;
}

}  // namespace Quorvane::tools
