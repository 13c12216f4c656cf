/*
 * Carries a save or restore request from the desktop program through the sensor's modules as a
 * chain of posted visitors. The control checks the request and posts a visitor to the core module,
 * whose notice brings the result back into UpdateControlLogic. After a restore in a layout with
 * assist sensors, the control also waits for their reboot answers before it finishes. The reply
 * visitor then sends the snapshot list and, after a restore, posts the reboot visitor, so this
 * sensor's own reboot starts behind its answer. Notices carry the control's run-time GUID, which
 * ties them to the request that caused them.
 */
#include "Quorvane/route/job_system/SaveCurrentJobControl.h"

#include "Quorvane/command/JobCmds.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "common/runtime/DevicePlatform.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

const char* const kSaveCurrentJobCmdGuid = "F91F58DA-563B-4F90-B44D-D00A5D941EE6";
const char* const kRebootForAssistGuid = "CF59481C-CC9B-4799-B36C-31C27346CF1E";

}  // namespace

SaveCurrentJobToGlobalVekVisitor::SaveCurrentJobToGlobalVekVisitor(bool saveJob, std::uint64_t timestamp,
                                                                   std::string controlId)
    : IModuleVisitor(EModuleTyp_Core),
      save_job_(saveJob),
      timestamp_(timestamp),
      control_id_(std::move(controlId)) {}

// Exceptions become a failure text here, so the control still gets a notice when saving or
// restoring throws. An empty text stands for success. Once reported_ is set, a further call in the
// core module does no work.
void SaveCurrentJobToGlobalVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || reported_) {
        return;
    }
    std::string failure;
    try {
        failure = save_job_ ? Save() : Restore();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Report(std::move(failure));
}

// The steps run in a fixed order and a failure ends them: a project file that cannot be written
// leaves no snapshot and no sync, while a failed snapshot leaves the project file already saved.
std::string SaveCurrentJobToGlobalVekVisitor::Save() {
    auto* project = route::RunningModule<project::AppProject>();
    auto* records = route::RunningModule<ProjectRecord>();
    if (project == nullptr || records == nullptr) {
        return "no project is open to save";
    }
    if (!project->SaveProjectWithDefaultPath()) {
        return "the project could not be saved";
    }
    if (!records->Record(timestamp_)) {
        return "the snapshot " + std::to_string(timestamp_) + " could not be written";
    }
    // sync makes the system write its cached file data to the disk, so it has to come after both
    // the project file and the snapshot.
    platform::DevicePlatform::RunSystemCommand("sync", "project saved");
    return {};
}

std::string SaveCurrentJobToGlobalVekVisitor::Restore() {
    auto* records = route::RunningModule<ProjectRecord>();
    if (records == nullptr) {
        return "no project snapshots are kept";
    }
    // A time stamp without a snapshot changes nothing; the system restarts all the same.
    if (records->GetRecords().count(timestamp_) == 0) {
        return {};
    }
    if (!records->Load(timestamp_)) {
        return "the snapshot " + std::to_string(timestamp_) + " could not be restored";
    }
    return {};
}

EModuleTyp SaveCurrentJobToGlobalVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core ? EModuleTyp_Logic : EModuleTyp_None;
}

// A drop after the core module has reported adds nothing, because Report lets only the first
// result through.
void SaveCurrentJobToGlobalVekVisitor::OnDropped() {
    Report("the project did not reach the core module");
}

void SaveCurrentJobToGlobalVekVisitor::Report(std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    // The name tells the control which of the two jobs ended, and only the restore name can lead
    // to a forwarded reboot.
    const std::string& name = save_job_ ? route::SaveCurrentJobControl::save_current_job_vek_notify_
                                        : route::SaveCurrentJobControl::restore_current_job_vek_notify_;
    route::NotifyHub(std::make_shared<ControlWorkNotify>(name, control_id_, std::move(failure)));
}

SendSaveCurrentJobStateVekResultToFrontend::SendSaveCurrentJobStateVekResultToFrontend(
    std::shared_ptr<command::SaveCurrentJobCmd> request, std::string requestRunTimeGuid, bool saveJob)
    : FrontendReplyVisitor(std::move(request), std::move(requestRunTimeGuid)), save_job_(saveJob) {}

// The command's fields and the snapshot list go into the same JSON object, the command first. The
// checks stop at the first that fails; then nothing is sent and the returned text names the
// failure. An empty text means the reply has been handed over.
std::string SendSaveCurrentJobStateVekResultToFrontend::Answer() {
    auto* records = route::RunningModule<ProjectRecord>();
    command::SaveCurrentJobCmd reply(kSaveCurrentJobCmdGuid);
    reply.run_time_guid = RequestRunTimeGuid();
    Json::Value value;
    if (records == nullptr || !reply.ConvertToJsonValue(value) || !records->ConvertToJsonValue(value)) {
        return "the project snapshots could not be listed";
    }
    route::SendToFrontend(utility::JsonToStdString(value));
    return {};
}

