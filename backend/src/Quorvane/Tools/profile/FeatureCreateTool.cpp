/*
 * Builds a point, a line or a circle from up to three referenced features and writes the result to
 * six outputs and four features of its own. CacheParamers turns the inputs into cached state: the
 * creation mode, the reference slots, the direction, the auto line and the views on the results.
 * UpdateParams fits the list of inputs to that cached state. Vek reads the slots, lets
 * fc::CreateFeatures do the calculation and writes the outcome through the views, so an edited
 * input takes effect only after CacheParamers has run.
 */
#include "Quorvane/Tools/profile/FeatureCreateTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/NamedParameter.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>
#include <tuple>

namespace Quorvane::tools {

namespace fc = feature_creation;
using parameter::BooleanValueParameter;
using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::ParameterFactory;
using parameter::StringListOneActiveValueParameter;

namespace {

struct ModeItem {
    const char* name;
    const char* identifier;
};
// The position in this table is the list key of the mode and, once chosen, the value of
// creation_mode_ that is compared with the fc modes. Reordering the rows would change what a
// stored key means; the rows of kNames in NameReferenceLists follow the same order.
constexpr ModeItem kModes[] = {
    {"Line From Two Points", " LineFromTwoPoints"},
    {"Perpendicular Line From Point And Line", " PerpendicularLineFromPointAndLine"},
    {"Parallel Line From Point And Line", " ParallelLineFromPointAndLine"},
    {"Circle From Points", " CircleFromPoints"},
    {"Point From Line And Circle", " PointFromLineAndCircle"},
    {"Point From Line And Line", " PointFromLineAndLine"},
    {"Point", " Point"},
    {"Line", " Line"},
};
constexpr ModeItem kDirections[] = {{"Upper", " Upper"}, {"Middle", " Middle"}, {"Lower", " Lower"}};
constexpr const char* kOutputNames[fc::OutputCount] = {"X", "Y", "Z", "X Angle", "Y Angle", "Z Angle"};
constexpr const char* kAutoLineCoefficients[3] = {"a", "b", "c"};

// A record holds a pointer to the status, the number and a pointer to the decision. Status 0
// counts as good; a handle without a record gives a default Value instead of failing.
fc::Value ReadValue(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    if (record == nullptr) {
        return {};
    }
    return {std::get<1>(*record), *std::get<0>(*record) == 0};
}

// Counterpart of ReadValue: good becomes status 0 and not good becomes 1, while the number is
// stored in both cases. A handle without a record is passed over, so callers need not check
// whether an output exists.
void WriteValue(const DoubleValueHandle& handle, const fc::Value& value) {
    if (auto* record = handle.Get()) {
        std::get<1>(*record) = value.value;
        *std::get<0>(*record) = value.good ? 0 : 1;
    }
}

// A parameter of another type casts to null, and the handle is then built from that null pointer.
DoubleValueHandle DoubleHandleOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return DoubleValueHandle(std::dynamic_pointer_cast<DoubleValueParameter>(parameter));
}

// Which kind each slot takes in a mode (None: the mode has no such slot).
using SlotKind = std::uint8_t;
// The numbers are cast to ReferenceSlot::Kind in RebuildSlots and must match it: 1 point, 2 line,
// 3 circle, 0 none. A mode outside the three listed here gives a point, so the first slot exists
// in every mode.
SlotKind FirstSlotKind(std::uint8_t mode) {
    const bool line =
        mode == fc::PointFromLineAndCircle || mode == fc::PointFromLineAndLine || mode == fc::LineOnly;
    return line ? 2 : 1;
}
SlotKind SecondSlotKind(std::uint8_t mode) {
    switch (mode) {
        case fc::LineFromTwoPoints:
        case fc::CircleFromPoints:
            return 1;
        case fc::PerpendicularLineFromPointAndLine:
        case fc::ParallelLineFromPointAndLine:
        case fc::PointFromLineAndLine:
            return 2;
        case fc::PointFromLineAndCircle:
            return 3;
        // Modes built from one reference, such as Point and Line, end here, and so does a mode
        // that is not known.
        default:
            return 0;
    }
}

}  // namespace

FeatureCreateTool::FeatureCreateTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Create");
    SetShowNameIdentify("Feature Create");
}

