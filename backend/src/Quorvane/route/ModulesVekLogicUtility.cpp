/*
 * Gathers the settings a job change hands on, in an order that matters. The logic step stores the
 * layout, core pass 1 uses it to find this device's entries, and pass 2 relies on the assist
 * sensor flag that pass 1 set. Pass 1 also writes back to the shared settings: the device's gain
 * entry is fitted to the series' range and the display sources are rebuilt, both under the
 * settings lock. The static helpers work only on their arguments.
 */
#include "Quorvane/route/ModulesVekLogicUtility.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/SeriesStrategyManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace Quorvane {
namespace {

// Asked before Instance() is used, so a module outside its lifetime is not touched.
template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

constexpr std::uint32_t kTopRow = 0;
constexpr std::uint32_t kBottomRow = 1;
// A rebuilt list starts with no single sensor picked for display.
constexpr bool kShownAtStart = false;

// A row other than top or bottom changes nothing.
void SetPair(setting::ProfileDisplaySetting& display, std::uint32_t row, bool value) {
    if (row == kTopRow) {
        display.top_enable = display.top_show = value;
    } else if (row == kBottomRow) {
        display.bottom_enable = display.bottom_show = value;
    }
}

// Any row other than the top one is answered with the bottom flag, so the caller has to check the
// row first.
bool FirstFlagOf(const setting::ProfileDisplaySetting& display, std::uint32_t row) {
    return row == kTopRow ? display.top_enable : display.bottom_enable;
}

}  // namespace

void ModulesVekLogicUtility::VekInLogicModule(const SensorLayoutInfoType& sensorLayout) {
    layout = sensorLayout;
    layout_known = true;
    // The layout is read by position: 1 is the device id, 2 the main sensor, 3 the assist sensors
    // and 4 the accelerator flags.
    accelerator_device = std::get<0>(std::get<4>(layout));
    accelerator_joined = std::get<1>(std::get<4>(layout));
}

void ModulesVekLogicUtility::VekInCoreModule(std::uint8_t pass) {
    if (pass == 2) {
        // Only the frame-rate adjustment of a sensor system reads them.
        if (has_assist_sensors) {
            // The pair arrives as frame rate first, trigger space second; the order in tie has to
            // match.
            std::tie(fixed_frame_rate, fixed_trigger_space) = CameraUtility::FixTriggerSettingsByScanMode();
        }
        return;
    }
    if (pass != 1) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    const std::string& deviceId = std::get<1>(layout);
    has_assist_sensors = !std::get<3>(layout).empty();
    // Held to the end of the function, because the gain table and the display settings are changed
    // further down.
    const auto lock = settings.Lock();
    scan_model = settings.ScanModel;
    image_model = scan_model == 0;
    job_state = settings.JobState;
    if (!layout_known) {
        return;
    }
    const auto member = settings.MatrixEditTable.find(deviceId);
    matrix_member = member != settings.MatrixEditTable.end() && member->second.enabled;
    if (matrix_member) {
        // Stays in force when the strategy manager is not running or has no strategy.
        SeriesStrategy::GainRange range{0, 48};
        if (Running<SeriesStrategyManager>()) {
            if (const auto series = SeriesStrategyManager::Instance().GetSeriesStrategy()) {
                range = series->GetGainRange();
            }
        }
        auto entry = settings.GainSettingTable.find(deviceId);
        if (entry == settings.GainSettingTable.end()) {
            // A device the table does not know yet runs with the series' defaults.
            spdlog::error("job sync: no gain entry for device {}, using the series' minimum", deviceId);
            entry = settings.GainSettingTable.emplace(deviceId, setting::GainSettingRecord{}).first;
        }
        // Changes the table entry as well as returning the value. For a device that is no matrix
        // member, gain keeps its former value.
        gain = ApplySeriesGainRange(entry->second, range);
    }
    RebuildDataSources(layout, matrix_member, settings.ProfileDisplay);
}

