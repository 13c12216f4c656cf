/*
 * Measures how far the surface around selected points of a published point set stands above a
 * plane. CacheParamers copies the parameters into members and keeps the draggers and outputs in
 * step with the point count; UpdateParams builds the region children from those members. In each
 * run Vek picks one published point per region and measures it against the referenced plane when
 * one is bound, otherwise against a plane fitted to the cloud nearby. Results go to the outputs
 * and to measured_, which UpdatePrimitiveBatch later draws from. Both are indexed by point, so
 * their order has to agree.
 */
#include "Quorvane/Tools/PointCloud/PointSetToPlane.h"

#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ValueParameter;
using parameter::Parameter;
using parameter::ParameterFactory;
using parameter::StringListOneActiveValueParameter;

namespace {

constexpr float kDefaultRegionSize = 0.5F;
constexpr float kDefaultFitSize = 2.0F;
constexpr double kRegionSide = 20.0;
constexpr double kFitRegionSide = 10.0;
// Fit points farther above the first plane than this are left out.
constexpr double kSpikeHeight = 0.2;
// A reference patch needs a half side above this.
constexpr float kSmallestPatch = 0.1F;
// More than this many points make a fit or a patch.
constexpr double kFewestFitPoints = 3.0;
// Start values of the running maxima in DistanceTally. They never reach an output, because a tally
// without cells is refused first.
constexpr double kLowestDistance = -1000000.0;
constexpr double kLowestHeight = -10000000.0;
constexpr std::uint64_t kMaxDistanceTag = 0x1000;
constexpr std::uint64_t kRadiusTag = 0x2000;
// Key 0 is the count, and point p, counted from 0, owns keys 3p + 1 to 3p + 3. Point 1 therefore
// has keys 4, 5 and 6.
constexpr std::uint32_t kOutputsPerPoint = 3;

template <class T>
std::shared_ptr<T> TypedAs(const std::shared_ptr<Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<T>(parameter);
}

template <class T>
std::shared_ptr<T> MakeNamed(const std::string& name) {
    return ToolReferenceChoice::MakeNamed<T>(name);
}

// Gives a reference into the parameter's own value, so assigning to the result sets the parameter.
float& FloatOf(FloatValueParameter& parameter) {
    return std::get<1>(parameter.Value().first);
}

std::shared_ptr<FloatValueParameter> MakeSize(float value) {
    auto size = MakeNamed<FloatValueParameter>("Size");
    size->SetUnitFlag("mm");
    FloatOf(*size) = value;
    return size;
}

// nullptr when the map has no such key; callers test the group before using it.
std::shared_ptr<GroupParameter> GroupAt(const Tool::ParameterMap& map, std::uint32_t index) {
    const auto found = map.find(index);
    return found == map.end() ? nullptr : TypedAs<GroupParameter>(found->second);
}

// The record's seventh value is not passed on, as the selection works on a box parallel to the
// axes.
PointSetMeasure::Box BoxOf(const PointSetToPlane::Record& record) {
    return {record[0], record[1], record[2], record[3], record[4], record[5]};
}

// The extremes and sums of the distances of one region.
struct DistanceTally {
    std::int32_t cells = 0;
    double greatest_distance = kLowestDistance;
    double greatest_height = kLowestHeight;
    double sum = 0.0;
    // The summand is separate because the two ways of measuring average different things:
    // MeasureReferenced sums distances and MeasureLocalFit sums heights. The two maxima are kept
    // independently and may come from different cells.
    void Add(double distance, double height, double summand) {
        ++cells;
        greatest_distance = std::max(greatest_distance, distance);
        greatest_height = std::max(greatest_height, height);
        sum += summand;
    }
};

// Adds (or takes out, weight -1) the cells of an area with a height.
void AccumulateFit(const scan::ScanPointCloudMesh& mesh, const PointSetMeasure::Window& area,
                   PointSetMeasure::FitSums& sums) {
    for (std::int32_t row = area.rows.first; row < area.rows.end; ++row) {
        for (std::int32_t column = area.columns.first; column < area.columns.end; ++column) {
            double z = 0.0;
            // The measuring height band is not applied here: the fit takes every height the mesh
            // holds, while the row averages take only those within the band.
            if (PointSetMeasure::HeightAt(mesh, column, row, z)) {
                sums.Add(mesh.x_origin_ + column * mesh.x_pitch_, mesh.y_origin_ + row * mesh.y_pitch_, z);
            }
        }
    }
}

// Perpendicular distance of a point above the plane z = a x + b y + c.
double AbovePlane(const PointSetMeasure::FittedPlane& plane, double x, double y, double z) {
    // The root turns the height difference along z into one along the plane's normal. With a = 1
    // and b = 0, a point 1 mm above the plane in z is about 0.707 mm away from it.
    return (z - plane.a * x - plane.b * y - plane.c) / std::sqrt(1.0 + plane.a * plane.a + plane.b * plane.b);
}

// Takes out of the sums the points more than kSpikeHeight above the plane.
void RemoveSpikes(const scan::ScanPointCloudMesh& mesh, const PointSetMeasure::Window& area,
                  const PointSetMeasure::FittedPlane& plane, PointSetMeasure::FitSums& sums) {
    // The area has to be the one the sums were built from, otherwise points would be taken out
    // that were never added. The plane is not refitted on the way, so all points are judged alike
    // whatever their order. Points far below the plane stay in.
    for (std::int32_t row = area.rows.first; row < area.rows.end; ++row) {
        for (std::int32_t column = area.columns.first; column < area.columns.end; ++column) {
            double z = 0.0;
            if (!PointSetMeasure::HeightAt(mesh, column, row, z)) {
                continue;
            }
            const double x = mesh.x_origin_ + column * mesh.x_pitch_;
            const double y = mesh.y_origin_ + row * mesh.y_pitch_;
            if (AbovePlane(plane, x, y, z) > kSpikeHeight) {
                sums.Add(x, y, z, -1.0);
            }
        }
    }
}

// Mean height of the patch of half side patchSize round the area's centre;
// false when it holds too few heights.
bool PatchHeight(const scan::ScanPointCloudMesh& mesh, const PointSetMeasure::Window& area, float patchSize,
                 double& height) {
    if (patchSize <= kSmallestPatch) {
        return false;
    }
    // Half sides in whole cells: 0.5 mm at a pitch of 0.1 gives 5 cells, so the patch spans 10
    // cells, from centre - 5 up to but not including centre + 5. The divisions need pitches above
    // zero; the caller gets here only after the area has yielded points, which takes pitches that
    // Cells accepted.
    const auto halfRows = static_cast<std::int32_t>(std::lround(patchSize / mesh.y_pitch_));
    const auto halfColumns = static_cast<std::int32_t>(std::lround(patchSize / mesh.x_pitch_));
    // The middle is cut to a whole cell: rows [40, 61) give 50.
    const auto centreRow = static_cast<std::int32_t>((area.rows.first + area.rows.end) * 0.5);
    const auto centreColumn = static_cast<std::int32_t>((area.columns.first + area.columns.end) * 0.5);
    PointSetMeasure::Window patch;
    // Held to the fit area, so a large patch never takes heights from outside it.
    patch.rows = {std::max(area.rows.first, centreRow - halfRows),
                  std::min(area.rows.end, centreRow + halfRows)};
    patch.columns = {std::max(area.columns.first, centreColumn - halfColumns),
                     std::min(area.columns.end, centreColumn + halfColumns)};
    double sum = 0.0;
    double count = 0.0;
    for (std::int32_t row = patch.rows.first; row < patch.rows.end; ++row) {
        for (std::int32_t column = patch.columns.first; column < patch.columns.end; ++column) {
            double z = 0.0;
            if (PointSetMeasure::HeightAt(mesh, column, row, z)) {
                sum += z;
                count += 1.0;
            }
        }
    }
    // At least four heights are needed. height is left unchanged on false, and the caller falls
    // back to the mean of the fit points.
    if (count <= kFewestFitPoints) {
        return false;
    }
    height = sum / count;
    return true;
}

}  // namespace

