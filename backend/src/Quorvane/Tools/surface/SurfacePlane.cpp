/*
 * Fits a plane to a scan cloud, within chosen boxes or circles if asked, and reports its angles,
 * offset, errors, normal and distance as outputs, in a plane feature and in the drawing.
 * UpdateParams adds or removes the children of ticked groups, CacheParamers copies the tree into
 * members, and Vek works from those members. Vek writes the outputs first and the feature from
 * them, and stores its numbers in last_result_, which the drawing methods read later. With the
 * plane filter on it also cuts a filtered cloud, which UpdateToolsConfluence offers through the
 * share manager.
 */
#include "Quorvane/Tools/surface/SurfacePlane.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/surface/StreamCloudHeights.h"
#include "Quorvane/Tools/surface/SurfaceFitRegions.h"
#include "Quorvane/Tools/surface/SurfacePlanePatch.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Parameter;

namespace {

// Marks a number that was not computed; AddBoundLine draws nothing from it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Indexed by output key, as kLabels is. The order has to match the first ten numbers of ValuesOf,
// because Vek writes last_result_[key] to the output of that key.
constexpr std::array<const char*, SurfacePlane::OutputCount> kOutputNames{
    "X Angle",   "Y Angle",  "Z Offset", "Standard Deviation", "Min Error",
    "Max Error", "X Normal", "Y Normal", "Z Normal",           "Distance"};
constexpr std::array<const char*, SurfacePlane::OutputCount> kLabels{
    "X Angle:", "Y Angle:", "Z Offset:", "Std:", "Min Error:", "Max Error:", "X:", "Y:", "Z:", "Distance:"};
constexpr std::uint32_t kLowThresholdChild = 1;
constexpr std::uint32_t kHighThresholdChild = 2;
constexpr CloudToolDrawing::Colour kMagenta{1.0F, 0.0F, 1.0F, 1.0F};

// The nineteen values of a result, in the order of GetLastResult.
std::array<double, 19> ValuesOf(const SurfaceFitPlane::SurfacePlaneResult& r) {
    const auto& [mx, my, mz] = r.maxErrorPoint;
    const auto& [nx, ny, nz] = r.minErrorPoint;
    const auto& [cx, cy, cz] = r.centroid;
    // Slots 0 to 9 follow the output keys, 10 to 12 hold the point of the largest error, 13 to 15
    // that of the smallest, and 16 to 18 the centroid. AddValueTexts and UpdatePrimitiveBatch read
    // these slots by number, so a change of order has to be made there too.
    return {r.angleX,   r.angleY,   r.zOffset, r.standardDeviation,
            r.minError, r.maxError, r.normalX, r.normalY,
            r.normalZ,  r.distance, mx,        my,
            mz,         nx,         ny,        nz,
            cx,         cy,         cz};
}

CloudToolDrawing::Point PointOf(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void AddBoundLine(primitive::PrimitiveBatch& batch, const CloudToolDrawing::Point& from,
                  const CloudToolDrawing::Point& to, std::int32_t target, const std::string& guid, bool pin) {
    // One endpoint that is not finite drops the whole line, so callers may pass points built from
    // an uncomputed result.
    if (!std::isfinite(from[0]) || !std::isfinite(from[1]) || !std::isfinite(from[2]) ||
        !std::isfinite(to[0]) || !std::isfinite(to[1]) || !std::isfinite(to[2])) {
        return;
    }
    if (auto line = batch.AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 0)) {
        line->color = CloudToolDrawing::kYellow;
        line->line_width = 1;
        line->start_point = from;
        line->end_point = to;
        line->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
        line->SetTargetRunTimeGuid(guid);
        line->SetPin(pin);
    }
}

}  // namespace

SurfacePlane::SurfacePlane(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType),
      fit_plane_(std::make_shared<SurfaceFitPlane>()),
      filtered_cloud_(std::make_shared<scan::ScanPointCloudMesh>()) {
    SetName("Surface plane tool");
    SetShowNameIdentify("Surface plane tool");
    // The boxes need their starting values before UpdateParams builds children from them.
    ReadDefaultRegion();
}

