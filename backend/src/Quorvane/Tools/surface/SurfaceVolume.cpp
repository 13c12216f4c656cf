/*
 * Measures the volume, area and thickness of a point cloud, over the whole cloud or inside an
 * optional box, and draws the results. CacheParamers turns the parameter tree into volume_input_;
 * Vek starts the run through region_, completes that input with the box and edge points, and
 * passes it to CloudVolume. The results go to the three outputs, while drawn_ keeps the thickness
 * point for Draw. Since region_ owns the box and volume_input_ only holds a copy, SetRegion must
 * run after anything that may move the box.
 */
#include "Quorvane/Tools/surface/SurfaceVolume.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudMatchShapes.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceBoundLine.h"
#include "Quorvane/Tools/surface/SurfaceOutputValues.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::GroupParameter;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A thickness this large stands for no height found; Vek compares against it with the tolerance
// below, not for equality.
constexpr double kNoHeight = 1e9;
constexpr double kNoHeightTolerance = 0.001;
constexpr int kMorphologySize = 3;
// Indexed by output key, as is kValueTags, so both must stay in the order of the outputs.
constexpr std::array<const char*, SurfaceVolume::kOutputCount> kOutputNames{"Volume", "Area", "Thick"};
constexpr std::array<const char*, SurfaceVolume::kOutputCount> kValueTags{"Volume:", "Area:", "Thickness:"};

// The limits of the value read in cubic and square millimetres whatever the unit.
void SetLimitUnits(const std::shared_ptr<parameter::Parameter>& output, const std::string& unit) {
    const auto decision = ChildOf(output, ParameterUtility::GetDecisionParameterIndex());
    for (const std::uint32_t limit : {1u, 0u}) {
        if (const auto child = ChildOf(decision, limit)) {
            child->SetUnitFlag(unit);
        }
    }
}

}  // namespace

SurfaceVolume::SurfaceVolume(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface volume tool");
    SetShowNameIdentify("Surface volume tool");
}

SurfaceVolume::~SurfaceVolume() = default;

// Only the region is tested before loading; a location key out of range is dealt with in
// CacheParamers.
bool SurfaceVolume::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(
        *this, value, "surface volume tool",
        [this](const ParameterMap& inputs, std::string& why) { return region_.IsSound(inputs, why); });
}

void SurfaceVolume::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    region_.AddTo(*this);
    // The keys are used as numbers later: Vek tests for unit 2 to convert centimetres.
    inputs[UnitInput] = MakeList("Unit", {{1, "mm", "mm"}, {2, "cm", "cm"}}, unit_type_);
    auto edge = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("IsUseEdge");
    edge->Value() = false;
    inputs[UseEdgeInput] = edge;
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::AddOutput(*this, key, kOutputNames[key], key == VolumeOutput);
    }
    auto& outputs = GetOutputParameters();
    SetLimitUnits(outputs.at(VolumeOutput), "mm³");
    SetLimitUnits(outputs.at(AreaOutput), "mm²");
    // The location list hangs under the thickness output, not among the inputs; CacheParamers
    // looks for it there through GetUpExtParameterIndex.
    ParameterUtility::InsertParameter(outputs.at(ThickOutput),
                                      MakeList("Location",
                                               {{CloudVolume::kMaxZ, "Max", " Max"},
                                                {CloudVolume::kMinZ, "Min", " Min"},
                                                {CloudVolume::kAverage, "Average", " Average"},
                                                {CloudVolume::kMedian, "Median", " Median"},
                                                {CloudVolume::kAreaCentre, "Centroid 2D", " Centroid2D"},
                                                {CloudVolume::kVolumeCentroid, "Centroid 3D", " Centroid3D"}},
                                               location_type_),
                                      true);
}

void SurfaceVolume::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    region_.Show(GetInputParameters());
}

// Starts from an empty RegionInform, so a box from an earlier run does not linger once the region
// is switched off.
void SurfaceVolume::SetRegion() {
    volume_input_.useRegion = region_.IsUsed();
    volume_input_.region = scan::RegionInform();
    if (region_.IsUsed()) {
        volume_input_.region.SetRegionInform(region_.Box());
    }
}