void FeatureCreateTool::InitTool() {
    FeatureProfileTool::InitTool();
    // Must come before the other inputs are added, because the type input takes the current number
    // of inputs as its index.
    AddTypeInput();
    auto& inputs = GetInputParameters();
    inputs[g_first_feature_ref_input_param_index_] =
        MakeNamedParameter<StringListOneActiveValueParameter>("Point1");
    inputs[g_second_feature_ref_input_param_index_] =
        MakeNamedParameter<StringListOneActiveValueParameter>("Point2");
    // The group starts without coefficients; MaintainAutoLineChildren adds them once the box is
    // checked.
    auto autoLine = MakeNamedParameter<GroupParameter>("Auto Line");
    autoLine->SetCollapsed(true);
    autoLine->SetCheckable(true);
    autoLine->SetChecked(false);
    inputs[kAutoLineInputIndex] = autoLine;
    AddOutputs();
    AddOwnFeatures();
}

void FeatureCreateTool::AddTypeInput() {
    auto type = MakeNamedParameter<Int32ListOneActiveValueParameter>("Type");
    for (int key = 0; key < static_cast<int>(std::size(kModes)); ++key) {
        type->AddListValue(key, kModes[key].name, kModes[key].identifier);
    }
    type->ActiveListItemByKey(creation_mode_);
    auto& inputs = GetInputParameters();
    // CacheParamers looks the type up under kTypeInputIndex, so the number of inputs that the base
    // class adds has to agree with that constant.
    inputs[static_cast<std::uint32_t>(inputs.size())] = type;
}

void FeatureCreateTool::AddOutputs() {
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        auto output = ParameterUtility::MakeOutputParameter(kOutputNames[index]);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetActive(true);
        value->SetValid(0);
        if (index == fc::X) {
            value->SetTag(1);
        } else if (index == fc::Z) {
            value->SetTag(64);
        } else if (index >= fc::XAngle) {
            // The limits of the angle outputs are shown in degrees. The comparison above relies on
            // the three angles being the last entries of the output order.
            const auto decision = std::dynamic_pointer_cast<GroupParameter>(
                output->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
            for (const auto& limit : decision->GetParameters()) {
                limit.second->SetUnitFlag("°");
            }
        }
        GetOutputParameters()[index] = output;
    }
}

void FeatureCreateTool::AddOwnFeatures() {
    const std::pair<const char*, Feature::FeatureType> features[] = {
        {"Point", PointFeature::kFeatureType},
        {"Line", LineFeature::kFeatureType},
        {"Circle", CircleFeature::kFeatureType},
        {"Auto Line", LineFeature::kFeatureType}};
    // The position becomes the feature index that BindViews and WriteOutcome use: point, line,
    // circle, auto line. The auto line is a second line feature, so both can carry a result in the
    // same frame.
    for (std::uint32_t index = 0; index < std::size(features); ++index) {
        auto feature = FeatureFactory::CreateFeatureFromType(features[index].second);
        feature->SetName(features[index].first);
        feature->InitFeature();
        GetOutputFeatures()[index] = feature;
    }
}

// The order matters: the mode has to be known before the slots and the direction are read, since
// both depend on it.
void FeatureCreateTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    const auto type = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(
        GetInputParameterByIndex(kTypeInputIndex));
    bool modeChanged = false;
    if (type) {
        const auto key = type->GetActiveItemKey();
        // The raw key is compared, not the mode. Key 9, for example, is remembered as 9 while the
        // mode becomes kNoCreationMode, so the next call with 9 sees no change and does not
        // rebuild the slots again.
        if (key.first && key.second != creation_key_) {
            creation_key_ = key.second;
            // A key of no mode (only from damaged data) measures and draws nothing.
            const bool known = key.second >= 0 && key.second < static_cast<int>(std::size(kModes));
            creation_mode_ = known ? static_cast<std::uint8_t>(key.second) : kNoCreationMode;
            modeChanged = true;
        }
    }
    RebuildSlots(modeChanged);
    ReadIntersectionDirection();
    ReadAutoLine();
    BindViews();
}