PointSetToPlane::PointSetToPlane(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Point Set To Plane");
    SetShowNameIdentify("Point Set To Plane");
    setting::PointCloudMeasureAreaSetting area{};
    {
        // The lock is held only while the area is copied; the regions are worked out from the
        // copy.
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        area = settings.PointCloudMeasureArea;
    }
    // The default corner lies a quarter into the measuring area from its lower end: limits of 0
    // and 100 give 25. The height spans the whole z band.
    const double x = 0.75 * area[0] + 0.25 * area[1];
    const double y = 0.75 * area[2] + 0.25 * area[3];
    const double z = area[4];
    const double height = area[5] - area[4];
    // All records start at the same place, so a newly added point appears where the first one did
    // by default.
    regions_.fill({x, y, z, kRegionSide, kRegionSide, height, 0.0});
    fits_.fill({x, y, z, kFitRegionSide, kFitRegionSide, height, 0.0});
    region_sizes_.fill(kDefaultRegionSize);
    fit_sizes_.fill(kDefaultFitSize);
}

void PointSetToPlane::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    auto pointSize = MakeNamed<FloatValueParameter>("Point Size");
    FloatOf(*pointSize) = 2.0F;
    pointSize->SetUnitFlag("mm");
    inputs[PointSizeInput] = pointSize;
    auto filter = MakeNamed<Int32ValueParameter>("Filter Number");
    std::get<0>(filter->Value()) = 5;
    filter->SetUnitFlag("p");
    inputs[FilterNumberInput] = filter;
    inputs[PlaneInput] = MakeNamed<StringListOneActiveValueParameter>("Plane");
    auto count = MakeNamed<Int32ValueParameter>("Number of Point Outputs");
    std::get<0>(count->Value()) = 1;
    std::get<1>(count->Value()) = {true, 1, static_cast<int>(kMaxPoints), false};
    inputs[PointCountInput] = count;
    // The group starts empty; UpdateParams adds a region and a size for each point.
    inputs[RegionInput] = MakeNamed<GroupParameter>("Region Position");
    auto fit = MakeNamed<GroupParameter>("Fit Region Position");
    fit->SetCheckable(true);
    // Off by default, so the plane is fitted in a square around the chosen point until the user
    // turns on separate fit regions.
    fit->SetChecked(false);
    inputs[FitRegionInput] = fit;

    auto& outputs = GetOutputParameters();
    // Only the first point's outputs are made here. CacheOutputs adds those of further points when
    // the count asks for them.
    const std::array<const char*, 4> names{"Count", "Max Distance 1", "Radius 1", "Average Distance 1"};
    for (std::uint32_t key = 0; key < names.size(); ++key) {
        outputs[key] = ParameterUtility::MakeOutputParameter(names[key]);
        const auto value = ParameterUtility::GetOutputValueParameter(outputs[key]);
        value->SetActive(false);
        value->SetValid(0);
    }
}

