/*
 * Turns a tree of input parameters into the settings of a polynomial surface fit, runs the fit on
 * each frame's cloud and hands the results on. CacheParamers copies the tree into plain members
 * and then into curvature_, while UpdateParams goes the other way and builds missing child inputs
 * from those members, so values outlive the inputs that showed them. Vek relies on the cached
 * settings, runs the fit and writes the times. With the difference view ticked it also keeps the
 * residual cloud and its serialized text in shared_cloud_ and shared_text_. UpdatePrimitiveBatch
 * draws from these, and the callback set up in UpdateToolsConfluence reads them whenever it is
 * called.
 */
#include "Quorvane/Tools/surface/SurfaceCurvature.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/StreamCloudHeights.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Int32ValueParameter;
using parameter::Parameter;

// The position of a name is its output key, and WriteTimes fills its values in the same order:
// whole, accumulate, solve.
constexpr std::array<const char*, 3> kTimeOutputs{"time:", "timeMTM:", "timeES:"};
// Child order inside a region group. MakeRegionGroup, RegisterRegion and the rectangle copy in
// CacheAdvanced all depend on it, so a change here has to be made there too.
constexpr std::array<const char*, 6> kRegionValues{"X", "Y", "Z", "Width", "Length", "Height"};
// Fixed child slots of the advanced group. UpdateParams adds under these indexes, and
// CacheAdvanced and the load check read from them.
constexpr std::uint32_t kSampleSpacingChild = 0;
constexpr std::uint32_t kExcludeChild = 1;
constexpr std::uint32_t kRegionSettingChild = 2;
// Keys of the "Exclude Feature Method" list. The chosen key also goes unchanged into
// curvature_.rejectionMode, so the numbers matter outside this list.
constexpr std::int32_t kAreaMethod = 0;
constexpr std::int32_t kDistanceMethod = 1;

// Yields null both for a null parameter and for one of another type, so callers need just one
// test.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Parameter>& parameter) {
    return std::dynamic_pointer_cast<T>(parameter);
}

// A missing index gives null instead of a lookup. Together with As and the Read helpers this lets
// a partly built tree be read without separate checks.
std::shared_ptr<Parameter> ChildOf(const GroupParameter& group, std::uint32_t index) {
    return group.IsParameterIndexExisted(index) ? group.GetParameter(index) : nullptr;
}

// A group that is not checkable counts as unticked, whatever its checked flag says.
bool Checked(const std::shared_ptr<Parameter>& parameter) {
    const auto group = As<GroupParameter>(parameter);
    return group && group->IsCheckable() && group->IsChecked();
}

// (found, key) of a list's active item.
std::pair<bool, std::int32_t> ActiveKey(const std::shared_ptr<Parameter>& parameter) {
    const auto list = As<Int32ListOneActiveValueParameter>(parameter);
    return list ? std::pair<bool, std::int32_t>{true, list->GetActiveItemKey().second}
                : std::pair<bool, std::int32_t>{false, -1};
}

// A missing or wrongly typed list leaves the target as it was. The cached members therefore keep
// their last value while their input is not in the tree.
void ReadKey(const std::shared_ptr<Parameter>& parameter, std::int32_t& target) {
    const auto [found, key] = ActiveKey(parameter);
    if (found) {
        target = key;
    }
}

// Same rule as ReadKey: without a matching parameter the target is not touched.
void ReadInt(const std::shared_ptr<Parameter>& parameter, std::int32_t& target) {
    if (const auto value = As<Int32ValueParameter>(parameter)) {
        target = value->GetInt32Value();
    }
}

// The number sits in the second slot of the inner tuple, the same place MakeDouble and WriteTimes
// write to.
void ReadDouble(const std::shared_ptr<Parameter>& parameter, double& target) {
    if (const auto value = As<DoubleValueParameter>(parameter)) {
        target = std::get<1>(std::get<0>(value->Value()));
    }
}

