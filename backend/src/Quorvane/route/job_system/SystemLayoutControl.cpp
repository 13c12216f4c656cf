/*
 * Changes which assist sensors and master a sensor works with, then restarts it. The control
 * checks the ids, has scanning stopped and posts the layout step to the logic module; if that
 * succeeds and assist sensors exist, it forwards the list and waits for acknowledgements. Step
 * notices carrying the control id move it on. The reply visitor answers the desktop program and
 * orders the restart, while an error after the layout was posted orders one that depends on a
 * shared flag.
 */
#include "Quorvane/route/job_system/SystemLayoutControl.h"

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/StoreFiles.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

const char* const kSystemLayoutGuid = "178C68E0-00A2-4692-8EBA-C28870D821EC";
const char* const kSystemLayoutForAssistGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";
const char* const kProjectFile = "/Data/Vek/Project.json";

}  // namespace

SystemLayoutControlVekNotify::SystemLayoutControlVekNotify(std::string controlId, bool layoutResult,
                                                           std::vector<command::AssistEntry> layoutEntries,
                                                           std::string failureText)
    : SystemLayoutControlVekNotify(route::SystemLayoutControl::system_layout_vek_notify_name_,
                                   std::move(controlId), layoutResult, std::move(layoutEntries),
                                   std::move(failureText)) {}

SystemLayoutControlVekNotify::SystemLayoutControlVekNotify(std::string name, std::string controlId,
                                                           bool layoutResult,
                                                           std::vector<command::AssistEntry> layoutEntries,
                                                           std::string failureText)
    : ControlStepNotify(std::move(name), std::move(controlId)),
      result(layoutResult),
      entries(std::move(layoutEntries)),
      failure(std::move(failureText)) {}

SystemLayoutVekVisitor::SystemLayoutVekVisitor(std::shared_ptr<const command::SystemLayoutCmd> request,
                                               bool /*hasAssistSensors*/, std::string controlId,
                                               std::shared_ptr<std::atomic<bool>> written)
    : IModuleVisitor(EModuleTyp_Logic),
      request_(std::move(request)),
      control_id_(std::move(controlId)),
      written_(std::move(written)) {}

// Places count from 1 in request order and serve as both column and master index, while the row
// stays 0. With ids A, B, current assists {A} and a new master M, the result is A (not added,
// place 1), B (added, place 2), then M, flagged as master and added because its id differs from
// the current one. No ids and no master give an empty list.
std::vector<command::AssistEntry> SystemLayoutVekVisitor::LayoutEntries(
    const command::SystemLayoutCmd& request, const std::set<std::string>& currentAssists,
    const std::string& currentMasterId) {
    std::vector<command::AssistEntry> entries;
    std::uint32_t place = 0;
    for (const std::string& id : request.group_device_ids) {
        ++place;
        command::AssistEntry entry;
        entry.device_id = id;
        entry.is_added = currentAssists.count(id) == 0;
        entry.row_index = 0;
        entry.column_index = place;
        entry.master_index = place;
        entries.push_back(std::move(entry));
    }
    if (request.master_existed) {
        command::AssistEntry master;
        master.device_id = request.master_device_id;
        master.is_added = request.master_device_id != currentMasterId;
        master.is_master = true;
        entries.push_back(std::move(master));
    }
    return entries;
}

// An empty failure means the settings were saved, yet the result is true only if the old project
// went aside as well; so a saved layout can be reported with result false and no failure text.
void SystemLayoutVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    std::vector<command::AssistEntry> entries;
    bool projectRemoved = false;
    std::string failure = ApplyLayout(entries, projectRemoved);
    const bool result = failure.empty() && projectRemoved;
    Report(result, std::move(entries), std::move(failure));
}

