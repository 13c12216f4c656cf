#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"

namespace Quorvane::tools {

namespace {

constexpr std::uint32_t kZAngleChild = 6;

std::shared_ptr<parameter::GroupParameter> RegionGroup(const Tool::ParameterMap& inputs) {
    return ToolReferenceChoice::TypedAs<parameter::GroupParameter>(
        ToolReferenceChoice::At(inputs, SurfaceToolRegion::kInput));
}

}  // namespace

void SurfaceToolRegion::ReadDefault() {
    if (setting::CoreSettingManager::IsStartedUp() && !setting::CoreSettingManager::IsDestroyed()) {
        area_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    }
}

void SurfaceToolRegion::AddTo(Tool& tool) {
    area_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    const auto& a = area_;
    auto& inputs = tool.GetInputParameters();
    const auto index = static_cast<std::uint32_t>(inputs.size());
    inputs[index] = turned_ ? PointCloudParameterUtility::CreateAreaParameter(true, true, true, a[0], a[1],
                                                                              a[2], a[3], a[4], a[5], 0.0)
                                  ->group
                            : PointCloudParameterUtility::CreateAreaParameter(true, true, true, a[0], a[1],
                                                                              a[2], a[3], a[4], a[5])
                                  ->group;
}

void SurfaceToolRegion::Cache(CommonPointCloudTool& tool) {
    const auto group = RegionGroup(tool.GetInputParameters());
    used_ = group && group->IsCheckable() && group->IsChecked();
    if (used_) {
        tool.AddOrUpdateCubeDraggerPrimitive(
            kDragger, SurfaceParameters::ShownName(*group), group->GetParameter(0), group->GetParameter(1),
            group->GetParameter(2), group->GetParameter(3), group->GetParameter(4), group->GetParameter(5),
            turned_ ? group->GetParameter(kZAngleChild) : nullptr);
        // Values the loader let through but that make no dragger measure
        // the whole cloud rather than throwing in a run.
        used_ = tool.IsCubeDraggerExisted(kDragger);
        Follow(tool);
    }
    if (tool.IsCubeDraggerExisted(kDragger)) {
        tool.EnableCubeDragger(kDragger, used_);
    }
}

void SurfaceToolRegion::Update(const Tool& tool) {
    const auto group = RegionGroup(tool.GetInputParameters());
    if (!group || !group->IsCheckable()) {
        return;
    }
    group->SetCollapsed(!group->IsChecked());
    for (const auto& [index, child] : group->GetParameters()) {
        if (child) {
            child->SetActive(group->IsChecked());
        }
    }
}

void SurfaceToolRegion::Follow(const CommonPointCloudTool& tool) {
    if (!used_ || !tool.IsCubeDraggerExisted(kDragger)) {
        return;
    }
    area_ = tool.GetCubeDraggerValidRect(kDragger);
    if (!turned_) {
        area_[kZAngleChild] = 0.0;
    }
}

SurfaceToolRegion::Run SurfaceToolRegion::Begin(CommonPointCloudTool& tool, const Tool::MeshGroup& top,
                                                const Tool::MeshGroup& bottom) {
    tool.SetResult(kPointCloudStatusOk);
    const auto clouds = tool.GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        tool.SetResult(kPointCloudStatusNoInput);
        return {nullptr, kPointCloudStatusNoInput};
    }
    const std::int32_t status = tool.CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        return {nullptr, status};
    }
    if (tool.IsAnchoringValid()) {
        Follow(tool);
    }
    return {clouds.front(), status};
}

bool SurfaceToolRegion::IsSound(const Tool::ParameterMap& inputs, std::string& why) const {
    if (!SurfaceParameters::HasBoxValues(RegionGroup(inputs), turned_ ? 7U : 6U)) {
        why = "the region group or one of its values is missing";
        return false;
    }
    return true;
}

}  // namespace Quorvane::tools
