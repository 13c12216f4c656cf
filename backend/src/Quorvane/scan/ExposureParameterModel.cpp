#include "Quorvane/scan/ExposureParameterModel.h"

#include "Quorvane/core/EventManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

#include <array>
#include <utility>

namespace Quorvane::scan {
namespace {

using namespace access;

// Function-screen row of multiple exposure.
constexpr event::EventManager::FuncScreenIndex kMultipleExposureScreen = 2;
constexpr int kMultiple = 1;

std::array<std::pair<bool, std::int32_t>*, 6> Slots(setting::ExposureSettingRecord& record) {
    return {&record.exposure1, &record.exposure2, &record.exposure3,
            &record.exposure4, &record.exposure5, &record.intensitySelection};
}

}  // namespace

ExposureParameterModel::ExposureParameterModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    UpdateGuidList_.push_back(ScanCommonGuid::TriggleSourceGuid_);
    UpdateGuidList_.push_back(ScanCommonGuid::HDRParameterGuid_);
    Exposure_.single = {100, 5, 300000};
    Exposure_.multi = {5, 300000, 0};
    Exposure_.exposure1 = {true, 100};
    Exposure_.exposure2 = Exposure_.exposure3 = Exposure_.exposure4 = Exposure_.exposure5 = {false, 100};
    Gain_ = {0, 0, 48};

    auto mode = Named(MakeList({{0, "Single"}}, Exposure_.mode), "Exposure mode");
    if (!event::EventManager::Instance().func_screen_query(kMultipleExposureScreen)) {
        AddItem(*mode, kMultiple, "Multiple");
    }
    const auto& [single, singleMin, singleMax] = Exposure_.single;
    const auto& [multiMin, multiMax, activeIndex] = Exposure_.multi;
    auto times = Make<GroupParameter>();
    std::uint32_t index = 0;
    for (const auto* slot : Slots(Exposure_)) {
        auto time = index < 5 ? MakeRanged<Int32ValueParameter>(slot->second, multiMin, multiMax)
                              : MakeWith<Int32ValueParameter>(slot->second);
        time->SetActive(slot->first);
        times->AddParameter(time, index++);
    }
    RootParameter_ =
        MakeGroup({mode, MakeGroup({MakeRanged<Int32ValueParameter>(single, singleMin, singleMax)}),
                   MakeWith<Int32ValueParameter>(activeIndex), times,
                   MakeRanged<Int32ValueParameter>(Gain_.value, Gain_.min, Gain_.max, true)});
}

void ExposureParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& exposure = settings.ExposureSettingTable[DeviceId_];
    auto& gain = settings.GainSettingTable[DeviceId_];
    exposure.mode = Child<Int32ListOneActiveValueParameter>({0})->GetActiveItemKey().second;
    auto single = Child<Int32ValueParameter>({1, 0});
    exposure.single = {ValueOf(*single), std::get<1>(RangeOf(*single)), std::get<2>(RangeOf(*single))};
    std::get<2>(exposure.multi) = ValueOf(*Child<Int32ValueParameter>({2}));
    std::uint32_t index = 0;
    for (auto* slot : Slots(exposure)) {
        auto time = Child<Int32ValueParameter>({3, index++});
        *slot = {time->IsActive(), ValueOf(*time)};
    }
    auto gainChild = Child<Int32ValueParameter>({4});
    gain = {ValueOf(*gainChild), std::get<1>(RangeOf(*gainChild)), std::get<2>(RangeOf(*gainChild))};
}

void ExposureParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& exposure = settings.ExposureSettingTable[DeviceId_];
    const auto& gain = settings.GainSettingTable[DeviceId_];
    Child<Int32ListOneActiveValueParameter>({0})->ActiveListItemByKey(exposure.mode);
    auto single = Child<Int32ValueParameter>({1, 0});
    const auto& [value, min, max] = exposure.single;
    ValueOf(*single) = value;
    RangeOf(*single) = {true, min, max, false};
    ValueOf(*Child<Int32ValueParameter>({2})) = std::get<2>(exposure.multi);
    std::uint32_t index = 0;
    for (const auto* slot : Slots(exposure)) {
        auto time = Child<Int32ValueParameter>({3, index++});
        time->SetActive(slot->first);
        ValueOf(*time) = slot->second;
    }
    auto gainChild = Child<Int32ValueParameter>({4});
    ValueOf(*gainChild) = gain.value;
    std::get<1>(RangeOf(*gainChild)) = gain.min;
    std::get<2>(RangeOf(*gainChild)) = gain.max;
}

void ExposureParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.ExposureSettingTable[DeviceId_] = Exposure_;
    settings.GainSettingTable[DeviceId_] = Gain_;
}

}  // namespace Quorvane::scan