void SurfaceVolume::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    const auto& outputs = GetOutputParameters();
    // Starts from the current choice because ReadKey leaves its target alone when the list is
    // missing.
    std::int32_t location = location_type_;
    if (const auto thick = outputs.find(ThickOutput); thick != outputs.end()) {
        ReadKey(ChildOf(thick->second, ParameterUtility::GetUpExtParameterIndex()), location);
    }
    // A stored key past the six locations measures nothing.
    volume_input_.location = static_cast<std::uint32_t>(location);
    // Only a valid key is remembered. An emptied list reads as -1: location_type_ keeps its old
    // value, while volume_input_.location becomes 4294967295 and matches no location.
    if (location >= 0 && location <= static_cast<std::int32_t>(CloudVolume::kVolumeCentroid)) {
        location_type_ = static_cast<std::uint8_t>(location);
    }
    // Cache decides whether the region is used and where its box is; SetRegion copies both, so the
    // order matters.
    region_.Cache(*this);
    SetRegion();
    ReadKey(ToolReferenceChoice::At(inputs, UnitInput), unit_type_);
    volume_input_.unit = static_cast<std::uint32_t>(unit_type_);
    ReadBool(ToolReferenceChoice::At(inputs, UseEdgeInput), use_edge_);
    volume_input_.useEdge = use_edge_;
    // The Z range of the measure area bounds the outline search. It is read here and not in Vek,
    // so a changed area counts from the next caching on.
    const auto area = CloudToolDrawing::ReadMeasureArea();
    band_upper_ = static_cast<float>(area.z_to);
    band_lower_ = static_cast<float>(area.z_from);
    SurfaceOutputValues::Cache(*this, outputs_, output_active_, output_pinned_, output_guids_);
}

// The dragger may have moved, so its box is fetched again and copied into the measuring input.
void SurfaceVolume::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    region_.Follow(*this);
    SetRegion();
}

// Counts the points on all outlines found between lower and upper, inside the box if one is used.
// The count goes to CloudVolume as edgePoints.
std::int32_t SurfaceVolume::OutlinePoints(const scan::ScanPointCloudMesh& mesh, bool useRegion,
                                          const scan::RegionInform::Rectangle& region, double lower,
                                          double upper) {
    CloudMatchShapes matcher;
    matcher.openWidth = matcher.openHeight = kMorphologySize;
    matcher.closeWidth = matcher.closeHeight = kMorphologySize;
    matcher.lowerZ = lower;
    matcher.upperZ = upper;
    matcher.useRectangle = useRegion;
    matcher.rectangle = region;
    double mean = 0.0;
    if (useRegion) {
        // Zero means the box gave nothing to search, so there are no outline points.
        if (matcher.initRectangleMat(mesh, mean) == 0) {
            return 0;
        }
    } else {
        matcher.meshToMat(mesh, mean);
    }
    matcher.seekContours();
    std::size_t points = 0;
    for (const auto& outline : matcher.outlines) {
        points += outline.size();
    }
    // Held to the largest 32-bit value, 2147483647, so that the cast cannot wrap.
    return static_cast<std::int32_t>(std::min<std::size_t>(points, std::numeric_limits<std::int32_t>::max()));
}

// Works from one key to the end, relying on volume coming first and thickness last: starting at
// VolumeOutput drops all three, starting at ThickOutput keeps volume and area. The drawn point is
// cleared in both cases.
void SurfaceVolume::Invalidate(std::uint32_t from) {
    for (std::uint32_t key = from; key < kOutputCount; ++key) {
        ResultValues::Invalidate(outputs_[key].get());
    }
    drawn_ = {kNaN, kNaN, kNaN};
}

// Unlike Invalidate this leaves drawn_ as it is.
void SurfaceVolume::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

