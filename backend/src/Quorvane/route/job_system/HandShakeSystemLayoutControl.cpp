/*
 * Carries out a system layout sent during the handshake: write it, tell the assist sensors,
 * answer, restart. VekControlLogic posts the layout visitor, and its report makes OnLayoutWritten
 * either finish or forward the layout. Each acknowledgement then posts a connections visitor,
 * whose copy lets CheckCompletion decide whether anyone is still awaited. The flag layout_written_
 * is shared with the layout, reply and reboot visitors, so the restart depends on what really
 * reached the settings. The control's layout_posted_, layout_reported_ and forwarding_ mark the
 * phase and decide which notifies count and how the control may leave.
 */
#include "Quorvane/route/job_system/HandShakeSystemLayoutControl.h"

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"

namespace Quorvane {
namespace {

const char* const kSystemLayoutForAssistGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";

}  // namespace

HandShakeSystemLayoutControlVekNotify::HandShakeSystemLayoutControlVekNotify(
    std::string controlId, bool layoutResult, std::vector<command::AssistEntry> layoutEntries,
    std::string failureText)
    : SystemLayoutControlVekNotify(
          route::HandShakeSystemLayoutControl::handshake_system_layout_vek_notify_name_, std::move(controlId),
          layoutResult, std::move(layoutEntries), std::move(failureText)) {}

std::vector<command::AssistEntry> HandShakeSystemLayoutVekVisitor::HandShakeEntries(
    const command::SystemLayoutCmd& request) {
    // The handshake does not compare with the layout before it.
    std::vector<command::AssistEntry> entries = LayoutEntries(request, {}, {});
    // LayoutEntries was given an empty earlier layout, so its is_added would not describe a real
    // change; it is cleared for every entry.
    for (command::AssistEntry& entry : entries) {
        entry.is_added = false;
    }
    return entries;
}

// Both arguments, the current assist sensors and master, are ignored on purpose: the result
// depends on the request alone.
std::vector<command::AssistEntry> HandShakeSystemLayoutVekVisitor::Entries(const std::set<std::string>&,
                                                                           const std::string&) const {
    return HandShakeEntries(Request());
}

void HandShakeSystemLayoutVekVisitor::WriteLayout(APPSettingManager::SensorLayout& layout,
                                                  const std::vector<command::AssistEntry>& entries) const {
    // The old layout is wiped first. Without the clear, assist sensors that the request no longer
    // names would stay in the map.
    layout.main_sensor_row_index = 0;
    layout.main_sensor_column_index = 0;
    layout.main_sensor_master_id = 0;
    layout.assist_sensors.clear();
    // Without a master the system keeps no assist sensors.
    if (Request().master_existed) {
        for (const command::AssistEntry& entry : entries) {
            if (!entry.is_master) {
                layout.assist_sensors[entry.device_id] = {true, entry.row_index, entry.column_index,
                                                          entry.master_index};
            }
        }
    }
    // Taken from the map, not from the request: a request with master_existed set but only a
    // master entry leaves the map empty, so master_existed becomes false and the master's id is
    // emptied.
    layout.master_existed = !layout.assist_sensors.empty();
    layout.master_device_id = layout.master_existed ? Request().master_device_id : std::string();
}

// Gives the report the handshake's own type and notify name, the only ones UpdateControlLogic
// accepts as the end of the layout step.
std::shared_ptr<IStateNotify> HandShakeSystemLayoutVekVisitor::MakeReport(
    const std::string& controlId, bool result, std::vector<command::AssistEntry> entries,
    std::string failure) const {
    return std::make_shared<HandShakeSystemLayoutControlVekNotify>(controlId, result, std::move(entries),
                                                                   std::move(failure));
}

HandShakeLayoutRebootVekVisitor::HandShakeLayoutRebootVekVisitor(
    std::shared_ptr<const std::atomic<bool>> onlyIfWritten)
    : IModuleVisitor(EModuleTyp_Logic), only_if_written_(std::move(onlyIfWritten)) {}

void HandShakeLayoutRebootVekVisitor::PreUpdate() {
    // Runs after the layout step in this module, so its outcome is known.
    if (cur_module_ != EModuleTyp_Logic || (only_if_written_ != nullptr && !only_if_written_->load())) {
        return;
    }
    // After the wait only "reboot": the layout step ran "sync" already. The
    // logic module goes on meanwhile.
    RebootVekVisitor::RebootAfterOnOwnThread(RebootVekVisitor::kRebootDelay,
                                             "the sensor restarts into its new layout", false);
}

HandShakeSendSystemLayoutResultToFrontend::HandShakeSendSystemLayoutResultToFrontend(
    std::string requestRunTimeGuid, bool result, std::vector<command::AssistEntry> entries,
    std::shared_ptr<const std::atomic<bool>> written)
    : SendSystemLayoutResultToFrontend(std::move(requestRunTimeGuid), result, std::move(entries)),
      written_(std::move(written)) {}

void HandShakeSendSystemLayoutResultToFrontend::OrderReboot() {
    // Hands over the flag itself rather than its present value, so the decision falls in the logic
    // module.
    route::PostVisitor(std::make_shared<HandShakeLayoutRebootVekVisitor>(written_));
}

HandShakeConnectionsNotify::HandShakeConnectionsNotify(std::string controlId)
    : ControlStepNotify(route::HandShakeSystemLayoutControl::handshake_connections_notify_name_,
                        std::move(controlId)) {}

void HandShakeConnectionsVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    auto copy = std::make_shared<HandShakeConnectionsNotify>(control_id_);
    // Without a running logic module the copy keeps its defaults, no master and no assist sensors,
    // and CheckCompletion then waits for nobody.
    if (auto* logic = route::RunningModule<LogicModule>()) {
        copy->master_present = logic->master_connected_;
        copy->assists_connected = logic->assist_connect_state_;
    }
    route::NotifyHub(std::move(copy));
}

