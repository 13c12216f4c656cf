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

// Camera gain step of one device and its range.
struct GainSettingRecord {
    std::int32_t value = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
};

// High dynamic range of one device. The ratios are percentages; the exposure
// update switches HDR off when the active device goes to multiple exposure.
struct HdrSettingRecord {
    bool enable = false;
    std::int32_t kneePosition = 0;  // 0 medium, 1 high, 2 medium and high
    std::int32_t kneeValue = 0;
    std::int32_t t1 = 0;
    std::int32_t t2 = 0;
    std::int32_t t3 = 0;
};

struct LaserSettingRecord {
    std::int32_t laserMode = 0;
    std::int32_t laserEnable = 0;
    float laserPower = 0.0f;  // percent
    std::uint32_t potResolution = 0;
};

// Laser-line extraction of one device; material 0 "Diffuse", 1 "Custom".
struct AdvanceMaterialSettingRecord {
    std::int32_t material = 0;
    std::int32_t spotThreshold = 0;
    std::int32_t spotWidthMax = 0;
    std::int32_t spotSelection = 0;
    std::int32_t analog = 0;
    double digital = 0.0;
    std::int32_t sensitivity = 0;
    std::int32_t threshold = 0;
    std::int32_t spotWidthMin = 0;
};

// X point spacing of a device's uniformly sampled profiles (mm).
struct PointSpacingSetting {
    bool enabled = false;
    double spacing = 0.0;
    std::pair<double, double> limits{};  // min, max
};

struct SubSamplingSetting {
    bool enabled = false;
};

// X, Y, Z offset, angles about X, Y, Z.
using SensorTransformationSetting = std::array<double, 6>;

// Region of interest of one device: the mode and four (value, min, max)
// triples of (in use, number) entries, then the valid and a second flag.
struct ActiveAreaSetting {
    enum Triple : std::size_t { XExtent = 0, ZRange = 1, XStart = 2, ZStart = 3 };
    using Entry = std::pair<bool, double>;

    std::int32_t mode = 0;
    std::array<std::array<Entry, 3>, 4> triples{};
    std::pair<bool, bool> flags{};  // valid, second flag
};

// Four corner points (X, Z) of an area in the laser plane: first and second
// on the lower Z edge, third and fourth on the upper one.
using MeasurementAreaSetting = std::array<double, 8>;
// In-use flag and the area.
using MainMeasurementAreaSetting = std::pair<bool, MeasurementAreaSetting>;
// X min, X max, Y min, Y max, Z min, Z max.
using PointCloudMeasureAreaSetting = std::array<double, 6>;

// One profile filter: the range of its number, the number, the switch and
// whether the switch is available.
struct ProfileFilterSetting {
    double Max = 30.0;
    double Min = 0.0;
    bool UseRange = true;
    double Value = 0.0;
    bool Enabled = false;
    bool Active = true;
};

struct RangedFloat {
    float value = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};

// Trigger source 0 time, 1 encoder, 2 external input, 3 software, and the
// settings of each source.
struct TriggerSourceSetting {
    struct Source {
        std::int32_t triggerSource = 0;
        float maxFrameRate = 0.0f;
    } source;
    struct Time {
        RangedFloat frameRate{100.0f, 0.001f, 241.362f};  // Hz
        bool gate = false;
    } time;
    struct Encoder {
        RangedFloat spacing{1.0f, 0.0001f, 65535.0f};  // mm
        std::int32_t traceMode = 2;                    // 0 ignore, 1 track, 2 bi-directional
        bool autoReverseDistance = true;
        RangedFloat reverseDistance{3.0f, 0.0001f, 196605.0f};  // mm
        bool gate = false;
    } encoder;
    struct External {
        std::int32_t delayUnit = 0;  // 0 microseconds, 1 mm
        RangedFloat delay{0.0f, 0.0f, 67108864.0f};
        RangedFloat ySpacing{1.0f, 0.0001f, 65535.0f};
    } external;
    struct Software {
        bool gate = false;
        RangedFloat ySpacing{1.0f, 0.0001f, 65535.0f};
    } software;
    struct Signal {
        std::uint64_t filter = 0;
        bool debug = false;
    } signal;
};

