#include "Quorvane/route/control/ModulesVekLogicUtility.h"
#include "CommonLib/protocol/AnalogControlVisitor.h"
#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SensorMatrixChangeNotify.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "common/scan/ScanCommonGuid.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace Quorvane {
namespace {

template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

constexpr std::uint32_t kTopRow = 0;
constexpr std::uint32_t kBottomRow = 1;
// A rebuilt list starts with no single sensor picked for display.
constexpr bool kShownAtStart = false;

void SetPair(setting::ProfileDisplaySetting& display, std::uint32_t row, bool value) {
    if (row == kTopRow) {
        display.top_enable = display.top_show = value;
    } else if (row == kBottomRow) {
        display.bottom_enable = display.bottom_show = value;
    }
}

bool FirstFlagOf(const setting::ProfileDisplaySetting& display, std::uint32_t row) {
    return row == kTopRow ? display.top_enable : display.bottom_enable;
}

// A device entry the tables lack runs with the defaults: the
// synchronisation goes on and says so.
template <class Table>
typename Table::mapped_type EntryOrDefault(const Table& table, const std::string& deviceId,
                                           const char* what) {
    const auto entry = table.find(deviceId);
    if (entry == table.end()) {
        spdlog::error("job sync: no {} entry for device {}, using the defaults", what, deviceId);
        return typename Table::mapped_type{};
    }
    return entry->second;
}

bool UsableWindow(const std::array<double, 4>& window) {
    return std::all_of(window.begin(), window.end(), [](double value) { return std::isfinite(value); }) &&
           window[2] > 0.0 && window[3] > 0.0;
}

// The enabled exposure slots in the order the camera takes their times:
// ascending time, then slot.
std::vector<std::int32_t> SlotsByTime(const setting::ExposureSettingRecord& record) {
    const std::pair<bool, std::int32_t>* slots[] = {&record.exposure1, &record.exposure2, &record.exposure3,
                                                    &record.exposure4, &record.exposure5};
    std::vector<std::pair<std::int32_t, std::int32_t>> enabled;  // (time, slot)
    for (std::int32_t slot = 0; slot < 5; ++slot) {
        if (slots[slot]->first) {
            enabled.emplace_back(slots[slot]->second, slot);
        }
    }
    std::sort(enabled.begin(), enabled.end());
    std::vector<std::int32_t> order;
    for (const auto& [time, slot] : enabled) {
        order.push_back(slot);
    }
    return order;
}

std::optional<std::int32_t> RankOf(const std::vector<std::int32_t>& order, std::int32_t slot) {
    const auto found = std::find(order.begin(), order.end(), slot);
    if (found == order.end()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(found - order.begin());
}

}  // namespace

void ModulesVekLogicUtility::VekInLogicModule(const SensorLayoutInfoType& sensorLayout) {
    layout = sensorLayout;
    layout_known = true;
    accelerator_device = std::get<0>(std::get<4>(layout));
    accelerator_joined = std::get<1>(std::get<4>(layout));
}

void ModulesVekLogicUtility::VekInCoreModule(std::uint8_t pass) {
    if (pass == 2) {
        StoreReconstructionReport();
        return;
    }
    if (pass != 1) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    const std::string& deviceId = std::get<1>(layout);
    has_assist_sensors = !std::get<3>(layout).empty();
    auto lock = settings.Lock();
    scan_model = settings.ScanModel;
    image_model = scan_model == 0;
    job_state = settings.JobState;
    // The stationary bar alignment works over every sensor of the matrix.
    settings.Alignment.stationary.value2.second = settings.MatrixEditSize.columns;
    if (!layout_known) {
        return;
    }
    const auto member = settings.MatrixEditTable.find(deviceId);
    matrix_member = member != settings.MatrixEditTable.end() && member->second.enabled;
    if (matrix_member) {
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
        gain = ApplySeriesGainRange(entry->second, range);
        ReadDeviceSettings(settings, deviceId);
    }
    // Without the scan parameters this device is the one shown.
    active_device_id =
        route::RunningModule<scan::ScanParameterManager>() != nullptr ? settings.ActiveDevice() : deviceId;
    sample_method = settings.SampleMethod;
    collect_intensity = settings.CollectIntensity;
    trigger = settings.TriggerSource;
    surface_gen = settings.SurfaceGen;
    part_detection = settings.PartDetection;
    point_cloud_external_trigger =
        scan_model == 2 && surface_gen.mode == 2 && surface_gen.startStopControl == 1;
    const setting::MotionCalibrationSetting& motion = settings.UseGlobalMotionCalibration
                                                          ? settings.GlobalMotionCalibrationSetting
                                                          : settings.JobMotionCalibrationSetting;
    motion_resolution = motion.resolution.value;
    motion_speed = motion.speed.value;
    RebuildDataSources(layout, matrix_member, settings.ProfileDisplay);
    lock.unlock();
    if (auto* sdk = route::RunningModule<SDKServerManager>()) {
        sdk->UpdateBlockDataCollect();
    }
    if (auto* core = route::RunningModule<CoreModule>()) {
        if (layout_known) {
            core->UpdateSensorLayout(layout);
        }
        // The frame of the old job is not shown with the new one.
        core->ResetCurrentFrame();
    }
    PostProtocolVisitors();
}

void ModulesVekLogicUtility::PostProtocolVisitors() {
    auto* protocols = route::RunningModule<outpro::ProtocolManager>();
    if (protocols == nullptr || route::RunningModule<ActorManagerModule>() == nullptr) {
        return;
    }
    try {
        // The workers follow the job's stored settings: enabled ones start, the others stop.
        if (const auto modbus = std::dynamic_pointer_cast<outpro::ModbusProtocol>(
                protocols->GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus))) {
            auto visitor = std::make_shared<ModbusControlVisitor>();
            visitor->enable = modbus->protocol_enable;
            visitor->enable_cache = modbus->enable_cache;
            visitor->server_port = static_cast<std::int32_t>(modbus->server_port);
            visitor->little_endian = modbus->little_endian;
            visitor->notify_config_finished = false;
            route::PostVisitor(std::move(visitor));
        }
        if (const auto ascii =
                std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(protocols->GetProtocol(
                    outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii))) {
            auto visitor = EthernetAsciiControlVisitor::FromProtocol(*ascii, ascii->protocol_enable);
            visitor->notify_config_finished = false;
            route::PostVisitor(std::move(visitor));
        }
        for (const auto channel : {outpro::EThernetSubType_Digital3, outpro::EThernetSubType_Digital4}) {
            if (const auto digital = std::dynamic_pointer_cast<outpro::DigitalProtocol>(
                    protocols->GetProtocol(outpro::EProtocolType_Digital, channel))) {
                auto visitor = DigitalControlVisitor::FromProtocol(*digital);
                visitor->notify_config_finished = false;
                route::PostVisitor(std::move(visitor));
            }
        }
        if (const auto analog = std::dynamic_pointer_cast<outpro::AnalogProtocol>(
                protocols->GetProtocol(outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog))) {
            auto visitor = AnalogControlVisitor::FromProtocol(*analog);
            visitor->notify_config_finished = false;
            route::PostVisitor(std::move(visitor));
        }
        if (const auto serial =
                std::dynamic_pointer_cast<outpro::SerialPortAsciiProtocol>(protocols->GetProtocol(
                    outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii))) {
            auto visitor = SerialPortAsciiControlVisitor::FromProtocol(*serial, serial->protocol_enable);
            visitor->notify_config_finished = false;
            route::PostVisitor(std::move(visitor));
        }
        if (const auto pnet =
                protocols->GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet)) {
            auto visitor = std::make_shared<ProfinetControlVisitor>();
            visitor->enable = pnet->protocol_enable;
            visitor->notify_config_finished = false;
            route::PostVisitor(std::move(visitor));
        }
        if (const auto eip = std::dynamic_pointer_cast<outpro::EthernetIpProtocol>(
                protocols->GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp))) {
            auto visitor = EthernetIpControlVisitor::FromProtocol(*eip);
            visitor->notify_config_finished = false;
            route::PostVisitor(std::move(visitor));
        }
    } catch (const std::exception& error) {
        spdlog::error("job sync: the output protocols are not applied: {}", error.what());
    }
}

