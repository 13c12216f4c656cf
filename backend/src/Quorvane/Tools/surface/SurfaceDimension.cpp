/*
 * Measures one position in each of two box regions of a point cloud and turns the pair into
 * outputs, labels and lines. InitTool builds the parameters, CacheParamers copies them into input_
 * and the output arrays, and Vek measures with those copies, so an edited parameter counts only
 * after the next caching. Vek leaves its numbers in last_result_, which both batch methods later
 * draw through DrawOutputs. The boxes themselves live in the cube draggers and can move with
 * anchoring, so Vek reads them again before it measures. A run without a measurement invalidates
 * the outputs and puts NaN in their places of last_result_.
 */
#include "Quorvane/Tools/surface/SurfaceDimension.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/profile/AbsoluteOutputCallback.h"
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"
#include "Quorvane/Tools/surface/SurfaceOutputValues.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace Quorvane::tools {

namespace {

using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using Point = CloudToolDrawing::Point;

// Marks a place in last_result_ that holds no measurement. NaN is unequal even to itself, so test
// for it with std::isnan, not with ==.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Builds the choice of position for one feature. The order of the items is only the order of the
// list; the key is what gets stored and handed to the measurement, so "Max Z" stands first yet has
// key 4. Items can be reordered freely, but changing a key changes what a stored tool measures.
std::shared_ptr<Int32ListOneActiveValueParameter> PositionList(const std::string& name, std::int32_t active) {
    static const std::vector<std::tuple<std::int32_t, const char*, const char*>> kItems{
        {4, "Max Z", " MaxValueZ"},   {5, "Min Z", " MinValueZ"},    {2, "Max Y", " MaxValueY"},
        {3, "Min Y", " MinValueY"},   {0, "Max X", " MaxValueX"},    {1, "Min X", " MinValueX"},
        {6, "Average", " MeanValue"}, {7, "Median", " MedianValue"}, {8, "Centroid", " Centroid"}};
    auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>(name);
    for (const auto& [key, item, description] : kItems) {
        list->AddListValue(key, item, description);
    }
    list->ActiveListItemByKey(active);
    return list;
}

// Gives the input as a group, or null where it is not one; the callers test the result before
// using it.
std::shared_ptr<GroupParameter> GroupAt(const Tool::ParameterMap& inputs, std::uint32_t index) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(ToolReferenceChoice::At(inputs, index));
}

// Passes the seven box values on in the order they have in the area, which is also the order of
// the region group's children.
scan::RegionInform::Rectangle RectangleOf(const CubeDraggerLogic::Area& area) {
    return {area[0], area[1], area[2], area[3], area[4], area[5], area[6]};
}

// Narrows to float for drawing only; the outputs are written from the doubles in last_result_.
Point At(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

SurfaceDimension::SurfaceDimension(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface dimension tool");
    SetShowNameIdentify("Surface dimension tool");
    // input_ starts with the same kinds as the members, so the two agree even before the first
    // CacheParamers.
    input_.mode1 = feature1_kind_;
    input_.mode2 = feature2_kind_;
    // The member's own initialiser gives zeros, which would read as a real measurement of no
    // difference.
    last_result_.fill(kNoValue);
}

SurfaceDimension::~SurfaceDimension() = default;

// Adds the inputs and outputs on top of those of the base class. The base call comes first because
// the inputs take their keys from the current size of the map.
void SurfaceDimension::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    // Each parameter gets the next free key, so the order of the four add calls must match
    // kFeature1Input to kRegion2Input, 1 to 4. With another input added in between, the constants
    // would point at the wrong parameters.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    add(PositionList("Feature 1", feature1_kind_));
    const auto area = CloudToolDrawing::ReadMeasureArea();
    // Makes a box a quarter of the measuring area wide in X and half as large in Y and Z, centred
    // in Y and Z. For Y from -20 to 20 it starts at 0.75 * -20 + 0.25 * 20 = -10 and is 20 long.
    const auto region = [&area](double xFrom) {
        return PointCloudParameterUtility::CreateAreaParameter(
                   true, true, true, xFrom, 0.75 * area.y_from + 0.25 * area.y_to,
                   0.75 * area.z_from + 0.25 * area.z_to, 0.25 * (area.x_to - area.x_from),
                   0.5 * (area.y_to - area.y_from), 0.5 * (area.z_to - area.z_from), 0.0)
            ->group;
    };
    // The two boxes lie side by side without touching: for X from -20 to 20 the first starts at
    // -17.5 + 2.5 = -15 and the second at -7.5 + 12.5 = 5, both 10 wide.
    add(region(0.875 * area.x_from + 0.125 * area.x_to));
    add(PositionList("Feature 2", feature2_kind_));
    add(region(0.375 * area.x_from + 0.625 * area.x_to));

    // Indexed by Output, so the names must keep the order of the enum.
    const char* const names[OutputCount] = {"Width",         "Length",   "Height",   "Distance",
                                            "PlaneDistance", "Center X", "Center Y", "Center Z"};
    constexpr std::uint64_t kCentreTags[3] = {0x1000, 0x2000, 0x4000};
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        auto output = ParameterUtility::MakeOutputParameter(names[key]);
        GetOutputParameters()[key] = output;
        // Relies on Width, Length and Height being the first three outputs. The switch is inserted
        // into the output's own group, and CacheParamers installs its effect for the same three
        // keys.
        if (key <= Height) {
            auto absolute = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("Absolute");
            absolute->Value() = false;
            ParameterUtility::InsertParameter(output, absolute, true);
        }
        const auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetActive(key == Width);
        value->SetValid(0);
        // The subtraction turns the keys from CenterX on into 0 to 2, so CenterZ gets 0x4000.
        if (key >= CenterX) {
            value->SetTag(kCentreTags[key - CenterX]);
        }
    }
}

