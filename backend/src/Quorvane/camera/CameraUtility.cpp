#include "Quorvane/camera/CameraUtility.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/series/SeriesModelTable.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

constexpr double kTiny = 2.220446049250313e-16;

// A resolution (or speed) too small to divide by stands for 0.001.
double Usable(double value) {
    return std::fabs(value) <= kTiny ? 0.001 : value;
}

// A finite, non-negative value rounded or cut to u64; 0 when it has none.
std::uint64_t ToUnsigned(double value) {
    if (!(value >= 0.0) || value >= 18446744073709551616.0) {
        return 0;
    }
    return static_cast<std::uint64_t>(value);
}

// x when below 1, else x cut to a whole number; 0 when x is not finite.
template <class T>
T TruncatedRate(T rate) {
    if (!std::isfinite(rate)) {
        return 0;
    }
    return rate < 1 ? rate : std::trunc(rate);
}

const setting::MotionCalibrationSetting& MotionInUse(const setting::CoreSettingManager& core) {
    return core.UseGlobalMotionCalibration ? core.GlobalMotionCalibrationSetting
                                           : core.JobMotionCalibrationSetting;
}

std::uint32_t RowsOf(const std::pair<std::int32_t, std::int32_t>& imageSize) {
    return static_cast<std::uint32_t>(std::max(imageSize.second, 0));
}

// Ascending exposure times of one setting.
std::vector<std::uint64_t> SortedTimes(const setting::ExposureSettingRecord& record) {
    std::vector<std::uint64_t> times = CameraUtility::ExposureTimesOf(record);
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

std::shared_ptr<CameraUtilityImpl> CameraUtility::camera_utility_impl_;

std::shared_ptr<CameraUtilityImpl> CameraUtility::CreateCameraUtilityImpl(const std::string& serialNumber) {
    // The family comes from the model table the camera library selects from.
    const series::SeriesInfo* info = series::FindSeriesInfo(series::SeriesNumberForModel(serialNumber));
    if (info == nullptr) {
        return nullptr;
    }
    switch (info->family) {
        case 21:
        case 22:
            return std::make_shared<CameraUtility2122Impl>();
        case 23:
            return std::make_shared<CameraUtility23Impl>();
        case 25:
            return std::make_shared<CameraUtility25Impl>();
        case 24:
            return std::make_shared<CameraUtility24Impl>();
        default:
            return nullptr;
    }
}

void CameraUtility::InitCameraUtilityImpl() {
    std::string serial;
    {
        APPSettingManager& settings = APPSettingManager::Instance();
        auto lock = settings.Lock();
        serial = settings.device_ser_num_;
    }
    std::shared_ptr<CameraUtilityImpl> impl = CreateCameraUtilityImpl(serial);
    if (!impl) {
        spdlog::error("unsupported device_ser_num: {}", serial);
        return;
    }
    camera_utility_impl_ = std::move(impl);
}

std::uint32_t CameraUtility::CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                std::int32_t imageRows, bool flag) {
    return camera_utility_impl_ ? camera_utility_impl_->CalMinTriggerSpace(exposureTimes, imageRows, flag)
                                : 0;
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::ImgLinePointPacket& out) {
    return camera_utility_impl_ && camera_utility_impl_->ParseProfileBuffer(position, buffer, out);
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::FpgaLinePointPacket& out) {
    return camera_utility_impl_ && camera_utility_impl_->ParseProfileBuffer(position, buffer, out);
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::FpgaLinePointPacket& out, const double& xCodeResolution,
                                       const double& zCodeResolution) {
    return camera_utility_impl_ &&
           camera_utility_impl_->ParseProfileBuffer(position, buffer, out, xCodeResolution, zCodeResolution);
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::SampledProfileRecord& out) {
    return camera_utility_impl_ && camera_utility_impl_->ParseProfileBuffer(position, buffer, out);
}

void CameraUtility::SetBrFlag(bool flag) {
    if (camera_utility_impl_) {
        camera_utility_impl_->SetBrFlag(flag);
    }
}

