/*
 * Fits a reference plane to a surface cloud, searches a height band above it for flat patches and
 * reports the plane's values together with the height spread of those patches. Parameters and
 * members feed each other: CacheParamers copies the parameter tree into members and binds region
 * boxes to draggers, and UpdateParams creates missing children from those same members. Vek works
 * from the cached settings and output pointers, so CacheParamers has to run before it. PostVek
 * then hands three results to the plane feature, and UpdatePrimitiveBatch draws the outlines and
 * blobs that the last Vek left behind.
 */
#include "Quorvane/Tools/surface/SurfaceCustomBlob.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceFitRegions.h"
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Parameter;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Indexed by the Output enum, so the order must match it exactly. A new output needs its name at
// the same place; too few names would leave null pointers at the end, which the compiler accepts.
constexpr std::array<const char*, SurfaceCustomBlob::OutputCount> kOutputNames{
    "X Angle",  "Y Angle",  "Z Offset", "Standard Deviation", "Min Error",      "Max Error",
    "X Normal", "Y Normal", "Z Normal", "Distance",           "Relative Height"};

// The second part of the value holds its bounds, here 0 up to most, so a limit cannot be negative
// by its own range.
std::shared_ptr<parameter::FloatValueParameter> MakeLimit(const std::string& name, float value, float most,
                                                          const std::string& unit) {
    auto limit = MakeFloat(name, value, unit);
    limit->Value().second = {true, 0.0F, most, false};
    return limit;
}

std::shared_ptr<parameter::Int32ValueParameter> MakeSize(const std::string& name, std::int32_t value) {
    auto size = ToolReferenceChoice::MakeNamed<parameter::Int32ValueParameter>(name);
    std::get<0>(size->Value()) = value;
    return size;
}

// A parameter that is not an integer leaves the target as it was. Otherwise the size is clamped,
// for example -4 becomes 0 and 5000 becomes 1000.
void ReadSize(const std::shared_ptr<Parameter>& parameter, std::int32_t& target) {
    if (const auto size = As<parameter::Int32ValueParameter>(parameter)) {
        // A negative element size means no element; a stored one past any
        // cloud would only make the opening allocate without bound.
        target = std::clamp(std::get<0>(size->Value()), 0, SurfaceCustomBlob::kLargestElement);
    }
}

// A limits group: while on, its maximum (key 0) and minimum (key 1); while off, none.
void UpdateLimits(GroupParameter& group, bool on, const std::pair<const char*, const char*>& names,
                  float most, float maximum, float minimum, const std::string& unit) {
    // Clearing the children loses no setting: the tool reads the limits into its members just
    // while the group is on, so ticking it again recreates them with the last values.
    if (!on) {
        group.ClearAllParameters();
        return;
    }
    group.SetCollapsed(false);
    // An existing limit is left alone, because replacing it on every update would discard the
    // user's edit and any pointer held to it.
    if (!group.IsParameterIndexExisted(0)) {
        group.AddParameter(MakeLimit(names.first, maximum, most, unit), 0);
    }
    if (!group.IsParameterIndexExisted(1)) {
        group.AddParameter(MakeLimit(names.second, minimum, most, unit), 1);
    }
}

}  // namespace

SurfaceCustomBlob::SurfaceCustomBlob(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType),
      fit_plane_(std::make_shared<SurfaceFitPlane>()) {
    SetName("Surface Custom Blob tool");
    SetShowNameIdentify("Surface Custom Blob tool");
    // Must precede InitTool and the first update, which build the region parameters from the boxes
    // set here.
    ReadDefaultRegion();
}

SurfaceCustomBlob::~SurfaceCustomBlob() = default;

// All four fit boxes start out equal, at the middle half of the measuring area. The blob box is
// the same with a seventh value, its angle, at 0.
void SurfaceCustomBlob::ReadDefaultRegion() {
    const auto m = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    fit_regions_.fill({m[0], m[1], m[2], m[3], m[4], m[5]});
    blob_.region = {m[0], m[1], m[2], m[3], m[4], m[5], 0.0};
}

