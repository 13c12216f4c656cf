/*
 * Finds the parts on a measured profile and publishes their count, an X, a Z and a point feature
 * for each requested part, plus two derived profiles for other tools. InitTool creates the
 * parameters, CacheParamers copies the inputs into members and resizes outputs and features to the
 * wanted number, and Vek then fills them for each frame. CacheParamers has to run before Vek,
 * because Vek writes through the handles collected there. Output 0 is the count, and part k uses
 * outputs 2k-1 and 2k and feature k-1. DrawResults reads the parts and the profile that Vek left
 * behind.
 */
#include "Quorvane/Tools/profile/QuorvaPartTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/runtime/StringUtility.h"

#include <algorithm>
#include <utility>

namespace Quorvane::tools {
namespace {

// These two texts are lookup keys, not display names: the first stands for the longest part and
// the second for the second longest. They are stored as the values of the shared parameters and
// compared in ProvideProfile, so both places must use the same constants.
constexpr const char* g_first_str = "Aligned";
constexpr const char* g_second_str = "Difference";
constexpr std::uint64_t kCrossProfileTag = 2048;

// The parameter's value is the key by which the profile is later asked for. It starts inactive,
// and CacheParamers switches it on when the matching check box is set.
std::shared_ptr<parameter::StringValueParameter> SharedProfileParameter(const std::string& name,
                                                                        const std::string& key) {
    auto parameter = MakeNamedParameter<parameter::StringValueParameter>(name);
    parameter->Value() = key;
    parameter->SetActive(false);
    parameter->SetTag(kCrossProfileTag);
    return parameter;
}

// A null parameter or one of another type gives the fallback. CacheParamers passes the current
// member as fallback, so a missing input leaves the setting as it was.
double DoubleOf(const std::shared_ptr<parameter::Parameter>& parameter, double fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(parameter);
    return value ? std::get<1>(std::get<0>(value->Value())) : fallback;
}

// Unlike DoubleOf there is no fallback: a missing or differently typed parameter reads as false,
// which turns sharing off.
bool BoolOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    const auto value = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(parameter);
    return value && value->Value();
}

}  // namespace

QuorvaPartTool::QuorvaPartTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile Part Tool");
    SetShowNameIdentify("Profile Part Tool");
}

// Builds the state for one requested part: three outputs and one feature, matching the initial
// output_num_ of 1. Further parts are added by CacheParamers, which relies on the index layout set
// up here.
void QuorvaPartTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    inputs[1] = edge::MakeDouble("Gap Width", gap_width_, true);
    inputs[2] = edge::MakeDouble("Gap Height", gap_height_, true);
    auto minWidth = edge::MakeDouble("Part Min Width", part_min_width_, true);
    // The minimum part width may go up to the full width of the display range; for X from -10 to
    // 10 the upper bound is 20.
    std::get<1>(minWidth->Value()) =
        parameter::ValueRange<double>{true, 0.0, static_cast<float>(range.x_max - range.x_min), false};
    inputs[3] = minWidth;
    for (std::uint32_t index = 1; index <= 3; ++index) {
        inputs[index]->SetUnitFlag("");
    }
    auto feature = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Feature Type");
    // The number is the key that CacheParamers reads back into feature_type_. The leading space in
    // two of the texts is part of the stored string.
    feature->AddListValue(0, "Max Z", " MaxValueZ");
    feature->AddListValue(1, "Min Z", " MinValueZ");
    feature->AddListValue(2, "Mean", "Mean");
    feature->ActiveListItemByKey(feature_type_);
    inputs[4] = feature;
    auto count = MakeNamedParameter<parameter::Int32ValueParameter>("Output Num");
    count->Value() = {output_num_, parameter::ValueRange<int>{true, 1, kMaxOutputNum, false}};
    inputs[5] = count;
    inputs[6] = MakeNamedParameter<parameter::BooleanValueParameter>("The Longest Profile");
    inputs[7] = MakeNamedParameter<parameter::BooleanValueParameter>("The Second Long Profile");
    // GetName() is read at this moment, so the name given in the constructor is the one these two
    // parameters receive.
    inputs[kLongestInput] = SharedProfileParameter(GetName(), g_first_str);
    inputs[kSecondInput] = SharedProfileParameter(GetName(), g_second_str);

    auto& outputs = GetOutputParameters();
    outputs[0] = edge::MakeOutput("Count", true, 0, false);
    outputs[1] = edge::MakeOutput("X 1", true, 1, false);
    outputs[2] = edge::MakeOutput("Z 1", true, 64, false);
    auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    point->SetName("Point 1");
    point->InitFeature();
    GetOutputFeatures()[0] = point;
}

