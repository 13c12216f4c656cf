/*
 * Blanks the points of a height cloud that lie inside up to ten boxes and offers the result to
 * later tools. CacheParamers turns the input tree into cut_enabled_, region_number_ and the cut
 * list; UpdateParams then makes or drops region groups to fit the first two, so it has to run
 * after CacheParamers. Vek reads the boxes again, cuts into cut_cloud_ and hands that cloud to
 * offer_, or withdraws the last one. regions_ keeps the box last read for a region and seeds a
 * group that has yet to be made.
 */
#include "Quorvane/Tools/surface/SurfaceFilterCut.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/PointCloud/SurfaceCut.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::GroupParameter;

namespace {

// Entry k is the text for list key k, which stands for k + 1 regions: key 2 shows "3 Regions".
constexpr std::array<const char*, CloudCut::kMaxRegions> kCountNames{
    "1 Region",  "2 Regions", "3 Regions", "4 Regions", "5 Regions",
    "6 Regions", "7 Regions", "8 Regions", "9 Regions", "10 Regions"};
constexpr std::array<const char*, CloudCut::kMaxRegions> kCountDescriptions{
    "one region",  "two regions",   "three regiona", "four regions", "five regions",
    "six regions", "seven regions", "eight regions", "nine regions", "ten regions"};

// Region j (from 1) uses box j + 1.
constexpr std::uint32_t DraggerOf(std::int32_t region) {
    return static_cast<std::uint32_t>(region + 1);
}

}  // namespace

CloudCut::CloudCut(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType),
      cut_cloud_(std::make_shared<scan::ScanPointCloudMesh>()) {
    SetName("Surface pointcloud cut tool");
    SetShowNameIdentify("Surface pointcloud cut tool");
    ReadDefaultRegion();
}

CloudCut::~CloudCut() = default;

// Gives all ten regions the same starting box, laid out as corner and then size. An area of -20 ..
// 20, -20 .. 20, -10 .. 30 yields {-10, -10, 0, 20, 20, 20}.
void CloudCut::ReadDefaultRegion() {
    const auto middle = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    regions_.fill({middle[0], middle[1], middle[2], middle[3], middle[4], middle[5]});
}

void CloudCut::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    std::vector<std::tuple<std::int32_t, std::string, std::string>> counts;
    for (std::int32_t k = 0; k < kMaxRegions; ++k) {
        counts.emplace_back(k, kCountNames[static_cast<std::size_t>(k)],
                            kCountDescriptions[static_cast<std::size_t>(k)]);
    }
    auto region = MakeGroup("Region", true, false, true);
    region->AddParameter(MakeList("Region Number", counts, region_number_), 0);
    // The next free key is the map's size, so the order of the two insertions decides the keys:
    // after one input from the base class, region gets 1 (kRegionInput) and cut gets 2
    // (kCutCloudInput).
    inputs[static_cast<std::uint32_t>(inputs.size())] = region;
    auto cut = MakeGroup("PointCloud Cut", true, true, true);
    cut->SetTag(kCutCloudTag);
    inputs[static_cast<std::uint32_t>(inputs.size())] = cut;
}

// Ties region index (1 to 10, as it picks regions_[index - 1]) to its box. With create false a
// region without a group is left alone; with create true a missing group is first made from
// regions_.
void CloudCut::BindRegion(std::uint32_t index, bool create) {
    const auto region = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), kRegionInput));
    if (!region) {
        return;
    }
    const auto dragger = DraggerOf(static_cast<std::int32_t>(index));
    if (create && !region->IsParameterIndexExisted(index)) {
        const Box& b = regions_[index - 1];
        auto area = PointCloudParameterUtility::CreateAreaParameter(false, false, false, b[0], b[1], b[2],
                                                                    b[3], b[4], b[5]);
        const std::string name = "Region " + std::to_string(index);
        area->group->SetName(name);
        area->group->SetShowNameIdentify(name);
        region->AddParameter(area->group, index);
    }
    const auto group = As<GroupParameter>(region->GetParameter(index));
    if (!group) {
        return;
    }
    if (!SurfaceParameters::HasBoxValues(group, 6)) {
        spdlog::warn("surface pointcloud cut tool {}: region {} lacks a value", GetRunTimeGuid(), index);
        return;
    }
    // The box is given the value parameters themselves rather than numbers, in the order x, y, z,
    // width, length, height.
    AddOrUpdateCubeDraggerPrimitive(dragger, SurfaceParameters::ShownName(*group), group->GetParameter(0),
                                    group->GetParameter(1), group->GetParameter(2), group->GetParameter(3),
                                    group->GetParameter(4), group->GetParameter(5), nullptr);
}