// Takes over the parameters for the runs that follow. The kinds and regions must be read here
// before Vek can use them, and outputs_ is filled here too, which both Vek and DrawOutputs work
// from.
void SurfaceDimension::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    // The key doubles as the index into absolute_ and absolute_process_, which have three places;
    // that holds only while these outputs are 0 to 2.
    for (std::uint32_t key = Width; key <= Height; ++key) {
        AbsoluteOutputCallback::InstallOn(OutputProcesses(), GetOutputParameters(), key, absolute_[key],
                                          absolute_process_[key]);
    }
    const auto& inputs = GetInputParameters();
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kFeature1Input), feature1_kind_);
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kFeature2Input), feature2_kind_);
    input_.mode1 = feature1_kind_;
    input_.mode2 = feature2_kind_;
    CacheRegion(region1_, input_.region1, input_.useRegion1);
    CacheRegion(region2_, input_.region2, input_.useRegion2);
    SurfaceOutputValues::Cache(*this, outputs_, output_active_, output_pin_, output_guids_);
}

// Brings the region's group, its cube dragger and the measurement input into line. A region that
// is switched on ends up either with a rectangle or marked as missing; one that is off keeps its
// dragger, but disabled.
void SurfaceDimension::CacheRegion(Region& region, scan::RegionInform& target, bool& used) {
    const auto group = GroupAt(GetInputParameters(), region.input);
    // A group that cannot be checked counts as switched off, just like an absent one.
    region.enabled = group && group->IsCheckable() && group->IsChecked();
    region.missing = false;
    if (region.enabled) {
        // All seven children are read below, so an incomplete group must not get that far. A
        // dragger made by an earlier caching stays in use in that case.
        if (SurfaceParameters::HasBoxValues(group, 7)) {
            AddOrUpdateCubeDraggerPrimitive(
                region.input, SurfaceParameters::ShownName(*group), group->GetParameter(0),
                group->GetParameter(1), group->GetParameter(2), group->GetParameter(3),
                group->GetParameter(4), group->GetParameter(5), group->GetParameter(6));
        }
        if (IsCubeDraggerExisted(region.input)) {
            region.rectangle = GetCubeDraggerValidRect(region.input);
        } else {
            // Measuring the whole cloud instead would look like a result.
            region.missing = true;
            spdlog::warn("surface dimension tool {}: region {} is switched on but has no box",
                         GetRunTimeGuid(), region.input);
        }
    }
    if (IsCubeDraggerExisted(region.input)) {
        EnableCubeDragger(region.input, region.enabled);
    }
    // This stays true for a missing region, whose target is then left as it was. Vek therefore has
    // to look at missing before it measures with input_.
    used = region.enabled;
    if (used && !region.missing) {
        target.SetRegionInform(RectangleOf(region.rectangle));
    }
}