// A list of keys first .. last named by their digits, the show names with a
// leading blank.
std::shared_ptr<Int32ListOneActiveValueParameter> NumberList(const std::string& name, std::int32_t first,
                                                             std::int32_t last, std::int32_t active) {
    auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>(name);
    for (std::int32_t key = first; key <= last; ++key) {
        list->AddListValue(key, std::to_string(key), " " + std::to_string(key));
    }
    list->ActiveListItemByKey(active);
    return list;
}

std::shared_ptr<GroupParameter> MakeGroup(const std::string& name, bool checkable, bool checked) {
    auto group = ToolReferenceChoice::MakeNamed<GroupParameter>(name);
    group->SetCheckable(checkable);
    group->SetChecked(checked);
    group->SetCollapsed(false);
    return group;
}

std::shared_ptr<Int32ValueParameter> MakeInt(const std::string& name, std::int32_t value) {
    auto parameter = ToolReferenceChoice::MakeNamed<Int32ValueParameter>(name);
    std::get<0>(parameter->Value()) = value;
    return parameter;
}

std::shared_ptr<DoubleValueParameter> MakeDouble(const std::string& name, double value) {
    auto parameter = ToolReferenceChoice::MakeNamed<DoubleValueParameter>(name);
    std::get<1>(std::get<0>(parameter->Value())) = value;
    parameter->SetUnitFlag("mm");
    return parameter;
}

// Holds whole percent, so 5 means 5 %. CacheParamers multiplies by 0.01 before the fit sees it.
std::shared_ptr<Int32ValueParameter> MakePercent(const std::string& name, std::int32_t value) {
    auto parameter = MakeInt(name, value);
    parameter->SetUnitFlag("%");
    std::get<1>(parameter->Value()) = {true, 0, 100, false};
    return parameter;
}

// A region group whose six values are all there.
bool RegionGroupIsSound(const std::shared_ptr<Parameter>& parameter) {
    const auto group = As<GroupParameter>(parameter);
    if (!group) {
        return false;
    }
    // Checks the type as well as the presence, since the cast gives null for a missing child and
    // for one that is no double.
    for (std::uint32_t child = 0; child < kRegionValues.size(); ++child) {
        if (!As<DoubleValueParameter>(ChildOf(*group, child))) {
            return false;
        }
    }
    return true;
}

// Tells the loader whether a stored tree can be used, and fills why when it returns false. The
// order list and both groups are required. The children of the advanced group may be absent,
// because UpdateParams can build them later.
bool CurvatureTreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    const auto at = [&inputs](std::uint32_t index) { return ToolReferenceChoice::At(inputs, index); };
    if (!ActiveKey(at(SurfaceCurvature::kOrderInput)).first) {
        why = "the order list is missing";
        return false;
    }
    const auto advanced = As<GroupParameter>(at(SurfaceCurvature::kAdvancedInput));
    if (!advanced || !As<GroupParameter>(at(SurfaceCurvature::kShowDiffInput))) {
        why = "a group input is missing";
        return false;
    }
    // Only the regions in use are read: those up to "Region Num" while the
    // group is ticked; a missing one is passed over.
    const auto setting = As<GroupParameter>(ChildOf(*advanced, kRegionSettingChild));
    if (!setting || !advanced->IsChecked()) {
        return true;
    }
    // Starts at 0 so that a missing "Region Num" list means no regions to check. The clamp keeps a
    // stored count outside 0 to 8 from widening the loop.
    std::int32_t count = 0;
    ReadKey(ChildOf(*setting, 0), count);
    count = std::clamp(count, 0, SurfaceCurvature::kMaxRegions);
    // Child 0 is the count list, so region n sits at index n. With a count of 3 and a region 2
    // that has no "Width", the loop stops at index 2 and reports "region 2 lacks a value".
    for (std::int32_t index = 1; index <= count; ++index) {
        const auto child = ChildOf(*setting, static_cast<std::uint32_t>(index));
        if (child && !RegionGroupIsSound(child)) {
            why = "region " + std::to_string(index) + " lacks a value";
            return false;
        }
    }
    return true;
}

}  // namespace

