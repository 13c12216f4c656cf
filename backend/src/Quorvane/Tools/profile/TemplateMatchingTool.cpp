/*
 * Teaches a master profile, finds the transform that lays a frame's profile onto it, and writes
 * that transform and the remaining height differences to the outputs. On an edit, CacheParamers
 * copies the input parameters into members, and UpdateParams carries out the chosen save or delete
 * and reloads the master. A save is merely requested there; the next usable frame in Vek writes
 * it. The shared state is match_: the master, the copy of it interpolated for the region, and the
 * alignment settings, so a change of master or region has to be followed by RefreshWindowMaster.
 * Vek sets the validity flags that decide what ProvideProfile hands out and DrawResults shows.
 */
#include "Quorvane/Tools/profile/TemplateMatchingTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// These two strings are both the values stored in the shared text parameters by InitTool and the
// keys ProvideProfile compares with, so the two uses have to stay equal.
constexpr const char* g_aligned_str = "Aligned";
constexpr const char* g_difference_str = "Difference";
// Stands for "no worst point known" in aligned_worst_ and master_worst_.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
// Indexed by the Output enum, as is kOutputLabels below; a new or moved enum entry needs the same
// change in both tables.
constexpr const char* kOutputNames[TemplateMatchingTool::OutputCount] = {"Transform X",
                                                                         "Transform Z",
                                                                         "Transform Y Angle",
                                                                         "Max Height Difference",
                                                                         "Max Difference Position X",
                                                                         "Max Difference Position Z",
                                                                         "Standard Deviation",
                                                                         "Difference Average",
                                                                         "Difference Sum",
                                                                         "Variance",
                                                                         "Matching Score"};
constexpr const char* kOutputLabels[TemplateMatchingTool::OutputCount] = {"TranceformX:",
                                                                          "TranceformZ:",
                                                                          "TranceformAngle:",
                                                                          "MaxHeightDifference:",
                                                                          "MaxDifferenceX:",
                                                                          "MaxDifferenceZ:",
                                                                          "StdDev:",
                                                                          "Average:",
                                                                          "Sum:",
                                                                          "Variance:",
                                                                          "MatchingScore:"};

using parameter::GroupParameter;

// Gives null when the parameter is missing or is no group, so callers test the result before using
// it.
std::shared_ptr<GroupParameter> Group(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<GroupParameter>(parameter);
}

// The group starts unchecked and without children; UpdateOptionalChildren adds them once it is
// checked.
std::shared_ptr<GroupParameter> CheckableGroup(const std::string& name) {
    auto group = MakeNamedParameter<GroupParameter>(name);
    group->SetCheckable(true);
    group->SetChecked(false);
    return group;
}

// The fallback matters for children that come and go: while "Difference Profile" is unchecked its
// child is gone, and display_difference_ passed as fallback keeps its last setting.
bool BoolOf(const std::shared_ptr<parameter::Parameter>& parameter, bool fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(parameter);
    return value ? value->Value() : fallback;
}

// A value fits an output when it is finite and value * 1000 fits a signed
// 32-bit integer, judged in double before any conversion.
std::uint8_t RangeState(double value) {
    // The limits are about -2147483.648 and 2147483.647 before scaling. For 2200000.0 the scaled
    // value is 2.2e9, above 2147483647, so the state is 2; NaN and infinity give 2 as well.
    const double scaled = value * 1000.0;
    return std::isfinite(scaled) && scaled >= -2147483648.0 && scaled <= 2147483647.0 ? 0 : 2;
}

}  // namespace

TemplateMatchingTool::TemplateMatchingTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType),
      match_(std::make_shared<TemplateMatch>()),
      aligned_(std::make_shared<scan::ProfileData>()),
      difference_(std::make_shared<scan::ProfileData>()),
      aligned_worst_{kNaN, kNaN},
      master_worst_{kNaN, kNaN} {
    SetName("Profile template matching tool");
    SetShowNameIdentify("Profile template matching tool");
    // Vek marks all outputs invalid unless it receives exactly one profile, which agrees with not
    // allowing the combined source.
    AllowDataSource(DataSourceTopAndBottom, false);
}