void CloudCut::RefreshCutList() {
    cut_list_.first = cut_enabled_;
    // Switched off, the list keeps its boxes and just its flag goes false.
    if (!cut_enabled_) {
        return;
    }
    cut_list_.second.clear();
    const auto region = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), kRegionInput));
    for (std::int32_t k = 1; k <= region_number_ + 1; ++k) {
        const auto dragger = DraggerOf(k);
        if (IsCubeDraggerExisted(dragger)) {
            // Storing the box back lets a region that is removed and later made again start from
            // where it was last read.
            regions_[static_cast<std::size_t>(k - 1)] = GetCubeDraggerValidRectWithoutAngle(dragger);
        } else if (region && region->IsParameterIndexExisted(static_cast<std::uint32_t>(k))) {
            continue;  // a damaged stored region cuts nothing
        }
        // A region whose group is not made yet cuts with the box it will be made from.
        const Box& b = regions_[static_cast<std::size_t>(k - 1)];
        cut_list_.second.emplace_back(b[0], b[1], b[2], b[3], b[4], b[5]);
    }
}

void CloudCut::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    const auto region = ToolReferenceChoice::At(inputs, kRegionInput);
    cut_enabled_ = Checked(region);
    // The key is taken as a byte; a stored job may hold any key: held to the
    // ten boxes there are.
    auto number = static_cast<std::uint8_t>(region_number_);
    SurfaceParameters::ReadKey(ChildOf(region, 0), number);
    // region_number_ is the key, one less than the count. Key 40 becomes 9, that is ten regions; a
    // larger one would index past regions_.
    region_number_ = std::min<std::int32_t>(number, kMaxRegions - 1);
    if (cut_enabled_) {
        for (std::int32_t k = 1; k <= region_number_ + 1; ++k) {
            BindRegion(static_cast<std::uint32_t>(k), false);
        }
    }
    // Has to follow the binding above, since the list takes its boxes from the bound draggers.
    RefreshCutList();
    publish_cloud_ = Checked(ToolReferenceChoice::At(inputs, kCutCloudInput));
}

void CloudCut::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    const auto region = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), kRegionInput));
    if (!region) {
        return;
    }
    ShowWhileChecked(*region);
    for (std::int32_t k = 1; k <= region_number_ + 1; ++k) {
        if (cut_enabled_) {
            BindRegion(static_cast<std::uint32_t>(k), true);
        }
        if (IsCubeDraggerExisted(DraggerOf(k))) {
            EnableCubeDragger(DraggerOf(k), cut_enabled_);
        }
    }
    // With key 2 there are three regions, so groups 4 to 10 go.
    for (std::int32_t k = region_number_ + 2; k <= kMaxRegions; ++k) {
        region->RemoveParameter(static_cast<std::uint32_t>(k));
        // A removed region's box is no longer offered for editing.
        EnableCubeDragger(DraggerOf(k), false);
    }
}

// Runs one frame. Without input it returns before anchoring; otherwise the status is that of the
// base run, so a failed anchoring is reported even when a cut was published.
std::int32_t CloudCut::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto input = offer_.RunInput(*this, top, bottom);
    if (!input) {
        return kPointCloudStatusNoInput;
    }
    // The cut goes on after failed anchoring: the boxes stay where they were.
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    SetResult(status);
    // The base run may have moved the boxes with their anchor, so the list made by CacheParamers
    // can be out of date here.
    RefreshCutList();
    if (!cut_cloud_) {
        cut_cloud_ = std::make_shared<scan::ScanPointCloudMesh>();
    }
    SurfaceCut::Boxes boxes{cut_list_.first, {}};
    for (const auto& box : cut_list_.second) {
        boxes.second.push_back(box);
    }
    const bool cut = SurfaceCut::getPointCloud(*input, boxes, cut_cloud_);
    // A cut that did not come about, an offer switched off and a cut switched off all end in the
    // withdrawal below.
    if (cut && publish_cloud_ && cut_list_.first) {
        offer_.Publish(cut_cloud_);
    } else {
        // An earlier frame's cut is no cut of this frame.
        offer_.Withdraw();
    }
    return status;
}

void CloudCut::UpdateToolsConfluence() {
    offer_.Share(*this, ToolReferenceChoice::At(GetInputParameters(), kCutCloudInput), publish_cloud_);
}

void CloudCut::PreToolDestory() {
    StreamCloudOffer::Unshare(ToolReferenceChoice::At(GetInputParameters(), kCutCloudInput));
    CommonPointCloudTool::PreToolDestory();
}

void CloudCut::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    // Just this tool's own reference goes; the cloud in offer_ stays readable until the next run
    // replaces or withdraws it.
    cut_cloud_.reset();
}

}  // namespace Quorvane::tools
