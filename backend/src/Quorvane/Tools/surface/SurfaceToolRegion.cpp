/*
 * Keeps a tool's optional box region in step across three places: the parameter group the user
 * edits, the cube dragger in the tool and the cached box_ that measuring reads. AddTo builds the
 * group, Cache turns its values into a dragger, and Follow copies the dragger's box back into
 * box_. Begin does that copy again once a run has anchored the cloud, so callers should read Box()
 * after it.
 */
#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"

namespace Quorvane::tools {

namespace {

// Seventh child of the group, present in the turned form only.
constexpr std::uint32_t kZAngleChild = 6;

std::shared_ptr<parameter::GroupParameter> GroupAt(const Tool::ParameterMap& inputs, std::uint32_t index) {
    return ToolReferenceChoice::TypedAs<parameter::GroupParameter>(ToolReferenceChoice::At(inputs, index));
}

}  // namespace

// Corner first, then sizes: an axis from -40 to 40 gives -20 and 40.
SurfaceToolRegion::Rectangle SurfaceToolRegion::MiddleHalf() {
    const auto box = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    return {box[0], box[1], box[2], box[3], box[4], box[5], 0.0};
}

void SurfaceToolRegion::ReadDefault() {
    box_ = MiddleHalf();
}

void SurfaceToolRegion::AddTo(Tool& tool) {
    box_ = MiddleHalf();
    const auto& b = box_;
    tool.GetInputParameters()[index_] =
        turned_ ? PointCloudParameterUtility::CreateAreaParameter(true, true, true, b.x_, b.y_, b.z_,
                                                                  b.size_x_, b.size_y_, b.size_z_, b.angle_)
                      ->group
                : PointCloudParameterUtility::CreateAreaParameter(true, true, true, b.x_, b.y_, b.z_,
                                                                  b.size_x_, b.size_y_, b.size_z_)
                      ->group;
}

// Fills why only when it returns false.
bool SurfaceToolRegion::IsSound(const Tool::ParameterMap& inputs, std::string& why) const {
    const auto group = GroupAt(inputs, index_);
    // An unticked region's values are not read.
    const bool ticked = group && group->IsCheckable() && group->IsChecked();
    if (!group || (ticked && !SurfaceParameters::HasBoxValues(group, turned_ ? 7U : 6U))) {
        why = std::string("the region group or one of its ") + (turned_ ? "seven" : "six") +
              " values is missing";
        return false;
    }
    return true;
}

void SurfaceToolRegion::Show(const Tool::ParameterMap& inputs) const {
    if (const auto group = GroupAt(inputs, index_)) {
        surface_parameters::ShowWhileChecked(*group);
    }
}

// HasBoxValues is tested first, so the children read below are there.
void SurfaceToolRegion::Cache(CommonPointCloudTool& tool) {
    const auto group = GroupAt(tool.GetInputParameters(), index_);
    used_ = group && group->IsCheckable() && group->IsChecked() &&
            SurfaceParameters::HasBoxValues(group, turned_ ? 7U : 6U);
    if (used_) {
        tool.AddOrUpdateCubeDraggerPrimitive(
            index_, SurfaceParameters::ShownName(*group), group->GetParameter(0), group->GetParameter(1),
            group->GetParameter(2), group->GetParameter(3), group->GetParameter(4), group->GetParameter(5),
            turned_ ? group->GetParameter(kZAngleChild) : nullptr);
        // Values that make no dragger measure the whole cloud rather than a
        // stale box.
        used_ = tool.IsCubeDraggerExisted(index_);
        // Must come after used_ is set, as Follow does nothing for an unused region.
        Follow(tool);
    }
    // Reached for an unticked region too, so a dragger made earlier is switched off.
    tool.EnableCubeDragger(index_, used_);
}

// Without a dragger box_ keeps its last values.
void SurfaceToolRegion::Follow(const CommonPointCloudTool& tool) {
    if (!used_ || !tool.IsCubeDraggerExisted(index_)) {
        return;
    }
    const auto& a = tool.GetCubeDraggerValidRect(index_);
    box_ = {a[0], a[1], a[2], a[3], a[4], a[5], turned_ ? a[kZAngleChild] : 0.0};
}

SurfaceToolRegion::Run SurfaceToolRegion::Begin(CommonPointCloudTool& tool, const Tool::MeshGroup& top,
                                                const Tool::MeshGroup& bottom) {
    auto run = SurfaceToolRun::Start(tool, top, bottom);
    // Otherwise the box stays as Cache or an earlier Follow left it.
    if (run.cloud && tool.IsAnchoringValid()) {
        Follow(tool);
    }
    return run;
}

}  // namespace Quorvane::tools