std::string SystemLayoutVekVisitor::ApplyLayout(std::vector<command::AssistEntry>& entries,
                                                bool& projectRemoved) {
    auto* settings = route::RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        return "the settings are not loaded; the layout is unchanged";
    }
    // Held until the return, so that comparing with the old layout, replacing it, saving and a
    // possible rollback appear as one change to others that take this lock.
    const auto lock = settings->Lock();
    APPSettingManager::SensorLayout& layout = settings->sensor_layout_;
    std::set<std::string> currentAssists;
    for (const auto& [id, assist] : layout.assist_sensors) {
        currentAssists.insert(id);
    }
    entries = Entries(currentAssists, layout.master_device_id);

    // The old project cannot describe the new layout. It is kept aside, closed
    // to every save, until the new settings are written: a failed write puts
    // it back. One that cannot go is only reported in the result.
    const std::string project = utility::filesystem::GetWorkingDirectory() + kProjectFile;
    std::string error;
    projectRemoved = project::StoreFiles::SetAside(project, &error);
    if (!projectRemoved) {
        spdlog::error("[Quorvane ERROR] the project file {} cannot be set aside: {}", project, error);
    }
    // A full copy, because layout refers to the live settings and WriteLayout overwrites them in
    // place.
    const APPSettingManager::SensorLayout previous = layout;
    WriteLayout(layout, entries);
    if (!settings->SaveAppSetting()) {
        layout = previous;
        if (projectRemoved && !project::StoreFiles::RestoreAside(project)) {
            return "the settings file cannot be written and the project could not be put back";
        }
        return "the settings file cannot be written; the layout is unchanged";
    }
    if (projectRemoved) {
        project::StoreFiles::DropAside(project);
    }
    // Set after the save and before the report: a restart step that holds this flag reads it to
    // decide whether there is a new layout to restart into.
    written_->store(true);
    if (platform::DevicePlatform::RunSystemCommand("sync", "the new system layout is saved") != 0) {
        spdlog::error("[Quorvane ERROR] {}", "sync after the layout change failed");
    }
    // The sensor leaves the system it announced until it restarts.
    if (auto* logic = route::RunningModule<LogicModule>()) {
        logic->board_enabled_ = false;
    }
    return "";
}

std::vector<command::AssistEntry> SystemLayoutVekVisitor::Entries(const std::set<std::string>& currentAssists,
                                                                  const std::string& currentMasterId) const {
    return LayoutEntries(*request_, currentAssists, currentMasterId);
}

// The map is keyed by device id, so a repeated id keeps its last place: A, B, A stores A at 3 and
// B at 2. The master goes into its own fields, taken from the request rather than from the
// entries, and its id is stored even when master_existed is false.
void SystemLayoutVekVisitor::WriteLayout(APPSettingManager::SensorLayout& layout,
                                         const std::vector<command::AssistEntry>& entries) const {
    layout.assist_sensors.clear();
    for (const command::AssistEntry& entry : entries) {
        if (!entry.is_master) {
            layout.assist_sensors[entry.device_id] = {true, entry.row_index, entry.column_index,
                                                      entry.master_index};
        }
    }
    layout.master_existed = request_->master_existed;
    layout.master_device_id = request_->master_device_id;
}

std::shared_ptr<IStateNotify> SystemLayoutVekVisitor::MakeReport(const std::string& controlId, bool result,
                                                                 std::vector<command::AssistEntry> entries,
                                                                 std::string failure) const {
    return std::make_shared<SystemLayoutControlVekNotify>(controlId, result, std::move(entries),
                                                          std::move(failure));
}

// The control waits for one report, and both PreUpdate and OnDropped can lead here; the first one
// wins and later ones are discarded.
void SystemLayoutVekVisitor::Report(bool result, std::vector<command::AssistEntry> entries,
                                    std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(MakeReport(control_id_, result, std::move(entries), std::move(failure)));
}

void SystemLayoutVekVisitor::OnDropped() {
    Report(false, {}, "the layout did not reach the logic module; the layout is unchanged");
}

SendSystemLayoutResultToFrontend::SendSystemLayoutResultToFrontend(std::string requestRunTimeGuid,
                                                                   bool result,
                                                                   std::vector<command::AssistEntry> entries)
    : IModuleVisitor(EModuleTyp_Logic),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      result_(result),
      entries_(std::move(entries)) {}