std::int32_t SurfaceVolume::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            Invalidate(VolumeOutput);
        } else {
            // Last frame's values stay, but never as this frame's.
            MarkOutputsNotValid();
        }
        return run.status;
    }
    const auto& mesh = *run.cloud;
    const std::int32_t status = run.status;
    // Begin may have moved the box with the anchors, so the copy made while caching could be out
    // of date.
    SetRegion();
    volume_input_.edgePoints =
        use_edge_ ? OutlinePoints(mesh, region_.IsUsed(), region_.Box(), band_lower_, band_upper_) : 0;
    CloudVolume::CloudVolumeResult result;
    // The result is kept in located because the fallback below can succeed without giving the
    // thickness that was asked for.
    bool located = CloudVolume().getVolume(mesh, volume_input_, result) != 0;
    if (!located) {
        // A location without data (a centroid over a hole) still leaves the
        // cells' volume and area.
        CloudVolume::InputParm counted = volume_input_;
        // Changed on a copy, so the user's location is tried again on the next run.
        counted.location = CloudVolume::kMaxZ;
        if (CloudVolume().getVolume(mesh, counted, result) == 0) {
            Invalidate(VolumeOutput);
            return status;
        }
    }
    ResultValues::Write(outputs_[VolumeOutput].get(), result.volume);
    ResultValues::Write(outputs_[AreaOutput].get(), result.area);
    // Drawing needs millimetres: 1.5 cm becomes 15 here, while the output below still gets 1.5.
    // The test for kNoHeight uses the scaled number, so in centimetres a raw 1e8 counts as no
    // height.
    const double thickness = volume_input_.unit == 2 ? result.thickness * 10.0 : result.thickness;
    // After the fallback result.thickness belongs to the Max location, not to the chosen one, so
    // it is dropped even if it is finite. Volume and area written above stay.
    if (!located || !std::isfinite(thickness) || std::fabs(thickness - kNoHeight) < kNoHeightTolerance ||
        !std::isfinite(result.x) || !std::isfinite(result.y)) {
        Invalidate(ThickOutput);
        return status;
    }
    ResultValues::Write(outputs_[ThickOutput].get(), result.thickness);
    drawn_ = {thickness, result.x, result.y};
    return status;
}

// Draws the pinned outputs or the active ones, depending on the batch. An output that is both
// appears in both batches, and its text is drawn even when its value is not valid.
void SurfaceVolume::Draw(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto mid = CloudToolDrawing::ReadMeasureArea().Centre();
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        const auto& output = outputs_[key];
        if (!output || !(pinned ? output_pinned_[key] : output_active_[key])) {
            continue;
        }
        const std::string& guid = output_guids_[key];
        const bool pin = output_pinned_[key];
        CloudToolDrawing::Point at = mid;
        if (key == ThickOutput) {
            // drawn_ holds thickness, x, y in that order, whereas the points below take x, y, then
            // height.
            const auto t = static_cast<float>(drawn_[0]), x = static_cast<float>(drawn_[1]),
                       y = static_cast<float>(drawn_[2]);
            if (output->GetValid() == 0) {
                SurfaceBoundLine::Add(batch, {x, y, t}, {x, y, 0.0F}, guid, pin, true);
                CloudToolDrawing::AddMarker(batch, {x, y, t}, 2, guid, CloudToolDrawing::kYellow, pin);
                CloudToolDrawing::AddMarker(batch, {x, y, 0.0F}, 2, guid, CloudToolDrawing::kYellow, pin);
                // The text goes halfway up the line, so a thickness of 15 puts it at Z 7.5;
                // without a usable point it stays at the centre of the measure area.
                if (std::isfinite(t) && std::isfinite(x) && std::isfinite(y)) {
                    at = {x, y, 0.5F * t};
                }
            }
        }
        CloudToolDrawing::AddValueText(batch, *output, kValueTags[key], at, guid, pin);
    }
}

bool SurfaceVolume::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    // The base class draws first; if it refuses or there is no batch, nothing of this tool is
    // added.
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    Draw(*batch, false);
    return true;
}

bool SurfaceVolume::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    Draw(*batch, true);
    return true;
}

}  // namespace Quorvane::tools