// The input indices set here are used as plain numbers by CacheParamers, RebuildLists,
// SelectAndLoad and UpdateOptionalChildren, so renumbering one means changing it in all of them.
void TemplateMatchingTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    auto file = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("File");
    // Key -1 lies outside the slot numbers, which start at 0, and means that no master is
    // selected.
    file->AddListValue(-1, "None", "");
    file->ActiveListItemByKey(-1);
    inputs[1] = file;
    inputs[2] = edge::MakeList("Operation", {"Normal", "Save"}, operation_);
    // The default region is half the z range in both directions. With z from -10 to 10 and a
    // centre x of 0, zRange is 20 and the four numbers are -5, -5, 10 and 10.
    const double zRange = range.z_max - range.z_min;
    inputs[3] = edge::MakeRegionGroup("Region", range.Centre()[0] - zRange / 4.0, range.z_min + zRange / 4.0,
                                      zRange / 2.0, zRange / 2.0, false);
    inputs[4] = CheckableGroup("Coarse Align");
    inputs[5] = CheckableGroup("Fine Align");
    inputs[6] = MakeNamedParameter<parameter::BooleanValueParameter>("Display Master");
    inputs[7] = MakeNamedParameter<parameter::BooleanValueParameter>("Display Aligned Profile");
    inputs[8] = MakeNamedParameter<parameter::BooleanValueParameter>("Aligned Profile");
    inputs[9] = CheckableGroup("Difference Profile");
    // The row order has to follow the input indices: row 0 goes to kAlignedInput (100) and row 1
    // to 101, which is kDifferenceInput.
    const char* shared[2][2] = {{" Aligned Profile", g_aligned_str},
                                {" Difference Profile", g_difference_str}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto text = MakeNamedParameter<parameter::StringValueParameter>(GetName() + shared[i][0]);
        text->Value() = shared[i][1];
        // Starts inactive; CacheParamers activates it when the matching profile is switched on.
        text->SetActive(false);
        text->SetTag(kCrossProfileTag);
        inputs[kAlignedInput + i] = text;
    }
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] =
            edge::MakeOutput(kOutputNames[index], index == TransformX, 0, index == TransformAngle);
    }
}

// Needs match_->param to exist. Without a valid master it leaves window_master_valid as it was, so
// code that drops the master clears both flags itself.
void TemplateMatchingTool::RefreshWindowMaster() {
    if (match_->master_valid) {
        match_->window_master_valid =
            TemplateMatch::LinearInterpolation(match_->master, match_->window_master, match_->param->region);
    }
}

void TemplateMatchingTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    TemplateMasterStore::Scan();
    // The current slot is the fallback, so the selection survives when the list gives no key.
    selected_slot_ = edge::KeyOf(GetInputParameterByIndex(1), selected_slot_);
    // Here the fallback is Normal and not the previous operation, so a missing key cannot repeat a
    // save or delete.
    operation_ = edge::KeyOf(GetInputParameterByIndex(2), Normal);
    const auto region = GetInputParameterByIndex(3);
    region_flag_ = edge::IsSwitchedOn(region);
    if (region_flag_) {
        AddOrUpdateRectDraggerPrimitive(kRegionIndex, region->GetShowName(), edge::ChildOf(region, 0),
                                        edge::ChildOf(region, 1), edge::ChildOf(region, 2),
                                        edge::ChildOf(region, 3));
    }
    // The dragger is created on first use of the region, so it may not exist while the region is
    // off; once created it is disabled and not removed.
    if (IsRectDraggerExisted(kRegionIndex)) {
        EnableRectDragger(kRegionIndex, region_flag_);
    }
    const auto coarse = GetInputParameterByIndex(4);
    coarse_ = edge::IsSwitchedOn(coarse);
    // An unchecked group has no children, and the member then keeps its last value.
    // UpdateOptionalChildren uses that value when it creates the child again.
    x_shift_window_ = edge::FloatOf(edge::ChildOf(coarse, 0), x_shift_window_);
    const auto fine = GetInputParameterByIndex(5);
    fine_ = edge::IsSwitchedOn(fine);
    if (const auto count =
            std::dynamic_pointer_cast<parameter::Int32ValueParameter>(edge::ChildOf(fine, 0))) {
        iterations_ = std::get<0>(count->Value());
    }
    match_window_ = edge::FloatOf(edge::ChildOf(fine, 1), match_window_);
    display_master_ = BoolOf(GetInputParameterByIndex(6), display_master_);
    display_aligned_ = BoolOf(GetInputParameterByIndex(7), display_aligned_);
    share_aligned_ = BoolOf(GetInputParameterByIndex(8), share_aligned_);
    const auto difference = GetInputParameterByIndex(9);
    difference_flag_ = edge::IsSwitchedOn(difference);
    display_difference_ = BoolOf(edge::ChildOf(difference, 0), display_difference_);
    if (const auto shared = GetInputParameterByIndex(kAlignedInput)) {
        shared->SetActive(share_aligned_);
    }
    if (const auto shared = GetInputParameterByIndex(kDifferenceInput)) {
        shared->SetActive(difference_flag_);
    }
    // Created once and then updated in place. PostConfluenceProcess and Vek dereference it without
    // a test, so this method has to run before them.
    if (!match_->param) {
        match_->param = std::make_shared<TemplateMatch::TemplateMatchParam>();
    }
    auto& param = *match_->param;
    param.coarse_align = coarse_;
    // A group that is off gives fixed settings without touching the remembered ones. With
    // iterations_ at 10 and "Fine Align" unchecked, max_iteration becomes 3 while iterations_
    // stays 10 for the next time the group is checked.
    param.x_shift_window = coarse_ ? x_shift_window_ : 0.0;
    param.fine_align = fine_;
    param.max_iteration = fine_ ? iterations_ : 3;
    param.match_window = fine_ ? match_window_ : 3.0;
    // This still uses the region last stored in param; PostConfluenceProcess and Vek put in the
    // current one and refresh again.
    RefreshWindowMaster();
    CacheOutputViews(*this, outputs_, views_);
}

// Offers just the operations that can succeed now: Save needs a free slot and Delete a named one.
// It therefore has to run after the store has changed.
void TemplateMatchingTool::RebuildLists() {
    if (const auto list = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            GetInputParameterByIndex(2))) {
        list->Value().second.clear();
        list->AddListValue(Normal, "Normal", "Normal");
        if (TemplateMasterStore::HasFreeSlot()) {
            list->AddListValue(Save, "Save", "Save");
        }
        if (TemplateMasterStore::HasNamedSlot()) {
            list->AddListValue(Delete, "Delete", "Delete");
        }
        // An operation is a one-time command. Going back to Normal in the list and in operation_
        // keeps the next edit from carrying it out again.
        list->ActiveListItemByKey(Normal);
    }
    operation_ = Normal;
    if (const auto file = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            GetInputParameterByIndex(1))) {
        // After this the list has no active item, and it is empty when no slot is named.
        // SelectAndLoad has to follow, as it activates the chosen slot or adds the "None" entry.
        file->Value().second.clear();
        for (int slot = 0; slot < TemplateMasterStore::kSlotCount; ++slot) {
            const auto* entry = TemplateMasterStore::Get(slot);
            if (!entry->name.empty()) {
                file->Value().second.emplace_back(slot, entry->name, "", entry->name);
            }
        }
    }
}

void TemplateMatchingTool::SelectAndLoad() {
    const auto file =
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(GetInputParameterByIndex(1));
    // selected_slot_ can be -1, so the entry is tested for null before its name is read.
    const auto* selected = TemplateMasterStore::Get(selected_slot_);
    if (!selected || selected->name.empty()) {
        // An unusable selection moves to the highest named slot. With masters in slots 0 and 5 and
        // -1 selected, slot 5 is taken; a negative result means there is no master at all.
        selected_slot_ = TemplateMasterStore::HighestNamedSlot();
    }
    if (selected_slot_ < 0) {
        if (file) {
            file->Value().second.clear();
            file->AddListValue(-1, "None", "");
            file->ActiveListItemByKey(-1);
        }
        match_->master_valid = false;
        match_->window_master_valid = false;
        return;
    }
    // A master that cannot be read leaves none active: comparing with the
    // previous one under the new name would report the wrong part.
    if (TemplateMasterStore::Load(selected_slot_) &&
        TemplateMasterStore::Get(selected_slot_)->profile->uniform_sampling) {
        match_->master = *TemplateMasterStore::Get(selected_slot_)->profile;
        match_->master_valid = true;
        RefreshWindowMaster();
    } else {
        match_->master_valid = false;
        match_->window_master_valid = false;
    }
    // The slot is activated in the list even when its master could not be loaded, so the list
    // shows the selection while master_valid is false.
    if (file) {
        file->ActiveListItemByKey(selected_slot_);
    }
}