SurfaceCurvature::SurfaceCurvature(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Curvature tool");
    SetShowNameIdentify("Surface Curvature tool");
    rectangles_.assign(kMaxRegions, scan::RegionInform::Rectangle{});
    ReadDefaultRegions();
}

// Gives all eight regions the same starting box, derived from the measuring area. For an X range
// of 0 to 100, x_ becomes 0.75 * 0 + 0.25 * 100 = 25 and size_x_ becomes 50. Y is worked out the
// same way.
void SurfaceCurvature::ReadDefaultRegions() {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const scan::RegionInform::Rectangle initial{0.75 * area.x_from + 0.25 * area.x_to,
                                                0.75 * area.y_from + 0.25 * area.y_to,
                                                0.75 * area.z_from + 0.25 * area.z_to,
                                                (area.x_to - area.x_from) / 2.0,
                                                (area.y_to - area.y_from) / 2.0,
                                                area.z_to - area.z_from,
                                                0.0};
    rectangles_.assign(kMaxRegions, initial);
}

SurfaceCurvature::~SurfaceCurvature() = default;

// The shared loader gets CurvatureTreeIsSound as its check, so the rules for an acceptable tree
// live in that function.
bool SurfaceCurvature::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface curvature tool", CurvatureTreeIsSound);
}

// Inputs are keyed by the current map size, so the base call has to come first. The constants
// kOrderInput = 1, kAdvancedInput = 2 and kShowDiffInput = 3 fit only if the base has left exactly
// one input, and they break if the order of these three additions changes.
void SurfaceCurvature::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[static_cast<std::uint32_t>(inputs.size())] =
        NumberList("Polynomial Order", 0, 8, polynomial_order_);
    inputs[static_cast<std::uint32_t>(inputs.size())] = MakeGroup("Show Advanced Parameters", true, false);
    auto diff = MakeGroup("Show Diff Point CLoud", true, false);
    diff->SetTag(kShowDiffTag);
    inputs[static_cast<std::uint32_t>(inputs.size())] = diff;
    for (std::uint32_t key = 0; key < kTimeOutputs.size(); ++key) {
        ResultValues::AddOutput(*this, key, kTimeOutputs[key], true);
    }
}

// Brings the tree in line with the ticks and choices the user has made. It grows in steps: a newly
// ticked group gets its children on the next call, and they start from the cached members.
void SurfaceCurvature::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    const auto advanced = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), kAdvancedInput));
    if (!advanced) {
        return;
    }
    if (!advanced->IsChecked()) {
        // Only the inputs go. Members such as sample_spacing_ keep their values, so ticking the
        // group again brings back the earlier settings. The region count is the exception, because
        // CacheParamers sets it to 0 while the group is unticked.
        advanced->ClearAllParameters();
        return;
    }
    advanced->SetCollapsed(false);
    // Added only when absent, so a choice the user has made in an existing list is not
    // overwritten.
    if (!advanced->IsParameterIndexExisted(kSampleSpacingChild)) {
        advanced->AddParameter(NumberList("Sample Spacing", 1, 10, sample_spacing_), kSampleSpacingChild);
    }
    const auto exclude = As<GroupParameter>(ChildOf(*advanced, kExcludeChild));
    if (!exclude) {
        advanced->AddParameter(MakeGroup("Exclude Features", true, false), kExcludeChild);
    } else if (!exclude->IsChecked()) {
        exclude->ClearAllParameters();
    } else {
        exclude->SetCollapsed(false);
        UpdateExcludeFeatures(*exclude);
    }
    const auto setting = As<GroupParameter>(ChildOf(*advanced, kRegionSettingChild));
    if (!setting) {
        // Neither checkable nor ticked: use of the regions is decided by the count alone, with key
        // 0 standing for none. The region groups themselves are added by UpdateRegionSetting on a
        // later call.
        auto made = MakeGroup("Region Setting", false, false);
        auto count = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("Region Num");
        count->AddListValue(0, "Not used", " Not used");
        for (std::int32_t key = 1; key <= kMaxRegions; ++key) {
            count->AddListValue(key, std::to_string(key), " " + std::to_string(key));
        }
        count->ActiveListItemByKey(region_num_);
        made->AddParameter(count, 0);
        advanced->AddParameter(made, kRegionSettingChild);
    } else {
        UpdateRegionSetting(*setting);
    }
}

