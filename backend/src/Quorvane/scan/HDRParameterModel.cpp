#include "Quorvane/scan/HDRParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

#include <cstdint>

namespace Quorvane::scan {
namespace {

using namespace access;

constexpr std::int32_t kRatioMin = 1;
constexpr std::int32_t kRatioMax = 99;
constexpr std::int64_t kRatioSum = 100;

// Stored values can be anything: the differences are taken in 64 bits.
std::int32_t Rest(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(kRatioSum - a - b);
}

}  // namespace

HDRParameterModel::Ratios HDRParameterModel::BalanceRatios(const Ratios& previous, const Ratios& requested) {
    Ratios ratios = previous;
    if (requested[0] != ratios[0]) {
        ratios[0] = requested[0];
        ratios[1] = Rest(ratios[2], requested[0]);
    }
    if (requested[1] != ratios[1]) {
        ratios[1] = requested[1];
        ratios[2] = Rest(requested[0], requested[1]);
    }
    if (requested[2] != ratios[2]) {
        ratios[2] = requested[2];
        ratios[0] = Rest(ratios[1], requested[2]);
    }
    return ratios;
}

HDRParameterModel::HDRParameterModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    UpdateGuidList_.push_back(ScanCommonGuid::ScanExposeSettingGuid_);
    UpdateGuidList_.push_back(ScanCommonGuid::TriggleSourceGuid_);
    RootParameter_ = MakeGroup({
        Named(MakeWith<BooleanValueParameter>(Enable_), "HDR Enable"),
        Named(MakeList({{0, "Med"}, {1, "High"}, {2, "Med & High"}}, KneePosition_), "K-Position"),
        Named(MakeRanged<Int32ValueParameter>(KneeValue_, kKneeValueMin, kKneeValueMax), "K-Value"),
        Named(MakeRanged<Int32ValueParameter>(T1_, kRatioMin, kRatioMax), "T1"),
        Named(MakeRanged<Int32ValueParameter>(T2_, kRatioMin, kRatioMax), "T2"),
        Named(MakeRanged<Int32ValueParameter>(T3_, kRatioMin, kRatioMax), "T3"),
    });
}

void HDRParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& record = settings.HdrSettingTable[DeviceId_];
    record.enable = ValueOf(*Child<BooleanValueParameter>({0}));
    record.kneePosition = Child<Int32ListOneActiveValueParameter>({1})->GetActiveItemKey().second;
    record.kneeValue = ValueOf(*Child<Int32ValueParameter>({2}));
    const Ratios requested{ValueOf(*Child<Int32ValueParameter>({3})),
                           ValueOf(*Child<Int32ValueParameter>({4})),
                           ValueOf(*Child<Int32ValueParameter>({5}))};
    const Ratios balanced = BalanceRatios({record.t1, record.t2, record.t3}, requested);
    record.t1 = balanced[0];
    record.t2 = balanced[1];
    record.t3 = balanced[2];
}

void HDRParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& record = settings.HdrSettingTable[DeviceId_];
    ValueOf(*Child<BooleanValueParameter>({0})) = record.enable;
    Child<Int32ListOneActiveValueParameter>({1})->ActiveListItemByKey(record.kneePosition);
    ValueOf(*Child<Int32ValueParameter>({2})) = record.kneeValue;
    ValueOf(*Child<Int32ValueParameter>({3})) = record.t1;
    ValueOf(*Child<Int32ValueParameter>({4})) = record.t2;
    ValueOf(*Child<Int32ValueParameter>({5})) = record.t3;
}

void HDRParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.HdrSettingTable[DeviceId_] = {Enable_, KneePosition_, KneeValue_, T1_, T2_, T3_};
}

}  // namespace Quorvane::scan
