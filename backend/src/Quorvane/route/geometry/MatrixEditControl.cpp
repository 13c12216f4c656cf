/*
 * Carries out an edit of the sensor matrix and answers the desktop program. The control checks the
 * request, has scanning stopped and posts MatrixEditJobProcessVisitor, which changes the settings
 * in the core module and reports back with a MatrixEditVekNotify. OnEdited then fails the control,
 * finishes at once for an unchanged matrix, or starts the job synchronisation. The outcome is kept
 * in the control until SendResultMsgToFrontend posts a second visitor that writes the reply. The
 * control's run-time GUID travels with the first visitor and ties its report to this one control.
 */
#include "Quorvane/route/geometry/MatrixEditControl.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/JobOperations.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <exception>

namespace Quorvane {
namespace {

const char* const kMatrixEditCmdGuid = "83FC654B-1719-4441-B0F4-611C1422C8C0";

bool SameEntry(const setting::MatrixEditEntry& a, const setting::MatrixEditEntry& b) {
    return a.enabled == b.enabled && a.row_index == b.row_index && a.column_index == b.column_index &&
           a.reversed == b.reversed && a.master_id == b.master_id;
}

// Leaves out the reversed flag and the master id: an edit of these alone counts as a change but
// does not force a rebuild of the job.
bool SamePlace(const setting::MatrixEditEntry& a, const setting::MatrixEditEntry& b) {
    return a.enabled == b.enabled && a.row_index == b.row_index && a.column_index == b.column_index;
}

// Returns a copy taken under the lock, so the caller can compare the tables after the lock is
// released.
MatrixEditJobProcessVisitor::MatrixTable MatrixTableOf(setting::CoreSettingManager& settings) {
    auto lock = settings.Lock();
    return settings.MatrixEditTable;
}

}  // namespace

MatrixEditVekNotify::MatrixEditVekNotify(std::string controlId)
    : ControlStepNotify(route::MatrixEditControl::matrix_edit_vek_finished_notify_, std::move(controlId)) {}

MatrixEditJobProcessVisitor::MatrixEditJobProcessVisitor(std::shared_ptr<command::MatrixEditCmd> request,
                                                         bool hasAssistSensors, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core),
      request_(std::move(request)),
      has_assist_sensors_(hasAssistSensors),
      control_id_(std::move(controlId)) {}

MatrixEditJobProcessVisitor::Change MatrixEditJobProcessVisitor::Compare(const MatrixTable& before,
                                                                         const MatrixTable& after,
                                                                         bool hasAssistSensors,
                                                                         const std::string& ownDeviceId) {
    Change change;
    // A table without the own device reads as not reversed, so a missing entry and an unreversed
    // one compare as equal.
    if (!hasAssistSensors) {
        const auto reversed = [&](const MatrixTable& table) {
            const auto own = table.find(ownDeviceId);
            return own != table.end() && own->second.reversed;
        };
        change.unchanged = reversed(before) == reversed(after);
        return change;
    }
    // An added sensor shows up through the size alone, because the loop walks the old table. Going
    // from two entries to three gives a change without a changed layout, so the job is not
    // rebuilt. With equal sizes, a swapped-in device is still noticed, since the one it replaced
    // is no longer found.
    change.unchanged = before.size() == after.size();
    for (const auto& [device, entry] : before) {
        const auto now = after.find(device);
        if (now == after.end() || !SameEntry(entry, now->second)) {
            change.unchanged = false;
        }
        if (now == after.end() || !SamePlace(entry, now->second)) {
            change.layout_changed = true;
        }
    }
    if (change.unchanged) {
        change.layout_changed = false;
    }
    return change;
}

void MatrixEditJobProcessVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    // An exception must not skip the report, which the control waits for in its Editing phase. A
    // reason already set is kept in favour of the exception's text.
    try {
        Apply();
    } catch (const std::exception& error) {
        if (failure_.empty()) {
            failure_ = error.what();
        }
    }
    Report();
}

// Also called when the visitor is discarded before its core step, and then supplies the reason
// itself. After a report has gone out, the guard in Report makes this call harmless.
void MatrixEditJobProcessVisitor::OnDropped() {
    if (failure_.empty() && !applied_) {
        failure_ = "the matrix edit did not reach the core module";
    }
    Report();
}

