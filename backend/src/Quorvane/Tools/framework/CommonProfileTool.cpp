/*
 * Gives profile tools their shared run: choosing the input, following anchors, placing regions,
 * reporting a status and drawing. InitTool creates the lists, CacheParamers reads the chosen
 * source, and UpdateParams registers the callback that chooses the sources of x_anchor_, z_anchor_
 * and cross_profile_. In a frame, Vek refreshes both anchors and then calls the regions, which
 * refer to those same anchors; PostVek processes the outputs. Region state that was loaded or
 * copied waits in pending_region_state_ until PostConfluenceProcess finds regions to apply it to.
 */
#include "Quorvane/Tools/framework/CommonProfileTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include "Quorvane/Tools/framework/RegionStateJson.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cmath>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Parameter;
using parameter::ParameterFactory;
using parameter::StringListOneActiveValueParameter;

namespace {

// With the cross-profile tag these lists add up to kShareTagMask: 0x1F + 0x7C0 + 0x800 = 0xFDF. A
// tag added here has to enter the mask too, since the observer is registered with it.
const std::vector<std::uint64_t> kXTags{0x1, 0x2, 0x4, 0x8, 0x10};
const std::vector<std::uint64_t> kZTags{0x40, 0x80, 0x100, 0x200, 0x400};
constexpr const char* kRegionKey = "rect_dragger";

template <class T>
std::shared_ptr<T> TypedAs(const std::shared_ptr<Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<T>(parameter);
}

std::shared_ptr<Parameter> ChildOf(const Tool::ParameterMap& map, std::uint32_t index, std::uint32_t child) {
    const auto group = TypedAs<GroupParameter>(ToolReferenceChoice::At(map, index));
    return group ? group->GetParameter(child) : nullptr;
}

}  // namespace

CommonProfileTool::CommonProfileTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
    : Tool(typeGuid, runTimeGuid, type) {
    SetToolClassify(ClassifyProfile);
    SetState(1);
}

void CommonProfileTool::InitTool() {
    InitDeviceContextValues();
    auto source = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("DataSourceProfile");
    GetInputParameters()[0] = source;
    // The allowed sources are read here, so AllowDataSource has to be called before InitTool, as a
    // derived constructor does.
    ToolReferenceChoice::AddDataSourceItems(*source, allowed_data_sources_);

    auto anchoring = ToolReferenceChoice::MakeNamed<GroupParameter>("Anchoring Parameter");
    anchoring->SetCollapsed(false);
    anchoring->SetCheckable(false);
    anchoring->SetChecked(false);
    // ChooseReferences finds the lists by these child numbers, 0 for x and 1 for z; change both
    // places together.
    anchoring->AddParameter(ToolReferenceChoice::MakeChoiceList("x", "forbidden", "x anchoring"), 0);
    anchoring->AddParameter(ToolReferenceChoice::MakeChoiceList("z", "forbidden", "z anchoring"), 1);
    GetReferenceParameters()[0] = anchoring;
    GetReferenceParameters()[1] =
        ToolReferenceChoice::MakeChoiceList("cross profile", "Profile/Megred", "Profile/Megred");
}

void CommonProfileTool::CacheParamers() {
    if (const auto source =
            TypedAs<Int32ListOneActiveValueParameter>(ToolReferenceChoice::At(GetInputParameters(), 0))) {
        const auto [has, key] = source->GetActiveItemKey();
        // The range is checked before the cast to one byte, where a key of 256 would turn into 0,
        // the top source. With no active item or a key out of range the previous source stays.
        if (has && key >= DataSourceTop && key <= DataSourceTopAndBottom) {
            data_source_ = static_cast<DataSourceType>(key);
        }
    }
    output_processes_.CacheParamers(GetOutputParameters());
}

void CommonProfileTool::UpdateParams() {
    output_processes_.UpdateParams();
    RegisterParameterShareObserver(*this, kShareTagMask, [this](const ReferenceRuleUtility::ParameterCandidates& c) {
        return ChooseReferences(c);
    });
}