// Works from the point_count_ and the records that CacheParamers last stored.
void PointSetToPlane::UpdateParams() {
    FeaturePointCloudTool::UpdateParams();
    UpdateRegionChildren(RegionInput, "Region", 0, regions_, region_sizes_);
    const auto fit = GroupAt(GetInputParameters(), FitRegionInput);
    if (!fit) {
        return;
    }
    if (fit->IsCheckable() && fit->IsChecked()) {
        UpdateRegionChildren(FitRegionInput, "Fit Region", kFitDraggerBase, fits_, fit_sizes_);
    } else {
        // Switching the fit regions off removes their children and all their draggers. fits_ and
        // fit_sizes_ keep their last values, from which the children are rebuilt when the group is
        // switched on again.
        fit->ClearAllParameters();
        RemoveDraggersFrom(0, kFitDraggerBase);
    }
}

// Brings the group's children in line with point_count_. Point p has its region at index 2p and
// its size at 2p + 1. Only missing children are created, so existing ones keep what the user
// entered, and children and draggers past the count are removed.
void PointSetToPlane::UpdateRegionChildren(std::uint32_t input, const std::string& prefix,
                                           std::uint32_t draggerBase,
                                           const std::array<Record, kMaxPoints>& records,
                                           const std::array<float, kMaxPoints>& sizes) {
    const auto group = GroupAt(GetInputParameters(), input);
    if (!group) {
        return;
    }
    for (std::uint32_t point = 0; point < point_count_; ++point) {
        if (!group->IsParameterIndexExisted(2 * point)) {
            const Record& record = records[point];
            auto region = PointCloudParameterUtility::CreateInteractionAreaParameter(
                false, false, false, record[0], record[1], record[2], record[3], record[4], record[5],
                record[6]);
            const std::string name = prefix + utility::Convert::ConvertIntToString(point);
            region->SetName(name);
            region->SetShowNameIdentify(name);
            group->AddParameter(region, 2 * point);
            // The dragger is tied to the region's own seven parameters, and draggerBase keeps the
            // ids of the fit regions apart from those of the measuring regions.
            AddOrUpdateCubeDraggerPrimitive(
                draggerBase + point, region->GetShowName(), region->GetParameter(0), region->GetParameter(1),
                region->GetParameter(2), region->GetParameter(3), region->GetParameter(4),
                region->GetParameter(5), region->GetParameter(6));
            EnableCubeDragger(draggerBase + point, true);
        }
        if (!group->IsParameterIndexExisted(2 * point + 1)) {
            group->AddParameter(MakeSize(sizes[point]), 2 * point + 1);
        }
    }
    // The indices are collected first so that the group is not changed while its children are
    // walked. With two points, indices 0 to 3 stay and those from 4 on go.
    std::vector<std::uint32_t> surplus;
    for (const auto& child : group->GetParameters()) {
        if (child.first >= 2 * point_count_) {
            surplus.push_back(child.first);
        }
    }
    for (const std::uint32_t index : surplus) {
        group->RemoveParameter(index);
    }
    RemoveDraggersFrom(point_count_, draggerBase);
}