// Children 1 to 3 exist for both methods but with other names and types, and child 4 exists for
// the distance method only. A change of method is seen by comparing exclude_method_, which
// CacheAdvanced reads from the tree, with the method the children were last built for.
void SurfaceCurvature::UpdateExcludeFeatures(GroupParameter& exclude) {
    if (!exclude.IsParameterIndexExisted(0)) {
        auto method =
            ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("Exclude Feature Method");
        method->AddListValue(kAreaMethod, "area", "area");
        method->AddListValue(kDistanceMethod, "distance", "distance");
        method->ActiveListItemByKey(exclude_method_);
        exclude.AddParameter(method, 0);
    }
    const bool unchanged = exclude_method_ == previous_exclude_method_;
    const bool area = exclude_method_ == kAreaMethod;
    // Keeps a child that already fits the method, and otherwise replaces it at the same index. The
    // argument is built before this test, so on an unchanged method the new parameter is simply
    // dropped.
    const auto rebuild = [&](std::uint32_t index, const std::shared_ptr<Parameter>& made) {
        if (exclude.IsParameterIndexExisted(index) && unchanged) {
            return;
        }
        exclude.RemoveParameter(index);
        exclude.AddParameter(made, index);
    };
    rebuild(1, area ? std::shared_ptr<Parameter>(NumberList("Iterative Steps", 0, 5, iterative_steps_))
                    : std::shared_ptr<Parameter>(MakeInt("Max Iterator Num", max_iterator_num_)));
    rebuild(2, area ? std::shared_ptr<Parameter>(MakePercent("Negative Area", negative_area_))
                    : std::shared_ptr<Parameter>(MakeDouble("Negative Distance", negative_distance_)));
    rebuild(3, area ? std::shared_ptr<Parameter>(MakePercent("Positive Area", positive_area_))
                    : std::shared_ptr<Parameter>(MakeDouble("Positive Distance", positive_distance_)));
    // Taken before any change to child 4, as the branches below decide between keeping, removing
    // and rebuilding it.
    const bool sideExists = exclude.IsParameterIndexExisted(4);
    if (sideExists && unchanged) {
        // Built for this method already.
    } else if (sideExists && area) {
        exclude.RemoveParameter(4);
    } else if (!area) {
        auto side =
            ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("Use Negative Or Positive");
        side->AddListValue(0, "Negative", " Negative");
        side->AddListValue(1, "Position", " Position");
        side->AddListValue(2, "Both", " Both");
        side->ActiveListItemByKey(use_negative_or_positive_);
        exclude.RemoveParameter(4);
        exclude.AddParameter(side, 4);
    }
    // Must come last. From here on the children match the method, which is what CacheAdvanced
    // tests before it reads them. After a switch from area (0) to distance (1), one CacheAdvanced
    // call skips the old children, this function rebuilds them, and the next call reads the new
    // ones.
    previous_exclude_method_ = exclude_method_;
}