// Brings members, outputs and features in line with the inputs. It can run repeatedly: lists only
// grow or shrink at their end, so entries for parts that remain are kept.
void QuorvaPartTool::CacheParamers() {
    gap_width_ = DoubleOf(GetInputParameterByIndex(1), gap_width_);
    gap_height_ = DoubleOf(GetInputParameterByIndex(2), gap_height_);
    part_min_width_ = DoubleOf(GetInputParameterByIndex(3), part_min_width_);
    feature_type_ = edge::KeyOf(GetInputParameterByIndex(4), feature_type_);
    if (const auto count =
            std::dynamic_pointer_cast<parameter::Int32ValueParameter>(GetInputParameterByIndex(5))) {
        // A stored count outside 1..200 is taken as the nearest bound.
        std::get<0>(count->Value()) = std::clamp(std::get<0>(count->Value()), 1, kMaxOutputNum);
        output_num_ = std::get<0>(count->Value());
    }
    share_longest_ = BoolOf(GetInputParameterByIndex(6));
    share_second_ = BoolOf(GetInputParameterByIndex(7));
    // The shared parameters exist all the time; the check boxes only decide whether they are
    // active. The profiles themselves are built in Vek regardless of these flags.
    if (const auto shared = GetInputParameterByIndex(kLongestInput)) {
        shared->SetActive(share_longest_);
    }
    if (const auto shared = GetInputParameterByIndex(kSecondInput)) {
        shared->SetActive(share_second_);
    }
    part_.param = {gap_width_, gap_height_, part_min_width_, feature_type_};
    part_.region_enabled = false;

    auto& outputs = GetOutputParameters();
    const auto wanted = static_cast<std::uint32_t>(2 * output_num_ + 1);
    // Existing outputs number 2n+1, so (size - 1) / 2 is n and the loop starts at the first
    // missing part. Going from 1 to 3 parts, size is 3, k runs over 2 and 3, and indices 3 to 6
    // are added, giving 7.
    for (std::uint32_t k = static_cast<std::uint32_t>(outputs.size() - 1) / 2 + 1;
         k <= static_cast<std::uint32_t>(output_num_); ++k) {
        outputs[2 * k - 1] = edge::MakeOutput("X {0}", true, 1, false);
        outputs[2 * k] = edge::MakeOutput("Z {0}", true, 64, false);
    }
    // Removing from the end takes away the highest indices, so the count and the lower parts stay.
    while (outputs.size() > wanted) {
        outputs.erase(std::prev(outputs.end()));
    }
    // The handles are collected afresh because the loops above may have added or erased outputs.
    // Each one found is marked invalid, so no value from the former settings passes as a result
    // before the next Vek.
    outputs_.assign(wanted, DoubleValueHandle());
    views_.assign(wanted, OutputView());
    for (std::uint32_t index = 0; index < wanted; ++index) {
        const auto output = outputs.find(index);
        if (output != outputs.end()) {
            std::tie(outputs_[index], views_[index]) = edge::ViewOf(output->second);
            edge::MarkInvalid(outputs_[index]);
            // The part number of "X {0}" and "Z {0}"; a job read from its file
            // carries the names without it.
            if (const auto value = ParameterUtility::GetOutputValueParameter(output->second);
                value && index > 2) {
                // Outputs 3 and 4 both give part 2, and 5 and 6 both give part 3. Outputs 1 and 2
                // are skipped because their names contain the number literally.
                value->SetNameIdentifyParameter(0, utility::Convert::ConvertIntToString((index + 1) / 2));
            }
        }
    }
    auto& features = GetOutputFeatures();
    // Features are keyed from 0 while part numbers start at 1, hence k - 1 for the key and k for
    // the name.
    for (auto k = static_cast<std::uint32_t>(features.size()) + 1;
         k <= static_cast<std::uint32_t>(output_num_); ++k) {
        auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
        point->SetName("Point {0}");
        point->SetNameParameter(0, utility::Convert::ConvertIntToString(k));
        point->InitFeature();
        features[k - 1] = point;
    }
    while (features.size() > static_cast<std::size_t>(output_num_)) {
        features.erase(std::prev(features.end()));
    }
    // Both lists get one entry per feature, even when the cast fails, so they stay equally long
    // and position k still belongs to part k + 1.
    feature_x_.clear();
    feature_z_.clear();
    for (const auto& feature : features) {
        const auto point = std::dynamic_pointer_cast<PointFeature>(feature.second);
        feature_x_.push_back(point ? point->GetPointXValue() : DoubleValueHandle());
        feature_z_.push_back(point ? point->GetPointZValue() : DoubleValueHandle());
    }
    CommonProfileTool::CacheParamers();
}

