/*
 * Fits a sphere to each frame's cloud and carries the five numbers of the fit to the output
 * parameters, to two features and to the drawing. CacheParamers has to run first, because it fills
 * the output pointers and feature handles that the later steps write through. Vek then stores a
 * result twice, in the outputs and in drawn_, and PostVek copies the outputs on into the feature
 * slots. The drawing takes its positions from drawn_ but asks the outputs whether those numbers
 * still count, so both must be kept in step.
 */
#include "Quorvane/Tools/surface/SurfaceSphere.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Indexed by Output, like kSphereTextTags, outputs_ and the values in Vek. A new output needs its
// entry at the same position in each of them; a missing initialiser here would leave a null name.
constexpr std::array<const char*, SurfaceSphere::kOutputCount> kSphereOutputs{
    "Center X", "Center Y", "Center Z", "Radius", "Standard Deviation"};
constexpr std::array<const char*, SurfaceSphere::kOutputCount> kSphereTextTags{
    "X:", "Y:", "Z:", "Radius:", "Std:"};
// Covers the centre coordinates alone. InitTool compares the key with this array's size, so Radius
// (3) and Deviation (4) stay untagged.
constexpr std::array<std::uint64_t, 3> kSphereTags{0x1000, 0x2000, 0x4000};

// State 0 means the output has a value. A null pointer counts as having none, which is how
// outputs_ starts out before CacheParamers fills it.
bool HoldsValue(const std::shared_ptr<DoubleValueParameter>& output) {
    return output && output->GetValid() == 0;
}

CloudToolDrawing::Point PointOf(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

SurfaceSphere::SurfaceSphere(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface sphere tool");
    SetShowNameIdentify("Surface sphere tool");
    region_.ReadDefault();
    // The member initialiser leaves zeros, which would pass the finite test as a sphere at the
    // origin; NaN says that there is no result yet.
    drawn_.fill(kNaN);
}

SurfaceSphere::~SurfaceSphere() = default;

bool SurfaceSphere::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(
        *this, value, "surface sphere tool",
        [this](const ParameterMap& inputs, std::string& why) { return region_.IsSound(inputs, why); });
}

void SurfaceSphere::InitTool() {
    CommonPointCloudTool::InitTool();
    region_.AddTo(*this);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        // The last argument is true for Center X alone, the one output that is active on a new
        // tool.
        const auto value = ResultValues::AddOutput(*this, key, kSphereOutputs[key], key == CenterX);
        if (value && key < kSphereTags.size()) {
            value->SetTag(kSphereTags[key]);
        }
    }
    auto center = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
    center->SetName("Center");
    center->InitFeature();
    GetOutputFeatures()[CenterFeature] = center;
    auto sphere = FeatureFactory::CreateFeatureFromType(Circle3DFeature::kFeatureType);
    sphere->SetName("Sphere");
    sphere->InitFeature();
    GetOutputFeatures()[SphereFeature] = sphere;
}

void SurfaceSphere::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    region_.Show(GetInputParameters());
}

// With the region off, fit_input_ keeps its former box and only useRegion changes, so the box must
// not be read without checking that flag.
void SurfaceSphere::FillFitInput() {
    fit_input_.useRegion = region_.IsUsed();
    if (fit_input_.useRegion) {
        fit_input_.region.SetRegionInform(region_.Box());
    }
}

void SurfaceSphere::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    // region_ has to take up its parameters before FillFitInput copies the flag and the box from
    // it.
    region_.Cache(*this);
    FillFitInput();
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
    // The point has slots for x, y and z, the circle has a fourth for the radius. The deviation
    // has no slot in either feature.
    center_feature_ = ResultValues::ActiveFeatureValues(*this, CenterFeature, 3);
    sphere_feature_ = ResultValues::ActiveFeatureValues(*this, SphereFeature, 4);
}

void SurfaceSphere::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    region_.Follow(*this);
    // fit_input_ holds its own copy of the box, which would be out of date once region_ has
    // followed.
    FillFitInput();
}

// Drops the result altogether: the numbers become NaN in the outputs and in drawn_.
// MarkOutputsNotValid is the milder form, which keeps the numbers and changes only the state.
void SurfaceSphere::Invalidate() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    drawn_.fill(kNaN);
}

void SurfaceSphere::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

// The returned status is that of region_.Begin on each path. A fit that finds no sphere does not
// change it; callers learn of that from the NaN outputs, as when a flat cloud ends with status 0.
std::int32_t SurfaceSphere::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            Invalidate();
        } else {
            // Last frame's sphere stays, but never as this frame's.
            MarkOutputsNotValid();
        }
        return run.status;
    }
    FillFitInput();
    SphereFit::SphereFitResult result;
    SphereFit::getSphere(*run.cloud, fit_input_, result);
    // The order must match Output, because the loop below writes by key. A sphere of radius 10
    // about (1, 2, 3) gives {1, 2, 3, 10, 0}.
    const std::array<double, kOutputCount> values{result.centerX, result.centerY, result.centerZ,
                                                  result.radius, result.deviation};
    // A radius of 0 is the fit's own failure; a negative or non-finite one,
    // or a centre that is not finite, is no sphere either.
    const bool found = result.radius > 0.0 &&
                       std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    // Only the radius has to be positive. A deviation of 0 is a good result, that of points lying
    // exactly on the sphere.
    if (!found) {
        Invalidate();
        return run.status;
    }
    drawn_ = values;
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    return run.status;
}