SurfacePlane::~SurfacePlane() = default;

// Places the default box in the middle half of the measure area on each axis: for x from -10 to 10
// it starts at 0.75 * -10 + 0.25 * 10 = -5 and is 10 long, so it ends at 5. A box holds its low
// corner first, then its sizes.
void SurfacePlane::ReadDefaultRegion() {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const Box box{0.75 * area.x_from + 0.25 * area.x_to, 0.75 * area.y_from + 0.25 * area.y_to,
                  0.75 * area.z_from + 0.25 * area.z_to, (area.x_to - area.x_from) * 0.5,
                  (area.y_to - area.y_from) * 0.5,       (area.z_to - area.z_from) * 0.5};
    regions_.fill(box);
    // The filter region has a seventh value, the angle, which the fit boxes lack.
    filter_region_ = {box[0], box[1], box[2], box[3], box[4], box[5], 0.0};
}

void SurfacePlane::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    // The groups start without the children of their settings where unticked; UpdateParams fills
    // them in when they are ticked.
    auto region = SurfaceFitRegions::MakeRegion(region_number_);
    inputs[RegionInput] = region;
    auto filter = MakeGroup("Plane Filter", true, false, true);
    filter->SetTag(kPlaneFilterTag);
    inputs[PlaneFilterInput] = filter;
    inputs[CircleInput] = MakeGroup("Use Circle Region", true, false, true);
    inputs[DataFilteringInput] = MakeGroup("Data Filtering", true, false, true);
    auto& outputs = GetOutputParameters();
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs[key] = ParameterUtility::MakeOutputParameter(kOutputNames[key]);
        const auto value = ParameterUtility::GetOutputValueParameter(outputs[key]);
        // X Angle alone starts active; the others are shown once they are switched on.
        value->SetActive(key == XAngleOutput);
        value->SetValid(0);
        if (key == XAngleOutput || key == YAngleOutput) {
            SurfaceFitRegions::InDegrees(outputs[key]);
        }
    }
    SurfaceFitRegions::AddPlaneFeature(*this);
}

// Hands the fitter the boxes now in regions_, so it has to be called again after those change.
// region_number_ is a key counted from 0: key 2 passes three boxes. With regions unticked the list
// is empty.
void SurfacePlane::SetFitRegions() {
    std::vector<CloudFitPlane::Box> boxes;
    if (region_used_) {
        for (std::int32_t k = 0; k <= region_number_; ++k) {
            const Box& b = regions_[static_cast<std::size_t>(k)];
            boxes.emplace_back(b[0], b[1], b[2], b[3], b[4], b[5]);
        }
    }
    fit_plane_->cloudFitPlane->SetFitRegion({region_used_, boxes});
}

// Reads the region group, whose child 0 is the list with the number of regions and whose children
// from 1 on are the boxes.
void SurfacePlane::CacheRegions() {
    const auto region = ToolReferenceChoice::At(GetInputParameters(), RegionInput);
    region_used_ = Checked(region);
    ReadKey(ChildOf(region, 0), region_number_);
    // A stored job may hold any key: held to the four regions there are.
    region_number_ = std::clamp(region_number_, 0, kMaxRegions - 1);
    // Unticked, the boxes in regions_ stay as they are, ready for when the group is ticked again.
    if (!region_used_) {
        return;
    }
    for (std::int32_t k = 1; k <= region_number_ + 1; ++k) {
        const auto child = As<GroupParameter>(ChildOf(region, static_cast<std::uint32_t>(k)));
        // A missing box keeps its earlier values in regions_, and the boxes after it are still
        // read.
        if (!child) {
            continue;
        }
        // Child k belongs to dragger k + 1 and to regions_[k - 1]: child 1 uses dragger 2 and
        // regions_[0]. Loops that count from 0 therefore use k + 2 for the same dragger.
        const auto dragger = static_cast<std::uint32_t>(k + 1);
        AddOrUpdateCubeDraggerPrimitive(dragger, child->GetShowName(), child->GetParameter(0),
                                        child->GetParameter(1), child->GetParameter(2),
                                        child->GetParameter(3), child->GetParameter(4),
                                        child->GetParameter(5), nullptr);
        if (IsCubeDraggerExisted(dragger)) {
            regions_[static_cast<std::size_t>(k - 1)] = GetCubeDraggerValidRectWithoutAngle(dragger);
        }
    }
}