// Runs up to kMaxPoints whatever the former count was, so it also asks for the removal of draggers
// that may not exist.
void PointSetToPlane::RemoveDraggersFrom(std::uint32_t first, std::uint32_t draggerBase) {
    for (std::uint32_t point = first; point < kMaxPoints; ++point) {
        RemoveCubeDraggerPrimitive(draggerBase + point);
    }
}

// The point count has to be read before CacheRegions and CacheOutputs, as both loop up to it. A
// parameter that is missing leaves the member's earlier value in place.
void PointSetToPlane::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    const auto at = [&inputs](std::uint32_t key) {
        const auto found = inputs.find(key);
        return found == inputs.end() ? nullptr : found->second;
    };
    if (const auto pointSize = TypedAs<FloatValueParameter>(at(PointSizeInput))) {
        point_size_ = FloatOf(*pointSize);
    }
    if (const auto filter = TypedAs<Int32ValueParameter>(at(FilterNumberInput))) {
        filter_number_ = filter->GetInt32Value();
    }
    const auto plane = TypedAs<StringListOneActiveValueParameter>(at(PlaneInput));
    // The reference is added once only, although this method may run many times. BindPlane
    // receives the feature through the callback.
    if (!IsFeatureReferenceExisted(kPlaneReference) && plane) {
        AddFeatureReference(kPlaneReference, plane, {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* feature) { BindPlane(feature); });
    }
    if (const auto count = TypedAs<Int32ValueParameter>(at(PointCountInput))) {
        // A stored job may hold any number: held to the records there are.
        point_count_ =
            static_cast<std::uint32_t>(std::clamp(count->GetInt32Value(), 1, static_cast<int>(kMaxPoints)));
    }
    CacheRegions(RegionInput, 0, regions_, region_sizes_);
    const auto fit = GroupAt(inputs, FitRegionInput);
    fit_regions_on_ = fit && fit->IsCheckable() && fit->IsChecked();
    if (fit_regions_on_) {
        CacheRegions(FitRegionInput, kFitDraggerBase, fits_, fit_sizes_);
    }
    CacheOutputs();
}

// Passes the region's parameters to its dragger and then reads the rectangle back, so the record
// holds what the dragger reports as valid and not the raw parameters. Without a dragger the
// earlier record stays. The size is read on its own and does not depend on the region.
void PointSetToPlane::CacheRegions(std::uint32_t input, std::uint32_t draggerBase,
                                   std::array<Record, kMaxPoints>& records,
                                   std::array<float, kMaxPoints>& sizes) {
    const auto group = GroupAt(GetInputParameters(), input);
    if (!group) {
        return;
    }
    for (std::uint32_t point = 0; point < point_count_; ++point) {
        if (const auto region = TypedAs<GroupParameter>(group->GetParameter(2 * point))) {
            AddOrUpdateCubeDraggerPrimitive(
                draggerBase + point, region->GetShowName(), region->GetParameter(0), region->GetParameter(1),
                region->GetParameter(2), region->GetParameter(3), region->GetParameter(4),
                region->GetParameter(5), region->GetParameter(6));
            if (IsCubeDraggerExisted(draggerBase + point)) {
                records[point] = GetCubeDraggerValidRect(draggerBase + point);
                EnableCubeDragger(draggerBase + point, true);
            }
        }
        if (const auto size = TypedAs<FloatValueParameter>(group->GetParameter(2 * point + 1))) {
            sizes[point] = FloatOf(*size);
        }
    }
}

