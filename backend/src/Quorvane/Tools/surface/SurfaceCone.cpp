/*
 * Fits a cone to the cloud and writes its apex and opening angle to four outputs. CacheParamers
 * fetches the output pointers and the region settings, which Vek then uses. Vek gets the cloud
 * from region_, runs the fit and either writes all four values or none. UpdatePrimitiveBatch reads
 * the apex back from the outputs, so the marker shows what the last Vek left there.
 */
#include "Quorvane/Tools/surface/SurfaceCone.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/FitCone.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

// Indexed by the Output enum, so the order here must follow it.
constexpr std::array<const char*, SurfaceCone::kOutputCount> kConeOutputs{"X", "Y", "Z", "Angle"};

}  // namespace

SurfaceCone::SurfaceCone(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Cone tool");
    SetShowNameIdentify("Surface Cone tool");
    region_.ReadDefault();
}

SurfaceCone::~SurfaceCone() = default;

bool SurfaceCone::ConvertFromJsonValue(const Json::Value& value) {
    // The region's own check is passed in as a callback, which can give the reason for a refusal
    // through why.
    return ConvertSoundFromJsonValue(
        *this, value, "surface cone tool",
        [this](const ParameterMap& inputs, std::string& why) { return region_.IsSound(inputs, why); });
}

void SurfaceCone::InitTool() {
    CommonPointCloudTool::InitTool();
    region_.AddTo(*this);
    // Only X and Angle start active; Y and Z exist as outputs but begin inactive.
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::AddOutput(*this, key, kConeOutputs[key], key == X || key == Angle);
    }
}

void SurfaceCone::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    region_.Cache(*this);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
}

void SurfaceCone::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    region_.Show(GetInputParameters());
}

void SurfaceCone::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    region_.Follow(*this);
}

// Leaves NaN in the outputs and marks them not valid, whereas MarkOutputsNotValid keeps the old
// numbers and changes only the state.
void SurfaceCone::Invalidate() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

void SurfaceCone::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

std::int32_t SurfaceCone::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            Invalidate();
        } else {
            // Last frame's apex stays, but never as this frame's.
            MarkOutputsNotValid();
        }
        return run.status;
    }
    const auto& b = region_.Box();
    // The box is passed along even when unused; the leading flag tells the fit whether to limit
    // itself to it.
    const FitCone::Region region{region_.IsUsed(),
                                 {b.x_, b.y_, b.z_, b.size_x_, b.size_y_, b.size_z_, b.angle_}};
    FitCone::Apex apex{0.0, 0.0, 0.0};
    double angle = 0.0;
    const bool found = FitCone::fitCone(*run.cloud, region, apex, angle);
    const std::array<double, kOutputCount> values{std::get<0>(apex), std::get<1>(apex), std::get<2>(apex),
                                                  angle};
    // A fit that reports success but yields NaN or infinity counts as failed, so no partial result
    // reaches the outputs.
    if (!found || !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
        Invalidate();
        // A failed fit does not change the status: a plane still returns the status from Begin,
        // and only the outputs show that no cone was found.
        return run.status;
    }
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    return run.status;
}

bool SurfaceCone::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    // The base is called first, and a null batch is turned away here because it is dereferenced
    // below.
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    // A failed fit leaves NaN outputs: no apex to mark (the marker skips them).
    const auto coordinate = [this](Output key) {
        const auto& output = outputs_[key];
        return output ? static_cast<float>(std::get<1>(std::get<0>(output->Value())))
                      : std::numeric_limits<float>::quiet_NaN();
    };
    CloudToolDrawing::AddMarker(*batch, {coordinate(X), coordinate(Y), coordinate(Z)}, 0, GetRunTimeGuid());
    return true;
}

}  // namespace Quorvane::tools