// Regions count from 1 and rectangles_ from 0, so region 1 uses element 0. The values come from
// the cached rectangle, so a region that was removed and added again returns with the box last
// stored for it.
std::shared_ptr<GroupParameter> SurfaceCurvature::MakeRegionGroup(std::int32_t region) {
    auto group = MakeGroup("Region " + std::to_string(region), false, false);
    const auto& r = rectangles_[static_cast<std::size_t>(region - 1)];
    const std::array<double, 6> values{r.x_, r.y_, r.z_, r.size_x_, r.size_y_, r.size_z_};
    for (std::uint32_t child = 0; child < kRegionValues.size(); ++child) {
        auto value = MakeDouble(kRegionValues[child], values[child]);
        value->SetActive(true);
        group->AddParameter(value, child);
    }
    return group;
}

// Ties the dragger to the parameter objects of this group. Both callers pass a group with all six
// values: one just built, or one that RegionGroupIsSound has accepted.
void SurfaceCurvature::RegisterRegion(std::int32_t region, const GroupParameter& group) {
    AddOrUpdateCubeDraggerPrimitive(static_cast<std::uint32_t>(region), std::to_string(region),
                                    ChildOf(group, 0), ChildOf(group, 1), ChildOf(group, 2),
                                    ChildOf(group, 3), ChildOf(group, 4), ChildOf(group, 5), nullptr);
}

// Matches the region groups to the chosen count, which is read straight from the tree and not from
// region_num_. Groups that stay are not rebuilt, so their edited values are kept.
void SurfaceCurvature::UpdateRegionSetting(GroupParameter& setting) {
    std::int32_t wanted = 0;
    ReadKey(ChildOf(setting, 0), wanted);
    wanted = std::clamp(wanted, 0, kMaxRegions);
    // Indexes are collected first so that nothing is removed from the children while they are
    // being walked. Index 0 is the count list and has to stay.
    std::vector<std::uint32_t> present;
    for (const auto& [index, child] : setting.GetParameters()) {
        if (index != 0) {
            present.push_back(index);
        }
    }
    for (auto it = present.rbegin(); it != present.rend(); ++it) {
        // With regions 1 to 5 present and 2 wanted, 3, 4 and 5 are removed. Each dragger is
        // switched off, not deleted, so it may still exist when the region comes back.
        if (static_cast<std::int32_t>(*it) > wanted) {
            setting.RemoveParameter(*it);
            EnableCubeDragger(*it, false);
        }
    }
    for (std::int32_t region = 1; region <= wanted; ++region) {
        if (setting.IsParameterIndexExisted(static_cast<std::uint32_t>(region))) {
            continue;
        }
        auto group = MakeRegionGroup(region);
        RegisterRegion(region, *group);
        // A dragger left from an earlier use of this region was disabled on removal, so it has to
        // be enabled again here.
        if (IsCubeDraggerExisted(static_cast<std::uint32_t>(region))) {
            EnableCubeDragger(static_cast<std::uint32_t>(region), true);
        }
        setting.AddParameter(group, static_cast<std::uint32_t>(region));
    }
}