// Makes the outputs match point_count_ and then rebuilds the two lookup vectors. Outputs already
// present are kept as they are; only those of added points are created, and surplus ones are
// dropped from the end.
void PointSetToPlane::CacheOutputs() {
    auto& outputs = GetOutputParameters();
    // One count plus three outputs a point: four outputs mean one point is present, so a count of
    // 3 adds those for k = 2 and k = 3.
    const std::uint32_t present = outputs.empty() ? 0 : static_cast<std::uint32_t>((outputs.size() - 1) / 3);
    for (std::uint32_t k = present + 1; k <= point_count_; ++k) {
        const std::array<std::pair<const char*, std::uint64_t>, 3> kinds{
            {{"Max Distance {0}", kMaxDistanceTag}, {"Radius {0}", kRadiusTag}, {"Average Distance {0}", 0}}};
        for (std::uint32_t slot = 0; slot < kinds.size(); ++slot) {
            auto output = ParameterUtility::MakeOutputParameter(kinds[slot].first);
            const auto value = ParameterUtility::GetOutputValueParameter(output);
            value->SetActive(false);
            value->SetValid(0);
            value->SetTag(kinds[slot].second);
            value->SetQualified(false);
            value->SetNameIdentifyParameter(0, utility::Convert::ConvertIntToString(k));
            // k counts from 1 here: k = 2 fills keys 4, 5 and 6, the same ones WritePoint uses for
            // its point 1.
            outputs[kOutputsPerPoint * k - 2 + slot] = output;
        }
    }
    // Two points leave 2 * 3 + 1 = 7 outputs.
    while (outputs.size() > kOutputsPerPoint * point_count_ + 1) {
        outputs.erase(std::prev(outputs.end()));
    }
    // Both vectors are indexed by output key. An output that is not a double value keeps a null
    // entry, which is why each use of outputs_ tests the pointer.
    outputs_.assign(outputs.size(), nullptr);
    output_guids_.assign(outputs.size(), std::string());
    for (const auto& [key, output] : outputs) {
        if (key >= outputs_.size()) {
            continue;
        }
        if (auto value = TypedAs<DoubleValueParameter>(ParameterUtility::GetOutputValueParameter(output))) {
            // The GUID has to be read before the pointer is moved away in the next line.
            output_guids_[key] = value->GetRunTimeGuid();
            outputs_[key] = std::move(value);
        }
    }
}

// The old binding is cleared first, so a null feature or one of another type leaves the plane
// unbound, and Vek then fits its own plane.
void PointSetToPlane::BindPlane(Feature* feature) {
    plane_ = {};
    if (const auto* plane = dynamic_cast<const PlaneFeature*>(feature)) {
        plane_ = {plane->GetXAngleValue(), plane->GetYAngleValue(), plane->GetZOffsetValue()};
    }
}

// All three values are needed; with one of them missing the tool measures against the local fit.
bool PointSetToPlane::IsPlaneBound() const {
    return plane_[0].Get() != nullptr && plane_[1].Get() != nullptr && plane_[2].Get() != nullptr;
}

void PointSetToPlane::RefreshRegions() {
    // The regions follow their anchored draggers in every run.
    for (std::uint32_t point = 0; point < point_count_; ++point) {
        if (IsCubeDraggerExisted(point)) {
            regions_[point] = GetCubeDraggerValidRect(point);
        }
        // Fit draggers follow the same numbering, moved up by kFitDraggerBase.
        if (fit_regions_on_ && IsCubeDraggerExisted(point + kFitDraggerBase)) {
            fits_[point] = GetCubeDraggerValidRect(point + kFitDraggerBase);
        }
    }
}

// Validity 1 marks an output as not valid and 0 as valid. Vek marks them all first, and WritePoint
// sets back only those that were measured.
void PointSetToPlane::MarkAllNotValid() {
    for (const auto& output : outputs_) {
        if (output) {
            output->SetValid(1);
        }
    }
}

// The values must stand in the order in which CacheOutputs creates the outputs: greatest distance,
// radius, average. Vek passes the z of the chosen published point as radius.
void PointSetToPlane::WritePoint(std::uint32_t point, const RegionResult& result, double radius) {
    const std::array<double, 3> values{result.max_distance, radius, result.average};
    for (std::uint32_t slot = 0; slot < kOutputsPerPoint; ++slot) {
        const std::size_t key = kOutputsPerPoint * point + slot + 1;
        if (key < outputs_.size() && outputs_[key]) {
            std::get<1>(DoubleRecordOf(*outputs_[key])) = values[slot];
            outputs_[key]->SetValid(0);
        }
    }
}