void ModulesVekLogicUtility::ReadDeviceSettings(setting::CoreSettingManager& settings,
                                                const std::string& deviceId) {
    const auto member = settings.MatrixEditTable.find(deviceId);
    reversed = member != settings.MatrixEditTable.end() && member->second.reversed;
    laser = EntryOrDefault(settings.LaserSettingTable, deviceId, "laser");
    hdr = EntryOrDefault(settings.HdrSettingTable, deviceId, "HDR");
    advance_material = EntryOrDefault(settings.AdvanceMaterialSettingTable, deviceId, "advance material");
    alignment = EntryOrDefault(settings.SensorTransformationTable, deviceId, "alignment");
    alignment_table = settings.SensorTransformationTable;
    const setting::PointSpacingSetting spacing =
        EntryOrDefault(settings.PointSpacingTable, deviceId, "point spacing");
    if (std::isfinite(spacing.spacing) && spacing.spacing > 0.0) {
        scan_solution = spacing.spacing;
    }
    ReadCameraImage(settings, deviceId);
    ReadExposures(settings, deviceId);
}

void ModulesVekLogicUtility::ReadCameraImage(setting::CoreSettingManager& settings,
                                             const std::string& deviceId) {
    setting::CameraImageSetting& entry = settings.CameraImageTable[deviceId];
    // The sub-sampled drive is the one that reads the full image; the job
    // carries it as the device's sub-sampling flag.
    const auto sampling = settings.SubSamplingTable.find(deviceId);
    entry.full_image = sampling != settings.SubSamplingTable.end() && sampling->second.enabled;
    // Only a region the desktop program applied is the device's own window.
    const auto region = settings.ActiveAreaTable.find(deviceId);
    if (region != settings.ActiveAreaTable.end() && region->second.flags.first) {
        const auto [xStart, zStart, xExtent, zRange] = route::CameraWindowOf(region->second);
        entry.window = {xStart, zStart, xExtent, zRange};
        entry.valid = UsableWindow(entry.window);
        if (!entry.valid) {
            spdlog::error("job sync: the region of device {} gives no camera window, it reads the whole area",
                          deviceId);
        }
    } else {
        // The whole area: a window an earlier job applied does not stay.
        entry.valid = false;
    }
    full_image = entry.full_image;
    camera_image_window = entry.window;
    camera_image_window_valid = entry.valid;
}

