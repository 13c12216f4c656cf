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
    // holds previous: each 1 to 98 and together 100. A usable request is
    // taken whole; otherwise the first ratio that changed is taken (within
    // bounds) and its neighbour T1 -> T2 -> T3 -> T1 makes up the sum,
    // the third one moving only when the neighbour would leave its bounds.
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