// Measures every averaged cell of the window against the given plane. The region sizes and fit
// regions play no part here, so the whole point-size window counts. Returns false without touching
// the result when no cell has a height.
bool PointSetToPlane::MeasureReferenced(const scan::ScanPointCloudMesh& mesh,
                                        const PointSetMeasure::Point& point, const Settings& settings,
                                        const ReferencePlane& plane, RegionResult& result) const {
    const PointSetMeasure::Window window =
        PointSetMeasure::MeasuringWindow(mesh, point[0], point[1], settings.point_size, true);
    if (window.columns.Empty() || window.rows.Empty()) {
        return false;
    }
    const PointSetMeasure::RowAverages averages(mesh, window, settings.filter, settings.z_from,
                                                settings.z_to);
    DistanceTally tally;
    for (std::int32_t row = 0; row < window.rows.Size(); ++row) {
        for (std::int32_t column = 0; column < window.columns.Size(); ++column) {
            double height = 0.0;
            if (!averages.Average(column, row, height)) {
                continue;
            }
            // Averages are addressed from the window's first cell, so that cell is added back to
            // get the position on the grid. The position is that of the middle cell, while the
            // height is the filtered mean around it.
            const PlaneGeometry::Vector cell{mesh.x_origin_ + (window.columns.first + column) * mesh.x_pitch_,
                                             mesh.y_origin_ + (window.rows.first + row) * mesh.y_pitch_,
                                             height};
            // The distance keeps its sign, so the greatest distance is the highest value and not
            // the largest magnitude: of -0.5 and 0.2 it is 0.2.
            const double distance = PlaneGeometry::SignedDistance(plane.normal, plane.distance, cell);
            tally.Add(distance, height, distance);
        }
    }
    if (tally.cells == 0) {
        return false;
    }
    result.max_distance = tally.greatest_distance;
    result.average = tally.sum / tally.cells;
    result.greatest_height = tally.greatest_height;
    return true;
}