namespace route {

const std::string HandShakeSystemLayoutControl::handshake_system_layout_vek_notify_name_ =
    "66CC8E43-49A6-4338-AA8B-4096BBA22238";
const std::string HandShakeSystemLayoutControl::handshake_connections_notify_name_ =
    "5A30377A-CE78-400A-BAA7-95B509FA0C38";

HandShakeSystemLayoutControl::HandShakeSystemLayoutControl(SensorLayoutInfoType layout)
    : IStateControlForFrontend(std::move(layout), true) {}

void HandShakeSystemLayoutControl::VekControlLogic() {
    // Only the main sensor of a layout takes it; elsewhere nothing at all happens.
    if (!is_main_sensor) {
        return;
    }
    // A new id for each run, so that reports meant for another run fail the comparison in
    // UpdateControlLogic.
    control_run_time_guid = NewCorrelationGuid();
    auto request = std::dynamic_pointer_cast<command::SystemLayoutCmd>(command);
    if (!request) {
        FailControl("the request is not a system layout");
        return;
    }
    // An empty text means the ids are accepted. A refusal ends here with layout_posted_ still
    // false, so SendErrorToTarget orders no restart.
    const std::string refusal = SystemLayoutControl::CheckLayoutIds(*request, std::get<1>(layout));
    if (!refusal.empty()) {
        FailControl(refusal + "; nothing was changed");
        return;
    }
    request_ = request;
    // Set before the visitor is posted: from then on the settings may change, and the error and
    // leave paths must reckon with a restart.
    layout_posted_ = true;
    PostVisitor(std::make_shared<HandShakeSystemLayoutVekVisitor>(request_, has_assist_sensors,
                                                                  control_run_time_guid, layout_written_));
    AwaitOwnReport();
}

void HandShakeSystemLayoutControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (!notify || !layout_posted_) {
        return;
    }
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    // Reports of this control's own visitors are ControlStepNotify and carry its id. An
    // acknowledgement is not, so it is picked by name here and matched by forward_answers_.
    if (step == nullptr) {
        if (forwarding_ && notify->GetNotifyName() == CommonNotifyName::backend_request_notify_) {
            OnAcknowledgement(*notify);
        }
        return;
    }
    if (step->control_id != control_run_time_guid) {
        return;
    }
    if (const auto* written = dynamic_cast<const HandShakeSystemLayoutControlVekNotify*>(step)) {
        // Once forwarding has begun, another layout report would reset the acknowledgements
        // already collected, so it is ignored.
        if (!forwarding_ && written->GetNotifyName() == handshake_system_layout_vek_notify_name_) {
            OnLayoutWritten(*written);
        }
    } else if (const auto* connections = dynamic_cast<const HandShakeConnectionsNotify*>(step)) {
        // Several connection copies can be under way at once. Those that arrive after Finish find
        // forwarding_ false and do not finish the control again.
        if (forwarding_) {
            CheckCompletion(*connections);
        }
    }
}

