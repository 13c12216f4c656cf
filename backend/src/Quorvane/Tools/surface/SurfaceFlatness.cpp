/*
 * Measures the flatness of a point cloud as a whole and in local regions, which are either
 * separate boxes or the cells of one grid. UpdateParams shapes the input parameters for the chosen
 * layout, and CacheParamers copies them into members and sizes the lists of outputs and features.
 * Vek then takes the latest boxes, runs CloudFlatness and writes the results, keeping the planes
 * and cell corners that the drawing methods read later. Outputs come in threes: 0 to 2 are the
 * global maximum, minimum and flatness, and 3i to 3i + 2 those of local region i. LocalCount sets
 * how many there are, so lists must be cached again when the layout changes.
 */
#include "Quorvane/Tools/surface/SurfaceFlatness.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"
#include "Quorvane/Tools/surface/SurfacePlanePatch.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Parameter;

namespace {

// Fills planes that have no usable result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Smallest size of a plane's z component that still counts as a surface seen from above. It also
// keeps the divisions by c in WriteFeature away from 0 for results that get written.
constexpr double kSteepestC = 0.001;
// Highest input key that EraseLayoutKeys looks at; a layout that used keys beyond it would leave
// them behind.
constexpr std::uint32_t kLastLayoutKey = 17;
constexpr std::array<const char*, 6> kFirstNames{"Global Max",  "Global Min",  "Global Flatness",
                                                 "Local Max 1", "Local Min 1", "Local Flatness 1"};
// The {0} is filled with the region's number when CacheOutputs makes the output.
constexpr std::array<const char*, 3> kLocalNames{"Local Max {0}", "Local Min {0}", "Local Flatness {0}"};

std::shared_ptr<Parameter> RegionTypeList(std::int32_t active) {
    return MakeList("Region Type", {{0, "Rectangle", "Rectangle"}}, active);
}

// The order is x, y, z, the three sizes and the angle, as a cube dragger returns them.
SurfaceFlatness::Rectangle RectangleOf(const std::array<double, 7>& a) {
    return {a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
}

void RegisterArea(CommonPointCloudTool& tool, std::uint32_t dragger, const std::string& name,
                  const GroupParameter& area) {
    // Ties the seven children of an area group, position, size and angle, to one dragger, so that
    // it works on these very parameters. Calling it again for the same dragger updates it.
    tool.AddOrUpdateCubeDraggerPrimitive(dragger, name, area.GetParameter(0), area.GetParameter(1),
                                         area.GetParameter(2), area.GetParameter(3), area.GetParameter(4),
                                         area.GetParameter(5), area.GetParameter(6));
}

// A usable local or global plane: measured, with an upright enough normal,
// finite values and at least one of them not 0 (all three 0 is what the
// measure starts from, so it counts as nothing measured).
bool Usable(bool valid, const SurfaceFlatness::Plane& plane,
            const std::tuple<double, double, double>& values) {
    const auto& [maximum, minimum, flatness] = values;
    // The size of the z component is tested without its sign, as a fitted normal may point down.
    // The finite checks also turn away NaN.
    return valid && std::fabs(std::get<2>(plane)) >= kSteepestC && std::isfinite(maximum) &&
           std::isfinite(minimum) && std::isfinite(flatness) &&
           (maximum != 0.0 || minimum != 0.0 || flatness != 0.0);
}

// The first four corners of a cell.
void AddOutline(primitive::PrimitiveBatch& batch, const std::vector<CloudFlatness::Corner>& cell,
                const CloudToolDrawing::Colour& colour, std::int32_t target, const std::string& guid,
                bool pin) {
    // A cell with fewer than four corners gives what it has instead of reading past its end.
    const auto end = cell.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(cell.size(), 4));
    SurfaceOutputDrawing::AddOutline(batch, std::vector<CloudFlatness::Corner>(cell.begin(), end), colour, 1,
                                     target, guid, pin);
}

}  // namespace

// Starts with percentile filtering off (mode 1) and with boxes taken from the measuring area, so
// the members are usable before InitTool runs.
SurfaceFlatness::SurfaceFlatness(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface flatness tool");
    SetShowNameIdentify("Surface flatness tool");
    input_parm_.regions.clear();
    input_parm_.filterMode = 1;
    input_parm_.upperPercent = 0.0;
    input_parm_.lowerPercent = 0.0;
    ReadDefaultRegions();
}

SurfaceFlatness::~SurfaceFlatness() = default;