// How the profile stream is cut into point clouds: mode 0 continuous,
// 1 fixed length, 2 variable length, 3 rotational.
struct SurfaceGenSetting {
    std::int32_t mode = 1;
    std::int32_t fixedStartTrigger = 0;
    double fixedLength = 10.0;          // mm
    double maximumLength = 20.0;        // mm
    std::int32_t startStopControl = 0;  // 0 software, 1 external input
    bool softwareStartStop = false;
    double countsPerRevolution = 1000.0;
};

// Edge filter of part detection: on, preserve interior features, width and
// length (mm).
using PartEdgeFilterSetting = std::tuple<bool, bool, float, float>;
// Part detection as the point-cloud generator takes it: enabled, frame of
// reference, height threshold, threshold direction, gap width, gap length,
// two reserved values, minimum area, maximum part length, edge filter.
using PartDetectionSetting = std::tuple<bool, std::uint32_t, float, std::uint32_t, float, float, float, float,
                                        float, float, PartEdgeFilterSetting>;
inline PartDetectionSetting DefaultPartDetectionSetting() {
    return {false, 0u, 0.0f, 0u, 2.0f, 2.0f, 0.0f, 0.0f, 2.0f, 10.0f, {false, false, 0.0f, 0.0f}};
}

// One part-matching algorithm: its settings, acceptance limits and the last
// accepted sides.
struct PartMatchingAlgorithmSetting {
    float zAngle = 90.0f;
    std::int32_t asymmetry = 0;
    bool resultValid = false;
    float shortSide = 0.0f;
    float longSide = 0.0f;
    float shortMin = 0.0f;
    float shortMax = 1000.0f;
    float longMin = 0.0f;
    float longMax = 1000.0f;
};

struct PartMatchingSetting {
    bool enabled = false;
    std::int32_t algorithm = 0;  // 0 bounding box, 1 ellipse
    PartMatchingAlgorithmSetting boundingBox;
    PartMatchingAlgorithmSetting ellipse;
};

// Values of one alignment target; value n belongs to target parameter n.
struct AlignmentTargetSetting {
    bool dofActive = false;
    std::uint8_t dofKey = 0;
    std::pair<bool, float> value4{};
    std::pair<bool, float> value3{};
    std::pair<bool, std::int32_t> value2{};
    std::pair<bool, float> value1{};
    std::pair<bool, float> value0{};
};

struct AlignmentSetting {
    bool flag8 = false;
    AlignmentTargetSetting movingTarget1;
    AlignmentTargetSetting movingTarget0;  // "Hump"
    std::vector<std::tuple<std::string, double, double>> entries;
    bool available = false;
    AlignmentTargetSetting stationary;
    std::string statusText;
    bool aligned = false;
    std::int32_t stationaryTargetKey = 0;
    std::int32_t movingTargetKey = 0;
    std::int32_t alignmentType = 0;  // 0 stationary, 1 moving
    std::int32_t requestCode = 0;    // 0 none, 1 take over the result, 2 clear
};

// One digital output of the sensor as its protocol configures it; the
// trigger event says what drives the line.
struct DigitalOutputSetting {
    static constexpr std::uint32_t kAlignmentStateEvent = 3;  // follows the aligned flag

    bool enable = false;
    std::uint32_t trigger_event = 0;
    std::uint8_t channel = 0;
    std::uint32_t assert_on = 0;
    std::uint32_t signal = 0;  // 0 pulse, 1 continuous level
    std::uint32_t pulsed_width = 500;
    std::uint32_t pulsed_width_min = 250;
    std::uint32_t pulsed_width_max = 2097151;
    bool scheduled_enable = false;
    std::uint32_t scheduled_type = 0;  // 0 time, otherwise encoder
    std::uint64_t scheduled_time_value = 100;
    std::uint64_t scheduled_encoder_value = 200;
    bool invert_output_signal = false;
    // Output id -> whether its decision takes part.
    std::map<std::uint64_t, bool> send_selection;
};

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

