#pragma once

#include "Quorvane/camera/SeriesStrategy.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"

#include <cstdint>

namespace Quorvane {

// The settings that every module takes over after a job change, carried from
// module to module by the job synchronisation visitor; each step fills what
// the later steps read.
class ModulesVekLogicUtility {
public:
    // Trigger values as the reconstruction module takes them.
    struct TriggerCounts {
        std::uint64_t trigger_space = 0;
        std::uint64_t reverse_distance = 0;
        std::uint64_t delay_value = 0;
    };

    // The logic module's part: the layout the synchronisation runs for and
    // its accelerator flags.
    void VekInLogicModule(const SensorLayoutInfoType& layout);
    // The core module's part of the given pass (1 or 2); any other pass does
    // nothing. Pass 2 fixes the trigger settings for the scan mode
    // when there are assist sensors to adjust.
    void VekInCoreModule(std::uint8_t pass);

    // A gain entry takes the series' range; its value is brought into it.
    static std::uint32_t ApplySeriesGainRange(setting::GainSettingRecord& entry,
                                              const SeriesStrategy::GainRange& range);
    // A count from a distance or time: negative, NaN and out-of-range values
    // saturate instead of wrapping.
    static std::uint64_t SaturateToCount(double value);
    // The encoder and external-input trigger values for the given motion
    // resolution (a resolution of about 0 counts as 0.001).
    static TriggerCounts TriggerCountsFor(const setting::TriggerSourceSetting& trigger, double resolution);
    // The data sources and the top, bottom and both-rows display flags of
    // this device's layout.
    static void RebuildDataSources(const SensorLayoutInfoType& layout, bool matrixMember,
                                   setting::ProfileDisplaySetting& display);

    bool accelerator_device = false;
    bool accelerator_joined = false;
    SensorLayoutInfoType layout;
    // Without a layout the core step leaves the per-device settings alone.
    bool layout_known = false;
    bool matrix_member = false;
    bool has_assist_sensors = false;
    std::int32_t scan_model = 1;
    bool image_model = false;
    std::int32_t job_state = 0;
    std::uint32_t gain = 0;
    std::uint64_t fixed_trigger_space = 0;
    double fixed_frame_rate = 0.0;
};

}  // namespace Quorvane
