#include "Quorvane/scan/HDRParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <numeric>

namespace Quorvane::scan {
namespace {

using namespace access;

constexpr std::int32_t kRatioMin = 1;
constexpr std::int32_t kRatioMax = 99;
constexpr std::int32_t kRatioSum = 100;

bool Usable(const HDRParameterModel::Ratios& ratios) {
    const bool inRange = std::all_of(ratios.begin(), ratios.end(),
                                     [](std::int32_t r) { return r >= kRatioMin && r <= kRatioMax; });
    // Summed in 64 bits: stored values can be anything.
    return inRange && std::accumulate(ratios.begin(), ratios.end(), std::int64_t{0}) == kRatioSum;
}

}  // namespace

HDRParameterModel::Ratios HDRParameterModel::BalanceRatios(const Ratios& previous, const Ratios& requested) {
    if (Usable(requested)) {
        return requested;
    }
    Ratios balanced = Usable(previous) ? previous : Ratios{30, 40, 30};
    for (std::size_t changed = 0; changed < 3; ++changed) {
        if (requested[changed] == previous[changed]) {
            continue;
        }
        const std::size_t neighbour = (changed + 1) % 3;
        const std::size_t third = (changed + 2) % 3;
        // Room for the other two, each at least the minimum.
        balanced[changed] = std::clamp(requested[changed], kRatioMin, kRatioSum - 2 * kRatioMin);
        const std::int32_t rest = kRatioSum - balanced[changed];
        balanced[neighbour] = std::clamp(rest - balanced[third], kRatioMin, rest - kRatioMin);
        balanced[third] = rest - balanced[neighbour];
        break;
    }
    return balanced;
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
    if (balanced != requested) {
        spdlog::warn("HDR of {}: ratios {}/{}/{} stored as {}/{}/{}", DeviceId_, requested[0], requested[1],
                     requested[2], balanced[0], balanced[1], balanced[2]);
    }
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
