/*
 * Copies the exposure settings between a parameter tree and plain fields, and sends the tree as
 * text. The root holds the mode, a group with the single exposure, the active index, a group for
 * multiple mode and the gain, at indexes 0 to 4. Ranges mostly flow from the tree to the fields;
 * only the gain's range is written back.
 */
#include "panels/scanmodels/ExposureParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"
#include "panels/scanmodels/ScanModelFields.h"

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

constexpr std::uint32_t kMultiple = 3;
// Comes right after the five exposures at 0 to 4 in the same group, so a larger kExposureCount
// would collide with it.
constexpr std::uint32_t kIntensityIndex = 5;
constexpr std::int32_t kFreshMultipleValue = 10000;

}  // namespace

ExposureParameterModel::ExposureParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    auto mode = MakeList({{0, "Single"}, {1, "Multiple"}}, exposure_mode);
    mode->SetName("Exposure mode");
    auto multiple = MakeGroup({});
    for (std::uint32_t i = 0; i < kExposureCount; ++i) {
        auto one = MakeRanged<Int32ValueParameter>(kFreshMultipleValue, exposure_min, exposure_max);
        // Only the first exposure starts in use, like the default of the exposures field.
        one->SetActive(i == 0);
        multiple->AddParameter(one, i);
    }
    multiple->AddParameter(Inactive(MakeWith<Int32ValueParameter>(intensity_exposure_index)),
                           kIntensityIndex);
    RootParameter_ = MakeGroup({
        mode,
        MakeGroup({MakeRanged<Int32ValueParameter>(exposure, exposure_min, exposure_max)}),
        MakeWith<Int32ValueParameter>(active_exposure_index),
        multiple,
        // The gain is built here too, so a send before the sensor's JSON is whole.
        MakeRanged<Int32ValueParameter>(gain, gain_min, gain_max, true),
    });
}

void ExposureParameterModel::UpdateParameterToSetting() {
    const auto mode = Child<Int32ListOneActiveValueParameter>({0});
    const ListChoices choices = ReadShownChoices(*mode);
    mode_show_names = choices.names;
    mode_positions = choices.keys;
    exposure_mode = mode->GetActiveItemKey().second;

    const auto single = Child<Int32ValueParameter>({1, 0});
    exposure = ValueOf(*single);
    if (const auto& [use, min, max, slider] = RangeOf(*single); use) {
        exposure_min = min;
        exposure_max = max;
    }
    active_exposure_index = ValueOf(*Child<Int32ValueParameter>({2}));
    for (std::uint32_t i = 0; i < kExposureCount; ++i) {
        const auto one = Child<Int32ValueParameter>({kMultiple, i});
        exposures[i] = {ValueOf(*one), one->IsActive()};
        // The five exposures share one pair of limits, so the last one that uses a range decides:
        // if exposures 0 and 3 both do, those of 3 remain. If none does, the earlier limits stay.
        if (const auto& [use, min, max, slider] = RangeOf(*one); use) {
            multi_exposure_min = min;
            multi_exposure_max = max;
        }
    }
    const auto intensity = Child<Int32ValueParameter>({kMultiple, kIntensityIndex});
    intensity_exposure_index = ValueOf(*intensity);
    intensity_exposure_enabled = intensity->IsActive();
    const auto gainParameter = Child<Int32ValueParameter>({4});
    gain = ValueOf(*gainParameter);
    const auto& [use, min, max, slider] = RangeOf(*gainParameter);
    gain_min = min;
    gain_max = max;
}

void ExposureParameterModel::UpdateSettingToParameter() {
    // exposure_mode holds the list key itself, not a combo position, so it needs no translation
    // through mode_positions.
    Child<Int32ListOneActiveValueParameter>({0})->ActiveListItemByKey(exposure_mode);
    ValueOf(*Child<Int32ValueParameter>({1, 0})) = exposure;
    ValueOf(*Child<Int32ValueParameter>({2})) = active_exposure_index;
    for (std::uint32_t i = 0; i < kExposureCount; ++i) {
        const auto one = Child<Int32ValueParameter>({kMultiple, i});
        ValueOf(*one) = exposures[i].value;
        one->SetActive(exposures[i].enabled);
    }
    const auto intensity = Child<Int32ValueParameter>({kMultiple, kIntensityIndex});
    ValueOf(*intensity) = intensity_exposure_index;
    intensity->SetActive(intensity_exposure_enabled);
    const auto gainParameter = Child<Int32ValueParameter>({4});
    ValueOf(*gainParameter) = gain;
    // The order is use, minimum, maximum, slider. Both flags are set to true whatever was read
    // before.
    RangeOf(*gainParameter) = {true, gain_min, gain_max, true};
}

bool ExposureParameterModel::SendModelToBackend(Done done) {
    const auto command = MakeCommand<command::ScanExposureCmd>();
    if (!command) {
        return false;
    }
    const std::string text = TakeModelText();
    // An empty text ends the send before anything is queued, and done is not called.
    if (text.empty()) {
        return false;
    }
    command->SetParameterText(text);
    // Queue gets an empty callback because done is called below, once and before this method
    // returns. Its true therefore means queued, not that the sensor has taken the exposure.
    const bool result = Queue(command, {});
    if (result && done) {
        done(true);
    }
    return result;
}

}  // namespace Quorvane::scan