// Fits a plane to the cloud near the point and measures the middle of the window against it. The
// plane is fitted twice without separate fit regions, the second time after high points were taken
// out. The result is written only at the end, so it stays as it was on every false return.
bool PointSetToPlane::MeasureLocalFit(const scan::ScanPointCloudMesh& mesh,
                                      const PointSetMeasure::Point& point, std::uint32_t index,
                                      const Settings& settings, RegionResult& result) const {
    const double px = point[0];
    const double py = point[1];
    const double size = settings.point_size;
    const PointSetMeasure::Window window = PointSetMeasure::MeasuringWindow(mesh, px, py, size, false);
    if (window.columns.Empty() || window.rows.Empty()) {
        return false;
    }
    const PointSetMeasure::RowAverages averages(mesh, window, settings.filter, settings.z_from,
                                                settings.z_to);

    // The area the plane is fitted in.
    PointSetMeasure::Window area;
    // A fit region is used as drawn, from its corner and sizes. Otherwise the area reaches a full
    // point size to each side: a point at x = 5 with size 2 takes 3 to 7, twice as wide as the
    // measuring window.
    if (fit_regions_on_) {
        const Record& fit = fits_[index];
        area.columns = PointSetMeasure::Cells(fit[0], fit[0] + fit[3], mesh.x_origin_, mesh.x_pitch_,
                                              mesh.width_, false);
        area.rows = PointSetMeasure::Cells(fit[1], fit[1] + fit[4], mesh.y_origin_, mesh.y_pitch_,
                                           mesh.height_, false);
    } else {
        area.columns =
            PointSetMeasure::Cells(px - size, px + size, mesh.x_origin_, mesh.x_pitch_, mesh.width_, false);
        area.rows =
            PointSetMeasure::Cells(py - size, py + size, mesh.y_origin_, mesh.y_pitch_, mesh.height_, false);
    }
    // Only the rows are tested here; an area without columns adds no points and fails the count
    // below.
    if (area.rows.Empty()) {
        return false;
    }
    PointSetMeasure::FitSums sums;
    AccumulateFit(mesh, area, sums);
    PointSetMeasure::FittedPlane plane;
    // The count test is stricter than the one in FitPlane, which accepts three points: here four
    // are needed.
    if (sums.n <= kFewestFitPoints || !PointSetMeasure::FitPlane(sums, plane)) {
        return false;
    }
    // In the automatic area the raised surface being measured is itself part of the fit and would
    // pull the plane up. An area drawn by the user is taken whole.
    if (!fit_regions_on_) {
        RemoveSpikes(mesh, area, plane, sums);
    }
    double reference = 0.0;
    // The patch is averaged from the mesh and not from the sums, so heights taken out as spikes
    // still count in it.
    const bool patch = PatchHeight(mesh, area, fit_sizes_[index], reference);
    // The count is tested again because the removal may have left too few points. plane now holds
    // the second fit, which the distances below use.
    if (sums.n <= kFewestFitPoints || !PointSetMeasure::FitPlane(sums, plane)) {
        return false;
    }
    // Without a patch the reference is the mean height of the points left in the fit.
    if (!patch) {
        reference = sums.MeanZ();
    }

    // The inner part of the window that the region size keeps.
    const std::int32_t rows = window.rows.Size();
    const std::int32_t columns = window.columns.Size();
    // With 20 rows, a region of 0.5 and a point size of 2.0 the margin is 7, so rows 7 to 12 are
    // measured.
    const std::int32_t marginRows =
        PointSetMeasure::InnerMargin(rows, region_sizes_[index], settings.point_size);
    const std::int32_t marginColumns =
        PointSetMeasure::InnerMargin(columns, region_sizes_[index], settings.point_size);
    // A region size of 0 gives 20 rows a margin of 10 and leaves none. Columns need no such test,
    // as an empty loop ends in a tally without cells.
    if (marginRows >= rows - marginRows) {
        return false;
    }
    const double tilt = std::sqrt(1.0 + plane.a * plane.a + plane.b * plane.b);
    DistanceTally tally;
    for (std::int32_t row = marginRows; row < rows - marginRows; ++row) {
        for (std::int32_t column = marginColumns; column < columns - marginColumns; ++column) {
            double height = 0.0;
            // The averages were built over the whole window, so cells at the edge of the inner
            // part still draw on heights in the margin.
            if (!averages.Average(column, row, height)) {
                continue;
            }
            const double x = mesh.x_origin_ + (window.columns.first + column) * mesh.x_pitch_;
            const double y = mesh.y_origin_ + (window.rows.first + row) * mesh.y_pitch_;
            const double distance = (height - plane.a * x - plane.b * y - plane.c) / tilt;
            // Heights are summed here, not distances, because the average is taken relative to the
            // reference height below.
            tally.Add(distance, height, height);
        }
    }
    if (tally.cells == 0) {
        return false;
    }
    result.max_distance = tally.greatest_distance;
    // The average is a height difference along z, while the greatest distance is perpendicular to
    // the plane. A mean height of 5.3 over a reference of 5.0 gives 0.3.
    result.average = tally.sum / tally.cells - reference;
    result.greatest_height = tally.greatest_height;
    return true;
}