// Registers both shared parameters with one common provider. A profile is looked up only when the
// provider is called, so registration can come before the first frame.
void QuorvaPartTool::UpdateToolsConfluence() {
    auto& manager = utility::Module<ToolParameterShareManager>::Instance();
    const std::string name = GetShowName();
    // The untyped arguments must be a std::string as key and a ProfileData pointer as slot. An
    // unknown key leaves the slot untouched, whereas a known key without a profile writes null.
    // The lambda holds a plain this, so it may be called only while the tool exists.
    auto provider = [this](void* key, void* slot) {
        if (key == nullptr || slot == nullptr) {
            return;
        }
        const auto& text = *static_cast<const std::string*>(key);
        if (text == g_first_str || text == g_second_str) {
            *static_cast<scan::ProfileData**>(slot) = ProvideProfile(text);
        }
    };
    manager.RegisterParameter(GetRunTimeGuid(),
                              name + localization::HString("/The Longest Profile").GetValue(),
                              GetInputParameterByIndex(kLongestInput), provider);
    manager.RegisterParameter(GetRunTimeGuid(),
                              name + localization::HString("/The Second Long Profile").GetValue(),
                              GetInputParameterByIndex(kSecondInput), provider);
}

// The tool keeps ownership of the profile. The pointer is null when no such part was found, and a
// pointer handed out earlier ends with the next Vek, which releases both profiles.
scan::ProfileData* QuorvaPartTool::ProvideProfile(const std::string& key) const {
    if (key == g_first_str) {
        return longest_.get();
    }
    if (key == g_second_str) {
        return second_.get();
    }
    return nullptr;
}

// Covers outputs and features but leaves parts_ alone, so after a failed frame parts_ may still
// hold earlier results; DrawResults checks the validity of each output for that reason.
void QuorvaPartTool::MarkAllInvalid() {
    for (const auto& output : outputs_) {
        edge::MarkInvalid(output);
    }
    for (std::size_t k = 0; k < feature_x_.size(); ++k) {
        edge::MarkInvalid(feature_x_[k]);
        edge::MarkInvalid(feature_z_[k]);
    }
}

// Needs at least one part, since the longest is taken from the back of the sorted list without a
// check. Part indices must lie within the measured profile.
void QuorvaPartTool::RebuildSharedProfiles(const scan::ProfileData& measured) {
    std::vector<std::pair<int, std::size_t>> spans;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        spans.emplace_back(parts_[k].end_index - parts_[k].start_index, k);
    }
    // Sorts by index span, then by position. Spans 30, 80, 20 and 59 become (20,2), (30,0),
    // (59,3), (80,1), so part 1 is the longest and part 3 the second. With equal spans the later
    // part counts as longer.
    std::sort(spans.begin(), spans.end());
    const std::size_t count = PointCount(measured);
    auto build = [&](const QuorvaPart::PartResult& part) {
        auto profile = std::make_shared<scan::ProfileData>();
        profile->order_ = true;
        profile->uniform_sampling = true;
        profile->resolution = measured.resolution;
        profile->x_begin = measured.x_begin;
        // The end lies one step beyond the last sample: 300 points from 0 at 0.1 give 30, while
        // the last point is at 29.9.
        profile->x_end = measured.x_begin + static_cast<double>(count) * measured.resolution;
        profile->profile_data_x32.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            profile->profile_data_x32[i] = measured.x_begin + static_cast<double>(i) * measured.resolution;
        }
        // The copy keeps the full length of the measured profile with everything outside the part
        // invalid, so an index means the same X in both.
        profile->profile_data_z32.assign(count, scan::InvalidValue);
        profile->y_values.assign(count, 0.0);
        for (int i = part.start_index; i <= part.end_index; ++i) {
            profile->profile_data_z32[static_cast<std::size_t>(i)] =
                measured.profile_data_z32[static_cast<std::size_t>(i)];
        }
        return profile;
    };
    longest_ = build(parts_[spans.back().second]);
    // With a single part second_ stays null, as Vek has already reset it.
    if (spans.size() >= 2) {
        second_ = build(parts_[spans[spans.size() - 2].second]);
    }
}

