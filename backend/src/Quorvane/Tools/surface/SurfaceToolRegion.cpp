#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/parameter/GroupParameter.h"

namespace Quorvane::tools {

namespace {

std::shared_ptr<parameter::GroupParameter> GroupAt(const Tool::ParameterMap& inputs, std::uint32_t index) {
    return ToolReferenceChoice::TypedAs<parameter::GroupParameter>(ToolReferenceChoice::At(inputs, index));
}

}  // namespace

SurfaceToolRegion::Rectangle SurfaceToolRegion::MiddleHalf() {
    const auto box = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    return {box[0], box[1], box[2], box[3], box[4], box[5], 0.0};
}

std::shared_ptr<parameter::GroupParameter> SurfaceToolRegion::MakeGroup(const Rectangle& box) {
    return PointCloudParameterUtility::CreateAreaParameter(true, true, true, box.x_, box.y_, box.z_,
                                                           box.size_x_, box.size_y_, box.size_z_, box.angle_)
        ->group;
}

bool SurfaceToolRegion::IsSound(const Tool::ParameterMap& inputs, std::uint32_t index, std::string& why) {
    if (!SurfaceParameters::HasBoxValues(GroupAt(inputs, index), 7)) {
        why = "the region group or one of its seven values is missing";
        return false;
    }
    return true;
}

void SurfaceToolRegion::Show(const Tool::ParameterMap& inputs) const {
    const auto group = GroupAt(inputs, index_);
    if (!group || !group->IsCheckable()) {
        return;
    }
    group->SetCollapsed(!group->IsChecked());
    for (const auto& [key, child] : group->GetParameters()) {
        if (child) {
            child->SetActive(group->IsChecked());
        }
    }
}

void SurfaceToolRegion::Cache(CommonPointCloudTool& tool) {
    const auto group = GroupAt(tool.GetInputParameters(), index_);
    used_ = group && group->IsCheckable() && group->IsChecked() && SurfaceParameters::HasBoxValues(group, 7);
    if (used_) {
        tool.AddOrUpdateCubeDraggerPrimitive(
            index_, SurfaceParameters::ShownName(*group), group->GetParameter(0), group->GetParameter(1),
            group->GetParameter(2), group->GetParameter(3), group->GetParameter(4), group->GetParameter(5),
            group->GetParameter(6));
        Refresh(tool);
    }
    tool.EnableCubeDragger(index_, used_);
}

void SurfaceToolRegion::Refresh(const CommonPointCloudTool& tool) {
    if (tool.IsCubeDraggerExisted(index_)) {
        const auto& a = tool.GetCubeDraggerValidRect(index_);
        box_ = {a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
    }
}

}  // namespace Quorvane::tools