// Brings the three slots in line with the mode. Circle From Points fills all three with points,
// while Point uses the first alone. Slots that the mode lacks are dropped here only when the mode
// has changed; UpdateParams drops them on each call.
void FeatureCreateTool::RebuildSlots(bool modeChanged) {
    RebuildSlot(0, g_first_feature_ref_input_param_index_, modeChanged,
                static_cast<ReferenceSlot::Kind>(FirstSlotKind(creation_mode_)));
    const auto second = static_cast<ReferenceSlot::Kind>(SecondSlotKind(creation_mode_));
    if (second != ReferenceSlot::None) {
        RebuildSlot(1, g_second_feature_ref_input_param_index_, modeChanged, second);
    } else if (modeChanged) {
        RemoveFeatureReference(1);
        slots_[1].Clear();
    }
    if (creation_mode_ == fc::CircleFromPoints) {
        RebuildSlot(2, g_third_feature_ref_input_param_index_, modeChanged, ReferenceSlot::Point);
    } else if (modeChanged) {
        RemoveFeatureReference(2);
        slots_[2].Clear();
    }
}

void FeatureCreateTool::RebuildSlot(std::uint32_t slot, std::uint32_t inputIndex, bool modeChanged,
                                    ReferenceSlot::Kind kind) {
    auto& inputs = GetInputParameters();
    auto list =
        std::dynamic_pointer_cast<StringListOneActiveValueParameter>(GetInputParameterByIndex(inputIndex));
    // The list can be absent because UpdateParams erases the inputs a mode does not use. A new
    // list has no name yet; NameReferenceLists supplies it.
    if (!list) {
        list = ParameterFactory::CreateParameterFromTypeT<StringListOneActiveValueParameter>();
        inputs[inputIndex] = list;
    }
    // Dropping the reference first makes the check below fail, so a new mode binds afresh even if
    // the kind of the slot stays the same.
    if (modeChanged && IsFeatureReferenceExisted(slot)) {
        RemoveFeatureReference(slot);
    }
    // Nothing to do while the reference, the kind and the list object are unchanged. The
    // comparison is by object: an input replaced by another list is bound again even if its
    // content is equal.
    if (IsFeatureReferenceExisted(slot) && slots_[slot].kind == kind && slot_lists_[slot].lock() == list) {
        return;
    }
    slot_lists_[slot] = list;
    // The values of a feature of the old kind go with the old slot.
    slots_[slot].Clear();
    slots_[slot].kind = kind;
    // Anything other than point or line counts as a circle here, so None must not be passed in;
    // RebuildSlots checks for it beforehand.
    const Feature::FeatureType type = kind == ReferenceSlot::Point  ? PointFeature::kFeatureType
                                      : kind == ReferenceSlot::Line ? LineFeature::kFeatureType
                                                                    : CircleFeature::kFeatureType;
    // The callback fills the slot from the feature it is given. It clears the slot first, so a
    // feature of the wrong type leaves the kind set but no values of an earlier feature, and
    // ReadReferences then sees an unbound slot.
    AddFeatureReference(slot, list, {{type, 1}}, [this, slot, kind](Feature* feature) {
        auto& bound = slots_[slot];
        bound.Clear();
        bound.kind = kind;
        if (const auto* point = dynamic_cast<PointFeature*>(feature); point && kind == ReferenceSlot::Point) {
            // The calculation runs in the x-z plane of the profile, so z is the second coordinate
            // for points and circle centres alike.
            bound.values = {point->GetPointXValue(), point->GetPointZValue(), DoubleValueHandle()};
        } else if (const auto* line = dynamic_cast<LineFeature*>(feature);
                   line && kind == ReferenceSlot::Line) {
            // Whether the line has a slope is kept apart from k and b, so that an upright line can
            // be told from one with a slope.
            bound.has_slope = line->GetIsExistK();
            bound.values = {line->GetLineKValue(), line->GetLineBValue(), DoubleValueHandle()};
        } else if (const auto* circle = dynamic_cast<CircleFeature*>(feature);
                   circle && kind == ReferenceSlot::Circle) {
            bound.values = {circle->GetCenterxValue(), circle->GetCenterzValue(), circle->GetRadiusValue()};
        }
    });
}

// In other modes the cached direction is left alone. It therefore outlives the input that
// UpdateParams erases, and the input created on return to this mode starts with the earlier
// choice.
void FeatureCreateTool::ReadIntersectionDirection() {
    if (creation_mode_ != fc::PointFromLineAndCircle) {
        return;
    }
    auto direction = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(
        GetInputParameterByIndex(kIntersectionDirectionInputIndex));
    if (!direction) {
        direction = MakeNamedParameter<Int32ListOneActiveValueParameter>("Intersection Direction");
        for (int key = 0; key < static_cast<int>(std::size(kDirections)); ++key) {
            direction->AddListValue(key, kDirections[key].name, kDirections[key].identifier);
        }
        direction->ActiveListItemByKey(intersection_direction_);
        GetInputParameters()[kIntersectionDirectionInputIndex] = direction;
    }
    const auto key = direction->GetActiveItemKey();
    // A stored key beyond the three is taken as it is and measures as the middle.
    if (key.first) {
        intersection_direction_ = static_cast<std::uint8_t>(key.second);
    }
}

