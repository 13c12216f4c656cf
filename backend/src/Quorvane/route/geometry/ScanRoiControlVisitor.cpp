/*
 * Carries out one region operation by visiting the core settings, the reconstruction module and
 * the point cloud generator in turn. The first settings visit checks the request and gathers
 * spacing and alignment, reconstruction sets the camera window and notes the resulting area, and
 * the second settings visit stores that outcome and answers the requester. The remaining visits
 * pass on trigger values and bring the generator in line with the settings. Between visits the
 * data lives in the visitor's members: pass_counter selects the step, stop ends the work, and
 * reported_ keeps the answer to a single one.
 */
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "common/scan/ScanCommonGuid.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

namespace Quorvane {
namespace {

using Area = setting::ActiveAreaSetting;
// Flattens the triples in order: index n is entry n % 3 of triple n / 3, so n = 7 reads
// triples[2][1]. WriteRegion uses the same mapping, which lets a region pass through an Area and
// come back with its values in place.
RoiRegion RegionOf(const Area& area) {
    RoiRegion region{};
    for (std::size_t n = 0; n < region.size(); ++n) {
        region[n] = area.triples[n / 3][n % 3].second;
    }
    return region;
}

// Writes only the second half of each pair. The flags in the first half keep what they held, which
// matters when the target is a record in the settings table.
void WriteRegion(Area& area, const RoiRegion& region) {
    for (std::size_t n = 0; n < region.size(); ++n) {
        area.triples[n / 3][n % 3].second = region[n];
    }
}

// The camera window (x start, z start, x field of view, range) of a region.
ReConstructionLightLineModule::Rectangle WindowOf(const RoiRegion& region) {
    // Multiplying by 3 picks entry 0 of a triple; entries 1 and 2 have no part in the camera
    // window.
    return {region[3 * Area::XStart], region[3 * Area::ZStart], region[3 * Area::XExtent],
            region[3 * Area::ZRange]};
}

// Empties the packet in place instead of replacing it, so other holders of the shared pointer keep
// looking at the same object. A null pointer is skipped.
template <class PacketT>
void ResetFrameRecord(const std::shared_ptr<PacketT>& packet) {
    if (packet) {
        packet->first = false;
        packet->second.first = 1;
        packet->second.second.clear();
    }
}

// Overwrites devices the target already lists and drops the others, so the target's set of devices
// never grows. Merging values for A and B into a table that holds only A changes A alone.
template <class Table>
void MergeExisting(const Table& from, Table& into) {
    for (const auto& [device, value] : from) {
        if (auto existing = into.find(device); existing != into.end()) {
            existing->second = value;
        }
    }
}

}  // namespace

// The pair of code and text tells the outcome: a refusal has a code and no text, a failure has
// code 0 and a text, and success has code 0 and an empty text. Inside the initializer, failure
// names the parameter, not the member.
ScanRoiControlNotify::ScanRoiControlNotify(std::string controlId, std::uint16_t refusalCode,
                                           std::string failure)
    : ControlStepNotify(CommonNotifyName::scan_roi_control_vek_finish_notify_, std::move(controlId)),
      refusal_code(refusalCode),
      failure(std::move(failure)) {}

RoiNeedAssistProcessNotify::RoiNeedAssistProcessNotify(std::string controlId)
    : ControlStepNotify(roi_need_assist_process_notify_, std::move(controlId)) {}

// The route begins at the core module. The requested region is provisional: for kApply the first
// visit replaces it with the completed values.
ScanRoiControlVisitor::ScanRoiControlVisitor(std::string controlId, bool hasAssistSensors,
                                             std::int32_t operationType, const RoiRegion& requested)
    : IModuleVisitor(EModuleTyp_Core),
      has_assist_sensors(hasAssistSensors),
      operation(operationType),
      region(requested),
      control_id_(std::move(controlId)) {}

// Returns an empty string when the region can be used, otherwise the reason it cannot.
// CoreFirstVisit adds that nothing changed, so this has to run before any settings are written.
std::string ScanRoiControlVisitor::RegionFault(const RoiRegion& region) {
    for (double value : region) {
        // The finite check has to come before the size check below, since NaN <= 0.0 is false and
        // a NaN extent would otherwise pass as a valid one.
        if (!std::isfinite(value)) {
            return "the region holds a value that is not a finite number";
        }
    }
    // A window without width or depth is no camera window.
    if (region[3 * Area::XExtent] <= 0.0 || region[3 * Area::ZRange] <= 0.0) {
        return "the region's field of view and measurement range must be above 0 mm";
    }
    return {};
}

// Sets new spacing limits, pulls the stored spacing into them and returns the spacing to use. With
// limits 0.05 to 0.17 and doubled set, the range becomes 0.10 to 0.34 and a stored 0.07 rises to
// 0.10. It takes the settings lock itself, so callers release theirs first.
double ScanRoiControlVisitor::RefreshPointSpacing(setting::CoreSettingManager& settings,
                                                  const std::string& ownDeviceId, double lower, double upper,
                                                  bool doubled) {
    const double factor = doubled ? 2.0 : 1.0;
    auto refresh = [&](setting::PointSpacingSetting& entry) {
        entry.limits = {lower * factor, upper * factor};
        // The upper limit is applied first and the lower one last, so the lower limit wins if the
        // two ever cross.
        entry.spacing = std::max(std::min(entry.spacing, entry.limits.second), entry.limits.first);
        return entry.spacing;
    };
    auto lock = settings.Lock();
    // With matrix editing enabled for the own device, only that device's entry is refreshed, and
    // it is created if absent. The other devices keep their limits and spacing.
    const auto own = settings.MatrixEditTable.find(ownDeviceId);
    if (own != settings.MatrixEditTable.end() && own->second.enabled) {
        return refresh(settings.PointSpacingTable[ownDeviceId]);
    }
    // Stays the result when the table is empty; otherwise the entry visited last supplies it.
    double spacing = 0.05;
    for (auto& [device, entry] : settings.PointSpacingTable) {
        spacing = refresh(entry);
    }
    return spacing;
}

// Runs the step that belongs to the current module and pass. An exception from a step becomes a
// failure answer, so the requester still hears of it and the later visits are skipped.
void ScanRoiControlVisitor::PreUpdate() {
    if (stop) {
        return;
    }
    try {
        switch (cur_module_) {
            case EModuleTyp_Core:
                if (pass_counter == 0) {
                    CoreFirstVisit();
                } else if (pass_counter == 1) {
                    CoreSecondVisit();
                } else {
                    CoreThirdVisit();
                }
                break;
            case EModuleTyp_ReConstruction:
                ReconstructionStep();
                break;
            case EModuleTyp_PointCloudGen:
                PointCloudStep();
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

// Picks the next module from the current one and the counter, which ReconstructionStep raises.
// Starting at 0 the path is core (0), reconstruction (raises to 1), core (1), reconstruction
// (raises to 2), core (2), point cloud, then none. Changing where the counter moves changes this
// path.
EModuleTyp ScanRoiControlVisitor::GetNexVekModule() {
    if (stop) {
        return EModuleTyp_None;
    }
    switch (cur_module_) {
        case EModuleTyp_Core:
            return pass_counter == 2 ? EModuleTyp_PointCloudGen : EModuleTyp_ReConstruction;
        case EModuleTyp_ReConstruction:
            return pass_counter == 1 || pass_counter == 2 ? EModuleTyp_Core : EModuleTyp_None;
        default:
            return EModuleTyp_None;
    }
}

// Covers a visitor that is discarded before its path is complete. With no ending reached and no
// stop, the requester is told of a failure; in the other cases Report sends whatever is still
// unsent, and does nothing if an answer has gone out.
void ScanRoiControlVisitor::OnDropped() {
    if (ending_ == Ending::None && !stop) {
        Fail("the region did not reach every module");
        return;
    }
    stop = true;
    Report();
}

// Called on both the first and the second core visit, so the finishing work uses the device ids as
// they are by then. The application lock is released before the settings are asked for the active
// device.
void ScanRoiControlVisitor::ReadDeviceIds() {
    auto& application = utility::Module<APPSettingManager>::Instance();
    {
        auto lock = application.Lock();
        own_device_id = application.device_id_;
    }
    active_device_id = utility::Module<setting::CoreSettingManager>::Instance().ActiveDevice();
    active_is_own = active_device_id == own_device_id;
}

void ScanRoiControlVisitor::CoreFirstVisit() {
    ReadDeviceIds();
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    // This test relies on kFullArea being the lowest and kFullImage the highest operation value.
    // It comes before the first write, so an unknown operation leaves the settings alone.
    if (operation < kFullArea || operation > kFullImage) {
        Fail("region operation " + std::to_string(operation) + " is not one of 1 to 5; nothing changed");
        return;
    }
    if (operation == kApply) {
        if (const std::string fault = RegionFault(region); !fault.empty()) {
            Fail(fault + "; nothing changed");
            return;
        }
    }
    setting::MeasurementAreaSetting fullArea{};
    std::int32_t scanMode = 0;
    {
        auto lock = settings.Lock();
        Area& record = settings.ActiveAreaTable[active_device_id];
        record.mode = operation;
        // Only the flag of entry 0 in each triple is set here: true for a full area operation,
        // false for any other.
        for (auto& triple : record.triples) {
            triple[0].first = operation == kFullArea;
        }
        // A device without a full area checks against one of zero size.
        if (const auto full = settings.FullAreaTable.find(active_device_id);
            full != settings.FullAreaTable.end()) {
            fullArea = full->second;
        }
        scanMode = settings.ScanModel;
    }
    // The requested values are checked against the full area and may be completed in place.
    // Reading them back into region makes the camera window and the stored record use the
    // completed values rather than the raw request. A nonzero code ends the work as a refusal.
    if (operation == kApply) {
        Area requested;
        WriteRegion(requested, region);
        const std::int32_t code = CameraUtility::SupplementRoiValues(fullArea, requested);
        if (code != 0) {
            Refuse(static_cast<std::uint16_t>(code));
            return;
        }
        region = RegionOf(requested);
    }
    // The full image needs neither spacing nor alignment, so the visit ends here. The project is
    // marked first because the record's mode has already been written.
    if (operation == kFullImage) {
        route::MarkProjectUnsaved();
        // Only a sensor measuring alone in image mode shows its full image.
        if (scanMode != 0 || has_assist_sensors) {
            Fail("the full image is shown only on a single sensor in image mode");
        }
        return;
    }
    auto& application = utility::Module<APPSettingManager>::Instance();
    // Both starting values are replaced under the lock below.
    double lower = 0.05;
    double upper = 0.17;
    {
        auto lock = application.Lock();
        lower = application.point_space_min_;
        upper = application.point_space_max_;
        // A full area operation works with the application's spacing; the other operations use
        // cur_point_space, which is worked out further down.
        if (operation == kFullArea) {
            init_point_space = application.point_space_value_;
        }
    }
    {
        auto lock = settings.Lock();
        const auto sampling = settings.SubSamplingTable.find(active_device_id);
        // A device without an entry counts as not sub-sampled.
        sub_sampling = sampling != settings.SubSamplingTable.end() && sampling->second.enabled;
        alignment.clear();
        for (const auto& [device, values] : settings.SensorTransformationTable) {
            alignment[device] = values;
        }
        if (operation == kStoredRegion) {
            Area& record = settings.ActiveAreaTable[active_device_id];
            record.mode = 0;
            // Only entry 0 of each triple is copied, to indexes 0, 3, 6 and 9. The rest stay zero,
            // which is enough because WindowOf reads multiples of 3 only.
            stored_region = {};
            for (std::size_t triple = 0; triple < 4; ++triple) {
                stored_region[3 * triple] = record.triples[triple][0].second;
            }
            stored_region_valid = record.flags.first;
        }
    }
    // Runs after the settings lock above is released, as RefreshPointSpacing locks again. Only the
    // stored region can bring doubled limits, since kApply and kReset leave sub-sampling.
    if (operation == kStoredRegion) {
        cur_point_space = RefreshPointSpacing(settings, own_device_id, lower, upper, sub_sampling);
    } else if (operation == kApply || operation == kReset) {
        cur_point_space = RefreshPointSpacing(settings, own_device_id, lower, upper, false);
    }
    route::MarkProjectUnsaved();
}

// Serves two visits: pass 0 sets the camera and notes what it yields, and pass 1 hands over the
// trigger values that FinishProcedureB worked out in between.
void ScanRoiControlVisitor::ReconstructionStep() {
    // Raised before any early return. Were it still 0 afterwards, GetNexVekModule would return
    // none and the second core visit would not take place.
    const std::int32_t pass = pass_counter++;
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr || !recon->IsReconstructionReady()) {
        return;
    }
    // The full image has nothing to store in the tables, so success is reported here and the
    // remaining visits are skipped.
    if (operation == kFullImage) {
        if (!recon->SetCameraFullImageMode()) {
            Fail("the camera did not switch to its full image");
            return;
        }
        ending_ = Ending::Finished;
        stop = true;
        Report();
        return;
    }
    // The own camera takes part when it is the active device, or when the active device is
    // sub-sampled. Otherwise this visitor leaves the camera alone and records no values for it.
    const bool ownCamera = active_is_own || sub_sampling;
    if (pass == 0 && ownCamera) {
        auto& manager = utility::Module<scan::ReConstructionLightLineManager>::Instance();
        recon->SetScanSolution(operation == kFullArea ? init_point_space : cur_point_space);
        auto mode = ReConstructionLightLineModule::RoiImage;
        ReConstructionLightLineModule::Rectangle window;
        // Full area and reset both return to the factory measuring area, converted to a region.
        // The stored region and kApply use the values prepared on the first core visit.
        if (operation == kFullArea || operation == kReset) {
            window =
                WindowOf(RegionOf(CameraUtility::GetROIValuesByMesausr(manager.GetFactoryMeasuringArea())));
        } else if (operation == kStoredRegion) {
            if (sub_sampling) {
                mode = ReConstructionLightLineModule::SubSampledImage;
            }
            window = WindowOf(stored_region);
        } else {
            window = WindowOf(region);
        }
        if (!recon->SetCameraImageMode(mode, window)) {
            Fail("the camera did not take the region's window");
            return;
        }
        // A default alignment is used for the full area, and also when the own device has no
        // entry.
        setting::SensorTransformationSetting ownAlignment{};
        if (operation != kFullArea) {
            if (const auto entry = alignment.find(own_device_id); entry != alignment.end()) {
                ownAlignment = entry->second;
            }
        }
        manager.SetAlignmentParms(ownAlignment);
        recon->SetFpgaParam();
        if (operation == kApply || operation == kReset) {
            // The frames half assembled for the old window start afresh.
            auto& frames = recon->GetRunTimeMat();
            ResetFrameRecord(frames.light_line_packet);
            ResetFrameRecord(frames.fpga_light_line_packet);
        }
        // Taken only after the window, alignment and FPGA parameters are set. The values wait in
        // the visitor until MergeIntoSettings copies them to the tables on the next core visit.
        measurement_areas[own_device_id] = manager.current_measuring_area_;
        y_offsets[own_device_id] = manager.alignment_y_extent_;
        image_sizes[own_device_id] = recon->GetCameraImageSize();
    } else if (pass == 1 && (operation == kApply || operation == kReset) && ownCamera) {
        // With assist sensors the spacing is not set here; Report sends it on with the frame rate
        // in the adjustment notification.
        if (!has_assist_sensors) {
            recon->SetTriggerSpace(trigger_spacing);
        }
        // If no whole rate can be derived, the modules are not notified. The region still counts
        // as applied, since its answer went out on the core visit before this one.
        if (const auto rate = route::WholeFrameRate(frame_rate)) {
            FPSUtlity::NotifyModuleFpsWithFps(true, *rate);
        } else {
            spdlog::error("region: no frame rate follows ({}); the modules keep theirs", frame_rate);
        }
    }
}

void ScanRoiControlVisitor::CoreSecondVisit() {
    ReadDeviceIds();
    if (has_assist_sensors) {
        auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
        // Showing the full area with several sensors switches off the combined views and leaves
        // only the active sensor's profile visible. The lock is released before the frontend is
        // told to refresh.
        if (operation == kFullArea) {
            auto lock = settings.Lock();
            auto& display = settings.ProfileDisplay;
            display.top_show = false;
            display.bottom_show = false;
            display.top_and_bottom_show = false;
            for (auto& sensor : display.sensors) {
                std::get<3>(sensor) = std::get<0>(sensor) == active_device_id;
            }
        }
        if (auto* frontend = route::RunningModule<FrontendProject>()) {
            frontend->FlushProfileShowControlInfo();
        }
    }
    // A full image request can get here if reconstruction was not ready. It matches neither
    // procedure, so its ending stays None and nothing is reported yet.
    if (operation == kFullArea || operation == kStoredRegion) {
        FinishProcedureA();
    } else if (operation == kApply || operation == kReset) {
        FinishProcedureB();
    }
    // The region stands once the settings hold it; the desktop hears so now.
    if (ending_ != Ending::None) {
        Report();
    }
    route::MarkProjectUnsaved();
}

// Reloads the spacing, alignment, areas, image sizes and offsets from the settings. The generator
// thus receives the tables' content for all devices, not just the own camera's values gathered
// earlier.
void ScanRoiControlVisitor::CoreThirdVisit() {
    // PreUpdate comes here for any counter other than 0 and 1. Pinning it to 2 makes
    // GetNexVekModule go on to the point cloud.
    pass_counter = 2;
    auto& application = utility::Module<APPSettingManager>::Instance();
    double lower = 0.05;
    double upper = 0.17;
    {
        auto lock = application.Lock();
        lower = application.point_space_min_;
        upper = application.point_space_max_;
        init_point_space = application.point_space_value_;
    }
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    {
        auto lock = settings.Lock();
        alignment.clear();
        for (const auto& [device, values] : settings.SensorTransformationTable) {
            alignment[device] = values;
        }
        const auto sampling = settings.SubSamplingTable.find(active_device_id);
        sub_sampling = sampling != settings.SubSamplingTable.end() && sampling->second.enabled;
        measurement_areas =
            RoiAreaTable(settings.MeasurementAreaTable.begin(), settings.MeasurementAreaTable.end());
        image_sizes =
            RoiImageSizeTable(settings.CurrentImageSizeTable.begin(), settings.CurrentImageSizeTable.end());
    }
    // sub_sampling was read again just above, so once a region has been applied and the flag
    // cleared, the limits return to their single width.
    cur_point_space = RefreshPointSpacing(settings, own_device_id, lower, upper, sub_sampling);
    // If this module is not running, y_offsets keeps the values from the reconstruction visit.
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        y_offsets = RoiYOffsetTable(coreSettings->YOffsetTable.begin(), coreSettings->YOffsetTable.end());
    }
    route::MarkProjectUnsaved();
}

// Both finishing procedures call this first, because they read the own device's area, and
// FinishProcedureB its image size, back from these tables. Devices without an entry are not added.
void ScanRoiControlVisitor::MergeIntoSettings() {
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    {
        auto lock = settings.Lock();
        MergeExisting(measurement_areas, settings.MeasurementAreaTable);
        MergeExisting(image_sizes, settings.CurrentImageSizeTable);
    }
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        std::map<std::string, double>& table = coreSettings->YOffsetTable;
        for (const auto& [device, offset] : y_offsets) {
            if (auto existing = table.find(device); existing != table.end()) {
                existing->second = offset;
            }
        }
    }
}

// Records the region for kApply or kReset. The flag in flags.first marks an applied region and is
// what a later kStoredRegion reads into stored_region_valid.
void ScanRoiControlVisitor::StoreRegionRecord() {
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    auto lock = settings.Lock();
    Area& record = settings.ActiveAreaTable[active_device_id];
    record.mode = 0;
    if (operation == kApply) {
        WriteRegion(record, region);
        record.flags.first = true;
        return;
    }
    // A reset stores the full area as the region. Without a full area entry the old values remain,
    // but the flag is still cleared.
    const auto full = settings.FullAreaTable.find(active_device_id);
    if (full != settings.FullAreaTable.end()) {
        WriteRegion(record, RegionOf(CameraUtility::GetROIValuesByMesausr(full->second)));
    }
    record.flags.first = false;
}

// Finishes the full area and stored region operations, which change the main measurement area but
// neither the region record nor the trigger settings. With assist sensors and no results from them
// yet, it asks for those instead of finishing.
void ScanRoiControlVisitor::FinishProcedureA() {
    MergeIntoSettings();
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    if (!has_assist_sensors) {
        {
            auto lock = settings.Lock();
            const auto own = settings.MeasurementAreaTable.find(own_device_id);
            if (own != settings.MeasurementAreaTable.end()) {
                settings.MainMeasurementArea.second = own->second;
            }
        }
        // Called after the block above has released the settings lock.
        settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
        ending_ = Ending::Finished;
    } else if (assist_results_present) {
        const auto combined = CameraUtility::CalMultiSensorMainCombinedMeasure();
        auto lock = settings.Lock();
        settings.MainMeasurementArea.second = combined;
        ending_ = Ending::Finished;
    } else {
        AskForAssists();
    }
}

// Finishes kApply and kReset. Beyond the main area it stores the region record, ends sub-sampling
// and derives new trigger values from the new window, so the steps build on one another and their
// order matters.
void ScanRoiControlVisitor::FinishProcedureB() {
    MergeIntoSettings();
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    if (!has_assist_sensors) {
        StoreRegionRecord();
        // Remains 0 if the own device has no image size entry.
        std::int32_t imageHeight = 0;
        {
            auto lock = settings.Lock();
            // Only the table entry is cleared. The member sub_sampling keeps its value, so the
            // second reconstruction visit still counts the own camera as taking part.
            settings.SubSamplingTable[active_device_id].enabled = false;
            const auto own = settings.MeasurementAreaTable.find(own_device_id);
            if (own != settings.MeasurementAreaTable.end()) {
                settings.MainMeasurementArea.second = own->second;
            }
            if (const auto size = settings.CurrentImageSizeTable.find(own_device_id);
                size != settings.CurrentImageSizeTable.end()) {
                imageHeight = size->second.second;
            }
        }
        settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
        const auto exposures = CameraUtility::GetExposureTimesByCoreSettingStructor(own_device_id);
        const float limit = CameraUtility::CalSingleSensorTriggerFPS(exposures, imageHeight, true);
        {
            auto lock = settings.Lock();
            auto& trigger = settings.TriggerSource;
            // A window the camera cannot time leaves the rates as they were.
            if (std::isfinite(limit) && limit > 0.0f) {
                // The limit becomes the maximum of both trigger kinds, while the time trigger's
                // chosen rate is only ever lowered: 500 with a limit of 320 becomes 320, and 200
                // stays 200.
                trigger.source.maxFrameRate = limit;
                trigger.time.frameRate.max = limit;
                trigger.time.frameRate.value = std::min(trigger.time.frameRate.value, limit);
            }
        }
        // Computed after the new rates are stored and with the lock released. The spacing and the
        // rate chosen below are used on the second reconstruction visit.
        trigger_spacing = CameraUtility::CalcTriggerSpaceByTriggerMode();
        {
            auto lock = settings.Lock();
            const auto& trigger = settings.TriggerSource;
            frame_rate = trigger.source.triggerSource != 0 ? trigger.source.maxFrameRate
                                                           : trigger.time.frameRate.value;
        }
        if (auto* core = route::RunningModule<CoreModule>()) {
            core->ResetCurrentFrame();
        }
        ending_ = Ending::Finished;
    } else if (assist_results_present) {
        StoreRegionRecord();
        {
            auto lock = settings.Lock();
            const auto sampling = settings.SubSamplingTable.find(active_device_id);
            // The flag is read before the loop below clears it for all devices, so the member
            // still tells whether sub-sampling was in use.
            sub_sampling = sampling != settings.SubSamplingTable.end() && sampling->second.enabled;
            if (sub_sampling) {
                for (auto& [device, entry] : settings.SubSamplingTable) {
                    entry.enabled = false;
                }
            }
        }
        const auto combined = CameraUtility::CalMultiSensorMainCombinedMeasure();
        {
            auto lock = settings.Lock();
            settings.MainMeasurementArea.second = combined;
        }
        settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
        std::tie(frame_rate, trigger_spacing) = CameraUtility::FixTriggerSettingsByScanMode();
        // If this module is not running, the group list and the minimum distance keep their
        // earlier values.
        if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
            auto lock = coreSettings->Lock();
            group_config = coreSettings->MasterGroupList;
            frame_distance = coreSettings->MinTriggerSpace;
        }
        if (auto* core = route::RunningModule<CoreModule>()) {
            core->ResetCurrentFrame();
        }
        // This ending makes Report send a frame rate adjustment request in place of the plain
        // finish notification.
        ending_ = Ending::AdjustFrameRate;
    } else {
        AskForAssists();
    }
}