// Copies the dragger's present box into the region and the measurement input. It never clears
// missing; only CacheRegion decides that.
void SurfaceDimension::RefreshRegion(Region& region, scan::RegionInform& target) const {
    if (region.enabled && IsCubeDraggerExisted(region.input)) {
        region.rectangle = GetCubeDraggerValidRect(region.input);
        target.SetRegionInform(RectangleOf(region.rectangle));
    }
}

void SurfaceDimension::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    for (const std::uint32_t index : {kRegion1Input, kRegion2Input}) {
        if (const auto group = GroupAt(GetInputParameters(), index)) {
            surface_parameters::ShowWhileChecked(*group);
        }
    }
}

// Takes the boxes again once the base class has finished this step, so that input_ matches where
// they are now.
void SurfaceDimension::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    RefreshRegion(region1_, input_.region1);
    RefreshRegion(region2_, input_.region2);
    input_.useRegion1 = region1_.enabled;
    input_.useRegion2 = region2_.enabled;
}

// Marks all outputs as without a result and clears their eight values. The two measured positions,
// places 8 to 13, are cleared only on request; DrawOutputs does not use them for an invalid
// output.
void SurfaceDimension::Invalidate(bool positionsToo) {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    const std::size_t count = positionsToo ? last_result_.size() : 8;
    for (std::size_t i = 0; i < count; ++i) {
        last_result_[i] = kNoValue;
    }
}

// Measures the first cloud and writes the outputs. The order matters: the cloud is checked before
// the base class runs, and the base class runs before the boxes are read, because it does the
// anchoring that may move them.
std::int32_t SurfaceDimension::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        Invalidate(false);
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        Invalidate(false);
        return status;
    }
    // The boxes follow anchoring and any edit since the last cache.
    RefreshRegion(region1_, input_.region1);
    RefreshRegion(region2_, input_.region2);
    CloudDimension::CloudDimensionResult result;
    // A region without its box must stop the measurement before getDimension is called, since its
    // target was not set. A return of 0 from getDimension means that no dimension was found.
    if (region1_.missing || region2_.missing ||
        CloudDimension().getDimension(*clouds.front(), input_, result) == 0) {
        Invalidate(true);
        // Finding nothing does not change the status: the run can still return kPointCloudStatusOk
        // while all outputs are invalid.
        return status;
    }
    // The first eight values must follow the Output enum, because the loop below uses one key for
    // both. The last six are the positions DrawOutputs takes from places 8 to 13.
    last_result_ = {result.width,         result.length,      result.height,      result.distance,
                    result.planeDistance, result.centre.x,    result.centre.y,    result.centre.z,
                    result.position1.x,   result.position1.y, result.position1.z, result.position2.x,
                    result.position2.y,   result.position2.z};
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), last_result_[key]);
    }
    return status;
}

// Draws the outputs that are active. The base class goes first and, if it declines, nothing of
// this tool is added.
bool SurfaceDimension::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    DrawOutputs(*batch, false);
    return true;
}

// The same for the outputs that are pinned, whether or not they are active.
bool SurfaceDimension::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    DrawOutputs(*batch, true);
    return true;
}