void SurfaceCustomBlob::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    auto region = SurfaceFitRegions::MakeRegion(region_number_);
    // The new key is the current number of inputs, so the base class must have added exactly one
    // input for this group to land on kRegionInput and the next on kPlaneFilterInput. Adding an
    // input before these shifts both keys away from the constants used everywhere else.
    inputs[static_cast<std::uint32_t>(inputs.size())] = region;
    auto filter = MakeGroup("Plane Filter", true, false, true);
    filter->SetTag(kPlaneFilterTag);
    inputs[static_cast<std::uint32_t>(inputs.size())] = filter;
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::AddOutput(*this, key, kOutputNames[key],
                                key == XAngleOutput || key == RelativeHeightOutput);
        // The two tilt angles are shown in degrees; the other outputs keep the unit they were
        // created with.
        if (key == XAngleOutput || key == YAngleOutput) {
            SurfaceFitRegions::InDegrees(GetOutputParameters().at(key));
        }
    }
    // Comes after the outputs exist. PostVek later fills the feature's values from them.
    SurfaceFitRegions::AddPlaneFeature(*this);
}

// The index is the child key in the region group, where 0 is the count list, so regions run from 1
// to 4. Their draggers take the keys 2 to 5, which keeps them below kBlobDragger at 6.
void SurfaceCustomBlob::BindFitRegion(std::uint32_t index) {
    const auto region = ToolReferenceChoice::At(GetInputParameters(), kRegionInput);
    const auto group = As<GroupParameter>(ChildOf(region, index));
    if (!group) {
        return;
    }
    // All six values are needed by the dragger, so an incomplete region is logged and left unbound
    // instead of passing missing parameters on.
    if (!SurfaceParameters::HasBoxValues(group, 6)) {
        spdlog::warn("surface custom blob tool {}: region {} lacks a value", GetRunTimeGuid(), index);
        return;
    }
    // The null last argument means that a fit box has no angle parameter, unlike the blob region,
    // which passes a seventh one.
    AddOrUpdateCubeDraggerPrimitive(index + 1, SurfaceParameters::ShownName(*group), group->GetParameter(0),
                                    group->GetParameter(1), group->GetParameter(2), group->GetParameter(3),
                                    group->GetParameter(4), group->GetParameter(5), nullptr);
}

// Copies the current dragger boxes into the members. The box at k belongs to child k + 1 and
// dragger k + 2, so the first box comes from dragger 2. Where a dragger is missing, or the regions
// are off, the last known box stays and can be used to rebuild the parameter.
void SurfaceCustomBlob::ReadFitRegions() {
    if (!use_fit_regions_) {
        return;
    }
    for (std::int32_t k = 0; k <= region_number_; ++k) {
        const auto dragger = static_cast<std::uint32_t>(k + 2);
        if (IsCubeDraggerExisted(dragger)) {
            fit_regions_[static_cast<std::size_t>(k)] = GetCubeDraggerValidRectWithoutAngle(dragger);
        }
    }
}

void SurfaceCustomBlob::SetFitRegions() {
    std::vector<CloudFitPlane::Box> boxes;
    if (use_fit_regions_) {
        // The number is the key of the list, counted from 0, so the loop includes it: key 0 means
        // one box and key 3 means four.
        for (std::int32_t k = 0; k <= region_number_; ++k) {
            const Box& b = fit_regions_[static_cast<std::size_t>(k)];
            boxes.emplace_back(b[0], b[1], b[2], b[3], b[4], b[5]);
        }
    }
    // With regions off the list is empty and the flag false, which makes the plane use the whole
    // cloud and drops boxes from an earlier setting.
    fit_plane_->cloudFitPlane->SetFitRegion({use_fit_regions_, boxes});
}

