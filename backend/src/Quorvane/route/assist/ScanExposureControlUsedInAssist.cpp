/*
 * Applies a forwarded exposure in two halves: StartWork checks the command and its frame rate and
 * posts a visitor, and the visitor does the work once it is walked through the reconstruction
 * module. The visitor then sends the hub one notice, whose text is empty on success and otherwise
 * holds the reason of the failure. The notice carries the identity of the control that posted the
 * visitor, so a late notice is not taken for that of a newer control.
 */
#include "Quorvane/route/assist/ScanExposureControlUsedInAssist.h"

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

#include <exception>

namespace Quorvane {
namespace {

// Capture stays off only while the camera takes its settings, whatever
// happens in between.
class DataCaptureOff {
public:
    explicit DataCaptureOff(ReConstructionLightLineModule& recon) : recon_(recon) {
        recon_.DisableDataCapture();
    }
    ~DataCaptureOff() { recon_.EnableDataCapture(); }
    DataCaptureOff(const DataCaptureOff&) = delete;
    DataCaptureOff& operator=(const DataCaptureOff&) = delete;

private:
    ReConstructionLightLineModule& recon_;
};

}  // namespace

ScanExposureAssistVekVisitor::ScanExposureAssistVekVisitor(
    std::shared_ptr<command::ScanExposureForAssistCmd> cmd, std::string ownDeviceId, std::uint32_t moduleFps,
    std::string controlId)
    : IModuleVisitor(EModuleTyp_ReConstruction),
      command_(std::move(cmd)),
      own_device_id_(std::move(ownDeviceId)),
      module_fps_(moduleFps),
      control_id_(std::move(controlId)) {}

// Once a result has gone out, a further walk does nothing, so the exposure is not applied twice.
void ScanExposureAssistVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_ReConstruction || reported_) {
        return;
    }
    std::string failure;
    // A thrown std::exception becomes the failure text, so the waiting control still gets its
    // notice.
    try {
        failure = Apply();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Report(std::move(failure));
}

std::string ScanExposureAssistVekVisitor::Apply() {
    if (!command_) {
        return "no exposure to apply";
    }
    if (own_device_id_ == command_->active_device_id) {
        auto* recon = route::RunningModule<ReConstructionLightLineModule>();
        // This return also skips the frame rate notice below.
        if (recon == nullptr) {
            return "the camera of sensor " + own_device_id_ + " does not run";
        }
        // Capture restarts at the end of this block, after the batch is closed and the buffer
        // cleared, and also when a setter throws.
        DataCaptureOff captureOff(*recon);
        recon->BeginCameraBatchSetting();
        recon->SetExposureTime(command_->exposure_time);
        recon->SetMultiExposureActiveIndex(command_->multi_exposure_active_index_enable,
                                           command_->multi_exposure_active_index);
        // A negative gain wraps: -2 becomes 4294967294.
        recon->SetGain(static_cast<std::uint32_t>(command_->gain_setting));
        recon->EndCameraBatchSetting(true);
        recon->ClearCacheBuffer();
        applied_to_camera = true;
    }
    FPSUtlity::NotifyModuleFpsWithFps(false, module_fps_);
    return {};
}

void ScanExposureAssistVekVisitor::OnDropped() {
    Report("the exposure did not reach the reconstruction module");
}

void ScanExposureAssistVekVisitor::Report(std::string failure) {
    // The first result is final: a drop after a finished walk sends nothing more.
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<AssistStepNotify>(
        route::ScanExposureControlUsedInAssist::scan_exposure_assist_vek_notify_, control_id_,
        std::move(failure)));
}

namespace route {

const std::string ScanExposureControlUsedInAssist::scan_exposure_assist_vek_notify_ =
    "98485542-7465-4EAA-A952-EDD3A71430BC";

ScanExposureControlUsedInAssist::ScanExposureControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, scan_exposure_assist_vek_notify_) {}

std::string ScanExposureControlUsedInAssist::StartWork() {
    auto exposure = std::dynamic_pointer_cast<command::ScanExposureForAssistCmd>(command);
    if (!exposure) {
        return "the forwarded command is not an exposure";
    }
    // The fraction is cut off, so 250.7 gives 250; a negative, non-finite or too large rate gives
    // no value.
    const auto fps = ModuleFps(exposure->module_fps);
    if (!fps) {
        return "the forwarded frame rate " + std::to_string(exposure->module_fps) + " is out of range";
    }
    PostVisitor(
        std::make_shared<ScanExposureAssistVekVisitor>(exposure, own_device_id, *fps, ControlIdentity()));
    return {};
}

}  // namespace route
}  // namespace Quorvane