// Adds child parameters to checked groups and removes them from unchecked ones. Children that
// already exist are left alone, since creating them again would replace the object that holds the
// user's value.
void TemplateMatchingTool::UpdateOptionalChildren() {
    edge::FollowCheck(GetInputParameterByIndex(3));
    const auto coarse = Group(GetInputParameterByIndex(4));
    const auto fine = Group(GetInputParameterByIndex(5));
    const auto difference = Group(GetInputParameterByIndex(9));
    for (const auto& group : {coarse, fine, difference}) {
        if (!group) {
            continue;
        }
        if (!group->IsChecked()) {
            group->ClearAllParameters();
            continue;
        }
        group->SetCollapsed(false);
    }
    const DisplayRange range = DisplayRange::FromSettings();
    if (coarse && coarse->IsChecked() && !coarse->IsParameterIndexExisted(0)) {
        auto window = edge::MakeFloat("X Shift Window", x_shift_window_, "mm");
        // The upper limit is half the displayed z range: z from -10 to 10 gives a window of 0 to
        // 10 mm.
        edge::SetFloatRange(*window, 0.0F, static_cast<float>((range.z_max - range.z_min) / 2.0));
        coarse->AddParameter(window, 0);
    }
    if (fine && fine->IsChecked()) {
        if (!fine->IsParameterIndexExisted(0)) {
            auto count = MakeNamedParameter<parameter::Int32ValueParameter>("Max Iteration");
            count->Value() = {iterations_, parameter::ValueRange<int>{true, 1, 10, false}};
            fine->AddParameter(count, 0);
        }
        if (!fine->IsParameterIndexExisted(1)) {
            fine->AddParameter(edge::MakeFloat("Match Window", match_window_, "mm"), 1);
        }
    }
    if (difference && difference->IsChecked() && !difference->IsParameterIndexExisted(0)) {
        auto show = MakeNamedParameter<parameter::BooleanValueParameter>("Display Difference Profile");
        show->Value() = display_difference_;
        difference->AddParameter(show, 0);
    }
}

void TemplateMatchingTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    TemplateMasterStore::Scan();
    tool_data_changes_.clear();
    // Acts on the operation CacheParamers read last. input_valid_ requires the last frame to have
    // been usable, and save_pending_ stops a second slot from being reserved while the first still
    // waits for its frame.
    if (operation_ == Save && !save_pending_ && input_valid_) {
        // With every slot taken nothing is chosen.
        if (const auto slot = TemplateMasterStore::Reserve()) {
            selected_slot_ = *slot;
            // There is no profile at hand during a parameter update, so the slot is just reserved
            // here and Vek writes the next usable frame into it.
            save_pending_ = true;
        }
        tool_data_changes_.push_back({kToolType, true, true});
    } else if (operation_ == Delete) {
        if (selected_slot_ >= 0 && TemplateMasterStore::Remove(selected_slot_)) {
            // The deleted master is no longer compared with.
            match_->master_valid = false;
            match_->window_master_valid = false;
        }
        tool_data_changes_.push_back({kToolType, true, true});
    }
    // Has to come after the branches above, because it resets operation_ and lists the slots as
    // the operation left them. SelectAndLoad then needs the rebuilt list.
    RebuildLists();
    SelectAndLoad();
    UpdateOptionalChildren();
}

void TemplateMatchingTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    if (region_flag_ && IsRectDraggerExisted(kRegionIndex)) {
        region_ = GetRectDraggerValidRect(kRegionIndex);
    }
    // Stores the region even when it is off, so that switching it off also reaches the
    // interpolated master.
    match_->param->region = {region_flag_, region_};
    RefreshWindowMaster();
}