// Runs one frame: checks for a cloud, lets the base class do its part, takes over the dragger
// positions and then measures each region. Outputs are marked not valid on every path before new
// values are written, so a region that fails never shows an old value as current. The base status
// is returned even when no region could be measured.
std::int32_t PointSetToPlane::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    measured_.clear();
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // Last frame's values are not this frame's measurement.
        MarkAllNotValid();
        SetResult(kPointCloudStatusNoInput);
        return GetResult();
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // Only failed anchoring ends the frame here; with any other status the measurement goes on.
    if (status == kPointCloudStatusAnchoringFailed) {
        MarkAllNotValid();
        return status;
    }
    RefreshRegions();
    MarkAllNotValid();
    const scan::ScanPointCloudMesh& mesh = *clouds.front();
    const std::vector<PointSetMeasure::Point>& points = ToolRuntimeDataShareManager::Instance().GetPoints();
    // This is the number of published points, not of measured regions. With no points the output
    // stays not valid.
    if (!points.empty() && !outputs_.empty() && outputs_[0]) {
        std::get<1>(DoubleRecordOf(*outputs_[0])) = static_cast<double>(points.size());
        outputs_[0]->SetValid(0);
    }
    Settings settings;
    settings.point_size = point_size_;
    settings.filter = filter_number_;
    {
        auto& core = setting::CoreSettingManager::Instance();
        const auto lock = core.Lock();
        settings.z_from = core.PointCloudMeasureArea[4];
        settings.z_to = core.PointCloudMeasureArea[5];
    }
    // Decided once, so all regions of a frame are measured the same way.
    const bool referenced = IsPlaneBound();
    ReferencePlane reference;
    bool planeUsable = true;
    if (referenced) {
        plane_copy_ = {static_cast<float>(std::get<1>(*plane_[0].Get())),
                       static_cast<float>(std::get<1>(*plane_[1].Get())),
                       static_cast<float>(std::get<1>(*plane_[2].Get()))};
        // A plane value that is no number measures nothing.
        planeUsable = PlaneGeometry::Normal(plane_copy_[0], plane_copy_[1], reference.normal) &&
                      std::isfinite(plane_copy_[2]);
        // Computed even when the normal could not be formed; planeUsable then keeps it from being
        // used. The regions still choose their points, but none is measured.
        reference.distance = plane_copy_[2] / PlaneGeometry::Length(reference.normal);
    }
    for (std::uint32_t index = 0; index < point_count_; ++index) {
        // The box's height range is tested only with a referenced plane; for the local fit, points
        // at any height can be chosen.
        const std::int32_t chosen = PointSetMeasure::SelectPoint(points, BoxOf(regions_[index]), referenced);
        if (chosen < 0) {
            // The placeholder keeps measured_[index] in step with the outputs of the same point.
            // Its outputs stay not valid, so it is not drawn.
            measured_.push_back({std::nanf(""), std::nanf(""), std::nanf("")});
            continue;
        }
        // A copy, because its z is changed below and the shared list of published points has to
        // stay as it is.
        PointSetMeasure::Point point = points[static_cast<std::size_t>(chosen)];
        RegionResult result;
        const bool measured = referenced
                                  ? planeUsable && MeasureReferenced(mesh, point, settings, reference, result)
                                  : MeasureLocalFit(mesh, point, index, settings, result);
        if (measured) {
            // Must come before the next line: the radius output takes the published z, which is
            // then replaced by the greatest height so that the marker sits on top of the measured
            // surface.
            WritePoint(index, result, point[2]);
            point[2] = static_cast<float>(result.greatest_height);
        }
        measured_.push_back(point);
    }
    return status;
}

// Draws from what the last Vek left in measured_ and the outputs; nothing is measured here.
bool PointSetToPlane::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    for (std::size_t entry = 0; entry < measured_.size(); ++entry) {
        const std::size_t first = kOutputsPerPoint * entry + 1;
        // The first output stands for all three, as WritePoint sets them valid together. The size
        // test comes first, since the point count may have been lowered since measured_ was
        // filled.
        if (outputs_.size() < first + kOutputsPerPoint || !outputs_[first] ||
            outputs_[first]->GetValid() != 0) {
            continue;
        }
        const MeasuredPoint& point = measured_[entry];
        // All three outputs of a point get their text and marker at the same place and differ only
        // in the value and in the GUID they refer to.
        for (std::size_t key = first; key < first + kOutputsPerPoint; ++key) {
            const auto& output = outputs_[key];
            if (!output) {
                continue;
            }
            if (auto text = batch->AddPrimitive<primitive::FloatValueTextWithChecked3D>(
                    primitive::Primitive::FloatValueWithChecked3D, 0)) {
                text->value_tag = "Z:";
                text->float_value = std::get<1>(DoubleRecordOf(*output));
                // Validity 1 or 2 shows as an invalid value; otherwise the qualified flag is
                // passed on as 0 or 1.
                text->qualitifiled = output->GetValid() == 1 || output->GetValid() == 2
                                         ? primitive::FloatValueTextWithChecked3D::InvalidValue
                                         : static_cast<std::int32_t>(output->IsQualified());
                text->text_center_position = {point[0] + 0.1F, point[1] + 0.1F, point[2] - 0.1F};
                text->SetTarget(2);
                text->SetTargetRunTimeGuid(output_guids_[key]);
            }
            if (auto marker = batch->AddPrimitive<primitive::PointMarker3DPrimitive>(
                    primitive::Primitive::PointMarker3D, 0)) {
                marker->color = {1.0F, 1.0F, 0.0F, 1.0F};
                marker->position = {point[0], point[1], point[2]};
                marker->SetTarget(2);
                marker->SetTargetRunTimeGuid(output_guids_[key]);
            }
        }
    }
    return true;
}

}  // namespace Quorvane::tools