// rows is the matrix's first dimension, columns its second.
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

// Which combined profiles (and clouds) are offered and shown, and per sensor
// of the layout (device id, row, column, shown).
struct ProfileDisplaySetting {
    bool top_and_bottom_enable = false;
    bool top_and_bottom_show = false;
    bool bottom_enable = false;
    bool bottom_show = false;
    bool top_enable = false;
    bool top_show = false;
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t, bool>> sensors;
    // The run-time GUID of the tool the display follows; empty for none.
    std::string source_tool;
};

// The camera window of one device as (x start, z start, x extent, z range)
// in mm, whether its camera reads the full image, and whether the window
// holds.
struct CameraImageSetting {
    std::array<double, 4> window{};
    bool full_image = false;
    bool valid = false;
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

    // The running job's active sensor is kept by the scan parameter manager,
    // an area above this one: it hands in how to read and set the sensor
    // when it starts and takes that back when it shuts down. Both are called
    // with settings_mutex_ held, which guards the sensor.
    struct ActiveDeviceAccess {
        std::function<std::string()> read;
        std::function<void(const std::string&)> write;
    };
    void SetActiveDeviceAccess(ActiveDeviceAccess access);
    // The active sensor, read under the settings lock; throws std::logic_error
    // while nobody has handed in the access.
    std::string ActiveDevice() const;

    void RegisterUpdateCallback(const std::string& settingGuid, const std::string& owner,
                                UpdateCallback callback);
    void UnRegistreUpdateCallback(const std::string& settingGuid, const std::string& owner);
    // An empty GUID runs every callback of every GUID.
    void UpdateSettings(const std::string& settingGuid);

    // Recompute the exposure sequences (switching HDR off where the active
    // sensor goes to multiple exposure) and the matrix's data sources (which
    // may move the active sensor). The scan area registers them under the
    // GUIDs of its exposure and matrix models, with the owners above.
    void UpdateExposureSequences();
    void UpdateMatrix();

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

private:
    friend class utility::Module<CoreSettingManager>;
    CoreSettingManager() = default;

    bool RecomputeDataSource(std::int32_t row) const;