// Answers first and orders the restart afterwards, also when the reply text came out empty and an
// error went out instead, since the settings were already saved by then.
void SendSystemLayoutResultToFrontend::PostUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    command::SystemLayoutCmd reply(kSystemLayoutGuid);
    reply.run_time_guid = request_run_time_guid_;
    reply.result = result_;
    reply.assist_info = entries_;
    if (auto* settings = route::RunningModule<APPSettingManager>()) {
        const auto lock = settings->Lock();
        reply.group_id = settings->device_id_;
    }
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_, "the layout reply cannot be written");
    } else {
        route::SendToFrontend(text);
    }
    // The answer is on its way; the new layout takes effect at the restart.
    OrderReboot();
}

void SendSystemLayoutResultToFrontend::OrderReboot() {
    route::PostVisitor(std::make_shared<SystemLayoutRebootVekVisitor>());
}

SystemLayoutRebootVekVisitor::SystemLayoutRebootVekVisitor(
    std::shared_ptr<const std::atomic<bool>> onlyIfWritten)
    : IModuleVisitor(EModuleTyp_Logic), only_if_written_(std::move(onlyIfWritten)) {}

// Runs in two modules in turn. The logic pass decides and reads the device type; the
// reconstruction pass stops the camera, waits and reboots, using the members filled by the first.
void SystemLayoutRebootVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Logic) {
        // Runs after the layout step in this module, so its outcome is known.
        go_on_ = only_if_written_ == nullptr || only_if_written_->load();
        if (auto* settings = route::RunningModule<APPSettingManager>()) {
            const auto lock = settings->Lock();
            accelerator_ = settings->device_type_ == APPSettingManager::kAccelerator;
        }
        return;
    }
    if (cur_module_ != EModuleTyp_ReConstruction || !go_on_) {
        return;
    }
    if (auto* recon = route::RunningModule<ReConstructionLightLineModule>()) {
        recon->DisableCameraGlobalControl();
    }
    // Spends 4000 ms in this module's turn, with the camera control already off, so the reply has
    // time to leave before the device goes down.
    RebootVekVisitor::Wait(RebootVekVisitor::kRebootDelay);
    try {
        // The settings were synced when they were written.
        command::SysCmdUtility(accelerator_).Reboot();
    } catch (const std::exception& error) {
        spdlog::error("[Quorvane ERROR] reboot into the new layout: {}", error.what());
    }
}

// Goes on to the reconstruction module only after the logic pass allowed it; a flag still false
// ends the route here, with no wait and no restart.
EModuleTyp SystemLayoutRebootVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic && go_on_ ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

namespace route {

const std::string SystemLayoutControl::system_layout_vek_notify_name_ =
    "DA9CCA14-17B8-4DC0-B5C0-AC00AD9DDEF3";

SystemLayoutControl::SystemLayoutControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

// Checks run in request order and the first bad id decides: with own id MAIN, the list A, MAIN is
// refused at its second entry. An empty list passes, and repeated ids are not refused.
std::string SystemLayoutControl::CheckLayoutIds(const command::SystemLayoutCmd& request,
                                                const std::string& ownDeviceId) {
    // A nameless sensor or this sensor as its own assist would never answer:
    // every later forwarded setting of the stored layout would wait in vain.
    for (const std::string& id : request.group_device_ids) {
        if (id.empty()) {
            return "an assist sensor id of the layout is empty";
        }
        if (id == ownDeviceId) {
            return "the layout names this sensor as its own assist sensor";
        }
    }
    return "";
}

// Nothing is posted before the ids pass, so a refusal leaves scanning and settings untouched. The
// layout step is not posted here but from UpdateControlLogic, once the scan stop is reported.
void SystemLayoutControl::VekControlLogic() {
    auto request = std::dynamic_pointer_cast<command::SystemLayoutCmd>(command);
    if (!request) {
        FailControl("the request is not a system layout");
        return;
    }
    const std::string refusal = CheckLayoutIds(*request, std::get<1>(layout));
    if (!refusal.empty()) {
        FailControl(refusal + "; nothing was changed");
        return;
    }
    request_ = request;
    // Started before the settings change, so that the present master is the
    // one that must acknowledge; nothing answers this GUID before the forward.
    forward_guid_ = NewCorrelationGuid();
    forward_answers_.Begin(forward_guid_, layout, true, true);
    // The sensor goes down: the master is not resumed after the work.
    LeaveMasterStopped();
    PostVisitor(std::make_shared<SystemStopScanVisitor>(control_run_time_guid));
    AwaitOwnReport();
}

// Receives two kinds of notices. Step notices move the control from the scan stop to the layout
// and then to OnLayoutWritten; anything else is offered to the answer collector, though only while
// a forward is under way.
void SystemLayoutControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step == nullptr) {
        if (forwarding_ && forward_answers_.Take(*notify) && forward_answers_.Complete()) {
            forward_answers_.Stop();
            forwarding_ = false;
            ToFinishControlLogic();
        }
        return;
    }
    if (step->control_id != control_run_time_guid) {
        return;
    }
    if (!scan_stopped_ && step->GetNotifyName() == CommonNotifyName::play_trigger_vistor_vek_finish_notify_) {
        scan_stopped_ = true;
        // Set before posting, so that any error from this point orders the conditional restart in
        // SendErrorToTarget.
        layout_posted_ = true;
        PostVisitor(std::make_shared<SystemLayoutVekVisitor>(request_, has_assist_sensors,
                                                             control_run_time_guid, layout_written_));
        AwaitOwnReport();
    } else if (const auto* written = dynamic_cast<const SystemLayoutControlVekNotify*>(step)) {
        OnLayoutWritten(*written);
    }
}