// Each box covers the middle half of the measuring area: from 0 to 100 in x it starts at 0.75 * 0
// + 0.25 * 100 = 25 and is 50 long. All regions and the grid begin with this same box.
void SurfaceFlatness::ReadDefaultRegions() {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const Rectangle initial{0.75 * area.x_from + 0.25 * area.x_to,
                            0.75 * area.y_from + 0.25 * area.y_to,
                            0.75 * area.z_from + 0.25 * area.z_to,
                            (area.x_to - area.x_from) / 2.0,
                            (area.y_to - area.y_from) / 2.0,
                            (area.z_to - area.z_from) / 2.0,
                            0.0};
    regions_.fill(initial);
    grid_area_ = initial;
    input_parm_.gridArea = initial;
}

// Decides how many output triples and local features exist; CacheOutputs and CacheFeatures both
// build on it, so the two agree.
std::uint32_t SurfaceFlatness::LocalCount() const {
    if (region_mode_ == kFlexible) {
        // The count can come from a stored job and is held between 1 and kMaxRegions.
        return static_cast<std::uint32_t>(std::clamp(region_count_, 1, kMaxRegions));
    }
    // A cell size or area that gives no whole cell (or is not a number) gives none.
    const double columns = std::floor(grid_area_.size_x_ / grid_width_);
    // Only whole cells count: an area of 10 by 5 with cells of 3 by 2 has 3 columns and 2 rows, so
    // 6 regions.
    const double rows = std::floor(grid_area_.size_y_ / grid_length_);
    // Each test is a negated "greater", which is also true for NaN. A division by a zero cell size
    // gives infinity or NaN and ends here too.
    if (!(grid_width_ > 0.0) || !(grid_length_ > 0.0) || !(columns >= 1.0) || !(rows >= 1.0) ||
        !std::isfinite(columns) || !std::isfinite(rows)) {
        return 0;
    }
    // The limit is applied while the number is still a double; a product too large for 32 bits
    // must not reach the cast.
    return static_cast<std::uint32_t>(std::min(columns * rows, static_cast<double>(kMaxCells)));
}

// Adds only the parts that are missing, so the type and box of a region read from a job are kept.
// The key serves as the dragger's number too.
void SurfaceFlatness::MakeRegionGroup(std::uint32_t key) {
    auto& inputs = GetInputParameters();
    // The key must not be below FirstRegionInput, as the unsigned difference would wrap to a huge
    // index.
    const std::size_t region = key - FirstRegionInput;
    auto group = As<GroupParameter>(ToolReferenceChoice::At(inputs, key));
    if (!group) {
        const std::string name = "Region " + std::to_string(region + 1);
        group = MakeGroup(name, false, false, false);
        inputs[key] = group;
    }
    if (!group->IsParameterIndexExisted(0)) {
        group->AddParameter(RegionTypeList(region_types_[region]), 0);
    }
    if (!group->IsParameterIndexExisted(1)) {
        const Rectangle& r = regions_[region];
        group->AddParameter(
            PointCloudParameterUtility::CreateInteractionAreaParameter(
                false, true, false, r.x_, r.y_, r.z_, r.size_x_, r.size_y_, r.size_z_, r.angle_),
            1);
    }
    // Registered on each call, also for a group that was there before, since a group read from a
    // job has no dragger of its own yet.
    if (const auto area = As<GroupParameter>(group->GetParameter(1))) {
        RegisterArea(*this, key, group->GetShowName(), *area);
        EnableCubeDragger(key, true);
    }
}

// Removes the input keys from `from` up to the last layout key and switches off their draggers.
// Going down, the loop stops at RegionCountInput, so keys below it are out of reach whatever
// `from` is.
void SurfaceFlatness::EraseLayoutKeys(std::uint32_t from) {
    auto& inputs = GetInputParameters();
    for (std::uint32_t key = kLastLayoutKey; key >= from && key >= RegionCountInput; --key) {
        inputs.erase(key);
        EnableCubeDragger(key, false);
    }
}