// The registered callback captures this tool's address, so it has to be removed before the tool is
// destroyed.
void CommonProfileTool::PreToolDestory() { UnregisterParameterShareObserver(*this); }

std::vector<ReferenceRuleUtility::Selection> CommonProfileTool::ChooseReferences(
    const ReferenceRuleUtility::ParameterCandidates& candidates) {
    std::vector<ReferenceRuleUtility::Selection> selected;
    // Without the anchoring group there is nothing to choose from, so bindings from an earlier
    // pass are released. The cross profile does not depend on the group and is chosen either way.
    if (!TypedAs<GroupParameter>(ToolReferenceChoice::At(GetReferenceParameters(), 0))) {
        x_anchor_.Unbind();
        z_anchor_.Unbind();
    } else {
        const auto xList = TypedAs<StringListOneActiveValueParameter>(ChildOf(GetReferenceParameters(), 0, 0));
        const auto zList = TypedAs<StringListOneActiveValueParameter>(ChildOf(GetReferenceParameters(), 0, 1));
        ToolReferenceChoice::ChooseAnchor(xList.get(), kXTags, "x anchoring", candidates, x_anchor_, selected,
                                          false);
        ToolReferenceChoice::ChooseAnchor(zList.get(), kZTags, "z anchoring", candidates, z_anchor_, selected,
                                          false);
    }
    ChooseCrossProfile(candidates, selected);
    return selected;
}

void CommonProfileTool::ChooseCrossProfile(const ReferenceRuleUtility::ParameterCandidates& candidates,
                                           std::vector<ReferenceRuleUtility::Selection>& selected) {
    const auto list =
        TypedAs<StringListOneActiveValueParameter>(ToolReferenceChoice::At(GetReferenceParameters(), 1));
    ToolReferenceChoice::ChooseOfferedSource(list.get(), kCrossProfileTag, kCrossProfileTag, "Profile/Megred",
                                             "cross profile", candidates, selected, cross_profile_);
}

// Tells only that a provider is set. It may still deliver nothing in a frame, which is why
// GetVekProfileData also tests the pointer it gets.
bool CommonProfileTool::IsReferenceDataSource() const {
    return static_cast<bool>(cross_profile_.provider);
}

scan::ProfileData* CommonProfileTool::GetCrossProfileData() {
    if (!cross_profile_.provider) {
        return nullptr;
    }
    // Locking both keeps the offered parameter and its owner alive during the call below; if
    // either is already gone, the provider is not called.
    const auto parameter = cross_profile_.parameter.lock();
    const auto owner = cross_profile_.owner.lock();
    if (!parameter || !owner) {
        return nullptr;
    }
    void* argument = nullptr;
    // The provider gets the address of the parameter's own text, not a copy, and null when the
    // parameter holds no text.
    if (const auto text = TypedAs<parameter::StringValueParameter>(parameter)) {
        argument = &text->Value();
    }
    scan::ProfileData* profile = nullptr;
    cross_profile_.provider(argument, &profile);
    return profile;
}

std::vector<std::shared_ptr<scan::ProfileData>> CommonProfileTool::GetVekProfileData(const ProfileGroup& top,
                                                                                      const ProfileGroup& bottom) {
    std::vector<std::shared_ptr<scan::ProfileData>> profiles;
    if (IsReferenceDataSource()) {
        // An offered profile replaces the frame's profiles instead of joining them. Its pointer
        // shares no ownership, so keeping a copy of it does not prolong the profile's life.
        if (scan::ProfileData* offered = GetCrossProfileData()) {
            // Not owned: the offering tool keeps the profile for the frame.
            profiles.emplace_back(std::shared_ptr<scan::ProfileData>(), offered);
            return profiles;
        }
    }
    const auto append = [&profiles](const ProfileGroup& group) {
        // The group's flag decides, not its list: with both sources chosen, two top profiles and
        // one bottom profile give three, but two if the bottom flag is false.
        if (std::get<0>(group)) {
            profiles.insert(profiles.end(), std::get<1>(group).begin(), std::get<1>(group).end());
        }
    };
    if (data_source_ == DataSourceTop || data_source_ == DataSourceTopAndBottom) {
        append(top);
    }
    if (data_source_ == DataSourceBottom || data_source_ == DataSourceTopAndBottom) {
        append(bottom);
    }
    return profiles;
}