// Copies the filter's tick, its optional region and its two thresholds. The region is read back
// from the dragger rather than from the parameters, and without a dragger the earlier region
// stays.
void SurfacePlane::CachePlaneFilter() {
    const auto filter = ToolReferenceChoice::At(GetInputParameters(), PlaneFilterInput);
    plane_filter_used_ = Checked(filter);
    if (const auto region = As<GroupParameter>(ChildOf(filter, 0))) {
        filter_region_used_ = Checked(region);
        if (filter_region_used_) {
            AddOrUpdateCubeDraggerPrimitive(kFilterDragger, region->GetShowName(), region->GetParameter(0),
                                            region->GetParameter(1), region->GetParameter(2),
                                            region->GetParameter(3), region->GetParameter(4),
                                            region->GetParameter(5), region->GetParameter(6));
            if (IsCubeDraggerExisted(kFilterDragger)) {
                const auto& a = GetCubeDraggerValidRect(kFilterDragger);
                filter_region_ = {a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
            }
        }
        // Runs for an unticked region too, so a dragger left from before is switched off instead
        // of staying active.
        if (IsCubeDraggerExisted(kFilterDragger)) {
            EnableCubeDragger(kFilterDragger, filter_region_used_);
        }
    }
    ReadFloat(ChildOf(filter, kLowThresholdChild), low_threshold_);
    ReadFloat(ChildOf(filter, kHighThresholdChild), high_threshold_);
}

// Looks up the outputs and the plane feature once, so that Vek and the drawing need not search the
// tree for each frame. A missing output leaves a null entry that later code has to test for.
void SurfacePlane::CacheOutputs() {
    const auto& outputs = GetOutputParameters();
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        const auto found = outputs.find(key);
        outputs_[key] =
            found == outputs.end()
                ? nullptr
                : As<DoubleValueParameter>(ParameterUtility::GetOutputValueParameter(found->second));
        output_active_[key] = outputs_[key] && outputs_[key]->IsActive();
        output_pinned_[key] = outputs_[key] && outputs_[key]->IsPin();
        output_guids_[key] = outputs_[key] ? outputs_[key]->GetRunTimeGuid() : std::string();
    }
    // Cleared before the lookup, so a feature that is gone, inactive or of another class leaves
    // nothing behind from an earlier caching.
    feature_values_ = {};
    feature_guid_.clear();
    feature_active_ = false;
    const auto features = GetOutputFeatures();
    const auto found = features.find(0);
    const auto* plane =
        found == features.end() ? nullptr : dynamic_cast<const PlaneFeature*>(found->second.get());
    if (plane == nullptr) {
        return;
    }
    feature_guid_ = plane->GetRunTimeGuid();
    feature_active_ = plane->IsActive();
    if (feature_active_) {
        feature_values_ = {plane->GetXAngleValue(), plane->GetYAngleValue(), plane->GetZOffsetValue()};
    }
}

void SurfacePlane::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    // Has to come before SetFitRegions below, which passes on the tick, the number and the boxes
    // read here.
    CacheRegions();
    CachePlaneFilter();
    // The circle settings are only stored here; Vek passes them to the fitter with each
    // measurement.
    const auto circle = ToolReferenceChoice::At(inputs, CircleInput);
    use_circle_region_ = Checked(circle);
    ReadBool(ChildOf(circle, 0), use_inner_circle_);
    ReadFloat(ChildOf(circle, 1), radius_);
    SetFitRegions();
    const auto filtering = ToolReferenceChoice::At(inputs, DataFilteringInput);
    data_filtering_used_ = Checked(filtering);
    ReadFloat(ChildOf(filtering, 0), high_percentile_);
    ReadFloat(ChildOf(filtering, 1), low_percentile_);
    fit_plane_->cloudFitPlane->SetFilter(data_filtering_used_ ? 0 : 1, high_percentile_, low_percentile_);
    CacheOutputs();
}

