#include "Quorvane/Tools/surface/SurfaceBounds.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudBoundingBox.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/primitive/PrimitiveBatch.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;

constexpr std::array<const char*, SurfaceBounds::kOutputCount> kBoundsOutputs{
    "X", "Y", "Z", "Gravity X", "Gravity Y", "Gravity Z", "Width", "Length", "Height", "Angle"};
constexpr std::array<std::uint64_t, 3> kBoundsTags{0x1000, 0x2000, 0x4000};

std::shared_ptr<Int32ListOneActiveValueParameter> MakeList(const std::string& name,
                                                           const std::array<const char*, 2>& items,
                                                           std::int32_t active) {
    auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>(name);
    for (std::int32_t key = 0; key < 2; ++key) {
        list->AddListValue(key, items[key], std::string(" ") + items[key]);
    }
    list->ActiveListItemByKey(active);
    return list;
}

std::shared_ptr<GroupParameter> RegionGroup(const Tool::ParameterMap& inputs) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(
        ToolReferenceChoice::At(inputs, SurfaceBounds::kRegionInput));
}

std::shared_ptr<Int32ListOneActiveValueParameter> ListAt(const Tool::ParameterMap& inputs,
                                                         std::uint32_t index) {
    return ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(
        ToolReferenceChoice::At(inputs, index));
}

// The region group with its seven values and both lists.
bool BoundsTreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    const auto region = RegionGroup(inputs);
    if (!region) {
        why = "the region group is missing";
        return false;
    }
    for (std::uint32_t child = 0; child < 7; ++child) {
        if (!std::dynamic_pointer_cast<DoubleValueParameter>(region->GetParameter(child))) {
            why = "region value " + std::to_string(child) + " is missing";
            return false;
        }
    }
    if (!ListAt(inputs, SurfaceBounds::kTypeInput) || !ListAt(inputs, SurfaceBounds::kDirectionInput)) {
        why = "a list is missing";
        return false;
    }
    return true;
}

}  // namespace

SurfaceBounds::SurfaceBounds(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Bounds 1 tool");
    SetShowNameIdentify("Surface Bounds 1 tool");
    // The catalogue makes a tool of every kind before the settings may run;
    // such a tool's region is set up by InitTool.
    if (!setting::CoreSettingManager::IsStartedUp() || setting::CoreSettingManager::IsDestroyed()) {
        return;
    }
    region_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
}

SurfaceBounds::~SurfaceBounds() = default;

bool SurfaceBounds::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface bounds tool", BoundsTreeIsSound);
}

void SurfaceBounds::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const double x = 0.75 * area.x_from + 0.25 * area.x_to;
    const double y = 0.75 * area.y_from + 0.25 * area.y_to;
    const double z = 0.75 * area.z_from + 0.25 * area.z_to;
    inputs[static_cast<std::uint32_t>(inputs.size())] =
        PointCloudParameterUtility::CreateAreaParameter(
            true, true, true, x, y, z, (area.x_to - area.x_from) / 2.0, (area.y_to - area.y_from) / 2.0,
            (area.z_to - area.z_from) / 2.0, 0.0)
            ->group;
    inputs[static_cast<std::uint32_t>(inputs.size())] = MakeList("Type", {"Regular", "Rotate"}, box_type_);
    inputs[static_cast<std::uint32_t>(inputs.size())] =
        MakeList("Angle Direction", {"Up", "Down"}, angle_direction_);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        const auto value = ResultValues::AddOutput(*this, key, kBoundsOutputs[key], key == 0);
        if (value && key < kBoundsTags.size()) {
            value->SetTag(kBoundsTags[key]);
        }
    }
}