void TemplateMatchingTool::UpdateToolsConfluence() {
    auto& manager = utility::Module<ToolParameterShareManager>::Instance();
    // The provider captures this, so it may be called only while the tool lives. The key must
    // point to a std::string and the slot to a ProfileData pointer, since both arrive as void
    // pointers.
    auto provider = [this](void* key, void* slot) {
        if (key == nullptr || slot == nullptr) {
            return;
        }
        const auto& text = *static_cast<const std::string*>(key);
        // An unknown key leaves the slot untouched, whereas a known key whose profile is not
        // available writes null into it.
        if (text == g_aligned_str || text == g_difference_str) {
            *static_cast<scan::ProfileData**>(slot) = ProvideProfile(text);
        }
    };
    manager.RegisterParameter(GetRunTimeGuid(),
                              GetShowName() + localization::HString("/Aligned Profile").GetValue(),
                              GetInputParameterByIndex(kAlignedInput), provider);
    manager.RegisterParameter(GetRunTimeGuid(),
                              GetShowName() + localization::HString("/Difference Profile").GetValue(),
                              GetInputParameterByIndex(kDifferenceInput), provider);
}

// The tool keeps ownership of the returned profile. Vek refills the same object on a later frame,
// so a caller that needs the data for longer has to copy it.
scan::ProfileData* TemplateMatchingTool::ProvideProfile(const std::string& key) const {
    if (key == g_aligned_str) {
        return aligned_valid_ && input_valid_ ? aligned_.get() : nullptr;
    }
    if (key == g_difference_str) {
        return difference_valid_ && input_valid_ ? difference_.get() : nullptr;
    }
    return nullptr;
}

void TemplateMatchingTool::MarkOutputsInvalid() {
    for (const auto& output : outputs_) {
        edge::MarkInvalid(output);
    }
}

// Runs one frame: base processing, region update, input checks, pending save, alignment, then
// comparison. An early return leaves the flags of the steps not reached false, so results of the
// previous frame are not handed out.
std::int32_t TemplateMatchingTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Every frame says afresh what it built.
    aligned_valid_ = false;
    difference_valid_ = false;
    input_valid_ = false;
    if (region_flag_ && IsRectDraggerExisted(kRegionIndex)) {
        region_ = GetRectDraggerValidRect(kRegionIndex);
    }
    const TemplateMatch::Region region{region_flag_, region_};
    // Interpolates the master again just when the region differs from the stored one, which spares
    // the work on frames where nothing moved.
    if (match_->param->region != region) {
        match_->param->region = region;
        RefreshWindowMaster();
    }
    if (status == kStatusAnchoringFailed) {
        MarkOutputsInvalid();
        return status;
    }
    // Without exactly one profile there is nothing to align, so the worst points are reset along
    // with the outputs.
    if (profiles.size() != 1 || !profiles.front()) {
        MarkOutputsInvalid();
        aligned_worst_ = master_worst_ = {kNaN, kNaN};
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    // input_valid_ is still false on this return, so a save requested now is ignored and one
    // already pending waits for a later uniform frame.
    if (!IsUniformGrid(profile)) {
        MarkOutputsInvalid();
        aligned_worst_ = master_worst_ = {kNaN, kNaN};
        return kStatusNotUniform;
    }
    input_valid_ = true;
    // Runs before compute, so the frame that is taught is already compared with itself and gives a
    // transform near zero.
    if (save_pending_) {
        save_pending_ = false;
        // A failed write frees the slot again and keeps the master in use.
        if (TemplateMasterStore::Write(selected_slot_, profile, nullptr)) {
            match_->master = profile;
            // The frame passed IsUniformGrid above, so the flag holds. SelectAndLoad refuses a
            // stored master that lacks it.
            match_->master.uniform_sampling = true;
            match_->master_valid = true;
            RefreshWindowMaster();
        }
    }
    auto result = std::make_shared<TemplateMatch::TemplateMatchResult>();
    // input_valid_ stays true here, so the interpolated master can still be drawn although no
    // aligned or difference profile is available.
    if (!match_->compute(profile, result)) {
        MarkOutputsInvalid();
        return status;
    }
    aligned_valid_ = true;
    TemplateMatch::TransProfile(profile, *aligned_, result->angle, result->trans_x, result->trans_z, true);
    // The order follows TransformX, TransformZ and TransformAngle, because the loop uses the
    // position as output index. The angle is converted from radians: 0.5 is written as about
    // 28.65.
    const double transform[3] = {result->trans_x, result->trans_z, result->angle * kDegreesPerRadian};
    for (std::uint32_t index = 0; index < 3; ++index) {
        edge::Write(outputs_[index], transform[index], RangeState(transform[index]));
    }
    // With the difference group off, GetResult is not called and difference_ keeps older data;
    // difference_valid_ keeps that data from being used.
    const bool compared = difference_flag_ && match_->GetResult(*aligned_, result, *difference_);
    difference_valid_ = compared;
    if (!compared) {
        for (std::uint32_t index = MaxHeightDifference; index < OutputCount; ++index) {
            edge::MarkInvalid(outputs_[index]);
        }
        return status;
    }
    // The three leading zeros are never written. They let the table be indexed by Output, and the
    // loop starts at MaxHeightDifference, which is 3.
    const double values[OutputCount] = {0.0,
                                        0.0,
                                        0.0,
                                        result->max_height_difference,
                                        result->max_difference_x,
                                        result->max_difference_z,
                                        result->standard_deviation,
                                        result->difference_average,
                                        result->difference_sum,
                                        static_cast<float>(result->variance),
                                        result->matching_score};
    for (std::uint32_t index = MaxHeightDifference; index < OutputCount; ++index) {
        // A flat profile has no score to give.
        edge::Write(outputs_[index], values[index], std::isfinite(values[index]) ? 0 : 1);
    }
    // One point lies on the aligned profile and the other on the master; DrawResults joins them to
    // show the largest height difference.
    aligned_worst_ = {result->max_difference_x, result->max_difference_z};
    master_worst_ = {result->master_max_x, result->master_max_z};
    return status;
}