// The status of the base class is passed on unless the grid check fails. The shared profiles are
// dropped before the first early return, so a failed frame offers none.
std::int32_t QuorvaPartTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    // Kept as a member because DrawResults needs the samples after this call has ended.
    frame_profiles_ = GetVekProfileData(top, bottom);
    std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Consumers get only what this frame built.
    longest_.reset();
    second_.reset();
    if (status == kStatusAnchoringFailed || frame_profiles_.empty() || !frame_profiles_.front()) {
        MarkAllInvalid();
        return status;
    }
    const scan::ProfileData& profile = *frame_profiles_.front();
    // Spans are compared by index and the shared X values are computed from the resolution, both
    // of which hold only for evenly spaced points.
    if (!IsUniformGrid(profile)) {
        MarkAllInvalid();
        return kStatusNotUniform;
    }
    part_.Compute(profile, parts_);
    // The count covers all parts found, even beyond the requested number: four parts with three
    // requested still write 4. With no parts it is written as 0, not marked invalid.
    edge::Write(outputs_[0], static_cast<double>(parts_.size()), 0);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(output_num_) && 2 * k < outputs_.size(); ++k) {
        // Requested parts that were not found are marked invalid, so values of a previous frame do
        // not linger.
        const bool found = k <= parts_.size();
        const auto& handleX = outputs_[2 * k - 1];
        const auto& handleZ = outputs_[2 * k];
        if (found) {
            edge::Write(handleX, parts_[k - 1].x, 0);
            edge::Write(handleZ, parts_[k - 1].z, 0);
        } else {
            edge::MarkInvalid(handleX);
            edge::MarkInvalid(handleZ);
        }
        if (k - 1 < feature_x_.size()) {
            if (found) {
                edge::Write(feature_x_[k - 1], parts_[k - 1].x, 0);
                edge::Write(feature_z_[k - 1], parts_[k - 1].z, 0);
            } else {
                edge::MarkInvalid(feature_x_[k - 1]);
                edge::MarkInvalid(feature_z_[k - 1]);
            }
        }
    }
    if (!parts_.empty()) {
        RebuildSharedProfiles(profile);
    }
    return status;
}

// Without parts nothing is drawn, not even the count. Otherwise each output is drawn if it is
// pinned or active, depending on the pass.
void QuorvaPartTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    if (parts_.empty()) {
        return;
    }
    const DisplayRange range = DisplayRange::FromSettings();
    const scan::ProfileData* profile = frame_profiles_.empty() ? nullptr : frame_profiles_.front().get();
    for (std::size_t index = 0; index < views_.size(); ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        // Maps an output back to its part: outputs 3 and 4 give k = 2, which is parts_[1].
        const std::size_t k = (index + 1) / 2;
        const bool partShown = index > 0 && valid == 0 && k <= parts_.size() && profile != nullptr;
        // The centre of the field is the place for the count and for a part without a valid
        // result.
        primitive::Point2d at = range.Centre();
        if (partShown) {
            const auto& part = parts_[k - 1];
            at = {part.x, part.z};
            const auto first = static_cast<std::size_t>(part.start_index);
            const auto last = static_cast<std::size_t>(part.end_index);
            // Guards the sample reads below. The base line is drawn at the lower of the two end
            // heights, with a tick at each end.
            if (last < PointCount(*profile)) {
                const double s = profile->profile_data_x32[first];
                const double e = profile->profile_data_x32[last];
                const double zb = std::min(profile->profile_data_z32[first], profile->profile_data_z32[last]);
                drawing.Marker(at, kResultYellow);
                drawing.Line({s, zb}, {e, zb}, kResultYellow);
                drawing.Ticks({s, zb}, {0.0, 1.0}, kResultYellow, 30.0F);
                drawing.Ticks({e, zb}, {0.0, 1.0}, kResultYellow, 30.0F);
            }
        }
        drawing.ValueText("Z:", edge::ValueOf(outputs_[index]), quality, at, index == 0 || !partShown, range);
    }
}

}  // namespace Quorvane::tools