void SurfaceBounds::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto group = RegionGroup(GetInputParameters());
    region_enabled_ = group && group->IsCheckable() && group->IsChecked();
    if (region_enabled_) {
        const std::string name =
            group->GetShowNameIdentify().empty() ? group->GetName() : group->GetShowName();
        AddOrUpdateCubeDraggerPrimitive(
            kRegionDragger, name, group->GetParameter(0), group->GetParameter(1), group->GetParameter(2),
            group->GetParameter(3), group->GetParameter(4), group->GetParameter(5), group->GetParameter(6));
        // A region the loader let through but that makes no dragger measures
        // the whole cloud rather than throwing.
        if (IsCubeDraggerExisted(kRegionDragger)) {
            region_ = GetCubeDraggerValidRect(kRegionDragger);
        } else {
            region_enabled_ = false;
        }
    }
    if (IsCubeDraggerExisted(kRegionDragger)) {
        EnableCubeDragger(kRegionDragger, region_enabled_);
    }
    if (const auto type = ListAt(GetInputParameters(), kTypeInput)) {
        box_type_ = static_cast<std::uint8_t>(type->GetActiveItemKey().second);
    }
    if (const auto direction = ListAt(GetInputParameters(), kDirectionInput)) {
        angle_direction_ = static_cast<std::uint8_t>(direction->GetActiveItemKey().second);
    }
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
}

void SurfaceBounds::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    const auto group = RegionGroup(GetInputParameters());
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

void SurfaceBounds::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    if (region_enabled_ && IsCubeDraggerExisted(kRegionDragger)) {
        region_ = GetCubeDraggerValidRect(kRegionDragger);
    }
}

void SurfaceBounds::InvalidateOutputs() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

double SurfaceBounds::OutputValue(std::uint32_t key) const {
    const auto& output = outputs_[key];
    return output ? std::get<1>(std::get<0>(output->Value())) : std::numeric_limits<double>::quiet_NaN();
}

std::int32_t SurfaceBounds::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        InvalidateOutputs();
        return status;
    }
    if (region_enabled_ && IsAnchoringValid() && IsCubeDraggerExisted(kRegionDragger)) {
        region_ = GetCubeDraggerValidRect(kRegionDragger);
    }
    CloudBoundingBox box;
    if (region_enabled_) {
        box.setTurnedCloudRoi(
            {region_[0], region_[1], region_[2], region_[3], region_[4], region_[5], region_[6]});
    }
    box.setBoundingBoxType(static_cast<CloudBoundingBox::BoundingBoxType>(box_type_));
    box.setVectorYOrientation(static_cast<CloudBoundingBox::VectorZOrientation>(angle_direction_));
    if (!box.compute(*clouds.front())) {
        InvalidateOutputs();
        return status;
    }
    CloudBoundingBox::BoundingBoxOutPut out;
    std::vector<cv::Point2f> corners;
    box.getOutput(out, corners);
    corners_.clear();
    for (const auto& corner : corners) {
        corners_.push_back({corner.x, corner.y});
    }
    const std::array<double, kOutputCount> values{out.centerX,   out.centerY,   out.centerZ, out.centroidX,
                                                  out.centroidY, out.centroidZ, out.width,   out.length,
                                                  out.height,    out.angle};
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    return status;
}

bool SurfaceBounds::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = CommonPointCloudTool::UpdatePrimitiveBatch(batch);
    if (!drawn || !batch) {
        return drawn;
    }
    const auto z = static_cast<float>(OutputValue(2));
    const auto line = [&](float x0, float y0, float x1, float y1) {
        CloudToolDrawing::AddLine(*batch, {x0, y0, z}, {x1, y1, z}, 1, 0, GetRunTimeGuid());
    };
    if (box_type_ == CloudBoundingBox::Regular) {
        float a = static_cast<float>(OutputValue(9));
        if (angle_direction_ == CloudBoundingBox::Down) {
            a -= 180.0F;
        }
        const auto width = static_cast<float>(OutputValue(6));
        const auto length = static_cast<float>(OutputValue(7));
        const float hx = a >= 90.0F ? width / 2.0F : length / 2.0F;
        const float hy = a >= 90.0F ? length / 2.0F : width / 2.0F;
        const auto x = static_cast<float>(OutputValue(0));
        const auto y = static_cast<float>(OutputValue(1));
        line(x + hx, y + hy, x - hx, y + hy);
        line(x + hx, y + hy, x + hx, y - hy);
        line(x - hx, y - hy, x + hx, y - hy);
        line(x - hx, y - hy, x - hx, y + hy);
    } else if (box_type_ == CloudBoundingBox::Rotated && corners_.size() >= 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            const Corner& p = corners_[k];
            const Corner& q = corners_[(k + 1) % 4];
            line(p[0], p[1], q[0], q[1]);
        }
    }
    return drawn;
}

}  // namespace Quorvane::tools