// Draws each selected output from last_result_ without measuring again. A valid output gets its
// lines, markers and label; an invalid one only its label, as its coordinates may be NaN.
void SurfaceDimension::DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const Point p1 = At(last_result_[8], last_result_[9], last_result_[10]);
    const Point p2 = At(last_result_[11], last_result_[12], last_result_[13]);
    const Point c = At(last_result_[5], last_result_[6], last_result_[7]);
    const float xmin = static_cast<float>(area.x_from), xmax = static_cast<float>(area.x_to);
    const float ymin = static_cast<float>(area.y_from), ymax = static_cast<float>(area.y_to);
    const float zmin = static_cast<float>(area.z_from);
    const auto [x1, y1, z1] = p1;
    const auto [x2, y2, z2] = p2;
    const auto [cx, cy, cz] = c;
    // The small offset keeps the label off the marker at the centre.
    const Point centreLabel{cx + 0.1F, cy + 0.1F, cz - 0.1F};
    const Point middle{(x1 + x2) / 2.0F, (y1 + y2) / 2.0F, (z1 + z2) / 2.0F};
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        const auto& output = outputs_[key];
        // An output that is both active and pinned is drawn in both batches.
        if (!output || !(pinned ? output_pin_[key] : output_active_[key])) {
            continue;
        }
        const std::string& guid = output_guids_[key];
        // Follows the output and not the batch, so a pinned output also carries the pin mark among
        // the active ones.
        const bool pin = output_pin_[key];
        const bool valid = output->GetValid() == 0;
        const auto construction = [&](const Point& from, const Point& to) {
            SurfaceOutputDrawing::AddLine(batch, from, to, CloudToolDrawing::kYellow, 1,
                                          SurfaceOutputDrawing::kOutputTarget, guid, pin);
        };
        const auto dimension = [&](const Point& from, const Point& to) {
            SurfaceOutputDrawing::AddDimensionLine(batch, from, to, guid, pin);
        };
        const auto markers = [&](bool withCentre) {
            CloudToolDrawing::AddMarker(batch, p1, SurfaceOutputDrawing::kOutputTarget, guid,
                                        CloudToolDrawing::kYellow, pin);
            CloudToolDrawing::AddMarker(batch, p2, SurfaceOutputDrawing::kOutputTarget, guid,
                                        CloudToolDrawing::kYellow, pin);
            if (withCentre) {
                CloudToolDrawing::AddMarker(batch, c, SurfaceOutputDrawing::kOutputTarget, guid,
                                            CloudToolDrawing::kYellow, pin);
            }
        };
        const char* tag = "";
        Point label = centreLabel;
        switch (key) {
            case Width:
                // The dimension line runs from P1 along X only, and a thin line joins its end to
                // P2. With P1 (-8, 2, 5) and P2 (7, -3, 3) it ends at (7, 2, 5), and the label
                // sits halfway at X -0.5.
                tag = "Width:", label = {(x1 + x2) / 2.0F, y1, z1};
                if (valid) {
                    construction(p2, {x2, y1, z1}), dimension(p1, {x2, y1, z1}), markers(false);
                }
                break;
            case Length:
                tag = "Length:", label = {x1 + 0.1F, (y1 + y2) / 2.0F, z1 - 0.1F};
                if (valid) {
                    construction(p2, {x1, y2, z1}), dimension(p1, {x1, y2, z1}), markers(false);
                }
                break;
            case Height:
                tag = "Height:", label = {x1 + 0.1F, y1 + 0.1F, (z1 + z2) / 2.0F};
                if (valid) {
                    // The foot lies straight below or above P1 at the height of P2, so for the
                    // same points the dimension line runs from (-8, 2, 5) to (-8, 2, 3).
                    construction(p2, {x1, y1, z2}), dimension(p1, {x1, y1, z2}), markers(false);
                }
                break;
            case Distance:
                tag = "Distance:", label = middle;
                if (valid) {
                    dimension(p1, p2), markers(false);
                }
                break;
            case PlaneDistance:
                tag = "PlaneDistance:", label = middle;
                if (valid) {
                    // P2 is moved to the height of P1, so the line shows the distance in the XY
                    // plane without the difference in height.
                    construction(p2, {x2, y2, z1}), dimension(p1, {x2, y2, z1}), markers(false);
                }
                break;
            case CenterX:
                tag = "X:";
                if (valid) {
                    // A line across the floor of the measuring area marks the X position, and a
                    // vertical one ties the centre to it.
                    construction({cx, ymin, zmin}, {cx, ymax, zmin}), construction(c, {cx, cy, zmin});
                    markers(true);
                }
                break;
            case CenterY:
                tag = "Y:";
                if (valid) {
                    construction({xmin, cy, zmin}, {xmax, cy, zmin}), construction(c, {cx, cy, zmin});
                    markers(true);
                }
                break;
            // Only CenterZ is left for this case. Its label keeps the place set before the switch,
            // as with the other two centre outputs.
            default:
                tag = "Z:";
                if (valid) {
                    construction(c, {cx, cy, zmin}), markers(true);
                }
                break;
        }
        // The label is drawn in either case, so an output without a result stays visible. It then
        // goes to the centre of the area, because a place computed from NaN could not be drawn.
        CloudToolDrawing::AddValueText(batch, *output, tag, valid ? label : area.Centre(), guid, pin);
    }
}

}  // namespace Quorvane::tools