// Three outcomes: a failure text ends in an error; a false result without text means saved
// settings but an old project still in place, so the desktop program is answered and the restart
// follows; a true result is forwarded if there are assist sensors.
void SystemLayoutControl::OnLayoutWritten(const SystemLayoutControlVekNotify& written) {
    if (!written.failure.empty()) {
        FailControl(written.failure);
        return;
    }
    layout_result_ = written.result;
    layout_entries_ = written.entries;
    // A layout whose project could not go is not handed on.
    if (!layout_result_ || !has_assist_sensors) {
        ToFinishControlLogic();
        return;
    }
    ForwardLayout();
}

// An error in here still leads to a restart, because the settings already hold the new layout by
// the time it is forwarded.
void SystemLayoutControl::ForwardLayout() {
    auto forwarded = MakeCommandAs<command::SystemLayoutForAssistCmd>(kSystemLayoutForAssistGuid);
    if (!forwarded) {
        FailControl("the layout cannot be forwarded to the assist sensors");
        return;
    }
    for (const command::AssistEntry& entry : layout_entries_) {
        if (!entry.is_master) {
            forwarded->assist_info.push_back(entry);
        }
    }
    forwarded->master_existed = request_->master_existed;
    forwarded->master_device_id = request_->master_device_id;
    forwarded->run_time_guid = forward_guid_;
    const std::string text = CommandToText(*forwarded);
    if (text.empty()) {
        FailControl("the layout for the assist sensors cannot be written");
        return;
    }
    // Set before Send, since answers are ignored and the wait is described differently while it is
    // false.
    forwarding_ = true;
    forward_answers_.Send(text);
    // If the collector needs no further answer, no later notice would finish the control, so it
    // finishes here.
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        forwarding_ = false;
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

std::string SystemLayoutControl::DescribeOwnWait() const {
    return forwarding_ ? forward_answers_.Silent() : "the layout in the logic module";
}

// No restart is ordered here: the posted visitor does that itself after the reply, which keeps the
// two in order.
void SystemLayoutControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendSystemLayoutResultToFrontend>(request_run_time_guid, layout_result_,
                                                                   layout_entries_));
}

// Whether to restart is left to the flag when the visitor reaches the logic module, not to its
// value now. After a failed save it is false and the sensor keeps running; after a time-out with
// the layout step still queued, that step goes first and may yet set it.
void SystemLayoutControl::SendErrorToTarget(const std::string& reason) {
    RunTimeControlBase::SendErrorToTarget(reason);
    // A layout that reached the settings, or may still reach them from the
    // step already posted, takes effect only through a restart.
    if (layout_posted_) {
        PostVisitor(std::make_shared<SystemLayoutRebootVekVisitor>(layout_written_));
    }
}

}  // namespace route
}  // namespace Quorvane