// Draws for one of two passes: the unpinned pass shows the profiles and the active outputs, the
// pinned pass just the pinned outputs. An output that is both active and pinned appears in both.
void TemplateMatchingTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    if (!pinned && input_valid_) {
        auto points = [&](const scan::ProfileData& profile, const primitive::Color4f& color) {
            auto item = batch.AddPrimitive<primitive::PointsPrimitive>(primitive::Primitive::Points, 0);
            item->x_points = profile.profile_data_x32;
            item->z_points = profile.profile_data_z32;
            item->color = color;
            item->point_pix_size = 1.5F;
        };
        if (match_->window_master_valid && display_master_) {
            points(match_->window_master, {1.0F, 1.0F, 1.0F, 1.0F});
        }
        if (aligned_valid_ && display_aligned_) {
            points(*aligned_, {0.0F, 1.0F, 0.0F, 1.0F});
        }
        if (difference_flag_ && difference_valid_ && display_difference_) {
            points(*difference_, {0.0F, 0.0F, 1.0F, 1.0F});
        }
    }
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        // Markers and lines need a validity of 0, but the value text below is drawn for the other
        // states too, with the state passed to Qualitifiled.
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        if (valid == 0) {
            if (index == MaxHeightDifference) {
                drawing.Marker(master_worst_, kResultYellow);
                // A level line across the display at the master's height and a line from there to
                // the aligned point make the difference visible as a distance.
                drawing.Line({range.x_min, master_worst_[1]}, {range.x_max, master_worst_[1]}, kResultYellow);
                drawing.Line(aligned_worst_, master_worst_, kResultYellow);
                drawing.Marker(aligned_worst_, kResultYellow);
            } else if (index == MaxDifferenceX) {
                drawing.Marker(aligned_worst_, kResultYellow);
                drawing.Line({aligned_worst_[0], range.z_min}, {aligned_worst_[0], range.z_max},
                             kResultYellow);
            } else if (index == MaxDifferenceZ) {
                drawing.Marker(aligned_worst_, kResultYellow);
                drawing.Line({range.x_min, aligned_worst_[1]}, {range.x_max, aligned_worst_[1]},
                             kResultYellow);
            }
        }
        drawing.ValueText(kOutputLabels[index], edge::ValueOf(outputs_[index]),
                          Qualitifiled(valid, edge::QualifiedOf(outputs_[index])), range.Centre(), true,
                          range);
    }
}

}  // namespace Quorvane::tools