// Hands the work over with the values gathered so far. Setting reported_ matters as much as stop:
// ending_ is still None, so without it a later OnDropped would have Report send a failure as well.
void ScanRoiControlVisitor::AskForAssists() {
    stop = true;
    reported_ = true;
    auto notify = std::make_shared<RoiNeedAssistProcessNotify>(control_id_);
    notify->active_device_id = active_device_id;
    notify->sub_sampling = sub_sampling;
    notify->alignment = alignment;
    notify->init_point_space = init_point_space;
    notify->cur_point_space = cur_point_space;
    notify->stored_region = stored_region;
    notify->stored_region_valid = stored_region_valid;
    notify->loop_count = 0;
    route::NotifyHub(std::move(notify));
}

// Copies the collected values to the generator, then ends the route. Spacing, alignment and
// offsets are compared first, so equal values do not raise dirty_.
void ScanRoiControlVisitor::PointCloudStep() {
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        const double spacing = operation == kFullArea ? init_point_space : cur_point_space;
        if (spacing != generator->x_spacing_) {
            generator->x_spacing_ = spacing;
            generator->dirty_ = true;
        }
        if (generator->alignment_table_ != alignment) {
            generator->alignment_table_ = alignment;
            generator->dirty_ = true;
        }
        if (generator->measurement_area_table_ != measurement_areas) {
            generator->measurement_area_table_ = measurement_areas;
        }
        if (generator->y_offset_table_ != y_offsets) {
            generator->y_offset_table_ = y_offsets;
            generator->dirty_ = true;
        }
        generator->image_size_table_ = image_sizes;
        generator->DirtyUpdate();
    }
    stop = true;
    // Usually does nothing, as the second core visit has answered. It matters when no ending was
    // reached, such as a full image request that never found reconstruction ready; Report then
    // sends a failure.
    Report();
}