std::shared_ptr<GroupParameter> FeatureCreateTool::AutoLineGroup() const {
    return std::dynamic_pointer_cast<GroupParameter>(GetInputParameterByIndex(kAutoLineInputIndex));
}

// The auto line counts as enabled only if the group exists, is checkable and is checked. A
// coefficient without a child parameter keeps the value read before.
void FeatureCreateTool::ReadAutoLine() {
    const auto group = AutoLineGroup();
    auto_line_enabled_ = group && group->IsCheckable() && group->IsChecked();
    if (!group) {
        return;
    }
    double* coefficients[3] = {&auto_line_a_, &auto_line_b_, &auto_line_c_};
    for (std::uint32_t index = 0; index < 3; ++index) {
        if (const auto child = std::dynamic_pointer_cast<FloatValueParameter>(group->GetParameter(index))) {
            *coefficients[index] = static_cast<double>(std::get<1>(child->Value().first));
        }
    }
}

void FeatureCreateTool::BindViews() {
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        auto& view = outputs_[index];
        // Resetting first means that an output or value that has gone leaves an empty view rather
        // than a handle to the old one.
        view = OutputView{};
        const auto output = GetOutputParameters().find(index);
        if (output == GetOutputParameters().end()) {
            continue;
        }
        const auto value = ParameterUtility::GetOutputValueParameter(output->second);
        if (!value) {
            continue;
        }
        view.value = DoubleHandleOf(value);
        // The flags are copies taken now; a change to the parameter is noticed at the next
        // CacheParamers.
        view.enabled = value->IsActive();
        view.pin = value->IsPin();
        view.run_time_guid = value->GetRunTimeGuid();
    }
    for (std::uint32_t index = 0; index < features_.size(); ++index) {
        auto& view = features_[index];
        view = FeatureView{};
        const auto found = GetOutputFeatures().find(index);
        // An inactive feature stays unbound, and WriteOutcome and WriteFailure then skip it.
        if (found == GetOutputFeatures().end() || !found->second || !found->second->IsActive()) {
            continue;
        }
        const auto& feature = *found->second;
        view.bound = true;
        view.run_time_guid = feature.GetRunTimeGuid();
        // A line keeps its slope flag at index 0, followed by k and b. The other kinds start with
        // their numbers at index 0: x and z for a point, centre x, centre z and radius for a
        // circle.
        if (feature.GetFeatureType() == LineFeature::kFeatureType) {
            view.has_slope = BoolValueHandle(
                std::dynamic_pointer_cast<BooleanValueParameter>(feature.GetSpecialParmeterByIndex(0)));
            view.values = {DoubleHandleOf(feature.GetSpecialParmeterByIndex(1)),
                           DoubleHandleOf(feature.GetSpecialParmeterByIndex(2)), DoubleValueHandle()};
        } else {
            for (std::uint32_t value = 0; value < 3; ++value) {
                view.values[value] = DoubleHandleOf(feature.GetSpecialParmeterByIndex(value));
            }
        }
    }
}

// Removes the inputs, references and slot values that the cached mode does not use. RebuildSlot
// and ReadIntersectionDirection create the inputs again when a later mode needs them.
void FeatureCreateTool::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    auto& inputs = GetInputParameters();
    const bool keepsSecond = SecondSlotKind(creation_mode_) != 0;
    if (!keepsSecond) {
        inputs.erase(g_second_feature_ref_input_param_index_);
        RemoveFeatureReference(1);
        slots_[1].Clear();
    }
    if (creation_mode_ != fc::CircleFromPoints) {
        inputs.erase(g_third_feature_ref_input_param_index_);
        RemoveFeatureReference(2);
        slots_[2].Clear();
    }
    if (creation_mode_ != fc::PointFromLineAndCircle) {
        inputs.erase(kIntersectionDirectionInputIndex);
    } else if (const auto direction = std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(
                   GetInputParameterByIndex(kIntersectionDirectionInputIndex))) {
        direction->SetName("Intersection Direction");
        direction->SetShowNameIdentify("Intersection Direction");
        for (int key = 0; key < static_cast<int>(std::size(kDirections)); ++key) {
            direction->AddListValue(key, kDirections[key].name, kDirections[key].identifier);
        }
        direction->ActiveListItemByKey(intersection_direction_);
    }
    NameReferenceLists();
    MaintainAutoLineChildren();
}