// Lays out the flexible mode with one region, whatever mode is cached; UpdateParams brings the
// keys in line with the real mode and count.
void SurfaceFlatness::InitTool() {
    CommonPointCloudTool::InitTool();
    // The defaults follow the measuring area as it stands now.
    ReadDefaultRegions();
    auto& inputs = GetInputParameters();
    // The list shows the mode held now, so a value set before this call is not reset.
    inputs[RegionModeInput] = MakeList(
        "Region Mode", {{kFlexible, "Flexible", " Flexible"}, {kGridPattern, "GridPattern", " GridPattern"}},
        region_mode_);
    inputs[RegionCountInput] = MakeList("Number of Regions", RegionCountItems(1, kMaxRegions), region_count_);
    auto region = MakeGroup("Region 1", false, false, false);
    region->AddParameter(RegionTypeList(region_types_[0]), 0);
    const Rectangle& r = regions_[0];
    region->AddParameter(PointCloudParameterUtility::CreateAreaParameter(false, true, false, r.x_, r.y_, r.z_,
                                                                         r.size_x_, r.size_y_, r.size_z_, 0.0)
                             ->group,
                         1);
    inputs[FirstRegionInput] = region;
    inputs[GlobalModeInput] =
        MakeList("Global Flatness Mode",
                 {{1, "AllPoints", "AllPoints"}, {2, "SingleAveragePoint", "SingleAveragePoint"}},
                 global_flatness_mode_);
    inputs[DataFilteringInput] = MakeGroup("Data Filtering", true, false, true);
    inputs[UnitInput] = MakeList("Unit", {{1, "um", "um"}, {2, "mm", "mm"}}, unit_);
    auto& outputs = GetOutputParameters();
    // Six outputs: the global triple and the triple of region 1. CacheOutputs adds or removes the
    // others as the count changes.
    for (std::uint32_t key = 0; key < 6; ++key) {
        outputs[key] = ParameterUtility::MakeOutputParameter(kFirstNames[key]);
        const auto value = ParameterUtility::GetOutputValueParameter(outputs[key]);
        // Of the six, only the global maximum starts active.
        value->SetActive(key == 0);
        value->SetValid(0);
    }
    auto& features = GetOutputFeatures();
    // Feature 0 is the global plane and feature 1 that of region 1, the same numbering as the
    // output triples.
    for (std::uint32_t key = 0; key < 2; ++key) {
        auto feature = FeatureFactory::CreateFeatureFromType(PlaneFeature::kFeatureType);
        feature->SetName(key == 0 ? "Global Plane" : "Local Plane 1");
        feature->InitFeature();
        features[key] = feature;
    }
}

// Rebuilds the inputs for the mode that CacheParamers read last, as region_mode_changed_ is set
// there.
void SurfaceFlatness::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    auto& inputs = GetInputParameters();
    // A job stored in one layout is read back with that layout's keys in
    // place: only keys of the other layout (or missing ones) are rebuilt, so
    // a stored grid keeps its area and cell sizes.
    if (region_mode_ != kFlexible) {
        if (region_mode_changed_) {
            // What can stay is noted before anything is erased. The casts tell the layouts apart:
            // an entry of another type at the key belongs to the other layout and counts as
            // missing.
            const bool areaKept =
                As<GroupParameter>(ToolReferenceChoice::At(inputs, GridAreaInput)) != nullptr;
            const bool widthKept = As<parameter::FloatValueParameter>(
                                       ToolReferenceChoice::At(inputs, GridWidthInput)) != nullptr;
            const bool lengthKept = As<parameter::FloatValueParameter>(
                                        ToolReferenceChoice::At(inputs, GridLengthInput)) != nullptr;
            // The grid needs only its area and two cell sizes; keys behind them are left over from
            // the region layout.
            EraseLayoutKeys(GridLengthInput + 1);
            // Without a grid area the two size entries cannot be relied on either, so the erase
            // starts at the area and all three are made again.
            if (!areaKept) {
                EraseLayoutKeys(GridAreaInput);
                const Rectangle& g = grid_area_;
                inputs[GridAreaInput] =
                    PointCloudParameterUtility::CreateAreaParameter(false, true, false, g.x_, g.y_, g.z_,
                                                                    g.size_x_, g.size_y_, g.size_z_, g.angle_)
                        ->group;
            }
            // Runs for a kept area and a new one alike, so the dragger always ends up tied to the
            // group now in place.
            if (const auto area = As<GroupParameter>(ToolReferenceChoice::At(inputs, GridAreaInput))) {
                RegisterArea(*this, GridAreaInput, area->GetShowName(), *area);
                EnableCubeDragger(GridAreaInput, true);
            }
            // Made from the member value, so the cell size set earlier returns when the user
            // switches back to the grid.
            if (!areaKept || !widthKept) {
                inputs[GridWidthInput] = MakeFloat("Grid Width (X)", grid_width_, "mm");
            }
            if (!areaKept || !lengthKept) {
                inputs[GridLengthInput] = MakeFloat("Grid Length (Y)", grid_length_, "mm");
            }
        }
    } else {
        if (region_mode_changed_) {
            const bool countKept = As<parameter::Int32ListOneActiveValueParameter>(
                                       ToolReferenceChoice::At(inputs, RegionCountInput)) != nullptr;
            // Without a list of counts the keys still hold the grid layout, so all are cleared
            // before the list is made anew.
            if (!countKept) {
                EraseLayoutKeys(RegionCountInput);
                inputs[RegionCountInput] =
                    MakeList("Number of Regions", RegionCountItems(1, kMaxRegions), region_count_);
            }
        }
        const auto count = static_cast<std::uint32_t>(std::clamp(region_count_, 1, kMaxRegions));
        // Runs on each update and not only after a mode change, as a new count needs new groups.
        for (std::uint32_t key = FirstRegionInput; key < FirstRegionInput + count; ++key) {
            MakeRegionGroup(key);
        }
        // With a count of 3, the keys from FirstRegionInput + 3 on are removed and their draggers
        // switched off.
        EraseLayoutKeys(FirstRegionInput + count);
    }
    const auto filtering = As<GroupParameter>(ToolReferenceChoice::At(inputs, DataFilteringInput));
    // Without the filter group there are no percentiles to update.
    if (!filtering) {
        return;
    }
    UpdatePercentiles(*filtering, data_filtering_on_);
}