void ModulesVekLogicUtility::ReadExposures(setting::CoreSettingManager& settings,
                                           const std::string& deviceId) {
    intensity_index = 0;
    const auto entry = settings.ExposureSettingTable.find(deviceId);
    if (entry == settings.ExposureSettingTable.end()) {
        spdlog::error("job sync: no exposure entry for device {}, using the defaults", deviceId);
        return;
    }
    exposures = CameraUtility::GetExposureTimesAndMutltPickByCoreSettingStructor(deviceId);
    std::sort(exposures.exposure_times.begin(), exposures.exposure_times.end());
    if (!exposures.multiple) {
        return;
    }
    setting::ExposureSettingRecord& record = entry->second;
    const std::vector<std::int32_t> order = SlotsByTime(record);
    if (const auto rank = RankOf(order, std::get<2>(record.multi))) {
        exposures.pick_index = *rank;
    }
    if (const auto rank = RankOf(order, record.intensitySelection.second)) {
        intensity_index = *rank;
    } else {
        // The intensity of an exposure the job no longer takes: the first one's.
        record.intensitySelection.second = 0;
    }
}

void ModulesVekLogicUtility::StoreReconstructionReport() {
    auto& settings = setting::CoreSettingManager::Instance();
    const std::string& deviceId = std::get<1>(layout);
    const bool ownReport = layout_known && matrix_member;
    {
        const auto lock = settings.Lock();
        if (ownReport) {
            settings.CurrentImageSizeTable[deviceId] = camera_image_size;
            settings.MeasurementAreaTable[deviceId] = current_measure_area;
            settings.YOffsetTable[deviceId] = y_offset;
        }
        current_measure_areas = settings.MeasurementAreaTable;
        current_image_sizes = settings.CurrentImageSizeTable;
        y_offsets = {settings.YOffsetTable.begin(), settings.YOffsetTable.end()};
    }
    // The trigger limits come from the head's series and the application
    // settings: a device without them keeps its trigger settings.
    if (route::RunningModule<SeriesStrategyManager>() == nullptr ||
        route::RunningModule<APPSettingManager>() == nullptr) {
        spdlog::error("job sync: no series strategy, the trigger settings stay as they are");
        return;
    }
    const CameraUtility::MeasureArea mainArea =
        has_assist_sensors ? CameraUtility::CalMultiSensorMainCombinedMeasure() : current_measure_area;
    {
        const auto lock = settings.Lock();
        settings.MainMeasurementArea = {true, mainArea};
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    std::tie(fixed_frame_rate, fixed_trigger_space) = CameraUtility::FixTriggerSettingsByScanMode();
    settings.UpdateSettings(std::string());
}

void ModulesVekLogicUtility::VekInRecModule(std::uint8_t pass) {
    auto* running = route::RunningModule<ReConstructionLightLineModule>();
    if (running == nullptr) {
        return;  // a device without the module takes nothing
    }
    if (route::RunningModule<scan::ReConstructionLightLineManager>() == nullptr) {
        // Without its calibration the reconstruction cannot parse a line:
        // its camera is left as it is and no parse thread is started.
        spdlog::error("job sync: the reconstruction does not run, its camera settings are not brought in");
        return;
    }
    auto& recon = *running;
    if (pass == 2) {
        if (!matrix_member) {
            return;
        }
        recon.SetTriggerSource(trigger.source.triggerSource);
        recon.SetTriggerDistance(trigger.encoder.spacing.value);
        recon.SetEncoderResolution(motion_resolution);
        if (!has_assist_sensors) {
            recon.SetTriggerSpace(fixed_trigger_space);
        }
        if (std::isfinite(fixed_frame_rate) && fixed_frame_rate > 0.0 &&
            fixed_frame_rate <= std::numeric_limits<std::uint32_t>::max()) {
            FPSUtlity::NotifyModuleFpsWithFps(true, static_cast<std::uint32_t>(std::ceil(fixed_frame_rate)));
        }
        return;
    }
    if (pass != 1) {
        return;
    }
    // A visitor sent without the layout leaves the module's own: an empty one
    // would make this sensor hand its profiles to an absent main sensor.
    if (layout_known) {
        recon.UpdateSensorLayout(layout);
    }
    if (!matrix_member) {
        recon.DisableCameraGlobalControl();
        return;
    }
    recon.SetScanMode(scan_model);
    recon.SetImageMode(image_model);
    recon.ImgLightLineParseThreadControlLogic();
    recon.SetSampleMethod(sample_method);
    recon.SetScanSolution(scan_solution);
    recon.SetCollectIntensity(collect_intensity);
    recon.SetMultiExposureIndensitySelIndex(intensity_index);
    if (has_assist_sensors) {
        if (auto* camera = route::RunningModule<CamearManager>()) {
            camera->SetMasterGroupId(std::get<3>(std::get<2>(layout)));
        }
    }
    recon.ChangeCameraCaptureModel();
    ApplyHdr();
    recon.SetExposureTime(exposures.exposure_times);
    recon.SetMultiExposureActiveIndex(exposures.multiple, exposures.pick_index);
    if (auto* camera = route::RunningModule<CamearManager>()) {
        camera->SetHDRParam24(hdr.t3 * 0.01, hdr.t2 * 0.01, hdr.t1 * 0.01);
    }
    recon.SetReversed(reversed);
    ApplyCameraImage();
    if (auto* manager = route::RunningModule<scan::ReConstructionLightLineManager>()) {
        manager->SetAlignmentParms(alignment);
    }
    ApplyTrigger();
    recon.SetPointCloudExternalTrigger(point_cloud_external_trigger ? 1u : 0u);
    recon.SetScanAdvanceMaterial(
        {advance_material.material, advance_material.spotThreshold, advance_material.spotWidthMax,
         advance_material.spotSelection, advance_material.analog, advance_material.digital,
         advance_material.sensitivity, advance_material.threshold, advance_material.spotWidthMin});
    if (auto* manager = route::RunningModule<scan::ReConstructionLightLineManager>()) {
        base_measure_area = manager->GetFactoryMeasuringArea();
        current_measure_area = manager->current_measuring_area_;
        y_offset = manager->alignment_y_extent_;
    }
    camera_image_size = recon.GetCameraImageSize();
    recon.SetFpgaParam();
    recon.UpdateFpgaAccProfileDataTemplate();
    recon.SetLaserMode(static_cast<std::uint32_t>(laser.laserMode));
    recon.SetLaserPower(laser.laserPower);
    recon.SetGain(gain);
    recon.SetExternSignalFilter(static_cast<std::uint32_t>(trigger.signal.filter));
    if (has_assist_sensors) {
        recon.EnableCameraGlobalControl();
    }
}

void ModulesVekLogicUtility::ApplyCameraImage() {
    // A device without a region of its own reads the head's whole measuring
    // area: a window an earlier job set does not stay.
    auto& recon = utility::Module<ReConstructionLightLineModule>::Instance();
    const route::CameraWindow window =
        camera_image_window_valid ? route::CameraWindow{camera_image_window[0], camera_image_window[1],
                                                        camera_image_window[2], camera_image_window[3]}
                                  : route::FullRangeCameraWindow();
    const auto mode =
        full_image ? ReConstructionLightLineModule::SubSampledImage : ReConstructionLightLineModule::RoiImage;
    if (!recon.SetCameraImageMode(mode, window)) {
        spdlog::error("job sync: the camera did not take the job's image mode and window");
    }
}

void ModulesVekLogicUtility::ApplyHdr() {
    auto* camera = route::RunningModule<CamearManager>();
    if (camera == nullptr) {
        return;
    }
    if (hdr.enable) {
        camera->SetSensingMode(CameraSDK::HDRSensing);
        camera->SetHDRParam(static_cast<CameraSDK::EKPosition>(hdr.kneePosition),
                            static_cast<std::uint16_t>(hdr.kneeValue));
    } else {
        camera->SetSensingMode(CameraSDK::LinearSensing);
    }
}

void ModulesVekLogicUtility::ApplyTrigger() {
    auto& recon = utility::Module<ReConstructionLightLineModule>::Instance();
    const TriggerCounts counts = TriggerCountsFor(trigger, motion_resolution);
    recon.SetTriSource(trigger.source.triggerSource);
    switch (trigger.source.triggerSource) {
        case 0: {
            const double rate = trigger.time.frameRate.value;
            std::uint64_t space =
                std::isfinite(rate) && rate > 0.0 ? CameraUtility::GetTriggerSpaceByFps(rate) : 0;
            recon.SetTriggerSpace(image_model ? CameraUtility::FixImageModelTriggerSpace(space) : space);
            // The external input that starts and stops a point cloud acts through the door control.
            recon.SetTriDoorControlEn(trigger.time.gate || point_cloud_external_trigger);
            break;
        }
        case 1:
            recon.SetTriggerSpace(counts.trigger_space);
            recon.SetTraceModel(trigger.encoder.traceMode);
            if (trigger.encoder.traceMode == 2) {
                recon.SetTraceReverseDistance(counts.reverse_distance);
            }
            recon.SetTriDoorControlEn(trigger.encoder.gate || point_cloud_external_trigger);
            break;
        case 2:
            recon.SetTriDelayStandard(trigger.external.delayUnit);
            recon.SetTriDelayValue(counts.delay_value);
            break;
        default:
            break;
    }
}

void ModulesVekLogicUtility::VekInPointCloudModule() {
    auto* running = route::RunningModule<PointCloudGenModule>();
    if (running == nullptr) {
        return;
    }
    auto& module = *running;
    if (layout_known) {
        module.UpdateSensorLayout(layout);
    }
    module.image_size_table_ = current_image_sizes;
    module.SwitchGeneration(scan_model == 2, module.point_cloud_frame_rate_);
    module.collect_intensity_ = collect_intensity;
    module.SetSurfaceGenType(surface_gen);
    module.SetPartDetectionInfo(part_detection);
    module.motion_speed_ = motion_speed;
    module.motion_resolution_ = motion_resolution;
    module.SetTriggerSrc(trigger);
    module.measurement_area_table_ = current_measure_areas;
    module.measuring_area_ = base_measure_area;
    module.uniform_ = sample_method == 1;
    if (matrix_member) {
        // A device without its exposure entry keeps the count it had.
        if (!exposures.exposure_times.empty()) {
            module.exposure_count_ = static_cast<std::uint32_t>(std::min<std::size_t>(
                exposures.exposure_times.size(), std::numeric_limits<std::uint32_t>::max()));
        }
        module.y_offset_table_ = y_offsets;
        module.alignment_table_ = alignment_table;
        module.x_spacing_ = scan_solution;
    }
    // The cloud under way was begun with the old job's settings.
    module.dirty_ = true;
    module.DirtyUpdate();
}

void ModulesVekLogicUtility::VekInMultiSyncModule() {
    auto* running = route::RunningModule<MultiSensorSyncModule>();
    if (running == nullptr) {
        return;
    }
    auto& module = *running;
    if (layout_known) {
        module.UpdateSensorLayoutInfo(matrix_member, layout);
    }
    module.SetScanMode(scan_model);
}

void ModulesVekLogicUtility::VekInBatchModule() {
    auto* running = route::RunningModule<BatchCmdModule>();
    if (running == nullptr) {
        return;
    }
    auto& module = *running;
    module.SetJobState(static_cast<std::uint32_t>(job_state));
    module.SetScanModel(static_cast<std::uint32_t>(scan_model));
    module.SetImageSource(active_device_id);
    // The tool the desktop program had selected belonged to the job before.
    module.SetActiveTool(std::string());
    module.UpdateRealtimeCmdGuard(0);
    module.SetAcceleratorFlags(accelerator_device, accelerator_joined);
    module.DirtyUpdate();
}

void ModulesVekLogicUtility::StateNotify() {
    if (layout_known && route::RunningModule<ActorManagerModule>() != nullptr) {
        route::NotifyHub(std::make_shared<SensorMatrixChangeNotify>(layout));
    }
}

std::uint32_t ModulesVekLogicUtility::ApplySeriesGainRange(setting::GainSettingRecord& entry,
                                                           const SeriesStrategy::GainRange& range) {
    constexpr auto kIntMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    const std::uint32_t minimum = std::min(range.minimum, kIntMax);
    const std::uint32_t maximum = std::max(minimum, std::min(range.maximum, kIntMax));
    entry.min = static_cast<std::int32_t>(minimum);
    entry.max = static_cast<std::int32_t>(maximum);
    entry.value = std::max(entry.value, entry.min);
    return static_cast<std::uint32_t>(entry.value);
}

std::uint64_t ModulesVekLogicUtility::SaturateToCount(double value) {
    const double kLimit = std::ldexp(1.0, 64);  // the first value that does not fit
    if (!(value > 0.0)) {
        return 0;  // negative and NaN
    }
    if (value >= kLimit) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(value);
}

ModulesVekLogicUtility::TriggerCounts ModulesVekLogicUtility::TriggerCountsFor(
    const setting::TriggerSourceSetting& trigger, double resolution) {
    if (!std::isfinite(resolution) || std::fabs(resolution) <= std::numeric_limits<double>::epsilon()) {
        resolution = 0.001;
    }
    TriggerCounts counts;
    switch (trigger.source.triggerSource) {
        case 1: {
            const double spacing = trigger.encoder.spacing.value;
            counts.trigger_space = SaturateToCount(spacing * 4.0 / resolution);
            const double distance =
                trigger.encoder.autoReverseDistance ? 3.0 * spacing : trigger.encoder.reverseDistance.value;
            counts.reverse_distance = SaturateToCount(distance / resolution);
            break;
        }
        case 2: {
            const double delay = trigger.external.delay.value;
            counts.delay_value =
                SaturateToCount(trigger.external.delayUnit != 0 ? delay / resolution : delay);
            break;
        }
        default:
            break;
    }
    return counts;
}

void ModulesVekLogicUtility::RebuildDataSources(const SensorLayoutInfoType& layout, bool matrixMember,
                                                setting::ProfileDisplaySetting& display) {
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
        if (!enabled) {
            continue;
        }
        if ((row == kTopRow || row == kBottomRow) && !FirstFlagOf(display, row)) {
            SetPair(display, row, true);
        }
        display.sensors.emplace_back(assistId, row, column, kShownAtStart);
    }
    if (display.top_enable && display.bottom_enable) {
        display.top_and_bottom_enable = display.top_and_bottom_show = true;
        display.top_show = false;
        display.bottom_show = false;
    }
}

}  // namespace Quorvane