// Reads the "Plane Filter" group into blob_. Each part is looked up on its own, so a child that
// does not exist yet does not keep the others from being read.
void SurfaceCustomBlob::CachePlaneFilter() {
    const auto filter = ToolReferenceChoice::At(GetInputParameters(), kPlaneFilterInput);
    if (const auto region = As<GroupParameter>(ChildOf(filter, BlobRegionChild))) {
        blob_.useRegion = Checked(region);
        if (blob_.useRegion) {
            if (SurfaceParameters::HasBoxValues(region, 7)) {
                AddOrUpdateCubeDraggerPrimitive(
                    kBlobDragger, SurfaceParameters::ShownName(*region), region->GetParameter(0),
                    region->GetParameter(1), region->GetParameter(2), region->GetParameter(3),
                    region->GetParameter(4), region->GetParameter(5), region->GetParameter(6));
            }
            // Asked separately from the binding above: when the group lacks a value now, a dragger
            // bound earlier still supplies the box.
            if (IsCubeDraggerExisted(kBlobDragger)) {
                const auto& a = GetCubeDraggerValidRect(kBlobDragger);
                blob_.region = {a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
            } else {
                blob_.useRegion = false;  // no box, no region
            }
        }
        // Runs after the flag is final, so the box is hidden both when the group is unticked and
        // when the region was switched off for want of a dragger.
        if (IsCubeDraggerExisted(kBlobDragger)) {
            EnableCubeDragger(kBlobDragger, blob_.useRegion);
        }
    }
    ReadFloat(ChildOf(filter, LowThresholdChild), blob_.lowThreshold);
    ReadFloat(ChildOf(filter, HighThresholdChild), blob_.highThreshold);
    if (const auto area = As<GroupParameter>(ChildOf(filter, AreaFilterChild))) {
        blob_.useAreaFilter = area->IsChecked();
        if (blob_.useAreaFilter) {
            // The maximum is at key 0 and the minimum at key 1, the order in which UpdateLimits
            // creates them. Swapping one side alone would exchange the two limits.
            ReadFloat(area->GetParameter(0), blob_.maxArea);
            ReadFloat(area->GetParameter(1), blob_.minArea);
        }
    }
    if (const auto aspect = As<GroupParameter>(ChildOf(filter, AspectFilterChild))) {
        blob_.useAspectFilter = aspect->IsChecked();
        if (blob_.useAspectFilter) {
            ReadFloat(aspect->GetParameter(0), blob_.maxAspect);
            ReadFloat(aspect->GetParameter(1), blob_.minAspect);
        }
    }
    ReadSize(ChildOf(filter, OpenXChild), blob_.openX);
    ReadSize(ChildOf(filter, OpenYChild), blob_.openY);
    ReadSize(ChildOf(filter, CloseXChild), blob_.closeX);
    ReadSize(ChildOf(filter, CloseYChild), blob_.closeY);
    SurfaceParameters::ReadKey(ChildOf(filter, TypeChild), blob_.valueType);
}

// Vek and PostVek use these pointers and flags without looking the outputs up again, so a change
// to the outputs takes effect at the next CacheParamers. An output that is absent stays null and
// counts as inactive.
void SurfaceCustomBlob::CacheOutputs() {
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
        output_active_[key] = outputs_[key] && outputs_[key]->IsActive();
    }
    feature_values_ = ResultValues::ActiveFeatureValues(*this, 0, 3);
}

// The order matters: the region count is read and held to its range first, draggers are bound for
// that many regions, their boxes are read, and the plane gets them last. Handing the boxes over
// earlier would fit with those of the previous pass.
void SurfaceCustomBlob::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto region = ToolReferenceChoice::At(GetInputParameters(), kRegionInput);
    use_fit_regions_ = Checked(region);
    ReadKey(ChildOf(region, 0), region_number_);
    // A stored job may hold any key: held to the four regions there are.
    region_number_ = std::clamp(region_number_, 0, kMaxRegions - 1);
    // The count indexes fit_regions_, so it has to be clamped before this loop: a stored 7 becomes
    // 3 and the loop binds children 1 to 4.
    if (use_fit_regions_) {
        for (std::int32_t k = 0; k <= region_number_; ++k) {
            BindFitRegion(static_cast<std::uint32_t>(k + 1));
        }
    }
    ReadFitRegions();
    CachePlaneFilter();
    SetFitRegions();
    CacheOutputs();
}

void SurfaceCustomBlob::UpdateRegionChildren() {
    const auto region = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), kRegionInput));
    if (!region) {
        return;
    }
    // The callback lets the region helper have a box bound to its dragger as part of the update,
    // without waiting for the next CacheParamers.
    SurfaceFitRegions::UpdateBoxes(*this, *region, region_number_, use_fit_regions_, fit_regions_,
                                   [this](std::uint32_t index, GroupParameter&) { BindFitRegion(index); });
}