void CameraUtility::SetCFlag(bool flag) {
    if (camera_utility_impl_) {
        camera_utility_impl_->SetCFlag(flag);
    }
}

void CameraUtility::InitCameraSpecialParameter(std::int32_t packed) {
    if (camera_utility_impl_) {
        camera_utility_impl_->InitCameraSpecialParameter(packed);
    }
}

// Exposure.

std::vector<std::uint64_t> CameraUtility::ExposureTimesOf(const setting::ExposureSettingRecord& setting) {
    std::vector<std::uint64_t> times;
    if (setting.mode == 0) {
        times.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::get<0>(setting.single))));
    } else if (setting.mode == 1) {
        for (const auto* slot : {&setting.exposure1, &setting.exposure2, &setting.exposure3,
                                 &setting.exposure4, &setting.exposure5}) {
            if (slot->first) {
                times.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(slot->second)));
            }
        }
    }
    return times;
}

std::uint64_t CameraUtility::GetAllExposureTime(const setting::ExposureSettingRecord& setting) {
    std::uint64_t total = 0;
    for (std::uint64_t time : ExposureTimesOf(setting)) {
        total += time;
    }
    return total;
}

std::int32_t CameraUtility::CompareExposure(const ExposureEntry& first, const ExposureEntry& second) {
    const std::uint64_t a = GetAllExposureTime(first);
    const std::uint64_t b = GetAllExposureTime(second);
    return a == b ? 0 : (a < b ? 1 : 2);
}

std::vector<std::uint64_t> CameraUtility::GetExposureTimesByCoreSettingStructor(const std::string& sensorId) {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    return ExposureTimesOf(core.ExposureSettingTable[sensorId]);
}

CameraUtility::ExposurePick CameraUtility::GetExposureTimesAndMutltPickByCoreSettingStructor(
    const std::string& sensorId) {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    const setting::ExposureSettingRecord& record = core.ExposureSettingTable[sensorId];
    ExposurePick pick;
    pick.multiple = record.mode == 1;
    pick.pick_index = pick.multiple ? std::get<2>(record.multi) : 0;
    pick.exposure_times = ExposureTimesOf(record);
    return pick;
}

// Trigger spacing and frame rate.

float CameraUtility::CalSingleSensorTriggerFPS(const std::vector<std::uint64_t>& exposureTimes,
                                               std::int32_t imageRows, bool flag) {
    const std::uint32_t spacing = CalMinTriggerSpace(exposureTimes, imageRows, flag);
    if (spacing == 0) {
        return 0.0f;
    }
    return TruncatedRate(1000000.0f / static_cast<float>(spacing));
}

std::uint64_t CameraUtility::GetTriggerSpaceByFps(double frameRate) {
    if (!(frameRate > 0.0)) {
        return 0;
    }
    return ToUnsigned(std::ceil(1000000.0 / frameRate));
}

double CameraUtility::GetFpsByTriggerSpace(double spacing) {
    if (!(spacing > 0.0)) {
        return 0.0;
    }
    return std::floor(1000000.0 / spacing);
}

double CameraUtility::GetFpsByTriggerSpace(std::uint64_t spacing) {
    if (spacing == 0) {
        return 0.0;
    }
    return TruncatedRate(1000000.0 / static_cast<double>(spacing));
}

std::uint64_t CameraUtility::FixImageModelTriggerSpace(std::uint64_t spacing) {
    return std::max<std::uint64_t>(spacing, 1000000);
}

std::int32_t CameraUtility::ConvertScanStrategyToCameraValue(std::int32_t spotSelection) {
    switch (spotSelection) {
        case 0:  // "Best"
            return 0;
        case 1:  // "Bottom"
            return 2;
        case 2:  // "Top"
            return 1;
        case 3:  // "Continuity"
        case 4:  // "None"
        case 8:  // "Advance Continuity"
        case 9:  // "Fast Continuity"
            return 3;
        default:
            return 0;
    }
}

