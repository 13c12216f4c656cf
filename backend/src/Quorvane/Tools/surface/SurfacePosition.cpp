/*
 * Finds one characteristic point of a surface cloud and hands its x, y and z to three numeric
 * outputs and to a 3-D point feature. Caching turns the parameter tree into the search input and
 * the handles that a run uses, so it has to come before Vek. Vek searches the cloud, stores the
 * position and sets the outputs' state. PostVek then carries that state on to the feature, as
 * decided by the update mode Vek left behind. Drawing does no measuring: it reads the stored
 * position together with the outputs' valid states, because the stored numbers may be NaN or left
 * from an earlier frame.
 */
#include "Quorvane/Tools/surface/SurfacePosition.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceBoundLine.h"
#include "Quorvane/Tools/surface/SurfaceOutputValues.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::array<const char*, SurfacePosition::kOutputCount> kOutputNames{"X", "Y", "Z"};
constexpr std::array<const char*, SurfacePosition::kOutputCount> kValueTags{"X:", "Y:", "Z:"};
constexpr std::array<std::uint64_t, SurfacePosition::kOutputCount> kOutputTags{4096, 8192, 16384};

}  // namespace

SurfacePosition::SurfacePosition(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface position tool");
    SetShowNameIdentify("Surface position tool");
    region_.ReadDefault();
}

SurfacePosition::~SurfacePosition() = default;

bool SurfacePosition::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(
        *this, value, "surface position tool",
        [this](const ParameterMap& inputs, std::string& why) { return region_.IsSound(inputs, why); });
}

// The position held in position_type_ becomes the list's selected entry. The feature goes into
// slot 0, the key that CacheParamers, FeatureActive and the feature value lookup all use, so the
// slot cannot change in one place alone.
void SurfacePosition::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[FeatureInput] = MakeList("Feature",
                                    {{CloudPosition::kMaxZ, "Max Z", " MaxValueZ"},
                                     {CloudPosition::kMinZ, "Min Z", " MinValueZ"},
                                     {CloudPosition::kMaxY, "Max Y", " MaxValueY"},
                                     {CloudPosition::kMinY, "Min Y", " MinValueY"},
                                     {CloudPosition::kMaxX, "Max X", " MaxValueX"},
                                     {CloudPosition::kMinX, "Min X", " MinValueX"},
                                     {CloudPosition::kAverage, "Average", " MeanValue"},
                                     {CloudPosition::kMedian, "Median", " MedianValue"},
                                     {CloudPosition::kCentroid, "Centroid", " Centroid"}},
                                    position_type_);
    region_.AddTo(*this);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        if (const auto value = ResultValues::AddOutput(*this, key, kOutputNames[key], key == 0)) {
            value->SetTag(kOutputTags[key]);
        }
    }
    auto point = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
    point->SetName("Point");
    point->InitFeature();
    GetOutputFeatures()[0] = point;
}

void SurfacePosition::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    region_.Show(GetInputParameters());
}

// Copies the region into the search input. With the region off, the old box stays in input_parm_,
// and useRegion alone tells the search to disregard it. Must be called again whenever region_ may
// have changed, since input_parm_ holds its own setting of the box.
void SurfacePosition::SetRegion() {
    input_parm_.useRegion = region_.IsUsed();
    if (region_.IsUsed()) {
        input_parm_.region.SetRegionInform(region_.Box());
    }
}

void SurfacePosition::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    // The read starts from the last position accepted, not from a fixed default.
    std::int32_t type = position_type_;
    ReadKey(ToolReferenceChoice::At(inputs, FeatureInput), type);
    // A stored key past the nine positions measures nothing.
    input_parm_.mode = static_cast<std::uint32_t>(type);
    // position_type_ is a single byte, so only keys from 0 to kCentroid are stored in it. Without
    // the check a key of 256 would narrow to 0 and pass for a real position, while mode above
    // still carries 256. A negative key such as -1 reaches mode as 4294967295.
    if (type >= 0 && type <= static_cast<std::int32_t>(CloudPosition::kCentroid)) {
        position_type_ = static_cast<std::uint8_t>(type);
    }
    region_.Cache(*this);
    SetRegion();
    SurfaceOutputValues::Cache(*this, outputs_, output_active_, output_pinned_, output_guids_);
    feature_values_ = ResultValues::ActiveFeatureValues(*this, 0, 3);
    // An inactive feature leaves the GUID of its last active caching.
    if (FeatureActive()) {
        feature_guid_ = GetOutputFeatures().at(0)->GetRunTimeGuid();
    }
}

// Reads the flag as it stands at the call, not as it was cached. A missing slot or a null feature
// counts as inactive, which is what lets CacheParamers call at(0) after this test without a throw.
bool SurfacePosition::FeatureActive() const {
    const auto found = GetOutputFeatures().find(0);
    return found != GetOutputFeatures().end() && found->second && found->second->IsActive();
}

void SurfacePosition::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    // Follow works on region_ only, so the search input has to be filled again afterwards or it
    // would keep the box from caching.
    region_.Follow(*this);
    SetRegion();
}