void SurfaceCustomBlob::UpdatePlaneFilter() {
    const auto filter = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), kPlaneFilterInput));
    if (!filter || !SurfaceFitRegions::UpdateFilter(*filter, BlobRegionChild, blob_.region)) {
        return;
    }
    // Adds a child just when its index is free. The maker is a function so that no parameter is
    // built for a child that already exists, and user edits survive repeated updates.
    const auto addMissing = [&filter](std::uint32_t index,
                                      const std::function<std::shared_ptr<Parameter>()>& make) {
        if (!filter->IsParameterIndexExisted(index)) {
            filter->AddParameter(make(), index);
        }
    };
    addMissing(LowThresholdChild, [&] { return MakeFloat("Low Threshold", blob_.lowThreshold, "mm"); });
    addMissing(HighThresholdChild, [&] { return MakeFloat("High Threshold", blob_.highThreshold, "mm"); });
    addMissing(AreaFilterChild,
               [&] { return MakeGroup("Use Area Filter", true, blob_.useAreaFilter, false); });
    addMissing(AspectFilterChild,
               [&] { return MakeGroup("Use Aspect Filter", true, blob_.useAspectFilter, false); });
    addMissing(OpenXChild, [&] { return MakeSize("Open X", blob_.openX); });
    addMissing(OpenYChild, [&] { return MakeSize("Open Y", blob_.openY); });
    addMissing(CloseXChild, [&] { return MakeSize("Close X", blob_.closeX); });
    addMissing(CloseYChild, [&] { return MakeSize("Close Y", blob_.closeY); });
    addMissing(TypeChild, [&] {
        return MakeList("Type", {{0, "Max Z", " MaxValueZ"}, {1, "Average", " MeanValue"}}, blob_.valueType);
    });
    // Done after both filter groups are certain to exist, so a newly added group that is on gets
    // its limits in the same pass.
    if (const auto area = As<GroupParameter>(filter->GetParameter(AreaFilterChild))) {
        UpdateLimits(*area, blob_.useAreaFilter, {"Max Area", "Min Area"}, 100000000.0F, blob_.maxArea,
                     blob_.minArea, "mm²");
    }
    // Aspect limits are bounded by 1, while areas may go up to 100000000 mm².
    if (const auto aspect = As<GroupParameter>(filter->GetParameter(AspectFilterChild))) {
        UpdateLimits(*aspect, blob_.useAspectFilter, {"Max Aspect", "Min Aspect"}, 1.0F, blob_.maxAspect,
                     blob_.minAspect, "");
    }
}

// Children are created from the member values, so CacheParamers has to have read the latest edits
// before this runs.
void SurfaceCustomBlob::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    UpdateRegionChildren();
    UpdatePlaneFilter();
}

// Boxes can move during this step, so the fit regions are read and handed to the plane again. The
// blob box is read anew in Vek.
void SurfaceCustomBlob::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    ReadFitRegions();
    SetFitRegions();
}

void SurfaceCustomBlob::InvalidateOutputs() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

