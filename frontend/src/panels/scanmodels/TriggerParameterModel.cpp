#include "panels/scanmodels/TriggerParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"
#include "panels/scanmodels/ScanModelFields.h"

#include <tuple>

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

// A ranged float of the tree and the three fields it mirrors.
struct RangedField {
    ScanParameterModel::Path path;
    float TriggerParameterModel::*value;
    float TriggerParameterModel::*min;
    float TriggerParameterModel::*max;
};

const RangedField kRangedFields[] = {
    {{2, 0},
     &TriggerParameterModel::frame_rate,
     &TriggerParameterModel::frame_rate_min,
     &TriggerParameterModel::frame_rate_max},
    {{3, 0},
     &TriggerParameterModel::encoder_spacing,
     &TriggerParameterModel::encoder_spacing_min,
     &TriggerParameterModel::encoder_spacing_max},
    {{3, 3},
     &TriggerParameterModel::reverse_distance,
     &TriggerParameterModel::reverse_distance_min,
     &TriggerParameterModel::reverse_distance_max},
    {{4, 1},
     &TriggerParameterModel::trigger_delay,
     &TriggerParameterModel::trigger_delay_min,
     &TriggerParameterModel::trigger_delay_max},
    {{4, 2},
     &TriggerParameterModel::external_spacing,
     &TriggerParameterModel::external_spacing_min,
     &TriggerParameterModel::external_spacing_max},
    {{5, 1},
     &TriggerParameterModel::software_spacing,
     &TriggerParameterModel::software_spacing_min,
     &TriggerParameterModel::software_spacing_max},
};

template <class T, class Field>
struct PlainField {
    ScanParameterModel::Path path;
    Field TriggerParameterModel::*field;
};

const PlainField<BooleanValueParameter, bool> kFlags[] = {
    {{2, 1}, &TriggerParameterModel::time_gate},    {{3, 2}, &TriggerParameterModel::reverse_distance_auto},
    {{3, 4}, &TriggerParameterModel::encoder_gate}, {{5, 0}, &TriggerParameterModel::software_gate},
    {{6, 1}, &TriggerParameterModel::debug_enable},
};

const PlainField<Int32ValueParameter, std::int32_t> kIntegers[] = {
    {{3, 1}, &TriggerParameterModel::encoder_behavior},
    {{4, 0}, &TriggerParameterModel::delay_unit},
};

}  // namespace

TriggerParameterModel::TriggerParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    auto list = MakeList({{0, "Time"}, {1, "Encoder"}, {2, "External input"}}, trigger_source);
    list->SetName("Trigger soruce");
    // source_names and source_keys stay empty until a tree is read.
    auto limit = MakeWith<FloatValueParameter>(frame_rate_limit);
    limit->SetActive(false);
    auto frameRate = MakeRanged<FloatValueParameter>(frame_rate, frame_rate_min, frame_rate_max);
    frameRate->SetName("Frame rate");
    RootParameter_ = MakeGroup({
        list,
        limit,
        MakeGroup({frameRate, MakeWith<BooleanValueParameter>(time_gate)}),
        MakeGroup(
            {MakeRanged<FloatValueParameter>(encoder_spacing, encoder_spacing_min, encoder_spacing_max),
             MakeWith<Int32ValueParameter>(encoder_behavior),
             MakeWith<BooleanValueParameter>(reverse_distance_auto),
             MakeRanged<FloatValueParameter>(reverse_distance, reverse_distance_min, reverse_distance_max),
             MakeWith<BooleanValueParameter>(encoder_gate)}),
        MakeGroup(
            {MakeWith<Int32ValueParameter>(delay_unit),
             MakeRanged<FloatValueParameter>(trigger_delay, trigger_delay_min, trigger_delay_max),
             MakeRanged<FloatValueParameter>(external_spacing, external_spacing_min, external_spacing_max)}),
        MakeGroup(
            {MakeWith<BooleanValueParameter>(software_gate),
             MakeRanged<FloatValueParameter>(software_spacing, software_spacing_min, software_spacing_max)}),
        MakeGroup(
            {MakeWith<UInt64ValueParameter>(filter_width), MakeWith<BooleanValueParameter>(debug_enable)}),
    });
}

void TriggerParameterModel::UpdateParameterToSetting() {
    const auto list = Child<Int32ListOneActiveValueParameter>({0});
    if (const auto [found, key] = list->GetActiveItemKey(); found) {
        trigger_source = key;
    }
    const ListChoices choices = ReadChoices(*list);
    source_names = choices.names;
    source_keys = choices.keys;
    frame_rate_limit = ValueOf(*Child<FloatValueParameter>({1}));
    for (const RangedField& ranged : kRangedFields) {
        auto number = Child<FloatValueParameter>(ranged.path);
        this->*ranged.value = ValueOf(*number);
        const auto& [use, min, max, slider] = RangeOf(*number);
        if (use) {
            this->*ranged.min = min;
            this->*ranged.max = max;
        }
    }
    for (const auto& flag : kFlags) {
        this->*flag.field = ValueOf(*Child<BooleanValueParameter>(flag.path));
    }
    for (const auto& integer : kIntegers) {
        this->*integer.field = ValueOf(*Child<Int32ValueParameter>(integer.path));
    }
    filter_width = ValueOf(*Child<UInt64ValueParameter>({6, 0}));
}

void TriggerParameterModel::UpdateSettingToParameter() {
    Child<Int32ListOneActiveValueParameter>({0})->ActiveListItemByKey(trigger_source);
    ValueOf(*Child<FloatValueParameter>({1})) = frame_rate_limit;
    for (const RangedField& ranged : kRangedFields) {
        auto number = Child<FloatValueParameter>(ranged.path);
        ValueOf(*number) = this->*ranged.value;
        RangeOf(*number) = {true, this->*ranged.min, this->*ranged.max, false};
    }
    for (const auto& flag : kFlags) {
        ValueOf(*Child<BooleanValueParameter>(flag.path)) = this->*flag.field;
    }
    for (const auto& integer : kIntegers) {
        ValueOf(*Child<Int32ValueParameter>(integer.path)) = this->*integer.field;
    }
    ValueOf(*Child<UInt64ValueParameter>({6, 0})) = filter_width;
}

bool TriggerParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::ScanTriggerSourceCmd, true>(done);
}

}  // namespace Quorvane::scan