std::uint32_t ModulesVekLogicUtility::ApplySeriesGainRange(setting::GainSettingRecord& entry,
                                                           const SeriesStrategy::GainRange& range) {
    // The range is unsigned but the entry is signed, so both ends are capped at the largest signed
    // value. The maximum is also raised to at least the minimum, as std::clamp requires: a range
    // of 10 to 5 becomes 10 to 10. With 0 to 48, a value of 60 becomes 48.
    constexpr auto kIntMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    const std::uint32_t minimum = std::min(range.minimum, kIntMax);
    const std::uint32_t maximum = std::max(minimum, std::min(range.maximum, kIntMax));
    entry.min = static_cast<std::int32_t>(minimum);
    entry.max = static_cast<std::int32_t>(maximum);
    entry.value = std::clamp(entry.value, entry.min, entry.max);
    return static_cast<std::uint32_t>(entry.value);
}

std::uint64_t ModulesVekLogicUtility::SaturateToCount(double value) {
    // The largest 64-bit count has no exact double and would round up to this limit, hence the
    // comparison with >= below. Converting a larger double would be undefined behaviour.
    const double kLimit = std::ldexp(1.0, 64);  // the first value that does not fit
    if (!(value > 0.0)) {
        return 0;  // negative and NaN
    }
    if (value >= kLimit) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    // The fraction is dropped, so 2.9 counts as 2.
    return static_cast<std::uint64_t>(value);
}

ModulesVekLogicUtility::TriggerCounts ModulesVekLogicUtility::TriggerCountsFor(
    const setting::TriggerSourceSetting& trigger, double resolution) {
    // Infinite and NaN resolutions get the default too. A negative one is kept, and positive
    // distances then come out as 0.
    if (!std::isfinite(resolution) || std::fabs(resolution) <= std::numeric_limits<double>::epsilon()) {
        resolution = 0.001;
    }
    TriggerCounts counts;
    switch (trigger.source.triggerSource) {
        case 1: {
            const double spacing = trigger.encoder.spacing.value;
            // With spacing 2 and resolution 0.5 this gives 2 * 4 / 0.5 = 16, and the automatic
            // reverse distance below gives 3 * 2 / 0.5 = 12.
            counts.trigger_space = SaturateToCount(spacing * 4.0 / resolution);
            const double distance =
                trigger.encoder.autoReverseDistance ? 3.0 * spacing : trigger.encoder.reverseDistance.value;
            counts.reverse_distance = SaturateToCount(distance / resolution);
            break;
        }
        case 2: {
            const double delay = trigger.external.delay.value;
            // A non-zero unit makes the delay a distance to be divided by the resolution: 10 at
            // 0.5 gives 20. With unit 0 the count is 10.
            counts.delay_value = SaturateToCount(trigger.external.delayUnit != 0 ? delay / resolution : delay);
            break;
        }
        // Other sources leave all three counts at 0.
        default: break;
    }
    return counts;
}

void ModulesVekLogicUtility::RebuildDataSources(const SensorLayoutInfoType& layout, bool matrixMember,
                                                setting::ProfileDisplaySetting& display) {
    // Starts from defaults, so sensors and flags of the previous layout do not linger.
    display = setting::ProfileDisplaySetting{};
    const auto& [mainId, mainRow, mainColumn, mainMaster] = std::get<2>(layout);
    (void)mainMaster;
    SetPair(display, mainRow, matrixMember);
    if (matrixMember) {
        display.sensors.emplace_back(mainId, mainRow, mainColumn, kShownAtStart);
    }
    for (const auto& [assistId, assist] : std::get<3>(layout)) {
        const auto& [enabled, row, column, master] = assist;
        (void)master;
        // A disabled assist sensor is neither listed nor able to switch its row on.
        if (!enabled) {
            continue;
        }
        // An assist sensor can switch on a row the main sensor left off. One in another row is
        // still listed below, but sets no flag.
        if ((row == kTopRow || row == kBottomRow) && !FirstFlagOf(display, row)) {
            SetPair(display, row, true);
        }
        display.sensors.emplace_back(assistId, row, column, kShownAtStart);
    }
    // With both rows in use, only the combined view is shown, while the separate enable flags stay
    // set. A main sensor in row 0 and an assist sensor in row 1 lead to this.
    if (display.top_enable && display.bottom_enable) {
        display.top_and_bottom_enable = display.top_and_bottom_show = true;
        display.top_show = false;
        display.bottom_show = false;
    }
}

}  // namespace Quorvane