// Copies the layout's parameters and boxes into the members and input_parm_. Right after a mode
// change the keys may still be those of the other layout, so they are not read and the members
// keep their values.
void SurfaceFlatness::CacheLayout() {
    const auto& inputs = GetInputParameters();
    if (region_mode_ != kFlexible) {
        if (!region_mode_changed_) {
            if (const auto area = As<GroupParameter>(ToolReferenceChoice::At(inputs, GridAreaInput))) {
                RegisterArea(*this, GridAreaInput, area->GetShowName(), *area);
            }
            // Asked after RegisterArea, which may just have created the dragger. The box is read
            // back from it and not from the parameters, so the measurement uses the rectangle the
            // dragger holds valid.
            if (IsCubeDraggerExisted(GridAreaInput)) {
                grid_area_ = RectangleOf(GetCubeDraggerValidRect(GridAreaInput));
                EnableCubeDragger(GridAreaInput, true);
            }
            ReadFloat(ToolReferenceChoice::At(inputs, GridWidthInput), grid_width_);
            ReadFloat(ToolReferenceChoice::At(inputs, GridLengthInput), grid_length_);
        }
        // Done after a mode change as well, with the member values, so the algorithm gets the grid
        // even before its parameters are rebuilt.
        input_parm_.gridArea = grid_area_;
        input_parm_.cellWidth = grid_width_;
        input_parm_.cellLength = grid_length_;
        return;
    }
    // input_parm_.regions is left as it is here; RefreshRegions sets it before a measurement.
    if (region_mode_changed_) {
        return;
    }
    ReadKey(ToolReferenceChoice::At(inputs, RegionCountInput), region_count_);
    // A stored job may hold any count: held to the regions there are.
    region_count_ = std::clamp(region_count_, 1, kMaxRegions);
    for (std::uint32_t key = FirstRegionInput;
         key < FirstRegionInput + static_cast<std::uint32_t>(region_count_); ++key) {
        const auto group = ToolReferenceChoice::At(inputs, key);
        const std::size_t region = key - FirstRegionInput;
        // Starts from the present type, so a child that cannot be read changes nothing.
        std::int32_t type = region_types_[region];
        ReadKey(ChildOf(group, 0), type);
        // The type is kept in 8 bits; the check stops a value such as 256 from turning into 0 in
        // the cast.
        if (type >= 0 && type <= 5) {
            region_types_[region] = static_cast<std::uint8_t>(type);
        }
        if (const auto area = As<GroupParameter>(ChildOf(group, 1))) {
            RegisterArea(*this, key, group->GetShowName(), *area);
        }
        if (IsCubeDraggerExisted(key)) {
            regions_[region] = RectangleOf(GetCubeDraggerValidRect(key));
            EnableCubeDragger(key, true);
        }
    }
    // Follows the count in both directions, so regions dropped by the user are not measured.
    input_parm_.regions.resize(static_cast<std::size_t>(region_count_));
    for (std::size_t i = 0; i < input_parm_.regions.size(); ++i) {
        input_parm_.regions[i].SetRegionInform(regions_[i]);
    }
}