void MatrixEditJobProcessVisitor::Apply() {
    if (!request_) {
        failure_ = "the request is not a matrix-edit command";
        return;
    }
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    // Must be copied before the model text is applied and the settings are updated; taken later,
    // it would equal the new table and the edit would look unchanged.
    const MatrixTable before = MatrixTableOf(settings);
    // Only the matrix-edit model's own text is applied.
    std::string failure;
    const auto model = route::ApplyModelText(scan::ScanCommonGuid::MatrixEditGuid_,
                                             request_->parameter_serialize_string, failure);
    if (!model) {
        failure_ = failure;
        return;
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MatrixEditGuid_);
    std::string ownDeviceId;
    {
        // The block ends the application lock before the comparison and the possible job rebuild,
        // so neither runs while it is held.
        auto& application = utility::Module<APPSettingManager>::Instance();
        auto lock = application.Lock();
        ownDeviceId = application.device_id_;
    }
    change_ = Compare(before, MatrixTableOf(settings), has_assist_sensors_, ownDeviceId);
    if (!change_.unchanged) {
        if (change_.layout_changed) {
            // An empty text means success here; any other text stops the edit before applied_ is
            // set.
            const std::string rebuilt = route::JobOperations(route::ImportingSensor{}).ReplaceCurrent();
            if (!rebuilt.empty()) {
                failure_ = "the job could not be rebuilt for the new sensor matrix";
                return;
            }
        }
        route::MarkProjectUnsaved();
    }
    // Also reached for an unchanged matrix, so such a request is answered as applied, with no
    // rebuild and no unsaved mark.
    applied_ = true;
}

void MatrixEditJobProcessVisitor::Report() {
    if (reported_) {
        return;
    }
    // Set before sending, so the core step and a later drop together yield one notification.
    reported_ = true;
    auto notify = std::make_shared<MatrixEditVekNotify>(control_id_);
    notify->unchanged = change_.unchanged;
    notify->applied = applied_;
    // The layout counts as changed only together with a completed edit, because the control passes
    // this value on as "job rebuilt".
    notify->layout_changed = applied_ && change_.layout_changed;
    notify->failure = failure_;
    route::NotifyHub(std::move(notify));
}

SendMatrixEditResultToFrontend::SendMatrixEditResultToFrontend(std::string requestRunTimeGuid, bool applied,
                                                               bool jobRebuilt)
    : IModuleVisitor(EModuleTyp_Core),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      applied_(applied),
      job_rebuilt_(jobRebuilt) {}

void SendMatrixEditResultToFrontend::PostUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    // One answer per visitor, however often the update comes round.
    answered_ = true;
    command::MatrixEditCmd reply(kMatrixEditCmdGuid);
    reply.run_time_guid = request_run_time_guid_;
    // The project text is read when the reply is built, in the core module, so it holds the job as
    // it stands after the edit.
    reply.job_serialize_string = route::JobOperations::ProjectText("matrix edit reply");
    reply.vek_result = applied_;
    reply.is_remove_job = job_rebuilt_;
    route::SendToFrontend(route::CommandToText(reply));
}

namespace route {

const std::string MatrixEditControl::matrix_edit_vek_finished_notify_ =
    "5F7FDF98-9614-4A7E-B0BE-CFA0CD32D181";

MatrixEditControl::MatrixEditControl(SensorLayoutInfoType layout) : JobSyncControlBase(std::move(layout)) {}

void MatrixEditControl::VekControlLogic() {
    // The cast gives null for a command of another type, and also when there is no command at all;
    // both end in the same failure.
    request_ = std::dynamic_pointer_cast<command::MatrixEditCmd>(command);
    if (!request_) {
        FailControl("the request is not a matrix-edit command");
        return;
    }
    StopScanThenChangeJob();
}

void MatrixEditControl::ChangeJob() {
    PostVisitor(
        std::make_shared<MatrixEditJobProcessVisitor>(request_, has_assist_sensors, control_run_time_guid));
    Await(Phase::Editing);
}

void MatrixEditControl::Await(Phase phase) {
    phase_ = phase;
    AwaitOwnReport();
}

void MatrixEditControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (notify->GetNotifyName() == matrix_edit_vek_finished_notify_) {
        const auto* edited = dynamic_cast<const MatrixEditVekNotify*>(notify.get());
        // A report is taken only from this control's own visitor and only while it is editing. One
        // from an earlier control carries another id, and a repeated one finds the phase already
        // moved on.
        if (edited != nullptr && edited->control_id == control_run_time_guid && phase_ == Phase::Editing) {
            OnEdited(*edited);
        }
    } else {
        TakeJobSyncNotify(*notify);
    }
}

void MatrixEditControl::OnEdited(const MatrixEditVekNotify& edited) {
    if (!edited.failure.empty()) {
        FailControl(edited.failure);
        return;
    }
    // Both flags keep their initial false when the edit failed, since that case has returned
    // above.
    applied_ = edited.applied;
    job_rebuilt_ = edited.layout_changed;
    // Set before the synchronisation starts, so that from here on DescribeOwnWait names what the
    // base class waits for.
    phase_ = Phase::SyncingJob;
    if (edited.unchanged) {
        FinishJobSync();
    } else {
        SyncJob();
    }
}

std::string MatrixEditControl::DescribeOwnWait() const {
    return phase_ == Phase::Editing ? "the modules applying the sensor matrix" : DescribeJobSyncWait();
}

void MatrixEditControl::SendResultMsgToFrontend() {
    PostVisitor(
        std::make_shared<SendMatrixEditResultToFrontend>(request_run_time_guid, applied_, job_rebuilt_));
}

}  // namespace route
}  // namespace Quorvane