// One measurement: pick the cloud, refresh the boxes, fit the plane, find the blobs relative to
// it, then write the outputs. The status comes from picking the cloud; a failed fit does not
// change it and shows in the invalid outputs instead.
std::int32_t SurfaceCustomBlob::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Cleared before any early return, so a run without a cloud or plane does not leave the
    // previous frame's blobs to be drawn.
    contours_.clear();
    blobs_.clear();
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    if (!run.cloud) {
        InvalidateOutputs();
        return run.status;
    }
    // The reference stays good for the whole method because run, which holds the cloud, lives
    // until it returns.
    const scan::ScanPointCloudMesh& cloud = *run.cloud;
    const std::int32_t status = run.status;
    // The boxes follow the anchored part every run.
    ReadFitRegions();
    SetFitRegions();
    if (blob_.useRegion && IsCubeDraggerExisted(kBlobDragger)) {
        const auto& a = GetCubeDraggerValidRect(kBlobDragger);
        blob_.region = {a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
    }
    SurfaceFitPlane::SurfacePlaneResult result;
    const bool fitted = fit_plane_->GetPlaneMeasurement1(cloud, result);
    // The deviation and errors need an extra step after the fit, so they are worked out just when
    // one of the three outputs is active.
    const bool errorsWanted =
        output_active_[StdOutput] || output_active_[MinErrorOutput] || output_active_[MaxErrorOutput];
    if (fitted && errorsWanted) {
        fit_plane_->GetStdAndError(result);
    } else {
        // Not computed: no value.
        result.standardDeviation = result.minError = result.maxError = kNaN;
    }
    if (fitted) {
        // The filters take the minimum before the maximum, the reverse of the order in which the
        // parameters hold them.
        const SurfaceFitPlane::BlobFilters filters{{blob_.useAreaFilter, blob_.minArea, blob_.maxArea},
                                                   {blob_.useAspectFilter, blob_.minAspect, blob_.maxAspect}};
        // Needs the plane in result, hence the check on the fit. It fills blobs_ and contours_,
        // which stay in the tool for drawing.
        fit_plane_->GetPlaneBlob(cloud, result, {blob_.useRegion, blob_.region},
                                 {blob_.lowThreshold, blob_.highThreshold}, {blob_.openX, blob_.openY},
                                 {blob_.closeX, blob_.closeY}, blob_.valueType, filters, blobs_, contours_);
    }
    // Only finite blobs and outlines are reported and drawn.
    blobs_.erase(std::remove_if(blobs_.begin(), blobs_.end(),
                                [](const auto& blob) {
                                    // A blob is a height paired with its x, y and z value; one
                                    // value that is not finite drops the whole blob.
                                    const auto& [x, y, value] = blob.second;
                                    return !std::isfinite(blob.first) || !std::isfinite(x) ||
                                           !std::isfinite(y) || !std::isfinite(value);
                                }),
                 blobs_.end());
    // Also covers a failed fit, since the list was cleared at the start and not filled again.
    if (blobs_.empty()) {
        ResultValues::Invalidate(outputs_[RelativeHeightOutput].get());
    } else {
        // The spread between the highest and lowest blob: heights 0.3, 0.8 and 0.5 give 0.5, and a
        // single blob gives 0. The comparison relies on NaN heights having been removed, as they
        // cannot be ordered.
        const auto [low, high] = std::minmax_element(
            blobs_.begin(), blobs_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ResultValues::Write(outputs_[RelativeHeightOutput].get(), high->first - low->first);
    }
    // The loop stops before the relative height, which has already been settled above.
    if (!fitted) {
        for (std::uint32_t key = 0; key < RelativeHeightOutput; ++key) {
            ResultValues::Invalidate(outputs_[key].get());
        }
        return status;
    }
    // Listed in the order of the Output enum up to the distance, because the loop below uses the
    // position as the output key.
    const std::array<double, RelativeHeightOutput> values{
        result.angleX,   result.angleY,  result.zOffset, result.standardDeviation, result.minError,
        result.maxError, result.normalX, result.normalY, result.normalZ,           result.distance};
    for (std::uint32_t key = 0; key < RelativeHeightOutput; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    return status;
}

void SurfaceCustomBlob::PostVek() {
    CommonPointCloudTool::PostVek();
    // The plane as consumers read it: its angles and its offset along the
    // unit normal, each with this frame's decision.
    const std::array<Output, 3> sources{XAngleOutput, YAngleOutput, DistanceOutput};
    // Bounded by both lists, since the feature may supply fewer active values than there are
    // sources. The third slot takes the distance, not the Z offset.
    for (std::size_t slot = 0; slot < sources.size() && slot < feature_values_.size(); ++slot) {
        ResultValues::CopyOutput(feature_values_[slot], outputs_[sources[slot]].get());
    }
}

// Draws from what the last Vek stored: the outline points first, then one text per blob.
bool SurfaceCustomBlob::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    SurfaceOutputDrawing::AddOutlinePoints(*batch, contours_, {0.53F, 0.81F, 0.94F, 0.0F}, GetRunTimeGuid(),
                                           false);
    for (const auto& [height, point] : blobs_) {
        const auto& [x, y, value] = point;
        if (auto text = batch->AddPrimitive<primitive::FloatValueTextWithChecked3D>(
                primitive::Primitive::FloatValueWithChecked3D, 0)) {
            text->value_tag = "X:";
            // The text shows the blob's height above the plane but is placed at its z value in the
            // cloud, so the label sits on the patch itself.
            text->float_value = height;
            text->qualitifiled = primitive::FloatValueTextWithChecked3D::Qualified;
            text->text_center_position = {static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(value)};
            text->SetTargetRunTimeGuid(GetRunTimeGuid());
        }
    }
    return false;
}

}  // namespace Quorvane::tools