void HandShakeSystemLayoutControl::OnLayoutWritten(const HandShakeSystemLayoutControlVekNotify& written) {
    StopOwnWait();
    // Set even when the step failed, so that RequestDestroySelf can rely on layout_written_ from
    // here on.
    layout_reported_ = true;
    if (!written.failure.empty()) {
        FailControl(written.failure);
        return;
    }
    own_run_time_guid_ = NewCorrelationGuid();
    layout_result_ = written.result;
    layout_entries_ = written.entries;
    // With nothing to announce or nobody to tell, the control finishes at once; the reply carries
    // layout_result_ as it is, also when it is false.
    if (!layout_result_ || !has_assist_sensors) {
        Finish();
        return;
    }
    auto forwarded = MakeCommandAs<command::SystemLayoutForAssistCmd>(kSystemLayoutForAssistGuid);
    if (!forwarded) {
        FailControl("the layout cannot be forwarded to the assist sensors");
        return;
    }
    assist_ack_map_.clear();
    std::set<std::string> awaited;
    // With a master M and assist sensors A and B, A and B are both sent and awaited. If the
    // request has no master, A and B are still awaited but the list sent stays empty, which tells
    // them they are no longer part of a layout.
    for (const command::AssistEntry& entry : layout_entries_) {
        if (entry.is_master) {
            continue;
        }
        // Without a master the assist sensors are told an empty layout.
        if (request_->master_existed) {
            forwarded->assist_info.push_back(entry);
        }
        assist_ack_map_[entry.device_id] = false;
        awaited.insert(entry.device_id);
    }
    // Follows the same rule as WriteLayout: no assist sensors means no master, and then no master
    // id either.
    forwarded->master_existed = !forwarded->assist_info.empty() && request_->master_existed;
    forwarded->master_device_id = forwarded->master_existed ? request_->master_device_id : std::string();
    wait_master_ack_ = request_->master_existed;
    master_acked_ = false;
    // Nobody would answer, so this finishes before the collector is started.
    if (!wait_master_ack_ && assist_ack_map_.empty()) {
        Finish();
        return;
    }
    forwarded->run_time_guid = own_run_time_guid_;
    const std::string text = CommandToText(*forwarded);
    if (text.empty()) {
        FailControl("the layout for the assist sensors cannot be written");
        return;
    }
    // The collector and forwarding_ are ready before the text is sent, because UpdateControlLogic
    // drops acknowledgements while forwarding_ is false.
    forward_answers_.BeginFor(own_run_time_guid_, awaited, wait_master_ack_);
    forwarding_ = true;
    forward_answers_.Send(text);
    StartOwnWait();
    // Sensors that are not connected are not waited for: the check runs now too.
    PostVisitor(std::make_shared<HandShakeConnectionsVekVisitor>(control_run_time_guid));
}

void HandShakeSystemLayoutControl::OnAcknowledgement(const IStateNotify& notify) {
    const std::optional<ControlAnswer> answer = forward_answers_.Take(notify);
    if (!answer) {
        return;
    }
    if (answer->from == ControlAnswer::From::Master) {
        master_acked_ = true;
    } else {
        assist_ack_map_[answer->device_id] = true;
    }
    // Connections are read afresh after each answer, so a sensor that has dropped out since the
    // last check no longer holds up the request.
    PostVisitor(std::make_shared<HandShakeConnectionsVekVisitor>(control_run_time_guid));
}

void HandShakeSystemLayoutControl::CheckCompletion(const HandShakeConnectionsNotify& connections) {
    // The master holds up the end only while it is expected, silent and present, all three at
    // once.
    if (wait_master_ack_ && !master_acked_ && connections.master_present) {
        return;
    }
    // With A acknowledged and B silent, the control waits as long as B is connected. If B is
    // marked as disconnected or is missing from the copy, the loop runs through and the control
    // finishes.
    for (const auto& [deviceId, acknowledged] : assist_ack_map_) {
        const auto connected = connections.assists_connected.find(deviceId);
        if (!acknowledged && connected != connections.assists_connected.end() && connected->second) {
            return;
        }
    }
    Finish();
}

void HandShakeSystemLayoutControl::Finish() {
    // Cleared first so that late acknowledgements and connection copies are ignored. This is also
    // reached when nothing was forwarded.
    forwarding_ = false;
    forward_answers_.Stop();
    ToFinishControlLogic();
}

std::string HandShakeSystemLayoutControl::DescribeOwnWait() const {
    return forwarding_ ? forward_answers_.Silent() : "the layout in the logic module";
}

void HandShakeSystemLayoutControl::RequestDestroySelf() {
    // A sensor whose settings changed (or may still change) stays in this
    // control until it restarts.
    const bool restarts = layout_posted_ && (!layout_reported_ || layout_written_->load());
    if (!restarts) {
        IStateControlForFrontend::RequestDestroySelf();
        return;
    }
    // Ends the forwarding, so answers that still come in cannot finish a control that is only
    // waiting for the restart.
    forwarding_ = false;
    forward_answers_.Stop();
    PreSelfDestory();
}

void HandShakeSystemLayoutControl::SendResultMsgToFrontend() {
    // The visitor shares ownership of the flag, so the flag stays valid even if the control is
    // gone when the reply is sent.
    PostVisitor(std::make_shared<HandShakeSendSystemLayoutResultToFrontend>(
        request_run_time_guid, layout_result_, layout_entries_, layout_written_));
}

void HandShakeSystemLayoutControl::SendErrorToTarget(const std::string& reason) {
    // The error is sent before the restart is ordered, so the reason is on its way before the
    // sensor goes down.
    IStateControlForFrontend::SendErrorToTarget(reason);
    // A layout that reached the settings, or may still reach them from the
    // step already posted, takes effect only through a restart.
    if (layout_posted_) {
        PostVisitor(std::make_shared<HandShakeLayoutRebootVekVisitor>(layout_written_));
    }
}

}  // namespace route
}  // namespace Quorvane