// The order matters: mode first, then the layout, then outputs and features, whose number depends
// on the mode, the region count and the grid sizes read before.
void SurfaceFlatness::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    ReadKey(ToolReferenceChoice::At(inputs, RegionModeInput), region_mode_);
    // A value that is not the flexible mode is taken as the grid, so later tests need to ask for
    // one of the two only.
    region_mode_ = region_mode_ == kFlexible ? kFlexible : kGridPattern;
    // The old mode is compared before it is overwritten; swapped, a change would never be seen and
    // UpdateParams would not rebuild the keys.
    region_mode_changed_ = region_mode_ != last_region_mode_;
    last_region_mode_ = region_mode_;
    CacheLayout();
    ReadKey(ToolReferenceChoice::At(inputs, GlobalModeInput), global_flatness_mode_);
    const auto filtering = ToolReferenceChoice::At(inputs, DataFilteringInput);
    data_filtering_on_ = Checked(filtering);
    ReadFloat(ChildOf(filtering, 0), high_percentile_);
    ReadFloat(ChildOf(filtering, 1), low_percentile_);
    ReadKey(ToolReferenceChoice::At(inputs, UnitInput), unit_);
    input_parm_.unitMode = unit_;
    input_parm_.planeMode = global_flatness_mode_;
    input_parm_.areaMode = region_mode_;
    // Mode 2 applies the percentiles and mode 1 does not.
    input_parm_.filterMode = data_filtering_on_ ? 2 : 1;
    // While filtering is off, the last percentages stay in input_parm_ unused.
    if (data_filtering_on_) {
        input_parm_.upperPercent = high_percentile_;
        input_parm_.lowerPercent = low_percentile_;
    }
    CacheOutputs();
    CacheFeatures();
}

// Brings the outputs to 3 * (k + 1) entries for k regions and caches what measuring and drawing
// need from each, so neither has to search the parameters.
void SurfaceFlatness::CacheOutputs() {
    const std::uint32_t k = LocalCount();
    auto& outputs = GetOutputParameters();
    for (std::uint32_t i = 1; i <= k; ++i) {
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            // An output already there is kept, along with its limits and its active and pin
            // settings.
            if (outputs.count(3 * i + slot) != 0) {
                continue;
            }
            auto output = ParameterUtility::MakeOutputParameter(kLocalNames[slot]);
            const auto value = ParameterUtility::GetOutputValueParameter(output);
            // Puts the region's number into the name, so output 6 reads "Local Max 2".
            value->SetNameIdentifyParameter(
                0, utility::Convert::ConvertIntToString(static_cast<std::int32_t>(i)));
            value->SetActive(false);
            value->SetValid(0);
            outputs[3 * i + slot] = output;
        }
    }
    // The outputs are ordered by key, so surplus ones are at the end. With 2 regions the keys 0 to
    // 8 stay and 9 onward go.
    while (!outputs.empty() && std::prev(outputs.end())->first >= 3 * (k + 1)) {
        outputs.erase(std::prev(outputs.end()));
    }
    const std::size_t n = 3 * (static_cast<std::size_t>(k) + 1);
    // Reset in full, so an entry that is not filled below is null and not a value from an earlier
    // layout.
    output_values_.assign(n, nullptr);
    output_active_.assign(n, false);
    output_pin_.assign(n, false);
    output_guids_.assign(n, std::string());
    for (const auto& [key, output] : outputs) {
        if (key >= n) {
            continue;
        }
        if (auto value = As<DoubleValueParameter>(ParameterUtility::GetOutputValueParameter(output))) {
            output_active_[key] = value->IsActive();
            output_pin_[key] = value->IsPin();
            output_guids_[key] = value->GetRunTimeGuid();
            // Moved last, as the lines before still read from the pointer.
            output_values_[key] = std::move(value);
        }
    }
}

// Does for the plane features what CacheOutputs does for the values: one per region next to the
// global one at index 0, existing ones kept and surplus ones removed from the end.
void SurfaceFlatness::CacheFeatures() {
    const std::uint32_t k = LocalCount();
    auto& features = GetOutputFeatures();
    for (std::uint32_t i = 1; i <= k; ++i) {
        // An entry that is present but null is made again too.
        if (features.count(i) == 0 || !features[i]) {
            auto feature = FeatureFactory::CreateFeatureFromType(PlaneFeature::kFeatureType);
            feature->SetName("Local Plane {0}");
            feature->SetNameParameter(0, std::to_string(i));
            feature->InitFeature();
            features[i] = feature;
        }
    }
    while (!features.empty() && std::prev(features.end())->first > k) {
        features.erase(std::prev(features.end()));
    }
    features_.assign(static_cast<std::size_t>(k) + 1, FeatureCache{});
    for (const auto& [index, feature] : features) {
        if (index > k || !feature) {
            continue;
        }
        FeatureCache& cache = features_[index];
        cache.guid = feature->GetRunTimeGuid();
        cache.active = feature->IsActive();
        const auto* plane = dynamic_cast<const PlaneFeature*>(feature.get());
        // The value pointers are looked up for active features only, and WriteFeature leaves
        // inactive ones alone.
        if (cache.active && plane != nullptr) {
            cache.values = {plane->GetXAngleValue(), plane->GetYAngleValue(), plane->GetZOffsetValue()};
        }
    }
}