std::uint64_t CameraUtility::CalcTriggerSpaceByTriggerMode() {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    const setting::TriggerSourceSetting& trigger = core.TriggerSource;
    switch (trigger.source.triggerSource) {
        case 0: {
            const std::uint64_t spacing = GetTriggerSpaceByFps(trigger.time.frameRate.value);
            return core.ScanModel == 0 ? FixImageModelTriggerSpace(spacing) : spacing;
        }
        case 1: {
            const double resolution = Usable(MotionInUse(core).resolution.value);
            return ToUnsigned(std::round(trigger.encoder.spacing.value * 4 / resolution));
        }
        default:
            return 0;
    }
}

std::pair<CameraUtility::MasterGroupList, std::uint64_t> CameraUtility::CalMasterGroupValue(
    const ExposureGroups& groups, const GroupRows& rows) {
    MasterGroupList list;
    std::uint64_t total = 0;
    if (groups.empty()) {
        return {list, total};
    }
    list.emplace_back(groups.begin()->first, 0);
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        const auto& [notSubSampled, imageRows] = rows.at(group->first);
        const std::uint64_t minimum = CalMinTriggerSpace(SortedTimes(group->second),
                                                         static_cast<std::int32_t>(imageRows), notSubSampled);
        total += std::max<std::uint64_t>({GetAllExposureTime(group->second), 140, minimum});
        if (std::next(group) != groups.end()) {
            total += 10;
            list.emplace_back(std::next(group)->first, total);
        }
    }
    return {list, total};
}

float CameraUtility::CalMulSensorMasterTriggerInfo() {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto coreLock = core.Lock();
    // Per group, the sensor that needs the longest spacing stands for it.
    std::map<std::uint32_t,
             std::tuple<std::uint32_t, setting::ExposureSettingRecord, std::pair<bool, std::uint32_t>>>
        representatives;
    for (const auto& [sensorId, record] : core.ExposureSettingTable) {
        const std::uint32_t group =
            sensorId == core.OwnSensorId ? core.OwnMasterGroupId : core.MasterGroupIds.at(sensorId);
        const std::uint32_t rows = RowsOf(core.CurrentImageSizeTable.at(sensorId));
        const bool notSubSampled = !core.SubSamplingTable.at(sensorId).enabled;
        const std::uint32_t minimum =
            CalMinTriggerSpace(SortedTimes(record), static_cast<std::int32_t>(rows), notSubSampled);
        auto found = representatives.find(group);
        if (found == representatives.end() || minimum >= std::get<0>(found->second)) {
            representatives[group] = {minimum, record, {notSubSampled, rows}};
        }
    }
    ExposureGroups groups;
    GroupRows rows;
    for (const auto& [group, representative] : representatives) {
        groups[group] = std::get<1>(representative);
        rows[group] = std::get<2>(representative);
    }
    auto [list, total] = CalMasterGroupValue(groups, rows);
    core.MasterGroupList = std::move(list);
    core.MinTriggerSpace = total;
    if (total == 0) {
        return 0.0f;
    }
    return TruncatedRate(1000000.0f / static_cast<float>(total));
}

TriggerLimits<double> CameraUtility::CalcTriggerLimitInProfileMode() {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    TriggerLimits<double> limits;
    bool master = false;
    std::string ownId;
    {
        auto coreLock = core.Lock();
        master = core.MultiSensorMaster;
        ownId = core.OwnSensorId;
        limits.min_trigger_space = Usable(MotionInUse(core).resolution.value);
    }
    if (master) {
        limits.max_frame_rate = CalMulSensorMasterTriggerInfo();
    } else {
        const std::vector<std::uint64_t> times = GetExposureTimesByCoreSettingStructor(ownId);
        std::uint32_t rows = 0;
        {
            auto lock = core.Lock();
            rows = RowsOf(core.CurrentImageSizeTable.at(ownId));
        }
        limits.max_frame_rate = CalSingleSensorTriggerFPS(times, static_cast<std::int32_t>(rows), true);
    }
    limits.max_trigger_space = 65536;
    limits.min_frame_rate = 0.001;
    return limits;
}

