#pragma once

#include "Quorvane/camera/CameraUtilityImpl.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/LightPoint.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

// Trigger limits: spacing (us, or mm with the encoder) and frame rate range.
template <class T>
struct TriggerLimits {
    T min_trigger_space = 0;
    T max_trigger_space = 0;
    T max_frame_rate = 0;
    T min_frame_rate = 0;
};

// Static camera calculations: forwards the series-dependent ones to the
// series implementation chosen at start-up, and derives trigger spacing,
// frame-rate limits, exposure totals and geometry from the core settings.
// Divisions by a rate, spacing, length or count are guarded: a quantity that
// cannot be computed comes out as 0.
class CameraUtility {
public:
    using ExposureEntry = std::pair<const std::uint32_t, setting::ExposureSettingRecord>;
    using ExposureGroups = std::map<std::uint32_t, setting::ExposureSettingRecord>;
    // Per group: (not sub-sampling, image rows).
    using GroupRows = std::map<std::uint32_t, std::pair<bool, std::uint32_t>>;
    using MasterGroupList = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
    struct ExposurePick {
        bool multiple = false;
        std::int32_t pick_index = 0;
        std::vector<std::uint64_t> exposure_times;
    };
    using MeasureArea = std::array<double, 8>;
    // Per sensor: ROI width and height in pixels.
    using ImageSizeTable = std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>>;

    CameraUtility() = delete;

    // Chooses the series implementation from the device serial number of the
    // application settings; an unknown serial keeps the current one.
    static void InitCameraUtilityImpl();
    // The implementation for a serial number; null for an unknown series.
    static std::shared_ptr<CameraUtilityImpl> CreateCameraUtilityImpl(const std::string& serialNumber);
    static std::shared_ptr<CameraUtilityImpl> GetCameraUtilityImpl() { return camera_utility_impl_; }
    static void SetCameraUtilityImpl(std::shared_ptr<CameraUtilityImpl> impl) {
        camera_utility_impl_ = std::move(impl);
    }

    // The forwards answer 0 or false when no implementation exists.
    static std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                            std::int32_t imageRows, bool flag);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::ImgLinePointPacket& out);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::FpgaLinePointPacket& out);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::FpgaLinePointPacket& out, const double& xCodeResolution,
                                   const double& zCodeResolution);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::SampledProfileRecord& out);
    static void SetBrFlag(bool flag);
    static void SetCFlag(bool flag);
    static void InitCameraSpecialParameter(std::int32_t packed);

    // Exposure.
    static std::uint64_t GetAllExposureTime(const setting::ExposureSettingRecord& setting);
    static std::uint64_t GetAllExposureTime(const ExposureEntry& entry) {
        return GetAllExposureTime(entry.second);
    }
    // 0 equal totals, 1 the first is smaller, 2 it is larger.
    static std::int32_t CompareExposure(const ExposureEntry& first, const ExposureEntry& second);
    static std::vector<std::uint64_t> ExposureTimesOf(const setting::ExposureSettingRecord& setting);
    static std::vector<std::uint64_t> GetExposureTimesByCoreSettingStructor(const std::string& sensorId);
    static ExposurePick GetExposureTimesAndMutltPickByCoreSettingStructor(const std::string& sensorId);

    // Trigger spacing and frame rate.
    static float CalSingleSensorTriggerFPS(const std::vector<std::uint64_t>& exposureTimes,
                                           std::int32_t imageRows, bool flag);
    static std::uint64_t GetTriggerSpaceByFps(double frameRate);
    static double GetFpsByTriggerSpace(double spacing);
    static double GetFpsByTriggerSpace(std::uint64_t spacing);
    static std::uint64_t FixImageModelTriggerSpace(std::uint64_t spacing);
    static std::int32_t ConvertScanStrategyToCameraValue(std::int32_t spotSelection);
    static std::uint64_t CalcTriggerSpaceByTriggerMode();
    static std::pair<MasterGroupList, std::uint64_t> CalMasterGroupValue(const ExposureGroups& groups,
                                                                         const GroupRows& rows);
    static float CalMulSensorMasterTriggerInfo();
    static TriggerLimits<double> CalcTriggerLimitInProfileMode();
    static TriggerLimits<double> CalcTriggerLimitInSurfaceMode();
    static TriggerLimits<float> CalcTriggerLimit();
    static void FixPointCloudMinDist(double frameRate, double spacing);
    // The frame rate in force and the trigger spacing value.
    static std::pair<double, std::uint64_t> FixTriggerSettingsByScanMode();
    static setting::TriggerSourceSetting GetTriSourceSettingInfo();
    static setting::MotionCalibrationSetting GetCurUsedMotionCalibrationParam();
    static std::string GetCameraSDKVersion();
    static std::int32_t GetHardwareInitResult();

    // Geometry: ROI, measuring range, profile columns and point-cloud extents.
    static std::int32_t SupplementRoiValues(double width, double height, setting::ActiveAreaSetting& roi);
    // The same checks against a full area's own bounds (the form above takes
    // an area centred on 0).
    static std::int32_t SupplementRoiValues(const MeasureArea& full, setting::ActiveAreaSetting& roi);
    static setting::ActiveAreaSetting GetROIValuesByMesausr(const MeasureArea& area);
    static MeasureArea GetMeasureByROIValue(const setting::ActiveAreaSetting& roi);
    // X min, X max, Z min, Z max, Y extent.
    static std::array<double, 5> CalSingleProfileCoordinateInfo(const MeasureArea& area, double angleX,
                                                                double angleY, double angleZ, double shiftX,
                                                                double shiftY, double shiftZ);
    static std::int32_t CalSingleCombinedProfileColumns(std::int32_t sampleMethod,
                                                        const ImageSizeTable& imageSizes, double spacing,
                                                        double xMin, double xMax);
    static std::int32_t CalSingleCombinedProfileColumns(std::int32_t sampleMethod,
                                                        const ImageSizeTable& imageSizes, double spacing,
                                                        double xMin, double xMax, double zMin, double zMax);
    static std::pair<std::int32_t, bool> CalcProfileColumns();
    static double CalcPointCloudMaxDist(const setting::SurfaceGenSetting& surface,
                                        const setting::PartDetectionSetting& partDetection);
    static std::pair<double, double> CalcPointCloudCoordinateY(double distance);
    // Trigger spacing value, Y resolution (mm), total rows.
    static std::tuple<std::uint64_t, double, std::int32_t> CalcPointCloudTotalRowAndYResolution(
        const setting::TriggerSourceSetting& trigger, double maxDistance, double motionSpeed,
        double encoderResolution);
    static MeasureArea CalMultiSensorMainCombinedMeasure();

private:
    // Set during start-up, before any other operation runs.
    static std::shared_ptr<CameraUtilityImpl> camera_utility_impl_;
};

}  // namespace Quorvane