void FeatureCreateTool::NameReferenceLists() {
    static const char* const kNames[8][3] = {{"Point1", "Point2", nullptr}, {"Point1", "Line1", nullptr},
                                             {"Point1", "Line1", nullptr},  {"Point1", "Point2", "Point3"},
                                             {"Line1", "Circle1", nullptr}, {"Line1", "Line2", nullptr},
                                             {"Point1", nullptr, nullptr},  {"Line1", nullptr, nullptr}};
    // Keeps kNoCreationMode from indexing past the table; the lists then keep the names they have.
    if (creation_mode_ >= std::size(kNames)) {
        return;
    }
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        const char* name = kNames[creation_mode_][slot];
        // Relies on the three list inputs having consecutive indices, starting with the first.
        const auto list = GetInputParameterByIndex(g_first_feature_ref_input_param_index_ + slot);
        if (name != nullptr && list) {
            list->SetName(name);
            list->SetShowNameIdentify(name);
        }
    }
}

void FeatureCreateTool::MaintainAutoLineChildren() {
    const auto group = AutoLineGroup();
    if (!group) {
        return;
    }
    // Switching the group off discards its coefficients, so switching it on again starts from 1,
    // 1, 1. The cached a, b and c follow at the next ReadAutoLine.
    if (!auto_line_enabled_) {
        group->ClearAllParameters();
        return;
    }
    group->SetCollapsed(false);
    for (std::uint32_t index = 0; index < 3; ++index) {
        if (!group->IsParameterIndexExisted(index)) {
            auto coefficient = MakeNamedParameter<FloatValueParameter>(kAutoLineCoefficients[index]);
            std::get<1>(coefficient->Value().first) = 1.0F;
            group->AddParameter(coefficient, index);
        }
    }
}

// Separates two situations for the calculation: an empty optional means that nothing is
// referenced, while a reference with a bad value is passed on with good false. Slots 0 and 1 are
// tried as more than one kind, but the kind stored in the slot lets at most one succeed.
fc::References FeatureCreateTool::ReadReferences() const {
    fc::References references;
    const auto point = [](const ReferenceSlot& slot) -> std::optional<fc::Point> {
        if (slot.kind != ReferenceSlot::Point || !slot.values[0].IsBound() || !slot.values[1].IsBound()) {
            return std::nullopt;
        }
        return fc::Point{ReadValue(slot.values[0]), ReadValue(slot.values[1])};
    };
    const auto line = [](const ReferenceSlot& slot) -> std::optional<fc::Line> {
        const bool* hasSlope = slot.has_slope.Get();
        if (slot.kind != ReferenceSlot::Line || hasSlope == nullptr) {
            return std::nullopt;
        }
        return fc::Line{*hasSlope, ReadValue(slot.values[0]), ReadValue(slot.values[1])};
    };
    references.point1 = point(slots_[0]);
    references.line1 = line(slots_[0]);
    references.point2 = point(slots_[1]);
    references.line2 = line(slots_[1]);
    references.point3 = point(slots_[2]);
    // Testing the first value is enough, because the callback binds centre and radius together.
    if (slots_[1].kind == ReferenceSlot::Circle && slots_[1].values[0].IsBound()) {
        references.circle2 = fc::Circle{ReadValue(slots_[1].values[0]), ReadValue(slots_[1].values[1]),
                                        ReadValue(slots_[1].values[2])};
    }
    return references;
}

fc::MeasuringRange FeatureCreateTool::ReadMeasuringRange() const {
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    // The lock is held until the four numbers are in the returned range, so they belong to the
    // same state of the settings.
    const auto lock = settings.Lock();
    const auto& dimension = settings.GetDataDimension();
    return {dimension[0], dimension[1], dimension[2], dimension[3]};
}