// Reads the children of the ticked advanced group into the members. Child inputs that do not exist
// yet leave their member unchanged, which is the normal state right after ticking.
void SurfaceCurvature::CacheAdvanced(const GroupParameter& advanced) {
    ReadKey(ChildOf(advanced, kSampleSpacingChild), sample_spacing_);
    const auto exclude = ChildOf(advanced, kExcludeChild);
    curvature_.rejectOutliers = Checked(exclude);
    if (curvature_.rejectOutliers) {
        // Not null here, since Checked has already made the same cast successfully.
        const auto group = As<GroupParameter>(exclude);
        ReadKey(ChildOf(*group, 0), exclude_method_);
        // Children built for the other method wait for the next refresh.
        if (exclude_method_ == previous_exclude_method_) {
            if (exclude_method_ == kAreaMethod) {
                ReadKey(ChildOf(*group, 1), iterative_steps_);
                ReadInt(ChildOf(*group, 2), negative_area_);
                ReadInt(ChildOf(*group, 3), positive_area_);
            } else {
                ReadInt(ChildOf(*group, 1), max_iterator_num_);
                ReadDouble(ChildOf(*group, 2), negative_distance_);
                ReadDouble(ChildOf(*group, 3), positive_distance_);
                ReadKey(ChildOf(*group, 4), use_negative_or_positive_);
            }
        }
    }
    const auto setting = As<GroupParameter>(ChildOf(advanced, kRegionSettingChild));
    if (!setting) {
        return;
    }
    ReadKey(ChildOf(*setting, 0), region_num_);
    // Keeps the count within rectangles_, which has kMaxRegions elements, as both this loop and
    // the one in CacheParamers index it by region.
    region_num_ = std::clamp(region_num_, 0, kMaxRegions);
    for (std::int32_t region = 1; region <= region_num_; ++region) {
        const auto group = As<GroupParameter>(ChildOf(*setting, static_cast<std::uint32_t>(region)));
        // A group without all six values makes no region (the loader refuses such trees).
        if (!RegionGroupIsSound(group)) {
            continue;
        }
        // Has to precede the rectangle read below, because the box is taken back from the dragger
        // and not from the six parameters.
        RegisterRegion(region, *group);
        // Without a dragger there is no box to read, so the rectangle keeps the values it had.
        if (!IsCubeDraggerExisted(static_cast<std::uint32_t>(region))) {
            continue;
        }
        // Elements 0 to 2 are the position and 3 to 5 the sizes, in the order of kRegionValues.
        const auto& area = GetCubeDraggerValidRect(static_cast<std::uint32_t>(region));
        auto& r = rectangles_[static_cast<std::size_t>(region - 1)];
        r.x_ = area[0];
        r.y_ = area[1];
        r.z_ = area[2];
        r.size_x_ = area[3];
        r.size_y_ = area[4];
        r.size_z_ = area[5];
    }
}

// Gathers the inputs into members first and then fills curvature_ from them, so that a run works
// from one settled set of settings. It also sets show_diff_, which Vek, UpdatePrimitiveBatch and
// UpdateToolsConfluence depend on.
void SurfaceCurvature::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    ReadKey(ToolReferenceChoice::At(inputs, kOrderInput), polynomial_order_);
    polynomial_order_ = std::clamp(polynomial_order_, 0, CloudCurvature::kMaxOrder);
    const auto advanced = As<GroupParameter>(ToolReferenceChoice::At(inputs, kAdvancedInput));
    curvature_.useRegions = advanced && advanced->IsChecked();
    if (curvature_.useRegions) {
        CacheAdvanced(*advanced);
    }
    show_diff_ = Checked(ToolReferenceChoice::At(inputs, kShowDiffInput));
    // Makes the loop below add no regions when the advanced group is off. The rectangles stay
    // stored for a later use.
    if (!curvature_.useRegions) {
        region_num_ = 0;
    }
    // Both lists are rebuilt on each call and grow together, so element i of one belongs to
    // element i of the other.
    curvature_.regions.clear();
    curvature_.zRanges.clear();
    for (std::int32_t region = 0; region < region_num_; ++region) {
        // A copy on purpose: the correction of negative sizes below must not reach the stored
        // rectangle.
        auto r = rectangles_[static_cast<std::size_t>(region)];
        // For z_ = -5 and a height of 10 the range is -5 to 5.
        const double zLow = r.z_;
        const double zHigh = r.z_ + r.size_z_;
        // One negative size is enough to set all three to zero.
        if (r.size_x_ < 0.0 || r.size_y_ < 0.0 || r.size_z_ < 0.0) {
            r.size_x_ = r.size_y_ = r.size_z_ = 0.0;
        }
        scan::RegionInform inform;
        inform.SetRegionInform(r);
        curvature_.regions.push_back(inform);
        curvature_.zRanges.emplace_back(zLow, zHigh);
    }
    curvature_.order = polynomial_order_;
    curvature_.rejectionMode = exclude_method_;
    // Spells out the plain fit, since curvature_ lives on between frames and would otherwise keep
    // the step, region count and passes of an earlier advanced run.
    if (!curvature_.useRegions) {
        curvature_.rejectOutliers = false;
        curvature_.regionCount = 0;
        curvature_.sampleStep = 1;
        curvature_.sharePasses = 0;
        curvature_.distancePasses = 0;
    } else {
        curvature_.sampleStep = sample_spacing_;
        curvature_.regionCount = region_num_;
        if (curvature_.rejectOutliers) {
            // Turns percent into a fraction: 5 becomes 0.05.
            curvature_.negativeShare = static_cast<float>(negative_area_) * 0.01F;
            curvature_.positiveShare = static_cast<float>(positive_area_) * 0.01F;
            curvature_.rejectionSide = use_negative_or_positive_;
            curvature_.negativeDistance = negative_distance_;
            curvature_.positiveDistance = positive_distance_;
            curvature_.sharePasses = iterative_steps_;
            curvature_.distancePasses = max_iterator_num_;
        } else {
            // With no passes of either kind the settings agree with rejectOutliers being false.
            // The shares and distances keep their old values.
            curvature_.sharePasses = 0;
            curvature_.distancePasses = 0;
        }
    }
    // Looks up the output parameters again so that WriteTimes can use typed pointers. An entry may
    // be null, which WriteTimes tests for.
    for (std::uint32_t key = 0; key < outputs_.size(); ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
}