TriggerLimits<double> CameraUtility::CalcTriggerLimitInSurfaceMode() {
    std::uint32_t budget = 0;
    std::uint32_t allowedRows = 0;
    bool accelerator = false;
    {
        APPSettingManager& app = APPSettingManager::Instance();
        auto lock = app.Lock();
        allowedRows = app.point_cloud_max_allowed_row_num_;
        accelerator = app.device_type_ == APPSettingManager::kAccelerator;
        budget = app.point_cloud_buffer_max_bytes_;
    }
    if (!accelerator) {
        budget = SeriesStrategyManager::Instance().GetSeriesStrategy()->GetPointCloudBufferMaxBytes();
    }
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto coreLock = core.Lock();
    const double xSpacing =
        core.PointSpacingTable.empty() ? 0.0 : core.PointSpacingTable.begin()->second.spacing;
    const double margin = core.YOffsetTable.empty() ? 0.0 : core.YOffsetTable.begin()->second;
    const std::uint32_t pointBytes = (core.SampleMethod == 0 ? 6 : 2) + (core.CollectIntensity ? 1 : 0);
    std::uint64_t columns = 0;
    if (core.SampleMethod == 0 || core.SampleMethod == 1) {
        const MeasureArea& area = core.MainMeasurementArea.second;
        columns = static_cast<std::uint64_t>(
            std::max(CalSingleCombinedProfileColumns(core.SampleMethod, core.CurrentImageSizeTable, xSpacing,
                                                     area[0], area[2]),
                     0));
    }
    double rows = allowedRows;
    if (columns > 0) {
        const float bound = std::trunc(static_cast<float>(budget) / static_cast<float>(columns * pointBytes));
        rows = std::min<double>(bound, allowedRows);
    }
    const double total = 2 * margin + CalcPointCloudMaxDist(core.SurfaceGen, core.PartDetection);
    const setting::MotionCalibrationSetting& motion = MotionInUse(core);
    const double resolution = Usable(motion.resolution.value);
    const double speed = motion.speed.value;
    TriggerLimits<double> limits;
    // Without rows or length there is no point cloud to size the trigger for.
    if (!(rows > 0.0) || !(total > 0.0)) {
        return limits;
    }
    limits.min_trigger_space = std::ceil(total / rows * 4 / resolution) * resolution * 0.25;
    limits.max_trigger_space = std::ceil(total * 4 / resolution) * resolution * 0.25;
    limits.max_frame_rate = rows * speed / total;
    limits.min_frame_rate = speed / total;
    return limits;
}

TriggerLimits<float> CameraUtility::CalcTriggerLimit() {
    TriggerLimits<float> result;
    // One correction of the point-cloud length at most; a second inconsistent
    // answer is returned as it is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int32_t scanModel = 0;
        std::int32_t source = 0;
        {
            setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
            auto lock = core.Lock();
            scanModel = core.ScanModel;
            source = core.TriggerSource.source.triggerSource;
        }
        const TriggerLimits<double> surface =
            scanModel == 2 ? CalcTriggerLimitInSurfaceMode() : TriggerLimits<double>{};
        const TriggerLimits<double> profile = CalcTriggerLimitInProfileMode();
        TriggerLimits<double> merged = profile;
        if (scanModel == 2) {
            if (source == 0) {
                merged.max_frame_rate = std::min(profile.max_frame_rate, surface.max_frame_rate);
                merged.min_frame_rate = std::max(profile.min_frame_rate, surface.min_frame_rate);
            }
            merged.min_trigger_space = std::max(profile.min_trigger_space, surface.min_trigger_space);
            merged.max_trigger_space = std::min(profile.max_trigger_space, surface.max_trigger_space);
        }
        result = {static_cast<float>(merged.min_trigger_space), static_cast<float>(merged.max_trigger_space),
                  static_cast<float>(merged.max_frame_rate), static_cast<float>(merged.min_frame_rate)};
        const bool inconsistent = merged.max_frame_rate < merged.min_frame_rate ||
                                  merged.max_trigger_space < merged.min_trigger_space;
        if (!inconsistent || attempt == 1) {
            break;
        }
        FixPointCloudMinDist(merged.max_frame_rate, merged.min_trigger_space);
    }
    return result;
}

