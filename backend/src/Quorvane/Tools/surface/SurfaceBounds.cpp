/*
 * Measures the bounding box of a cloud's points within a region and publishes ten numbers about
 * it. InitTool builds the inputs and outputs, CacheParamers copies the chosen keys and the output
 * pointers into members, and Vek computes the box and writes the outputs. Drawing works from those
 * outputs and from the corners that Vek kept, so it shows what was last stored and not a new
 * measurement. The output key ties everything together: names, tags, values and drawing all index
 * by it.
 */
#include "Quorvane/Tools/surface/SurfaceBounds.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudBoundingBox.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;

// The position in this list is the output key. The value array in Vek follows the same order, and
// the drawing reads 2 for Z, 6 for Width, 7 for Length and 9 for Angle, so a moved entry has to
// move in all of them.
constexpr std::array<const char*, SurfaceBounds::kOutputCount> kBoundsOutputs{
    "X", "Y", "Z", "Gravity X", "Gravity Y", "Gravity Z", "Width", "Length", "Height", "Angle"};
// Only X, Y and Z carry a tag; InitTool stops tagging at the end of this array.
constexpr std::array<std::uint64_t, 3> kBoundsTags{0x1000, 0x2000, 0x4000};

std::shared_ptr<Int32ListOneActiveValueParameter> MakeList(const std::string& name,
                                                           const std::array<const char*, 2>& items,
                                                           std::int32_t active) {
    auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>(name);
    // The keys 0 and 1 are later cast straight to the enumerations of CloudBoundingBox, so the
    // order of the two items carries meaning.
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
    // An unticked region's values are not read.
    const bool ticked = region->IsCheckable() && region->IsChecked();
    // The tick sits in the loop condition: with an unticked region no child is looked at, and a
    // tree that lacks values still passes.
    for (std::uint32_t child = 0; ticked && child < 7; ++child) {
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
    region_.ReadDefault();
}

SurfaceBounds::~SurfaceBounds() = default;

bool SurfaceBounds::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface bounds tool", BoundsTreeIsSound);
}

void SurfaceBounds::InitTool() {
    CommonPointCloudTool::InitTool();
    // Each input takes the next free index. The region has to land on 1, the type on 2 and the
    // direction on 3, as the constants in the class say, so these three additions must keep their
    // order.
    region_.AddTo(*this);
    auto& inputs = GetInputParameters();
    inputs[static_cast<std::uint32_t>(inputs.size())] = MakeList("Type", {"Regular", "Rotate"}, box_type_);
    inputs[static_cast<std::uint32_t>(inputs.size())] =
        MakeList("Angle Direction", {"Up", "Down"}, angle_direction_);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        // Only the first output, X, starts active; the others have to be switched on.
        const auto value = ResultValues::AddOutput(*this, key, kBoundsOutputs[key], key == 0);
        if (value && key < kBoundsTags.size()) {
            value->SetTag(kBoundsTags[key]);
        }
    }
}

// Vek and the drawing use only these cached members, so a changed list has no effect until this
// has run. A missing list leaves the member at its last key.
void SurfaceBounds::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    region_.Cache(*this);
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
    region_.Show(GetInputParameters());
}

void SurfaceBounds::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    region_.Follow(*this);
}

void SurfaceBounds::InvalidateOutputs() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

void SurfaceBounds::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

// Gives the stored number whatever its validity, and NaN only when there is no output. After a
// frame without a cloud this is still the previous frame's value.
double SurfaceBounds::OutputValue(std::uint32_t key) const {
    const auto& output = outputs_[key];
    return output ? std::get<1>(std::get<0>(output->Value())) : std::numeric_limits<double>::quiet_NaN();
}

std::int32_t SurfaceBounds::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    if (!run.cloud) {
        // Failed anchoring wipes the values, since the region's place is unknown. Other reasons
        // for having no cloud, such as no input, take the milder path below.
        if (run.status == kPointCloudStatusAnchoringFailed) {
            InvalidateOutputs();
        } else {
            // Last frame's values stay, but never as this frame's.
            MarkOutputsNotValid();
        }
        return run.status;
    }
    const std::int32_t status = run.status;
    CloudBoundingBox box;
    // With the region off no limits are set, and the box is taken over the whole cloud.
    if (region_.IsUsed()) {
        box.setTurnedCloudRoi(region_.Box());
    }
    box.setBoundingBoxType(static_cast<CloudBoundingBox::BoundingBoxType>(box_type_));
    box.setVectorYOrientation(static_cast<CloudBoundingBox::VectorZOrientation>(angle_direction_));
    // No box, for example because the region holds no points, wipes the outputs but still returns
    // the status of the run, which can be 0. Callers have to look at the outputs' validity as
    // well.
    if (!box.compute(*run.cloud)) {
        InvalidateOutputs();
        return status;
    }
    CloudBoundingBox::BoundingBoxOutPut out;
    std::vector<cv::Point2f> corners;
    box.getOutput(out, corners);
    // The corners are replaced only after a successful computation, together with the outputs they
    // belong to.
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
        // With Down the angle is 180 degrees higher, so it is brought back before the comparison:
        // 270 becomes 90, which means that the long side runs along Y.
        if (angle_direction_ == CloudBoundingBox::Down) {
            a -= 180.0F;
        }
        const auto width = static_cast<float>(OutputValue(6));
        const auto length = static_cast<float>(OutputValue(7));
        // At 90 degrees the length lies along Y, so the half extent in X is half the width. For a
        // width of 2 and a length of 10 that gives hx 1 and hy 5.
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