// Writes all three outputs in one go. When valid is false the numbers passed in are ignored and
// each output shows -1.0. In SetValid, 0 is the code for a valid value and 1 for an invalid one.
void SurfaceCurvature::WriteTimes(double whole, double accumulate, double solve, bool valid) {
    const std::array<double, 3> values{whole, accumulate, solve};
    for (std::size_t key = 0; key < outputs_.size(); ++key) {
        if (!outputs_[key]) {
            continue;
        }
        std::get<1>(std::get<0>(outputs_[key]->Value())) = valid ? values[key] : -1.0;
        outputs_[key]->SetValid(valid ? 0 : 1);
    }
}

// Runs one frame: get the cloud, fit, write the times, then build the fitted and residual clouds.
// The returned status is that of the start step. A failed fit does not change it and shows in
// last_fit_ok_ and the outputs instead.
std::int32_t SurfaceCurvature::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    // Regions that could not follow their anchors measure nothing.
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            // Also keeps UpdatePrimitiveBatch from drawing the clouds of an earlier frame.
            last_fit_ok_ = false;
            WriteTimes(0.0, 0.0, 0.0, false);
        } else {
            // Last frame's times stay, but never as this frame's.
            for (const auto& output : outputs_) {
                ResultValues::NotValid(output.get());
            }
        }
        return run.status;
    }
    const std::int32_t status = run.status;
    // Only excute is timed. Building the fitted and residual clouds afterwards is not part of the
    // "time:" output.
    const auto start = std::chrono::steady_clock::now();
    last_fit_ok_ = curvature_.excute(*run.cloud);
    const double whole =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!last_fit_ok_) {
        WriteTimes(0.0, 0.0, 0.0, false);
        return status;
    }
    // Whole milliseconds, as the outputs have always been read.
    WriteTimes(std::floor(whole), std::floor(curvature_.accumulateMs), std::floor(curvature_.solveMs), true);
    // Needs the coefficients of a successful fit, so it comes after the early return above.
    // PublishResidual in turn relies on the residual cloud being there.
    curvature_.compute_z_fit_and_z_diff(*run.cloud, curvature_.coefficients);
    if (show_diff_) {
        PublishResidual();
    }
    return status;
}