std::int32_t CommonProfileTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    // The status is kept as the tool's result, which the desktop's per-tool
    // result list reports.
    SetResult(kStatusOk);
    // An unbound anchor falls back to 0, while a bound one that is unusable or NaN keeps its last
    // good value: after 10 and then NaN it stays 10. This has to run before the regions are placed
    // from the anchors.
    const auto take = [](ProfileAnchor& anchor) {
        if (!anchor.IsBound()) {
            anchor.value = 0.0;
        } else if (anchor.IsUsable() && !std::isnan(anchor.SourceValue())) {
            anchor.value = anchor.SourceValue();
        }
    };
    take(x_anchor_);
    take(z_anchor_);
    for (auto& entry : regions_) {
        // The first region that fails ends the run, so regions not yet visited are not placed in
        // this frame. The map is unordered, so which ones those are is not fixed.
        if (!entry.second->VekCall()) {
            SetResult(kStatusAnchoringFailed);
            return GetResult();
        }
    }
    const auto failed = [](const ProfileAnchor& anchor) {
        return anchor.IsBound() && (!anchor.Record() || std::isnan(anchor.SourceValue()));
    };
    // With regions, their own calls decide the status; without any, the anchors are tested here.
    // Record() is tested before the value is read, and a source that has a record and a number
    // passes even when it is not usable.
    if (regions_.empty() && (failed(x_anchor_) || failed(z_anchor_))) {
        SetResult(kStatusAnchoringFailed);
    }
    return GetResult();
}

void CommonProfileTool::PostVek() {
    output_processes_.Vek();
    Tool::PostVek();
}

void CommonProfileTool::AddAnchorAxis(primitive::PrimitiveBatch& batch, const ProfileAnchor& anchor,
                                      bool xAxis) const {
    if (!anchor.IsBound()) {
        return;
    }
    const bool usable = anchor.IsUsable();
    // While the source is unusable the axis is still added, hidden, at the last value Vek kept.
    const double value = usable ? anchor.SourceValue() : anchor.value;
    if (xAxis) {
        if (auto axis = batch.AddPrimitive<primitive::XAxisPrimitive>(primitive::Primitive::XAxis, 0)) {
            axis->is_anchoring_value = true;
            axis->visiable = usable;
            axis->axis_value = value;
        }
    } else if (auto axis = batch.AddPrimitive<primitive::ZAxisPrimitive>(primitive::Primitive::ZAxis, 0)) {
        axis->is_anchoring_value = true;
        axis->visiable = usable;
        axis->axis_value = value;
    }
}

bool CommonProfileTool::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!NeedPrimitiveDraw() || !batch) {
        return false;
    }
    AddAnchorAxis(*batch, x_anchor_, true);
    AddAnchorAxis(*batch, z_anchor_, false);
    DrawResults(*batch, false);
    return true;
}

bool CommonProfileTool::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    // The base part runs before the null test and so receives a null batch as well. Pinned batches
    // get no anchor axes from this class.
    if (!Tool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    DrawResults(*batch, true);
    return true;
}

void CommonProfileTool::AddOrUpdateRectDraggerPrimitive(std::uint32_t index, const std::string& name,
                                                        const std::shared_ptr<Parameter>& x,
                                                        const std::shared_ptr<Parameter>& z,
                                                        const std::shared_ptr<Parameter>& width,
                                                        const std::shared_ptr<Parameter>& height) {
    // The lookup inserts an empty entry for a new index, filled at once below. An existing region
    // is kept and only given its parameters again, so its anchoring state outlives a parameter
    // refresh.
    auto& region = regions_[index];
    if (!region) {
        region = std::make_shared<RectDraggerLogic>(x_anchor_, z_anchor_);
    }
    region->UpdateParams(x, z, width, height);
    region->SetName(name);
}

