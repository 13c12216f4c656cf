#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::scan {

// The exposure: the mode (single or multiple), the single exposure, five
// exposures of the multiple mode each used or not, the exposure whose image
// gives the intensity, and the camera gain. Sent as its JSON text in an
// exposure command.
class ExposureParameterModel : public ScanParameterModel {
public:
    struct Exposure {
        std::int32_t value = 1000;
        bool enabled = false;
    };
    static constexpr std::size_t kExposureCount = 5;

    explicit ExposureParameterModel(const std::string& guid);

    // The exposure ranges are taken only where the sensor uses them; the
    // gain range always.
    void UpdateParameterToSetting() override;
    // Values, flags and the gain with its range as a slider; the exposure
    // ranges belong to the sensor. A mode the list does not offer changes nothing.
    void UpdateSettingToParameter() override;
    // done gets true only when the command was queued.
    bool SendModelToBackend(Done done) override;

    std::int32_t GetActiveExposureIndex() const { return active_exposure_index; }
    void SetActiveExposureIndex(std::int32_t index) { active_exposure_index = index; }

    // Key to name of the modes the sensor offers, and the keys by position.
    std::map<std::int32_t, std::string> mode_show_names;
    std::map<std::int32_t, std::int32_t> mode_positions;
    std::int32_t exposure_mode = 0;
    std::int32_t exposure = 1000;
    std::int32_t exposure_max = 300000;
    std::int32_t exposure_min = 10;
    std::int32_t active_exposure_index = 0;
    std::array<Exposure, kExposureCount> exposures{{{1000, true}, {}, {}, {}, {}}};
    std::int32_t multi_exposure_max = 300000;
    std::int32_t multi_exposure_min = 10;
    std::int32_t intensity_exposure_index = 0;
    bool intensity_exposure_enabled = false;
    std::int32_t gain = 0;
    std::int32_t gain_max = 48;
    std::int32_t gain_min = 0;
};

}  // namespace Quorvane::scan