// Shares the residual cloud by pointer, so rebuilding its heights acts on the same object that
// curvature_ holds. The text is a new string each time, which leaves one handed out for an earlier
// frame unchanged.
void SurfaceCurvature::PublishResidual() {
    shared_cloud_ = curvature_.residualCloud;
    shared_text_ = std::make_shared<std::string>();
    // By now the cloud and text are both replaced, so a frame without a residual cloud does not
    // leave the previous one published.
    if (!shared_cloud_) {
        return;
    }
    // Done before the serializer callbacks so that they work on the rebuilt cloud.
    StreamCloudHeights::Rebuild16Bit(*shared_cloud_);
    event::EventManager::Instance().mesh_serializer_callbacks(shared_cloud_.get(), shared_text_);
}

bool SurfaceCurvature::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = CommonPointCloudTool::UpdatePrimitiveBatch(batch);
    if (!drawn) {
        return false;
    }
    // The base version is named on purpose. This class's own override would also release
    // fittedCloud and residualCloud, and the test below would then find nothing to draw.
    CommonPointCloudTool::ClearRealTimeResource();
    if (curvature_.residualCloud && curvature_.fittedCloud && last_fit_ok_) {
        AddReGenPointCloud(ReGenBindToTool, "", curvature_.fittedCloud, "RenGenPointCloud", 0.0F, 0.0F, 0.0F,
                           nullptr);
        // The residual cloud is drawn in addition to the fitted one, and only while the difference
        // view is ticked.
        if (shared_cloud_ && show_diff_) {
            AddReGenPointCloud(ReGenBindToTool, "", shared_cloud_, "RenGenPointCloud", 0.0F, 0.0F, 0.0F,
                               shared_text_);
        }
    }
    return drawn;
}

// Offers the residual cloud to other tools while the difference view is ticked, and withdraws it
// once it is not. The registration is keyed by the run-time GUID of the input, which is also what
// PreToolDestory uses to remove it.
void SurfaceCurvature::UpdateToolsConfluence() {
    const auto diff = ToolReferenceChoice::At(GetInputParameters(), kShowDiffInput);
    if (!diff) {
        return;
    }
    auto& shares = ToolParameterShareManager::Instance();
    if (!show_diff_) {
        shares.UnRegisterParameter(diff->GetRunTimeGuid());
        return;
    }
    const std::string display = GetShowNameIdentify().empty() ? GetName() : GetShowName();
    // The callback captures this and reads the members when called, so it delivers the latest
    // published frame and not the one current at registration. It must be unregistered before the
    // tool goes away.
    shares.RegisterParameter(GetRunTimeGuid(), display, diff, [this](void*, void* result) {
        if (result == nullptr) {
            return;
        }
        // The result argument points to a pointer, so both levels are tested before anything is
        // written.
        if (auto* out = *static_cast<PointCloudStreamResult**>(result)) {
            out->cloud = shared_cloud_;
            // The reader gets its own copy of the text, while the cloud is shared by pointer.
            out->packed = shared_text_ ? std::make_shared<std::string>(*shared_text_) : nullptr;
        }
    });
}

// Releases the two clouds held by curvature_. The pointers in shared_cloud_ and shared_text_ stay,
// so a registered reader can still get the last published frame.
void SurfaceCurvature::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    curvature_.fittedCloud.reset();
    curvature_.residualCloud.reset();
}

// Withdraws the callback that captures this while the tool still exists. The state of the manager
// is asked first because at program start or shutdown it may not be there to call.
void SurfaceCurvature::PreToolDestory() {
    const auto diff = ToolReferenceChoice::At(GetInputParameters(), kShowDiffInput);
    if (diff && ToolParameterShareManager::IsStartedUp() && !ToolParameterShareManager::IsDestroyed()) {
        ToolParameterShareManager::Instance().UnRegisterParameter(diff->GetRunTimeGuid());
    }
    CommonPointCloudTool::PreToolDestory();
}

}  // namespace Quorvane::tools