void CommonProfileTool::MakeInteractivePrimitiveBatch(
    const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) {
    if (!batch) {
        return;
    }
    for (const auto& entry : regions_) {
        // A disabled region gets no handle, but it stays in the map and Vek still calls it.
        if (entry.second->IsEnabled()) {
            entry.second->MakeInteractivePrimitiveBatch(batch->AddPrimitiveInternal(primitive::InteractivePrimitive::Rect));
        }
    }
}

Json::Value CommonProfileTool::RegionState() const {
    return RegionStateJson(regions_);
}

bool CommonProfileTool::ConvertToJsonValue(Json::Value& value) const {
    if (!Tool::ConvertToJsonValue(value)) {
        return false;
    }
    value["x_anchoring"]["last_value"] = x_anchor_.value;
    value["z_anchoring"]["last_value"] = z_anchor_.value;
    if (!regions_.empty()) {
        value[kRegionKey] = RegionState();
    }
    return true;
}

bool CommonProfileTool::ConvertFromJsonValue(const Json::Value& value) {
    const auto isAnchoring = [&value](const char* key) {
        return value[key].isObject() && value[key]["last_value"].isNumeric();
    };
    // The object test comes first because looking up a key in another kind of JSON value is an
    // error in jsoncpp. All of this precedes the base read, so a refusal leaves the tool as it
    // was; the entries inside the region array are not checked here.
    if (!value.isObject() || !isAnchoring("x_anchoring") || !isAnchoring("z_anchoring") ||
        !(value[kRegionKey].isNull() || value[kRegionKey].isArray())) {
        spdlog::error("profile tool {}: JSON without its anchoring or with a key of the wrong type refused",
                      GetRunTimeGuid());
        return false;
    }
    if (!Tool::ConvertFromJsonValue(value)) {
        return false;
    }
    x_anchor_.value = value["x_anchoring"]["last_value"].asDouble();
    z_anchor_.value = value["z_anchoring"]["last_value"].asDouble();
    if (value.isMember(kRegionKey)) {
        // Only stored for now, because the regions may not have been declared yet when a tool is
        // loaded. A record without the key leaves any waiting state in place.
        pending_region_state_ = std::make_shared<Json::Value>(value[kRegionKey]);
    }
    return true;
}

void CommonProfileTool::CopyTo(const std::shared_ptr<Tool>& target) const {
    Tool::CopyTo(target);
    const auto profileTarget = std::dynamic_pointer_cast<CommonProfileTool>(target);
    // A target of another kind keeps just what the base part copied, and copying onto itself stops
    // here.
    if (!profileTarget || profileTarget.get() == this) {
        return;
    }
    profileTarget->x_anchor_.value = x_anchor_.value;
    profileTarget->z_anchor_.value = z_anchor_.value;
    if (!regions_.empty()) {
        // The target may have no regions yet, so they travel as JSON and take the same path as
        // loaded ones.
        profileTarget->pending_region_state_ = std::make_shared<Json::Value>(RegionState());
    }
}

bool CommonProfileTool::RestoreRegions() {
    // If there are no regions yet or the state cannot be applied, it is kept and tried again at
    // the next confluence.
    if (!pending_region_state_ || regions_.empty() ||
        !ApplyRegionStateJson(*pending_region_state_, regions_)) {
        return false;
    }
    pending_region_state_.reset();
    for (auto& entry : regions_) {
        // Places the regions at once from the restored state. The result is not used here; the
        // next Vek calls them again and sets the status.
        entry.second->VekCall();
    }
    return true;
}

void CommonProfileTool::PostConfluenceProcess() {
    // Regions are either restored or re-based, not both in one pass: a restored parameter is
    // already a distance from the anchor, such as 2 for a region at 12 and an anchor at 10, not a
    // new position to convert.
    if (RestoreRegions()) {
        return;
    }
    for (auto& entry : regions_) {
        entry.second->DirtyUpdate();
    }
}

}  // namespace Quorvane::tools