    mutable std::recursive_mutex settings_mutex_;
    // Guards the registry only.
    std::mutex callback_mutex_;
    std::unordered_map<std::string, std::unordered_map<std::string, UpdateCallback>> update_callbacks_;
    // Guarded by settings_mutex_.
    ActiveDeviceAccess active_device_access_;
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
    std::unordered_map<std::string, GainSettingRecord> GainSettingTable;
    std::unordered_map<std::string, HdrSettingRecord> HdrSettingTable;
    std::unordered_map<std::string, LaserSettingRecord> LaserSettingTable;
    std::unordered_map<std::string, AdvanceMaterialSettingRecord> AdvanceMaterialSettingTable;
    std::unordered_map<std::string, PointSpacingSetting> PointSpacingTable;
    // This device's own spacing and its limits, from the device information
    // at job synchronisation; a new job gives it to every device.
    PointSpacingSetting DevicePointSpacing;
    std::unordered_map<std::string, SubSamplingSetting> SubSamplingTable;
    std::unordered_map<std::string, SensorTransformationSetting> SensorTransformationTable;
    std::unordered_map<std::string, ActiveAreaSetting> ActiveAreaTable;
    // Entries are made by the sensor layout code; a missing device is an
    // error for its readers, never created on look-up.
    std::unordered_map<std::string, MeasurementAreaSetting> MeasurementAreaTable;
    // The whole area each device can measure, whatever its region.
    std::unordered_map<std::string, MeasurementAreaSetting> FullAreaTable;
    std::map<std::string, DataSourceEntry> DataSourceLayout;
    MainDataSourceEntry MainEntry;
    std::string MainSensorId;
    std::int32_t EnabledDataSourceCount = 1;
    std::unordered_map<std::string, MatrixEditEntry> MatrixEditTable;
    MatrixSize MatrixEditSize;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> InitialImageSizeTable;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> CurrentImageSizeTable;
    std::unordered_map<std::string, double> AlignmentValueTable;
    // Whether a device's camera reads its full image; a missing device reads
    // as false.
    std::unordered_map<std::string, bool> FullImageTable;
    std::array<double, 10> DataDimension{-18, 18, 18, -18, -18, 18, -18, 18, 18, -18};
    MotionCalibrationSetting JobMotionCalibrationSetting{{0.0002, 0.00001, 1000.0}, 0, {2.0, 0.01, 10000.0}};
    MotionCalibrationSetting GlobalMotionCalibrationSetting{
        {0.0001, 0.00001, 1000.0}, 0, {1.0, 0.01, 10000.0}};
    bool UseGlobalMotionCalibration = true;
    // The encoder stamp at the last reset of the pulse counter.
    std::int64_t PulseReferenceStamp = 0;
    PlayStateSetting PlayState;
    ProfileDisplaySetting ProfileDisplay;
    // The head's encoder stamp when the job was synchronised.
    std::uint64_t EncoderStamp = 0;
    // Per device: its camera window, written at job synchronisation and
    // reset to the full area by a new job.
    std::unordered_map<std::string, CameraImageSetting> CameraImageTable;
    // Per device: the y offset (mm), the margin added before and after a
    // point cloud; the trigger limits take the first entry.
    std::map<std::string, double> YOffsetTable;
    // Per sensor of the layout: 1 once the laser settings changed.
    std::unordered_map<std::string, std::uint32_t> SensorUpdateTable;
    // This sensor, its master group and every other sensor's, and whether
    // it triggers the master groups of a multi-sensor layout; copied from
    // the layout when the core module starts.
    std::string OwnSensorId;
    std::uint32_t OwnMasterGroupId = 0;
    std::map<std::string, std::uint32_t> MasterGroupIds;
    bool MultiSensorMaster = false;
    // Written by the camera utility: (group id, delay us), the cycle (us)
    // and the point cloud's row step (mm).
    std::vector<std::pair<std::uint32_t, std::uint64_t>> MasterGroupList;
    std::uint64_t MinTriggerSpace = 0;
    double PointCloudYResolution = 0.0;

    std::int32_t ScanModel = 1;  // 0 image, 1 profile, 2 surface
    std::int32_t JobState = 1;
    // The run-time GUID of the job's active tool, applied under ActiveToolGuid_;
    // the batch module keeps its own copy for the tool commands.
    std::string ActiveTool;
    bool CollectIntensity = false;
    std::int32_t SampleMethod = 1;  // 1 uniform spacing, 0 not
    ProfileFilterSetting FilterGapFillingX_;
    ProfileFilterSetting FilterGapFillingY_;
    ProfileFilterSetting FilterMedianX_;
    ProfileFilterSetting FilterMedianY_;
    ProfileFilterSetting FilterMeanX_;
    ProfileFilterSetting FilterMeanY_;
    ProfileFilterSetting FilterDecimationX_;
    ProfileFilterSetting FilterDecimationY_;
    TriggerSourceSetting TriggerSource;
    SurfaceGenSetting SurfaceGen;
    PointCloudMeasureAreaSetting PointCloudMeasureArea{};
    AlignmentSetting Alignment;
    // Keyed by the output's channel on the head.
    std::unordered_map<std::uint8_t, DigitalOutputSetting> DigitalOutputTable;
    PartDetectionSetting PartDetection = DefaultPartDetectionSetting();
    PartMatchingSetting PartMatching;
    MainMeasurementAreaSetting MainMeasurementArea{};
};

}  // namespace Quorvane::setting
