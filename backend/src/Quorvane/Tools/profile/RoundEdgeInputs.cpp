/*
 * Builds the parameter group of a rounded edge, reads it back into the struct and copies the
 * result into a search's parameters. MakeGroup, Read and ApplyTo share one numbering: child n of
 * the group is values[n] for n from 0 to 5, so a change of order has to be made in all three.
 */
#include "Quorvane/Tools/profile/RoundEdgeInputs.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"

namespace Quorvane::tools {

std::shared_ptr<parameter::GroupParameter> RoundEdgeInputs::MakeGroup(const char* name,
                                                                      const DefaultKeys& keys,
                                                                      const DisplayRange& range) const {
    auto group = MakeNamedParameter<parameter::GroupParameter>(name);
    auto voidWidth = edge::MakeFloat("Max Void Width", 0.0F, "mm");
    // The upper limit is the height of the display range: with z from -10 to 10 the width may run
    // from 0 to 20 mm.
    edge::SetFloatRange(*voidWidth, 0.0F, static_cast<float>(range.z_max - range.z_min));
    group->AddParameter(voidWidth, 0);
    group->AddParameter(edge::MakeFloat("Max Void Depth", 0.0F, "mm"), 1);
    group->AddParameter(edge::MakeFloat("Surface Width", edge::DeviceDefault(keys.surface_width, 5.0F), "mm"),
                        2);
    group->AddParameter(
        edge::MakeFloat("Surface Offset", edge::DeviceDefault(keys.surface_offset, 2.0F), "mm"), 3);
    group->AddParameter(
        edge::MakeFloat("Nominal Radius", edge::DeviceDefault(keys.nominal_radius, 2.0F), "mm"), 4);
    auto angle = edge::MakeFloat("Edge Angle", 90.0F, "°");
    edge::SetFloatRange(*angle, 0.0F, 90.0F);
    group->AddParameter(angle, 5);
    group->AddParameter(edge::MakeList("Edge Type", {"Tangent", "Corner"}, edge_type), kEdgeTypeChild);
    return group;
}

std::shared_ptr<parameter::Parameter> RoundEdgeInputs::Read(
    const std::shared_ptr<parameter::Parameter>& group) {
    for (std::uint32_t child = 0; child < values.size(); ++child) {
        values[child] = edge::FloatOf(edge::ChildOf(group, child), values[child]);
    }
    edge_type = edge::KeyOf(edge::ChildOf(group, kEdgeTypeChild), edge_type);
    // Of the region, just the switch is kept here; its rectangle is left to the caller, which gets
    // the child itself.
    auto region = edge::ChildOf(group, kRegionChild);
    region_in_use = edge::IsSwitchedOn(region);
    return region;
}

void RoundEdgeInputs::ApplyTo(FindRoundCorner::RoundCornerParam& param) const {
    param.max_void_width = values[0];
    param.max_void_depth = values[1];
    param.surface_width = values[2];
    param.surface_offset = values[3];
    param.nominal_radius = values[4];
    param.edge_angle = values[5];
    param.edge_type = edge_type;
}

}  // namespace Quorvane::tools