void CameraUtility::FixPointCloudMinDist(double frameRate, double spacing) {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    double distance = 0.0;
    if (core.TriggerSource.source.triggerSource == 0) {
        distance = frameRate > 0.0 ? MotionInUse(core).speed.value / frameRate : 0.0;
    } else if (core.TriggerSource.source.triggerSource == 1) {
        distance = spacing;
    }
    if (!std::isfinite(distance)) {
        return;
    }
    core.SurfaceGen.fixedLength = std::max(core.SurfaceGen.fixedLength, distance);
    core.SurfaceGen.maximumLength = std::max(core.SurfaceGen.maximumLength, distance);
    float& partLength = std::get<9>(core.PartDetection);
    partLength = std::max(partLength, static_cast<float>(distance));
}

std::pair<double, std::uint64_t> CameraUtility::FixTriggerSettingsByScanMode() {
    const TriggerLimits<float> limits = CalcTriggerLimit();
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    {
        auto lock = core.Lock();
        setting::TriggerSourceSetting& trigger = core.TriggerSource;
        trigger.source.maxFrameRate = limits.max_frame_rate;
        if (trigger.source.triggerSource == 0) {
            setting::RangedFloat& rate = trigger.time.frameRate;
            rate.max = limits.max_frame_rate;
            rate.min = limits.min_frame_rate;
            rate.value = std::max(std::min(rate.value, rate.max), rate.min);
        } else if (trigger.source.triggerSource == 1) {
            setting::RangedFloat& spacing = trigger.encoder.spacing;
            spacing.min = limits.min_trigger_space;
            spacing.max = limits.max_trigger_space;
            spacing.value = std::min(std::max(spacing.value, spacing.min), spacing.max);
            if (trigger.encoder.traceMode == 2 && trigger.encoder.autoReverseDistance) {
                trigger.encoder.reverseDistance.value = 3 * spacing.value;
                trigger.encoder.reverseDistance.min = 3 * spacing.value;
            } else {
                trigger.encoder.reverseDistance.min = 0.0001f;
            }
        }
    }
    const std::uint64_t spacing = CalcTriggerSpaceByTriggerMode();

    auto coreLock = core.Lock();
    const double length = CalcPointCloudMaxDist(core.SurfaceGen, core.PartDetection);
    const setting::MotionCalibrationSetting& motion = MotionInUse(core);
    core.PointCloudYResolution = std::get<1>(CalcPointCloudTotalRowAndYResolution(
        core.TriggerSource, length, motion.speed.value, motion.resolution.value));
    const auto [yMin, yMax] = CalcPointCloudCoordinateY(length);
    const MeasureArea& area = core.MainMeasurementArea.second;
    core.PointCloudMeasureArea = {area[0], area[2], yMin, yMax, area[1], area[5]};
    const setting::TriggerSourceSetting& trigger = core.TriggerSource;
    const double frameRate =
        trigger.source.triggerSource == 0 ? trigger.time.frameRate.value : trigger.source.maxFrameRate;
    return {frameRate, spacing};
}

setting::TriggerSourceSetting CameraUtility::GetTriSourceSettingInfo() {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    return core.TriggerSource;
}

setting::MotionCalibrationSetting CameraUtility::GetCurUsedMotionCalibrationParam() {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    return MotionInUse(core);
}

std::string CameraUtility::GetCameraSDKVersion() {
    // Only the first call looks: a call before the camera started keeps "0".
    static std::string version = [] {
        if (CamearManager::IsStartedUp() && !CamearManager::IsDestroyed()) {
            return std::to_string(CamearManager::Instance().lib_version_);
        }
        return std::string("0");
    }();
    return version;
}

std::int32_t CameraUtility::GetHardwareInitResult() {
    if (!CamearManager::IsStartedUp() || CamearManager::IsDestroyed()) {
        return 0;
    }
    return CamearManager::Instance().hardware_init_result_;
}

}  // namespace Quorvane