// A run ends in one of three ways. Without a cloud, the outputs and last_position_ keep their
// numbers and are marked not valid. After failed anchoring, the outputs become NaN while the
// feature keeps its numbers, marked not valid. With a cloud, the outputs get the position, or NaN
// if none was found, and the feature copies them.
std::int32_t SurfacePosition::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    // Both ways out of this method replace Keep, so PostVek either copies or marks after a
    // completed run.
    feature_update_ = FeatureUpdate::Keep;
    if (!run.cloud && run.status != kPointCloudStatusAnchoringFailed) {
        // Last frame's position stays, but never as this frame's.
        for (const auto& output : outputs_) {
            ResultValues::NotValid(output.get());
        }
        feature_update_ = FeatureUpdate::NotValid;
        return run.status;
    }
    const std::int32_t status = run.status;
    feature_update_ = run.cloud ? FeatureUpdate::Outputs : FeatureUpdate::NotValid;
    CloudPosition::CloudPositionResult result;
    bool found = false;
    if (run.cloud) {
        // Taken again after Begin, so that the search uses the box as it stands for this run.
        SetRegion();
        // One coordinate that is NaN or infinite rejects the whole point, so the outputs never mix
        // found and missing numbers.
        found = CloudPosition().getPosition(*run.cloud, input_parm_, result) != 0 &&
                std::isfinite(result.x) && std::isfinite(result.y) && std::isfinite(result.z);
    }
    last_position_ =
        found ? std::array<double, 3>{result.x, result.y, result.z} : std::array<double, 3>{kNaN, kNaN, kNaN};
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        if (found) {
            ResultValues::Write(outputs_[key].get(), last_position_[key]);
        } else {
            ResultValues::Invalidate(outputs_[key].get());
        }
    }
    return status;
}

void SurfacePosition::PostVek() {
    CommonPointCloudTool::PostVek();
    // The handles were gathered at caching and may be fewer than three; handle k belongs to output
    // k, in the order X, Y, Z.
    for (std::size_t k = 0; k < feature_values_.size() && k < kOutputCount; ++k) {
        if (feature_update_ == FeatureUpdate::Outputs) {
            ResultValues::CopyOutput(feature_values_[k], outputs_[k].get());
        } else if (feature_update_ == FeatureUpdate::NotValid) {
            ResultValues::NotValid(feature_values_[k]);
        }
    }
}

// Draws the outputs that are pinned, or those that are active, depending on the pass. Lines and
// markers need a valid output, since last_position_ is NaN after a failed search and out of date
// after a run without a cloud.
void SurfacePosition::Draw(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const auto xMin = static_cast<float>(area.x_from), xMax = static_cast<float>(area.x_to);
    const auto yMin = static_cast<float>(area.y_from), yMax = static_cast<float>(area.y_to);
    const auto zMin = static_cast<float>(area.z_from);
    const auto x = static_cast<float>(last_position_[0]), y = static_cast<float>(last_position_[1]),
               z = static_cast<float>(last_position_[2]);
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        const auto& output = outputs_[key];
        if (!output || !(pinned ? output_pinned_[key] : output_active_[key])) {
            continue;
        }
        const std::string& guid = output_guids_[key];
        const bool pin = output_pinned_[key];
        const bool valid = output->GetValid() == 0;
        if (valid) {
            // X gets a line along y, and Y a line along x, both on the floor of the measuring area
            // at zMin. Z has no such line, only the vertical one from the point down to the floor.
            if (key == 0) {
                SurfaceBoundLine::Add(batch, {x, yMin, zMin}, {x, yMax, zMin}, guid, pin);
            } else if (key == 1) {
                SurfaceBoundLine::Add(batch, {xMin, y, zMin}, {xMax, y, zMin}, guid, pin);
            }
            SurfaceBoundLine::Add(batch, {x, y, z}, {x, y, zMin}, guid, pin);
            CloudToolDrawing::AddMarker(batch, {x, y, z}, 2, guid, CloudToolDrawing::kYellow, pin);
        }
        // In states 1 and 2 the text moves to the area's centre, as the position may not be
        // finite. Otherwise it sits just beside the point: for (1, -2, 10) at (1.1, -1.9, 9.9).
        const bool shownInvalid = output->GetValid() == 1 || output->GetValid() == 2;
        const CloudToolDrawing::Point at =
            shownInvalid ? area.Centre() : CloudToolDrawing::Point{x + 0.1F, y + 0.1F, z - 0.1F};
        CloudToolDrawing::AddValueText(batch, *output, kValueTags[key], at, guid, pin);
    }
}

bool SurfacePosition::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    Draw(*batch, false);
    // The feature's marker is drawn at last_position_, so X's valid state is tested first to keep
    // a NaN or outdated point out of the batch.
    if (FeatureActive() && outputs_[0] && outputs_[0]->GetValid() == 0) {
        CloudToolDrawing::AddMarker(
            *batch,
            {static_cast<float>(last_position_[0]), static_cast<float>(last_position_[1]),
             static_cast<float>(last_position_[2])},
            2, feature_guid_, CloudToolDrawing::kYellow, output_pinned_[2]);
    }
    return true;
}

bool SurfacePosition::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    Draw(*batch, true);
    return true;
}

}  // namespace Quorvane::tools