// Takes over boxes that were dragged after the parameters were cached. It changes only the
// rectangles; the count and cell sizes are those of the last CacheParamers.
void SurfaceFlatness::RefreshRegions() {
    if (region_mode_ == kFlexible) {
        input_parm_.regions.resize(static_cast<std::size_t>(std::clamp(region_count_, 1, kMaxRegions)));
        for (std::size_t i = 0; i < input_parm_.regions.size(); ++i) {
            const auto dragger = static_cast<std::uint32_t>(i + FirstRegionInput);
            // A region without a dragger keeps the box it had.
            if (IsCubeDraggerExisted(dragger)) {
                regions_[i] = RectangleOf(GetCubeDraggerValidRect(dragger));
            }
            input_parm_.regions[i].SetRegionInform(regions_[i]);
        }
        return;
    }
    if (IsCubeDraggerExisted(GridAreaInput)) {
        grid_area_ = RectangleOf(GetCubeDraggerValidRect(GridAreaInput));
    }
    input_parm_.gridArea = grid_area_;
    input_parm_.cellWidth = grid_width_;
    input_parm_.cellLength = grid_length_;
}

void SurfaceFlatness::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    // Runs after the base class, so boxes it may have changed are picked up.
    RefreshRegions();
}

// An index out of range or an output without a value is passed over, so Vek can write without
// checking each time.
void SurfaceFlatness::SetOutput(std::size_t index, double value, bool valid) {
    if (index >= output_values_.size() || !output_values_[index]) {
        return;
    }
    // No result marks the output not valid and keeps its number.
    if (valid) {
        ResultValues::Write(output_values_[index].get(), value);
    } else {
        ResultValues::NotValid(output_values_[index].get());
    }
}

void SurfaceFlatness::WriteFeature(const FeatureCache& feature, const Plane& plane, bool valid) {
    if (!feature.active) {
        return;
    }
    // The names are bound to a copy, so turning the normal below does not alter the plane that the
    // caller stores and draws.
    auto [a, b, c, d] = plane;
    // The distance is the offset along the normal that points up.
    if (c < 0.0) {
        a = -a, b = -b, c = -c, d = -d;
    }
    // The slopes of z are -b / c in y and -a / c in x, and the second angle is shortened by the
    // cosine of the first. For the plane (-0.1, 0, 1, -2) that gives 0 and 5.71 degrees, with a
    // distance of 2 / sqrt(1.01) = 1.990.
    const double xAngle = std::atan(-b / c) * kDegreesPerRadian;
    const double yAngle = std::atan(-a * std::cos(xAngle * kRadiansPerDegree) / c) * kDegreesPerRadian;
    const double distance = -d / std::sqrt(a * a + b * b + c * c);
    const std::array<double, 3> values{xAngle, yAngle, distance};
    for (std::size_t slot = 0; slot < values.size(); ++slot) {
        // The numbers above may be infinite or NaN for an unusable plane; then they are dropped
        // and the values only marked.
        if (valid) {
            ResultValues::Write(feature.values[slot], values[slot]);
        } else {
            ResultValues::NotValid(feature.values[slot]);
        }
    }
}