void SurfaceSphere::PostVek() {
    CommonPointCloudTool::PostVek();
    const auto copy = [](const std::vector<DoubleValueHandle>& feature, std::size_t slot,
                         const std::shared_ptr<DoubleValueParameter>& output) {
        // A handle list can be shorter than the slots asked for, even empty, and is then passed
        // over.
        if (slot < feature.size()) {
            ResultValues::CopyOutput(feature[slot], output.get());
        }
    };
    // Slots 0 to 2 of both features coincide with CenterX to CenterZ, so one index serves for all
    // three lists.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        copy(center_feature_, slot, outputs_[slot]);
        copy(sphere_feature_, slot, outputs_[slot]);
    }
    copy(sphere_feature_, 3, outputs_[Radius]);
}

std::string SurfaceSphere::FeatureGuid(std::uint32_t index) const {
    const auto found = GetOutputFeatures().find(index);
    return found != GetOutputFeatures().end() && found->second ? found->second->GetRunTimeGuid()
                                                               : std::string();
}

// With pinned set, the pinned outputs are drawn whether active or not; otherwise the active ones
// are. Each chosen output with a value adds its own marker at the centre, Radius and Deviation
// included, so that the marker carries that output's guid.
void SurfaceSphere::AddOutputShapes(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const double cx = drawn_[CenterX];
    const double cy = drawn_[CenterY];
    const double cz = drawn_[CenterZ];
    const CloudToolDrawing::Point centre = PointOf(cx, cy, cz);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        const auto& output = outputs_[key];
        if (!output || !(pinned ? output->IsPin() : output->IsActive())) {
            continue;
        }
        const std::string& guid = output->GetRunTimeGuid();
        const bool valid = HoldsValue(output);
        // Without a value drawn_ may be NaN or a former frame's centre, so lines and markers are
        // left out and only the text remains.
        if (valid) {
            if (key == CenterX) {
                // The line runs along Y, across the whole measuring area, at the fitted x and z.
                // Center Y gets one along X and Center Z one along Z.
                CloudToolDrawing::AddLine(batch, PointOf(cx, area.y_from, cz), PointOf(cx, area.y_to, cz), 1,
                                          2, guid, output->IsPin());
            } else if (key == CenterY) {
                CloudToolDrawing::AddLine(batch, PointOf(area.x_from, cy, cz), PointOf(area.x_to, cy, cz), 1,
                                          2, guid, output->IsPin());
            } else if (key == CenterZ) {
                CloudToolDrawing::AddLine(batch, PointOf(cx, cy, area.z_from), PointOf(cx, cy, area.z_to), 1,
                                          2, guid, output->IsPin());
            }
            CloudToolDrawing::AddMarker(batch, centre, 2, guid, CloudToolDrawing::kYellow, output->IsPin());
        }
        // A text without value sits in the middle of the measuring area.
        const CloudToolDrawing::Point at =
            output->GetValid() == 1 || output->GetValid() == 2
                ? area.Centre()
                : CloudToolDrawing::Point{centre[0] + 0.1F, centre[1] + 0.1F, centre[2] - 0.1F};
        CloudToolDrawing::AddValueText(batch, *output, kSphereTextTags[key], at, guid, output->IsPin());
    }
}

bool SurfaceSphere::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    // Both tests are needed: after a frame without cloud drawn_ is still finite, but the output is
    // no longer valid. Center X can speak for the others because Vek sets all five together. The
    // deviation, last in drawn_, is left out since no shape uses it.
    const bool found =
        HoldsValue(outputs_[CenterX]) &&
        std::all_of(drawn_.begin(), drawn_.end() - 1, [](double v) { return std::isfinite(v); });
    // The sphere is represented by a circle of its radius at the height of its centre.
    const auto circle = [&](std::int32_t target, const std::string& guid, bool pin) {
        if (auto shape =
                batch->AddPrimitive<primitive::Circle3DPrimitive>(primitive::Primitive::Circle3D, 0)) {
            shape->center = {static_cast<float>(drawn_[CenterX]), static_cast<float>(drawn_[CenterY])};
            shape->radius = static_cast<float>(drawn_[Radius]);
            shape->plane_value = static_cast<float>(drawn_[CenterZ]);
            shape->color = {1.0F, 1.0F, 0.0F, 1.0F};
            shape->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
            shape->SetTargetRunTimeGuid(guid);
            shape->SetPin(pin);
        }
    };
    // The fitted sphere is shown whenever there is one, its centre output
    // shown or not.
    if (found) {
        // The pointer can be used without a check because found already implies that this output
        // exists.
        circle(0, GetRunTimeGuid(), outputs_[CenterX]->IsPin());
    }
    AddOutputShapes(*batch, false);
    if (found && !center_feature_.empty() && center_feature_.front().IsBound()) {
        CloudToolDrawing::AddMarker(*batch, PointOf(drawn_[CenterX], drawn_[CenterY], drawn_[CenterZ]), 2,
                                    FeatureGuid(CenterFeature));
    }
    if (found && !sphere_feature_.empty() && sphere_feature_.front().IsBound()) {
        circle(2, FeatureGuid(SphereFeature), false);
    }
    return true;
}

bool SurfaceSphere::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    // The circle and the feature shapes are not repeated here; the pinned batch gets output shapes
    // only.
    AddOutputShapes(*batch, true);
    return true;
}

}  // namespace Quorvane::tools