std::int32_t FeatureCreateTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    SetResult(0);
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Only a failed anchoring stops the run; with any other status from the base class the
    // calculation goes ahead and that status is returned.
    if (status == kStatusAnchoringFailed) {
        WriteFailure();
        return status;
    }
    const auto profiles = GetVekProfileData(top, bottom);
    fc::Settings settings;
    settings.mode = creation_mode_;
    settings.direction = intersection_direction_;
    settings.auto_line = auto_line_enabled_;
    settings.a = auto_line_a_;
    settings.b = auto_line_b_;
    settings.c = auto_line_c_;
    // The shift comes from the first profile alone. Without a profile the defaults of Settings
    // stay, and the features are still created from the references.
    if (!profiles.empty() && profiles.front()) {
        settings.shift_x = profiles.front()->alignment_shift_x;
        settings.shift_z = profiles.front()->alignment_shift_z;
    }
    WriteOutcome(fc::CreateFeatures(ReadReferences(), settings, ReadMeasuringRange()));
    return status;
}

// The slope flag has no status of its own; validity travels with k and b, each with its own good
// flag.
void FeatureCreateTool::WriteLineView(FeatureView& view, const fc::Line& line) {
    if (!view.bound) {
        return;
    }
    if (bool* hasSlope = view.has_slope.Get()) {
        *hasSlope = line.has_slope;
    }
    WriteValue(view.values[0], line.k);
    WriteValue(view.values[1], line.b);
}

void FeatureCreateTool::WriteOutcome(const fc::Outcome& outcome) {
    for (std::uint32_t index = 0; index < fc::OutputCount; ++index) {
        // There are three ways out. A measured outcome writes its numbers with status 0. An
        // unmeasured one either writes its numbers with status 1 or, with keep_output_values,
        // leaves the old numbers in place and marks them invalid.
        if (outcome.measured || !outcome.keep_output_values) {
            WriteValue(outputs_[index].value, {outcome.outputs[index], outcome.measured});
        } else {
            edge::MarkInvalid(outputs_[index].value);
        }
    }
    result_point_ = {outcome.outputs[fc::X], outcome.outputs[fc::Y], outcome.outputs[fc::Z]};
    // Angles and radius are replaced only when the outcome says so; otherwise the copies of an
    // earlier frame remain.
    if (outcome.write_result_angles) {
        result_angles_ = {outcome.result_angles[0], outcome.result_angles[1], outcome.result_angles[2]};
    }
    if (outcome.write_circle_radius) {
        circle_radius_ = outcome.circle_radius;
    }
    auto& point = features_[PointFeatureIndex];
    if (point.bound) {
        WriteValue(point.values[0], outcome.point.x);
        WriteValue(point.values[1], outcome.point.z);
        // The point follows output X and Z, decision included.
        const auto* x = outputs_[fc::X].value.Get();
        // These records are read after the outputs were written above. Only the decision, the
        // third entry, is taken from them, and only with point_from_outputs set; the number and
        // status come from the outcome itself.
        const auto* z = outputs_[fc::Z].value.Get();
        auto* pointX = point.values[0].Get();
        auto* pointZ = point.values[1].Get();
        if (x && pointX && outcome.point_from_outputs) {
            *std::get<2>(*pointX) = *std::get<2>(*x);
        }
        if (z && pointZ && outcome.point_from_outputs) {
            *std::get<2>(*pointZ) = *std::get<2>(*z);
        }
    }
    WriteLineView(features_[LineFeatureIndex], outcome.line);
    const auto& circle = features_[CircleFeatureIndex];
    if (circle.bound) {
        WriteValue(circle.values[0], outcome.circle.center_x);
        WriteValue(circle.values[1], outcome.circle.center_z);
        WriteValue(circle.values[2], outcome.circle.radius);
    }
    // An outcome without an auto line leaves the fourth feature unwritten.
    if (outcome.auto_line) {
        WriteLineView(features_[AutoLineIndex], *outcome.auto_line);
    }
}

void FeatureCreateTool::WriteFailure() {
    // Anchoring failed: every value and the display copy stay as they were,
    // none of them as valid, so no later tool builds on the last frame's result.
    for (const auto& output : outputs_) {
        edge::MarkInvalid(output.value);
    }
    // Features need the same treatment as the outputs, since other tools can refer to them
    // directly. The slope flag of a line stays as it is; k and b carry the invalid status.
    for (const auto& feature : features_) {
        if (!feature.bound) {
            continue;
        }
        for (const auto& value : feature.values) {
            edge::MarkInvalid(value);
        }
    }
}

}  // namespace Quorvane::tools