void SurfacePlane::UpdateRegionChildren() {
    const auto region = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), RegionInput));
    if (!region) {
        return;
    }
    // The callback adds one to the index, which gives the same dragger numbers as CacheRegions.
    SurfaceFitRegions::UpdateBoxes(*this, *region, region_number_, region_used_, regions_,
                                   [this](std::uint32_t index, GroupParameter& box) {
                                       AddOrUpdateCubeDraggerPrimitive(
                                           index + 1, box.GetShowName(), box.GetParameter(0),
                                           box.GetParameter(1), box.GetParameter(2), box.GetParameter(3),
                                           box.GetParameter(4), box.GetParameter(5), nullptr);
                                   });
}

void SurfacePlane::UpdatePlaneFilter() {
    const auto filter = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), PlaneFilterInput));
    // The thresholds are added only after the region child has been brought up to date
    // successfully.
    if (!filter || !SurfaceFitRegions::UpdateFilter(*filter, 0, filter_region_)) {
        return;
    }
    // Added only where absent, so a number the user has entered is not replaced. A new child
    // starts from the value the tool holds.
    if (!filter->IsParameterIndexExisted(kLowThresholdChild)) {
        filter->AddParameter(MakeFloat("Low Threshold", low_threshold_, "mm"), kLowThresholdChild);
    }
    if (!filter->IsParameterIndexExisted(kHighThresholdChild)) {
        filter->AddParameter(MakeFloat("High Threshold", high_threshold_, "mm"), kHighThresholdChild);
    }
}

void SurfacePlane::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    const auto& inputs = GetInputParameters();
    UpdateRegionChildren();
    UpdatePlaneFilter();
    if (const auto circle = As<GroupParameter>(ToolReferenceChoice::At(inputs, CircleInput))) {
        // Ticked, the group opens and gains its missing children; unticked, it loses them all. The
        // new children take their values from the members, not from fixed defaults.
        if (circle->IsChecked()) {
            circle->SetCollapsed(false);
            if (!circle->IsParameterIndexExisted(0)) {
                auto inner =
                    ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("Use Inner Circle");
                inner->Value() = use_inner_circle_;
                circle->AddParameter(inner, 0);
            }
            if (!circle->IsParameterIndexExisted(1)) {
                circle->AddParameter(MakeFloat("Radius", radius_, "mm"), 1);
            }
        } else {
            circle->ClearAllParameters();
        }
    }
    if (const auto filtering = As<GroupParameter>(ToolReferenceChoice::At(inputs, DataFilteringInput))) {
        UpdatePercentiles(*filtering, data_filtering_used_);
    }
}

// Used when there is no plane to show: it also wipes last_result_, so nothing can be drawn from
// the numbers of an earlier frame.
void SurfacePlane::InvalidateOutputs() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    last_result_.fill(kNaN);
}

// Leaves last_result_ alone, unlike InvalidateOutputs, and changes only the state of the outputs.
void SurfacePlane::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

// Copies from the outputs, so it has to run after they were written or invalidated. Vek calls it
// on each of its ways out.
void SurfacePlane::WriteFeature() {
    const std::array<std::uint32_t, 3> sources{XAngleOutput, YAngleOutput, DistanceOutput};
    for (std::size_t slot = 0; slot < sources.size(); ++slot) {
        // A slot without a feature value has nothing to write to and is skipped.
        if (feature_values_[slot].Get() == nullptr) {
            continue;
        }
        if (const auto& output = outputs_[sources[slot]]) {
            ResultValues::CopyOutput(feature_values_[slot], output.get());
        } else {
            // With the source output missing, the feature value is invalidated so that it does not
            // keep an old number.
            ResultValues::Invalidate(feature_values_[slot]);
        }
    }
}

