#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

#include <array>
#include <cstdint>

namespace Quorvane::scan {

// HDR of one sensor: 0 "HDR Enable", 1 "K-Position", 2 "K-Value", 3 to 5
// the ratios "T1", "T2", "T3" in percent.
class HDRParameterModel : public ScanParameterModelWithDeviceId {
public:
    using Ratios = std::array<std::int32_t, 3>;

    static constexpr std::int32_t kKneeValueMin = 5;
    static constexpr std::int32_t kKneeValueMax = 500;

    HDRParameterModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

    // The ratios to store when the tree asks for requested and the record
    // holds previous, taken in the order T1, T2, T3: a changed T1 is taken
    // and T2 makes up the sum with the old T3; then a changed T2 is taken
    // and T3 makes up the sum; then a changed T3 is taken and T1 makes up
    // the sum. An unchanged triple keeps the record's ratios.
    static Ratios BalanceRatios(const Ratios& previous, const Ratios& requested);

private:
    const bool Enable_ = false;
    const std::uint16_t KneePosition_ = 0;
    const std::uint16_t KneeValue_ = 10;
    const std::int32_t T3_ = 30;
    const std::int32_t T2_ = 40;
    const std::int32_t T1_ = 30;
};

}  // namespace Quorvane::scan