// The answer has left; the restored project takes effect at the next start.
void SendSaveCurrentJobStateVekResultToFrontend::AfterAnswer() {
    if (!save_job_) {
        route::PostVisitor(std::make_shared<ResetJobRebootVekVisitor>());
    }
}

ResetJobRebootVekVisitor::ResetJobRebootVekVisitor() : IModuleVisitor(EModuleTyp_Logic) {}

void ResetJobRebootVekVisitor::PreUpdate() {
    // The flag is read under the settings lock and kept in the visitor, because the reboot in the
    // reconstruction module needs it later. It stays false when the settings do not run.
    if (cur_module_ == EModuleTyp_Logic) {
        if (auto* settings = route::RunningModule<APPSettingManager>()) {
            const auto lock = settings->Lock();
            accelerator_ = settings->is_accelerator_;
        }
        return;
    }
    if (cur_module_ != EModuleTyp_ReConstruction) {
        return;
    }
    // An exception in one step skips the ones after it: if disabling the camera control throws,
    // neither the wait nor the reboot happens, and the error is logged.
    try {
        if (auto* recon = route::RunningModule<ReConstructionLightLineModule>()) {
            recon->DisableCameraGlobalControl();
        }
        RebootVekVisitor::Wait(RebootVekVisitor::kRebootDelay);
        command::SysCmdUtility(accelerator_).Reboot();
    } catch (const std::exception& error) {
        spdlog::error("reboot after the project restore: {}", error.what());
    }
}

EModuleTyp ResetJobRebootVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

namespace route {

const std::string SaveCurrentJobControl::save_current_job_vek_notify_ =
    "48B59227-5F55-49A5-A178-B6B1F3EA0623";
const std::string SaveCurrentJobControl::restore_current_job_vek_notify_ =
    "8F9BF79A-7A1D-4087-8D3B-AF1EFC5619E5";

SaveCurrentJobControl::SaveCurrentJobControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void SaveCurrentJobControl::VekControlLogic() {
    // request_ stays null for a command of another type, and SendResultMsgToFrontend relies on
    // that to send an error in place of the snapshot list.
    request_ = std::dynamic_pointer_cast<command::SaveCurrentJobCmd>(command);
    if (!request_) {
        FailControl("the request is not a save-job command");
        return;
    }
    if (!is_main_sensor) {
        FailControl("the project is saved and restored on the main sensor only");
        return;
    }
    PostVisitor(std::make_shared<SaveCurrentJobToGlobalVekVisitor>(request_->is_save_job, request_->timestamp,
                                                                   control_run_time_guid));
    AwaitOwnReport();
}

void SaveCurrentJobControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    if (name == save_current_job_vek_notify_ || name == restore_current_job_vek_notify_) {
        const auto* done = dynamic_cast<const ControlWorkNotify*>(notify.get());
        // A notice counts only when it comes from this control's own visitor, in the working stage
        // and before reboot answers are being collected. Without the last check a repeated restore
        // notice would forward the reboot a second time.
        if (done == nullptr || done->control_id != control_run_time_guid || GetStage() != Stage::Working ||
            reboot_answers_.Running()) {
            return;
        }
        StopOwnWait();
        if (!done->failure.empty()) {
            FailControl(done->failure);
        } else if (name == restore_current_job_vek_notify_ && has_assist_sensors) {
            ForwardReboot();
        } else {
            ToFinishControlLogic();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        const auto answer = reboot_answers_.Take(*notify);
        // An answer that does not complete the set leaves the wait running: while A has answered
        // and B has not, the control stays where it is.
        if (answer && reboot_answers_.Complete()) {
            reboot_answers_.Stop();
            StopOwnWait();
            ToFinishControlLogic();
        }
    }
}

void SaveCurrentJobControl::ForwardReboot() {
    auto reboot = MakeCommandAs<command::RebootForAssistCmd>(kRebootForAssistGuid);
    if (!reboot) {
        FailControl("the reboot cannot be forwarded to the assist sensors");
        return;
    }
    // The answers are matched by this GUID, so the command has to carry the same one that Begin is
    // given.
    reboot->run_time_guid = control_run_time_guid;
    reboot_answers_.Begin(control_run_time_guid, layout, true, true);
    reboot_answers_.Send(CommandToText(*reboot));
    // If no answer is outstanding right after sending, the control finishes at once, since no
    // later answer would come to do it.
    if (reboot_answers_.Complete()) {
        reboot_answers_.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

// The text follows the phase of the wait: first the core module's work, then the sensors that have
// not answered the reboot, so a time-out can name, for example, assist sensor B.
std::string SaveCurrentJobControl::DescribeOwnWait() const {
    return reboot_answers_.Running() ? reboot_answers_.Silent()
                                     : "the core module saving or restoring the project";
}

void SaveCurrentJobControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a save-job command");
        return;
    }
    PostVisitor(std::make_shared<SendSaveCurrentJobStateVekResultToFrontend>(request_, request_run_time_guid,
                                                                             request_->is_save_job));
}

}  // namespace route
}  // namespace Quorvane