void SurfacePlane::PublishStream() {
    // Takes over the pointer, not a copy of the points.
    stream_cloud_.first = filtered_cloud_;
    if (!stream_cloud_.first) {
        return;
    }
    // The heights are rebuilt before the callback packs the cloud, so the packed bytes come from
    // the heights of this frame.
    StreamCloudHeights::Rebuild16Bit(*stream_cloud_.first);
    // A new string each time: a consumer holding the previous one keeps its bytes.
    stream_cloud_.second = std::make_shared<std::string>();
    event::EventManager::Instance().mesh_serializer_callbacks(stream_cloud_.first.get(),
                                                              stream_cloud_.second);
}

// Runs one frame: start, refresh the boxes, fit, compute errors if wanted, cut the filtered cloud,
// then write outputs and feature. A failed fit is told by invalid outputs, while the return value
// stays the status of the start.
std::int32_t SurfacePlane::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            InvalidateOutputs();
        } else {
            // Last frame's plane stays, but never as this frame's.
            MarkOutputsNotValid();
        }
        WriteFeature();
        return run.status;
    }
    const scan::ScanPointCloudMesh& cloud = *run.cloud;
    const std::int32_t status = run.status;
    // The draggers are read again once anchoring is valid, since regions_ still holds the boxes
    // from caching or an earlier frame. The fitter keeps its own list, hence the call to
    // SetFitRegions after the loop.
    if (region_used_ && IsAnchoringValid()) {
        for (std::int32_t k = 0; k <= region_number_; ++k) {
            const auto dragger = static_cast<std::uint32_t>(k + 2);
            if (IsCubeDraggerExisted(dragger)) {
                regions_[static_cast<std::size_t>(k)] = GetCubeDraggerValidRectWithoutAngle(dragger);
            }
        }
        SetFitRegions();
    }
    // Fresh values each frame; only the point lists' storage is kept.
    CloudFitPlane::CloudFitPlaneResult fit = std::move(result_.fit);
    fit.ResetKeepingStorage();
    result_ = {};
    result_.fit = std::move(fit);
    SurfaceFitPlane::SurfacePlaneResult& result = result_;
    const SurfaceFitPlane::Rectangle rectangle{filter_region_used_, filter_region_};
    if (!fit_plane_->GetPlaneMeasurement2(cloud, result, use_circle_region_, use_inner_circle_, radius_)) {
        // Without a plane the thresholds have nothing to measure from, so this overload gets the
        // rectangle alone and the stream still has a cloud for this frame.
        if (plane_filter_used_) {
            fit_plane_->GetPlaneCloud(cloud, filtered_cloud_, rectangle);
            PublishStream();
        }
        InvalidateOutputs();
        WriteFeature();
        return status;
    }
    // The errors cost a pass over every fitted point: only when shown.
    constexpr std::array<Output, 3> kErrorOutputs{StdOutput, MinErrorOutput, MaxErrorOutput};
    // Active or pinned is enough: a pinned output is drawn by UpdatePinPrimitiveBatch even when it
    // is not active.
    const bool errorsWanted = std::any_of(kErrorOutputs.begin(), kErrorOutputs.end(),
                                          [&](Output o) { return output_active_[o] || output_pinned_[o]; });
    if (errorsWanted) {
        fit_plane_->GetStdAndError(result);
    } else {
        // These three outputs are written below all the same, so they get NaN rather than the
        // starting values of a fresh result, which would look like a measured error.
        result.standardDeviation = result.minError = result.maxError = kNaN;
        result.maxErrorPoint = result.minErrorPoint = {kNaN, kNaN, kNaN};
    }
    // Has to follow the fit, because this overload takes the result and both thresholds as well as
    // the rectangle.
    if (plane_filter_used_) {
        fit_plane_->GetPlaneCloud(cloud, result, filtered_cloud_, rectangle,
                                  {low_threshold_, high_threshold_});
        PublishStream();
    }
    // Stored for the drawing methods; the loop then uses just the first ten of the nineteen
    // numbers.
    last_result_ = ValuesOf(result);
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), last_result_[key]);
    }
    WriteFeature();
    return status;
}

