/*
 * Takes the forwarded scan settings through two modules in a fixed order, reconstruction first and
 * batch second, and then answers the main sensor. The reconstruction pass leaves the scan model,
 * measuring area, image size and y offset in the visitor's members, and the batch pass builds its
 * settings and answer from them, so the two cannot be swapped.
 */
#include "Quorvane/route/assist/AssistScanParamsVisitor.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

#include <algorithm>
#include <limits>

namespace Quorvane::route {
namespace {

const char* const kAssistSettingNotifyGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";
constexpr std::uint8_t kSingleExposure = 0;
constexpr std::uint8_t kMultipleExposure = 1;

// The main sensor's values are taken as they come, converted as the
// modules take them.
std::uint32_t AsUnsigned(std::int32_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

AssistAllScanParamsVistor::AssistAllScanParamsVistor(
    std::shared_ptr<command::ScanAllParamsSyncForAssistCmd> forwarded)
    : IModuleVisitor(EModuleTyp_ReConstruction), command(std::move(forwarded)) {}

EModuleTyp AssistAllScanParamsVistor::GetNexVekModule() {
    // Any module other than reconstruction gives None, so the route ends after the batch module.
    return cur_module_ == EModuleTyp_ReConstruction ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

void AssistAllScanParamsVistor::PreUpdate() {
    // Without a command neither module is touched and no answer is sent, although the visitor
    // still passes through both.
    if (!command) {
        return;
    }
    if (cur_module_ == EModuleTyp_ReConstruction) {
        ApplyInReconstruction();
    } else if (cur_module_ == EModuleTyp_BatchCmd) {
        AnswerFromBatch();
    }
}

std::vector<std::uint64_t> AssistAllScanParamsVistor::ExposureList(
    const command::AssistSensorScanSettings& settings) {
    // Stays empty for a mode other than the two known ones, and for multiple exposure with no
    // active slot. With active flags 1, 0, 1, 0, 0 and values 100, 200, 300, 400, 500 the list
    // becomes 100, 300.
    std::vector<std::uint64_t> exposures;
    if (settings.exposure_mode == kSingleExposure) {
        exposures.push_back(static_cast<std::uint64_t>(settings.exposure_single_value));
    } else if (settings.exposure_mode == kMultipleExposure) {
        for (std::size_t i = 0; i < settings.exposure_active.size(); ++i) {
            if (settings.exposure_active[i]) {
                exposures.push_back(static_cast<std::uint64_t>(settings.exposure_value[i]));
            }
        }
    }
    return exposures;
}

void AssistAllScanParamsVistor::ApplyInReconstruction() {
    auto& recon = utility::Module<ReConstructionLightLineModule>::Instance();
    // The early return leaves scan_model at its initial 1 and the readings at zero, and
    // AnswerFromBatch then works with exactly these values.
    if (!command->own_entry_found) {
        recon.SetMatrixEditEnabled(false);
        recon.DisableCameraGlobalControl();
        return;
    }
    const command::AssistSensorScanSettings& settings = command->settings;
    scan_model = settings.scan_model;
    recon.SetScanMode(scan_model);
    // Scan model 0 switches image mode on here and image collection on in the camera below; any
    // other model switches both off, so the two flags must follow the same test.
    recon.SetImageMode(scan_model == 0);
    auto* camera = RunningModule<CamearManager>();
    // The camera and, further down, the manager may be absent. Their settings are then skipped
    // while the rest still apply, and without the manager the answer reports a zero area and y
    // offset.
    if (camera) {
        camera->image_collect_.store(scan_model == 0, std::memory_order_seq_cst);
    }
    recon.ImgLightLineParseThreadControlLogic();
    recon.SetSampleMethod(settings.sample_method);
    recon.SetScanSolution(settings.point_spacing);
    recon.ChangeCameraCaptureModel();
    if (camera) {
        camera->SetMasterGroupId(AsUnsigned(settings.matrix_bank));
    }
    recon.SetCameraImageMode(settings.sub_sampling ? ReConstructionLightLineModule::SubSampledImage
                                                   : ReConstructionLightLineModule::RoiImage,
                             CameraWindowFor(settings, FullRangeCameraWindow()));
    recon.SetExposureTime(ExposureList(settings));
    recon.SetScanAdvanceMaterial({settings.material_type, settings.spot_threshold, settings.spot_width_max,
                                  settings.spot_selection, settings.camera_gain_analog,
                                  settings.camera_gain_digital, settings.dynamic_exposure_sensitivity,
                                  settings.dynamic_exposure_threshold, settings.spot_width_min});
    recon.SetMatrixPlace(AsUnsigned(settings.matrix_row_index), AsUnsigned(settings.matrix_column_index),
                         settings.matrix_is_enabled);
    recon.SetReversed(settings.matrix_is_reversed);
    const auto& alignment = settings.alignment;
    auto* manager = RunningModule<scan::ReConstructionLightLineManager>();
    if (manager) {
        manager->SetAlignmentParms({alignment.x_trans, alignment.y_trans, alignment.z_trans,
                                    alignment.x_angle, alignment.y_angle, alignment.z_angle});
    }
    recon.SetFpgaParam();
    if (manager) {
        // Read only after the window, the alignment and SetFpgaParam have gone in, so that the
        // answer describes the new settings and not the previous ones.
        current_measure = manager->current_measuring_area_;
        y_offset = manager->alignment_y_extent_;
    }
    const auto [width, height] = recon.GetCameraImageSize();
    cur_img_width = AsUnsigned(width);
    cur_img_height = AsUnsigned(height);
    recon.SetLaserMode(settings.laser_mode);
    recon.SetLaserPower(settings.laser_power);
    recon.SetGain(AsUnsigned(settings.current_gain));
    recon.SetCollectIntensity(settings.is_brightness_collect);
    // Counterpart of the disable in the branch without an own entry: a sensor left out of an
    // earlier command gets its camera control back here, once its other settings are in.
    recon.EnableCameraGlobalControl();
}

AssistAllScanParamsVistor::Window AssistAllScanParamsVistor::CameraWindowFor(
    const command::AssistSensorScanSettings& settings, const Window& fullRange) {
    // Without a region the sensor reads its head's whole area, as the main
    // sensor does.
    if (!settings.active_area_valid) {
        return fullRange;
    }
    // Active area: x extent, z range, x start, z start, each (current, minimum, maximum).
    const auto& area = settings.active_area;
    // Picks the current value of each triple and puts the starts before the extents. With x extent
    // 40, z range 30, x start -20 and z start 15 as current values, the window is {-20, 15, 40,
    // 30}.
    return {area[6], area[9], area[0], area[3]};
}

std::string AssistAllScanParamsVistor::AnswerText() const {
    return AssistInfoText::WriteCurrent(current_measure, cur_img_width, cur_img_height, y_offset);
}

void AssistAllScanParamsVistor::AnswerFromBatch() {
    auto& batch = utility::Module<BatchCmdModule>::Instance();
    batch.SetImageSource(command->settings.active_device_id);
    batch.SetScanModel(AsUnsigned(scan_model));
    batch.DirtyUpdate();
    auto answer = MakeCommandAs<command::AssistSettingNotifyCmd>(kAssistSettingNotifyGuid);
    if (!answer) {
        return;
    }
    answer->feed_back_cmd_guid = command->guid;
    answer->feed_back_cmd_run_time_guid = command->run_time_guid;
    answer->device_id = command->own_device_id;
    answer->ext_str = AnswerText();
    const std::string text = CommandToText(*answer);
    // An empty text is not sent, so the main sensor then gets no answer from this visitor.
    if (!text.empty()) {
        SendToMainBackend(text);
    }
}

}  // namespace Quorvane::route