// One measurement. Without a cloud it marks old results as not valid and returns the status;
// otherwise it measures, writes outputs and features and stores what the drawing needs.
std::int32_t SurfaceFlatness::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    if (!run.cloud && run.status != kPointCloudStatusAnchoringFailed) {
        // Last frame's values stay, but never as this frame's.
        for (const auto& output : output_values_) {
            ResultValues::NotValid(output.get());
        }
        for (const auto& feature : features_) {
            if (feature.active) {
                // Inactive features have no cached value pointers, which is why they are left out.
                for (const auto& value : feature.values) {
                    ResultValues::NotValid(value);
                }
            }
        }
        return run.status;
    }
    const std::int32_t status = run.status;
    if (!run.cloud) {
        // A failed anchoring marks the outputs not valid and keeps their
        // values; the features are left as they were.
        for (const auto& output : output_values_) {
            ResultValues::NotValid(output.get());
        }
        // The drawing loops run over this list, so emptying it stops the patches and texts of the
        // local regions.
        local_planes_.clear();
        grid_draw_on_ = false;
        return status;
    }
    RefreshRegions();
    // The result object is a member so that its lists keep their memory between frames. It must be
    // emptied first, or points of the last cloud would mix with the new ones.
    fit_.ResetKeepingStorage();
    CloudFitPlane::CloudFitPlaneResult& fit = fit_;
    CloudFlatness::CloudFlatnessResult flatness;
    CloudFlatness algorithm;
    algorithm.GetFlatness(*run.cloud, input_parm_, fit, flatness);
    // Copied, as the result is local to this call and the outlines are drawn later.
    grid_cells_ = flatness.cellCorners;
    // Cells are drawn only for a grid whose area has a real extent in all three directions.
    grid_draw_on_ = region_mode_ != kFlexible && grid_area_.size_x_ > 0.0 && grid_area_.size_y_ > 0.0 &&
                    grid_area_.size_z_ > 0.0;
    const bool global = Usable(flatness.overall.first, fit.plane, flatness.overall.second);
    const auto& [gMax, gMin, gFlat] = flatness.overall.second;
    SetOutput(0, gMax, global);
    SetOutput(1, gMin, global);
    SetOutput(2, gFlat, global);
    const auto& [A, B, C, D] = fit.plane;
    // Stored with the last term negated, A x + B y + C z = E; the drawing passes -E to get the
    // plane back in the form used for the local ones.
    global_plane_ =
        global ? std::array<double, 4>{A, B, C, -D} : std::array<double, 4>{kNaN, kNaN, kNaN, kNaN};
    // Values and planes come in two lists; only regions present in both are used.
    const std::size_t records = std::min(flatness.regionValues.size(), fit.regionPlanes.size());
    // Each region starts as not valid and is replaced below only by a usable plane.
    local_planes_.assign(records, {false, {kNaN, kNaN, kNaN, kNaN}});
    // CacheOutputs made 3 * (k + 1) entries, so this gives k back: 9 outputs are 2 local regions.
    const std::size_t triples = (output_values_.size() - 3) / 3;
    // i counts from 1 to match outputs and features, where 0 is the global result; the measured
    // lists count from 0, hence i - 1.
    for (std::size_t i = 1; i <= triples && i <= records; ++i) {
        const auto& value = flatness.regionValues[i - 1];
        const Plane& plane = fit.regionPlanes[i - 1];
        const bool valid = Usable(value.first, plane, value.second);
        const auto& [lMax, lMin, lFlat] = value.second;
        // All three values share one verdict, so a region never shows a valid maximum beside a
        // flatness that is not.
        SetOutput(3 * i, lMax, valid);
        SetOutput(3 * i + 1, lMin, valid);
        SetOutput(3 * i + 2, lFlat, valid);
        if (valid) {
            local_planes_[i - 1] = {true, plane};
        }
        if (i < features_.size()) {
            // Called for an unusable plane as well, so that the feature's old values get marked.
            WriteFeature(features_[i], plane, valid);
        }
    }
    if (!features_.empty()) {
        WriteFeature(features_[0], fit.plane, global);
    }
    return status;
}

void SurfaceFlatness::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    fit_ = {};  // the kept lists' storage too
}

// True for an output that exists and whose state is 0, the one taken here as carrying a result.
bool SurfaceFlatness::Holds(std::size_t output) const {
    return output < output_values_.size() && output_values_[output] &&
           output_values_[output]->GetValid() == 0;
}

void SurfaceFlatness::DrawValue(primitive::PrimitiveBatch& batch, std::size_t output,
                                const std::string& tag) const {
    if (output >= output_values_.size() || !output_values_[output]) {
        return;
    }
    const auto area = CloudToolDrawing::ReadMeasureArea();
    // The text is anchored at the middle of the measuring area in x and y, at height 0, wherever
    // the region lies.
    const auto centre = area.Centre();
    CloudToolDrawing::AddValueText(batch, *output_values_[output], tag, {centre[0], centre[1], 0.0F},
                                   output_guids_[output], Pinned(output));
}