// Reads the region boxes back from their draggers after the base class has done its part, and
// passes them on so that the next fit uses them.
void SurfacePlane::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    if (!region_used_) {
        return;
    }
    for (std::int32_t k = 0; k <= region_number_; ++k) {
        const auto dragger = static_cast<std::uint32_t>(k + 2);
        if (IsCubeDraggerExisted(dragger)) {
            regions_[static_cast<std::size_t>(k)] = GetCubeDraggerValidRectWithoutAngle(dragger);
        }
    }
    SetFitRegions();
}

// Offers the filtered cloud under the run-time guid of the filter parameter while the filter is
// ticked, and withdraws it otherwise.
void SurfacePlane::UpdateToolsConfluence() {
    const auto filter = ToolReferenceChoice::At(GetInputParameters(), PlaneFilterInput);
    if (!filter) {
        return;
    }
    auto& shares = ToolParameterShareManager::Instance();
    if (!plane_filter_used_) {
        shares.UnRegisterParameter(filter->GetRunTimeGuid());
        return;
    }
    const std::string display = GetShowNameIdentify().empty() ? GetName() : GetShowName();
    // The callback captures the tool itself and reads stream_cloud_ when it is called, so a
    // consumer gets the latest published frame. It must be unregistered before the tool goes,
    // which PreToolDestory does.
    shares.RegisterParameter(GetRunTimeGuid(), display, filter, [this](void*, void* result) {
        if (result == nullptr) {
            return;
        }
        // The argument is a pointer to a pointer, and both levels are tested before the cloud and
        // its bytes are filled in.
        if (auto* out = *static_cast<PointCloudStreamResult**>(result)) {
            out->cloud = stream_cloud_.first;
            out->packed = stream_cloud_.second;
        }
    });
}

void SurfacePlane::PreToolDestory() {
    // The stream hands out this tool's cloud: it never outlives the tool.
    const auto filter = ToolReferenceChoice::At(GetInputParameters(), PlaneFilterInput);
    // The manager's state is asked for before Instance is used, so a tool torn down before its
    // start or after its end leaves it alone.
    if (filter && ToolParameterShareManager::IsStartedUp() && !ToolParameterShareManager::IsDestroyed()) {
        ToolParameterShareManager::Instance().UnRegisterParameter(filter->GetRunTimeGuid());
    }
    CommonPointCloudTool::PreToolDestory();
}

void SurfacePlane::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    // Leaves filtered_cloud_ null, a case PublishStream tests for before it rebuilds heights.
    filtered_cloud_.reset();
    result_ = {};  // the kept lists' storage too
}

// A state of 0 means valid. The index is not checked, so it has to be below OutputCount.
bool SurfacePlane::OutputValid(std::uint32_t index) const {
    return outputs_[index] && outputs_[index]->GetValid() == 0;
}

double SurfacePlane::OutputValue(std::uint32_t index) const {
    return outputs_[index] ? std::get<1>(DoubleRecordOf(*outputs_[index])) : kNaN;
}

// Adds the labelled values, for the pinned outputs in one pass and the active ones in the other.
// Outputs missing from the tree are passed over.
void SurfacePlane::AddValueTexts(primitive::PrimitiveBatch& batch, bool pinnedOnly) const {
    const auto& r = last_result_;
    // The texts sit 10 along the normal from the centroid, and 1 aside in x: centroid (0, 0, 5)
    // with normal (0, 0, 1) gives (1, 0, 15).
    const auto at = PointOf(r[16] + 1.0 + 10.0 * r[6], r[17] + 10.0 * r[7], r[18] + 10.0 * r[8]);
    const float bottom = static_cast<float>(CloudToolDrawing::ReadMeasureArea().z_from);
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        const bool wanted = pinnedOnly ? output_pinned_[key] : output_active_[key];
        if (!wanted || !outputs_[key]) {
            continue;
        }
        const bool pin = pinnedOnly || output_pinned_[key];
        // The two error outputs also mark their point and drop a line from it to the floor of the
        // measure area. The offsets 13 and 10 are the slots of these points in ValuesOf.
        if ((key == MinErrorOutput || key == MaxErrorOutput) && OutputValid(key)) {
            const std::size_t p = key == MinErrorOutput ? 13 : 10;
            const auto point = PointOf(r[p], r[p + 1], r[p + 2]);
            AddBoundLine(batch, point, {point[0], point[1], bottom}, 2, output_guids_[key], pin);
            CloudToolDrawing::AddMarker(batch, point, 2, output_guids_[key], CloudToolDrawing::kYellow, pin);
        }
        CloudToolDrawing::AddValueText(batch, *outputs_[key], kLabels[key], at, output_guids_[key], pin);
    }
}