// Used only on the first core visit, before any answer can have been sent, so reported_ needs no
// check.
void ScanRoiControlVisitor::Refuse(std::uint16_t code) {
    stop = true;
    reported_ = true;
    route::NotifyHub(std::make_shared<ScanRoiControlNotify>(control_id_, code, std::string()));
}

// Stops the work and tells the requester why, but only if nothing has been sent yet. A failure
// after the answer, for instance on the third core visit, goes to the log alone.
void ScanRoiControlVisitor::Fail(std::string failure) {
    stop = true;
    if (reported_) {
        spdlog::error("region: {}", failure);
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<ScanRoiControlNotify>(control_id_, 0, std::move(failure)));
}

// Sends the answer that fits the ending, at most once however often it is called. The second core
// visit, the point cloud step and OnDropped can all reach it for the same request.
void ScanRoiControlVisitor::Report() {
    if (reported_) {
        return;
    }
    if (ending_ == Ending::AdjustFrameRate) {
        reported_ = true;
        // The master takes the low 32 bits of the spacing.
        auto notify = std::make_shared<MultiSensorNeedAdjustFpsNotify>(
            static_cast<std::uint32_t>(trigger_spacing), frame_rate);
        notify->group_config = group_config;
        notify->frame_distance = frame_distance;
        route::NotifyHub(std::move(notify));
        return;
    }
    if (ending_ == Ending::Finished) {
        reported_ = true;
        route::NotifyHub(std::make_shared<ScanRoiControlNotify>(control_id_, 0, std::string()));
        return;
    }
    // reported_ is still false at this point, so Fail sends the message and sets the flag itself.
    Fail("the region work ended before it was applied");
}

}  // namespace Quorvane