void SurfaceFlatness::DrawLocalPatches(primitive::PrimitiveBatch& batch, std::size_t triple) const {
    // triple counts from 1 and must not exceed the number of local planes; both callers limit
    // their loops to that.
    const auto& [valid, plane] = local_planes_[triple - 1];
    if (!valid) {
        return;
    }
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const auto& [a, b, c, d] = plane;
    // Draws the same patch three times, once under the identifier of each of the region's three
    // outputs, so each output has a patch of its own.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        SurfacePlanePatch::Add(batch, a, b, c, d, area, 2, output_guids_[3 * triple + slot],
                               Pinned(3 * triple));
    }
}

bool SurfaceFlatness::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const auto& [A, B, C, E] = global_plane_;
    for (std::size_t j = 0; j < 3 && j < output_values_.size(); ++j) {
        // Output 0 can speak for all three global ones, as Vek gives them the same verdict.
        // Without a result the plane is NaN and must not be drawn.
        if (Holds(0)) {
            SurfacePlanePatch::Add(*batch, A, B, C, -E, area, 2, output_guids_[j], Pinned(j));
        }
        if (Active(j)) {
            DrawValue(*batch, j, "global:");
        }
    }
    // The size is unsigned, so with fewer than 3 outputs the subtraction would wrap to a huge
    // count.
    const std::size_t triples = output_values_.size() < 3 ? 0 : (output_values_.size() - 3) / 3;
    // Limited by the planes as well as the outputs: after a failed anchoring there are outputs but
    // no planes.
    for (std::size_t i = 1; i <= triples && i <= local_planes_.size(); ++i) {
        DrawLocalPatches(*batch, i);
        if (Active(3 * i)) {
            DrawValue(*batch, 3 * i, "local:");
        }
        if (Active(3 * i + 1)) {
            DrawValue(*batch, 3 * i + 1, "local:");
        }
        DrawValue(*batch, 3 * i + 2, "local:");
    }
    if (grid_draw_on_) {
        // Outlines each cell in yellow under the tool's own identifier. Cell m belongs to region m
        // + 1, hence output 3 * (m + 1).
        for (std::size_t m = 0; m < grid_cells_.size(); ++m) {
            AddOutline(*batch, grid_cells_[m], CloudToolDrawing::kYellow, 0, GetRunTimeGuid(),
                       Pinned(3 * (m + 1)));
        }
        // Cells whose outputs are active get a further outline in red, one for each active output
        // and under that output's identifier.
        for (std::size_t i = 1; i <= triples && i <= grid_cells_.size(); ++i) {
            for (std::size_t slot = 0; slot < 3; ++slot) {
                const std::size_t output = 3 * i + slot;
                if (Active(output)) {
                    AddOutline(*batch, grid_cells_[i - 1], {1.0F, 0.0F, 0.0F, 1.0F}, 2, output_guids_[output],
                               slot == 0 ? Pinned(output) : true);
                }
            }
        }
    }
    // The features draw the same planes as the outputs, but under their own identifiers and only
    // while active.
    if (!features_.empty() && features_[0].active && Holds(0)) {
        SurfacePlanePatch::Add(*batch, A, B, C, -E, area, 2, features_[0].guid, false);
    }
    // Three lists are indexed together, and each may be shorter than the others after a change of
    // layout, so all three limit the loop.
    for (std::size_t i = 1; i <= triples && i <= local_planes_.size() && i < features_.size(); ++i) {
        const auto& [valid, plane] = local_planes_[i - 1];
        if (features_[i].active && valid) {
            const auto& [a, b, c, d] = plane;
            SurfacePlanePatch::Add(*batch, a, b, c, d, area, 2, features_[i].guid, false);
        }
    }
    return true;
}

// The drawing for pinned items: it uses the planes stored by the last measurement, asks for the
// pin where the normal drawing asks for the active state, and leaves out cell outlines and
// features.
bool SurfaceFlatness::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch)) {
        return false;
    }
    for (std::size_t j = 0; j < 3; ++j) {
        if (Pinned(j)) {
            DrawValue(*batch, j, "global:");
        }
    }
    // Same guard against the unsigned wrap as in UpdatePrimitiveBatch.
    const std::size_t triples = output_values_.size() < 3 ? 0 : (output_values_.size() - 3) / 3;
    for (std::size_t i = 1; i <= triples && i <= local_planes_.size(); ++i) {
        DrawLocalPatches(*batch, i);
        if (Pinned(3 * i)) {
            DrawValue(*batch, 3 * i, "local:");
        }
        if (Pinned(3 * i + 1)) {
            DrawValue(*batch, 3 * i + 1, "local:");
        }
        DrawValue(*batch, 3 * i + 2, "local:");
    }
    return true;
}

}  // namespace Quorvane::tools
