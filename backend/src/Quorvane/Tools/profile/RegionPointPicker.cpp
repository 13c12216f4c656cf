/*
 * Turns a rectangular region of a tool and a point mode into one X/Z point of the frame's
 * profiles. CacheRegion takes the switch and the rectangle from the parameter group, PlaceRegion
 * rereads the rectangle from the dragger, and both end in PushRegion, which gives the same region
 * to the two searches. Pick reads no dragger itself, so it works with whatever region was pushed
 * last.
 */
#include "Quorvane/Tools/profile/RegionPointPicker.h"

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/records/ProfileData.h"

#include <tuple>
#include <utility>

namespace Quorvane::tools {

std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakePointModeList(const std::string& name,
                                                                              std::int32_t mode) {
    struct Item {
        std::int32_t key;
        const char* name;
        const char* description;
    };
    // Items are added in this order, which is not key order: "Max Z" comes first with key 1 and
    // "Max X" third with key 0. Look items up by key, not by position.
    static constexpr Item kItems[] = {
        {kMaxZPoint, "Max Z", " MaxValueZ"},
        {kMinZPoint, "Min Z", " MinValueZ"},
        {kMaxXPoint, "Max X", " MaxValueX"},
        {kMinXPoint, "Min X", " MinValueX"},
        {kAveragePoint, "Average", " MeanValue"},
        {kMedianPoint, "Median", " MedianValue"},
        {kCornerPoint, "Corner", " Corner"},
        {kLeftTopCornerPoint, "LeftTopCorner", " LeftTopCorner"},
        {kLeftBottomCornerPoint, "LeftBottomCorner", " LeftBottomCorner"},
        {kRightTopCornerPoint, "RightTopCorner", " RightTopCorner"},
        {kRightBottomCornerPoint, "RightBottomCorner", " RightBottomCorner"},
    };
    auto list = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>(name);
    for (const Item& item : kItems) {
        list->AddListValue(item.key, item.name, item.description);
    }
    // Runs after the loop, so the key to activate is already in the list.
    list->ActiveListItemByKey(mode);
    return list;
}

RegionPointPicker::RegionPointPicker()
    : position_(std::make_shared<Position>()), corner_(std::make_shared<DetectCorner>()) {}

void RegionPointPicker::CacheRegion(CommonProfileTool& tool, std::uint32_t index) {
    const auto group = tool.GetInputParameterByIndex(index);
    region_enabled_ = edge::IsSwitchedOn(group);
    if (region_enabled_) {
        tool.AddOrUpdateRectDraggerPrimitive(index, group->GetShowName(), edge::ChildOf(group, 0),
                                             edge::ChildOf(group, 1), edge::ChildOf(group, 2),
                                             edge::ChildOf(group, 3));
    }
    // Also reached with the region off: a dragger left from earlier use is disabled, not removed,
    // and a region that was never on has none to touch.
    if (tool.IsRectDraggerExisted(index)) {
        tool.EnableRectDragger(index, region_enabled_);
    }
    PlaceRegion(tool, index);
}

void RegionPointPicker::PlaceRegion(const CommonProfileTool& tool, std::uint32_t index) {
    if (region_enabled_ && tool.IsRectDraggerExisted(index)) {
        roi_ = tool.GetRectDraggerValidRect(index);
    }
    // Pushed even when the rectangle was not reread, because a region just switched off must still
    // reach the searches; roi_ then keeps its last rectangle.
    PushRegion();
}

// The two searches take the region in different forms: origin and size for Position, limits for
// DetectCorner. An x of 10 with a width of 5 becomes x_min 10 and x_max 15.
void RegionPointPicker::PushRegion() {
    const auto& [x, z, width, height] = roi_;
    position_->SetRegion({region_enabled_, {x, z, width, height}});
    corner_->region_enabled = region_enabled_;
    corner_->x_min = x;
    corner_->x_max = x + width;
    corner_->z_min = z;
    corner_->z_max = z + height;
}

// x and z are written only when a point is found; on false the caller's values stay as they were.
bool RegionPointPicker::Pick(std::int32_t mode, const std::vector<std::shared_ptr<scan::ProfileData>>& profiles,
                             double& x, double& z) const {
    Position::Result point{};
    bool found = false;
    switch (mode) {
        case kMaxXPoint:
            found = position_->GetMaxXResult(profiles, point);
            break;
        case kMaxZPoint:
            found = position_->GetMaxZResult(profiles, point);
            break;
        case kMinXPoint:
            found = position_->GetMinXResult(profiles, point);
            break;
        case kMinZPoint:
            found = position_->GetMinZResult(profiles, point);
            break;
        case kAveragePoint:
            found = position_->GetAverageResult(profiles, point);
            break;
        case kMedianPoint:
            found = position_->GetMedianResult(profiles, point);
            break;
        case kCornerPoint:
        case kLeftTopCornerPoint:
        case kLeftBottomCornerPoint:
        case kRightTopCornerPoint:
        case kRightBottomCornerPoint: {
            // The corner search takes profiles by value, so the pointers are copied out here and
            // null ones dropped. If none is left, compute is not run and kCornerPoint finds
            // nothing.
            std::vector<scan::ProfileData> copies;
            copies.reserve(profiles.size());
            for (const auto& profile : profiles) {
                if (profile) {
                    copies.push_back(*profile);
                }
            }
            DetectCorner::CornerResult corners;
            const bool searched = !copies.empty() && corner_->compute(copies, corners);
            // The four named corners go by their own found flags, whatever
            // compute returned.
            const std::array<std::pair<bool, Position::Result>, 5> entries = {{
                {searched, {corners.corner_x, corners.corner_z}},
                {corners.left_top_found, {corners.left_top_x, corners.left_top_z}},
                {corners.left_bottom_found, {corners.left_bottom_x, corners.left_bottom_z}},
                {corners.right_top_found, {corners.right_top_x, corners.right_top_z}},
                {corners.right_bottom_found, {corners.right_bottom_x, corners.right_bottom_z}},
            }};
            // The offset from kCornerPoint picks the entry: kLeftBottomCornerPoint is 8, so 8 - 6
            // = 2, the third row. The entries must keep the order of the enum, and the case labels
            // keep the index within 0 to 4.
            std::tie(found, point) = entries[static_cast<std::size_t>(mode - kCornerPoint)];
            break;
        }
        default:
            return false;
    }
    if (found) {
        x = point[0];
        z = point[1];
    }
    return found;
}

}  // namespace Quorvane::tools
