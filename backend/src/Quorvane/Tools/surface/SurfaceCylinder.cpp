/*
 * Measures a cylinder's radius in two stages: FitCylinder::fitPlanes looks for the axis from small
 * local planes, then fitCylinder fits a circle. InitTool builds the inputs, CacheParamers copies
 * the counts into sampling_ and fetches radius_, and Vek has Measure work on those copies and
 * writes the result. CacheParamers therefore has to run after each parameter change and before
 * Vek.
 */
#include "Quorvane/Tools/surface/SurfaceCylinder.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FitCylinder.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <opencv2/core.hpp>

#include <array>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

using parameter::Int32ValueParameter;

// Paired by position with kCountNames and with the three members of sampling_, so a change of
// order must be made in all of them.
constexpr std::array<std::uint32_t, 3> kCountInputs{
    SurfaceCylinder::kSampleXInput, SurfaceCylinder::kSampleYInput, SurfaceCylinder::kWindowSizeInput};
constexpr std::array<const char*, 3> kCountNames{"Sample X", "Sample Y", "Window Size"};

// Null tells the caller that the index holds no usable count.
std::shared_ptr<Int32ValueParameter> CountAt(const Tool::ParameterMap& inputs, std::uint32_t index) {
    return ToolReferenceChoice::TypedAs<Int32ValueParameter>(ToolReferenceChoice::At(inputs, index));
}

}  // namespace

SurfaceCylinder::SurfaceCylinder(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Cylinder tool");
    SetShowNameIdentify("Surface Cylinder tool");
    region_.ReadDefault();
}

SurfaceCylinder::~SurfaceCylinder() = default;

// The check looks counts up by index, not by name. A Window Size stored at index 9 leaves index 4
// empty, and the tree is refused with "Window Size" named as missing.
bool SurfaceCylinder::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface cylinder tool",
                                     [this](const ParameterMap& inputs, std::string& why) {
                                         if (!region_.IsSound(inputs, why)) {
                                             return false;
                                         }
                                         for (std::size_t k = 0; k < kCountInputs.size(); ++k) {
                                             if (!CountAt(inputs, kCountInputs[k])) {
                                                 why = std::string("\"") + kCountNames[k] + "\" is missing";
                                                 return false;
                                             }
                                         }
                                         return true;
                                     });
}

// The order fixes the input keys: the base inputs come first, the region takes index 1 and the
// counts follow.
void SurfaceCylinder::InitTool() {
    CommonPointCloudTool::InitTool();
    region_.AddTo(*this);
    auto& inputs = GetInputParameters();
    for (const char* name : kCountNames) {
        auto count = ToolReferenceChoice::MakeNamed<Int32ValueParameter>(name);
        std::get<0>(count->Value()) = 3;
        count->SetUnitFlag("pts");
        // The key is the map's size before the insertion, so the counts land on 2, 3 and 4 only if
        // exactly two inputs are present when the loop starts.
        inputs[static_cast<std::uint32_t>(inputs.size())] = count;
    }
    ResultValues::AddOutput(*this, 0, "Radius", true);
}

void SurfaceCylinder::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    region_.Cache(*this);
    // Starts from the present values, so a count that cannot be found keeps its last setting.
    std::array<int, 3> counts{std::get<0>(sampling_), std::get<1>(sampling_), std::get<2>(sampling_)};
    for (std::size_t k = 0; k < kCountInputs.size(); ++k) {
        if (const auto count = CountAt(GetInputParameters(), kCountInputs[k])) {
            counts[k] = count->GetInt32Value();
        }
    }
    sampling_ = {counts[0], counts[1], counts[2]};
    radius_ = ResultValues::OutputValue(*this, 0);
}

void SurfaceCylinder::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    region_.Show(GetInputParameters());
}

void SurfaceCylinder::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    region_.Follow(*this);
}

double SurfaceCylinder::Measure(const scan::ScanPointCloudMesh& cloud) const {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // A step or window below one cell samples nothing: no radius rather
    // than a quiet substitute.
    if (std::get<0>(sampling_) < 1 || std::get<1>(sampling_) < 1 || std::get<2>(sampling_) < 1) {
        return kNone;
    }
    const auto& b = region_.Box();
    const FitCylinder::Region region{region_.IsUsed(),
                                     {b.x_, b.y_, b.z_, b.size_x_, b.size_y_, b.size_z_, b.angle_}};
    cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
    FitCylinder::Circle circle{{0.0, 0.0}, 0.0};
    bool found = false;
    // Result 1 means the rotation was found and the circle is fitted with it; result 2 uses the
    // fit that takes no rotation. With other results found stays false.
    switch (FitCylinder::fitPlanes(cloud, region, sampling_, rotation)) {
        case 1:
            found = FitCylinder::fitCylinder(cloud, region, rotation, circle);
            break;
        case 2:
            found = FitCylinder::fitCylinder(cloud, region, circle);
            break;
        default:
            break;
    }
    // A zero, negative or NaN radius fails the comparison and also ends as no radius.
    return found && circle.second > 0.0 ? circle.second : kNone;
}

// The returned status is that of region_.Begin. A cloud without a cylinder thus still returns its
// normal status, and only the state of the output tells that no radius was found.
std::int32_t SurfaceCylinder::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            // Failed anchoring discards the number, whereas the branch below keeps it.
            ResultValues::Invalidate(radius_.get());
        } else {
            // Last frame's radius stays, but never as this frame's.
            ResultValues::NotValid(radius_.get());
        }
        return run.status;
    }
    // Not finite reads as no radius (state 1).
    ResultValues::Write(radius_.get(), Measure(*run.cloud));
    return run.status;
}

}  // namespace Quorvane::tools
