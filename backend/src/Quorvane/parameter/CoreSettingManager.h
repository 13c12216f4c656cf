#pragma once

#include "common/utility/Module.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::setting {

// Exposure setting of one device (times in microseconds). Looking a device
// up creates a value-initialised record.
struct ExposureSettingRecord {
    std::int32_t mode = 0;                                          // 0 "Single", 1 "Multiple"
    std::tuple<std::int32_t, std::int32_t, std::int32_t> single{};  // value, min, max
    std::tuple<std::int32_t, std::int32_t, std::int32_t> multi{};   // min, max, multi-pick count
    std::pair<bool, std::int32_t> exposure1{};                      // enabled, time
    std::pair<bool, std::int32_t> exposure2{};
    std::pair<bool, std::int32_t> exposure3{};
    std::pair<bool, std::int32_t> exposure4{};
    std::pair<bool, std::int32_t> exposure5{};
    std::pair<bool, std::int32_t> intensitySelection{};
};

// Enabled exposure slots of a device in multiple-exposure mode, ordered by
// time: (multi-pick count, [(slot, position, time)]).
using ExposureSequence =
    std::pair<std::int32_t, std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>>;

// A pending reset of a device's exposure range and five further values.
using ExposureResetRequest = std::pair<bool, std::array<std::int32_t, 5>>;

// A sensor that delivers data: row 0 top, row 1 bottom.
struct DataSourceEntry {
    bool enabled = false;
    std::int32_t row_index = 0;
    std::int32_t column_index = 0;
    std::int32_t master_id = 0;
};

struct MainDataSourceEntry {
    std::string device_id;
    std::int32_t row_index = 0;
    std::int32_t column_index = 0;
    std::int32_t master_id = 0;
    bool enabled = true;
};

struct MatrixEditEntry {
    bool enabled = false;
    std::int32_t row_index = 0;
    std::int32_t column_index = 0;
    bool reversed = false;
    std::int32_t master_id = 0;
};

struct MatrixSize {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

struct RangedValue {
    double value = 0.0;
    double min = 0.0;
    double max = 0.0;
};

struct MotionCalibrationSetting {
    RangedValue resolution;  // mm per encoder count
    std::int32_t frequency = 0;
    RangedValue speed;  // mm/s
};

// State of the record and play-back controls; the flags hold 0 or 1.
struct PlayStateSetting {
    std::uint8_t record_count_enable = 0;
    std::int32_t record_count = 0;
    std::uint8_t slider_enable = 0;
    std::int32_t frame_index = 0;
    std::uint8_t play_enable = 1;
    std::uint8_t play_state = 0;
    std::uint8_t next_enable = 1;
    std::uint8_t next_state = 0;
    std::uint8_t back_enable = 1;
    std::uint8_t back_state = 3;
    std::uint8_t playback_enable = 1;
    std::uint8_t playback_state = 0;
    std::uint8_t play_command = 0;
};

bool operator==(const MotionCalibrationSetting& a, const MotionCalibrationSetting& b);
bool operator==(const PlayStateSetting& a, const PlayStateSetting& b);

// The live scan settings the processing side works with, and the point where
// changes to them are announced: UpdateSettings(guid) runs every callback
// registered under that setting GUID, on the caller's thread.
//
// Locking: the models, controls, jobs and modules of several actors read and
// write the record. settings_mutex_ guards every table and value of the
// record below; take Lock() around direct access. The callbacks registered
// here take it themselves; callbacks run without the registry's lock, so
// they may register, unregister or announce further changes.
class CoreSettingManager : public utility::Module<CoreSettingManager> {
public:
    using UpdateCallback = std::function<void()>;

    static const std::string exposure_update_owner_;
    static const std::string matrix_update_owner_;

    void RegisterUpdateCallback(const std::string& settingGuid, const std::string& owner,
                                UpdateCallback callback);
    void UnRegistreUpdateCallback(const std::string& settingGuid, const std::string& owner);
    // An empty GUID runs every callback of every GUID.
    void UpdateSettings(const std::string& settingGuid);

    void InitMatrixEditInfo();
    bool HasTopDataSource(bool refresh);
    bool HasBottomDataSource(bool refresh);
    std::array<double, 10>& GetDataDimension() { return DataDimension; }
    virtual std::int32_t GetDistortionType() const { return 0; }
    void ClearDeviceIndependentInfo();
    void ProcessParamsWithoutModel();

    std::unique_lock<std::recursive_mutex> Lock() const {
        return std::unique_lock<std::recursive_mutex>(settings_mutex_);
    }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<CoreSettingManager>;
    CoreSettingManager() = default;

    void UpdateExposureSequences();
    void UpdateMatrix();
    bool RecomputeDataSource(std::int32_t row) const;

    mutable std::recursive_mutex settings_mutex_;
    // Guards the registry only.
    std::mutex callback_mutex_;
    std::unordered_map<std::string, std::unordered_map<std::string, UpdateCallback>> update_callbacks_;
    // Cached answers of HasTopDataSource / HasBottomDataSource; guarded by
    // settings_mutex_.
    bool top_first_time_ = true;
    bool top_answer_ = false;
    bool bottom_first_time_ = true;
    bool bottom_answer_ = false;

public:
    // The record; guarded by settings_mutex_.
    std::unordered_map<std::string, ExposureSettingRecord> ExposureSettingTable;
    std::unordered_map<std::string, ExposureSequence> ExposureSequenceTable;
    std::unordered_map<std::string, ExposureResetRequest> ExposureResetRequestTable;
    std::map<std::string, DataSourceEntry> DataSourceLayout;
    MainDataSourceEntry MainEntry;
    std::string MainSensorId;
    std::int32_t EnabledDataSourceCount = 1;
    std::unordered_map<std::string, MatrixEditEntry> MatrixEditTable;
    MatrixSize MatrixEditSize;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> InitialImageSizeTable;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> CurrentImageSizeTable;
    std::unordered_map<std::string, double> AlignmentValueTable;
    std::array<double, 10> DataDimension{-18, 18, 18, -18, -18, 18, -18, 18, 18, -18};
    MotionCalibrationSetting GlobalMotionCalibrationSetting{
        {0.0001, 0.00001, 1000.0}, 0, {1.0, 0.01, 10000.0}};
    bool UseGlobalMotionCalibration = true;
    PlayStateSetting PlayState;
};

}  // namespace Quorvane::setting