bool SurfacePlane::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = CommonPointCloudTool::UpdatePrimitiveBatch(batch);
    // When the base class draws nothing, this tool adds nothing either.
    if (!drawn) {
        return false;
    }
    const auto area = CloudToolDrawing::ReadMeasureArea();
    if (use_circle_region_ && region_used_) {
        for (std::int32_t k = 0; k <= region_number_; ++k) {
            const Box& b = regions_[static_cast<std::size_t>(k)];
            // The outer circle is the largest one that fits the box: a box of 20 by 10 at (0, 0)
            // gives centre (10, 5) and radius 5. The inner circle shares the centre and takes the
            // radius setting.
            std::vector<double> radii{std::min(b[3], b[4]) / 2.0};
            if (use_inner_circle_) {
                radii.push_back(radius_);
            }
            for (const double radius : radii) {
                const bool finite = std::isfinite(b[0] + b[3] / 2) && std::isfinite(b[1] + b[4] / 2) &&
                                    std::isfinite(radius) && std::isfinite(b[2] + b[5]);
                if (!finite) {
                    continue;
                }
                if (auto circle = batch->AddPrimitive<primitive::Circle3DPrimitive>(
                        primitive::Primitive::Circle3D, 0)) {
                    circle->center = {static_cast<float>(b[0] + b[3] / 2),
                                      static_cast<float>(b[1] + b[4] / 2)};
                    circle->radius = static_cast<float>(radius);
                    // The circle lies on the top face of the box, at its low z plus its height.
                    circle->plane_value = static_cast<float>(b[2] + b[5]);
                    circle->color = kMagenta;
                    circle->SetTargetRunTimeGuid(GetRunTimeGuid());
                }
            }
        }
    }
    const auto& r = last_result_;
    // The plane n . p = distance over the measure area.
    const double a = r[6], b = r[7], c = r[8], d = -r[9];
    if (OutputValid(XAngleOutput)) {
        const bool pin = output_pinned_[XAngleOutput];
        SurfacePlanePatch::Add(*batch, a, b, c, d, area, 0, GetRunTimeGuid(), pin);
        const auto centre = area.Centre();
        // Solves the plane for z at the centre of the area: normal (0, 0, 1) with distance 5 gives
        // d = -5 and z = 5. A plane with c = 0 has no finite z there, and AddBoundLine then leaves
        // the normal out.
        const double z = (-d - a * centre[0] - b * centre[1]) / c;
        const auto from = PointOf(centre[0], centre[1], z);
        AddBoundLine(*batch, from, PointOf(centre[0] + 10.0 * a, centre[1] + 10.0 * b, z + 10.0 * c), 0,
                     GetRunTimeGuid(), pin);
    }
    AddValueTexts(*batch, false);
    // The same patch is added once more under the feature's guid, so the feature has a drawing of
    // its own besides the tool's.
    if (feature_active_ && OutputValid(XAngleOutput)) {
        SurfacePlanePatch::Add(*batch, a, b, c, d, area, 0, feature_guid_, false);
    }
    return drawn;
}

// Adds only the value texts and error marks of pinned outputs; the plane patch, its normal and the
// circles belong to the ordinary batch.
bool SurfacePlane::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = CommonPointCloudTool::UpdatePinPrimitiveBatch(batch);
    if (drawn) {
        AddValueTexts(*batch, true);
    }
    return drawn;
}

}  // namespace Quorvane::tools
