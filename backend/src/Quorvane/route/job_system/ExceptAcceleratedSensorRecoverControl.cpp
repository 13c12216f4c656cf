#include "Quorvane/route/job_system/ExceptAcceleratedSensorRecoverControl.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "common/runtime/DevicePlatform.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {

RemoveAcceleratorVisitor::RemoveAcceleratorVisitor(std::string controlId)
    : IModuleVisitor(EModuleTyp_Logic), control_id_(std::move(controlId)) {}

void RemoveAcceleratorVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic || reported_) {
        return;
    }
    auto* settings = route::RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        Report("the settings of this sensor are not loaded");
        return;
    }
    {
        auto lock = settings->Lock();
        bool& joined = settings->sensor_layout_.accelerator_joined;
        const bool before = joined;
        joined = false;
        if (!settings->SaveAppSetting()) {
            joined = before;
            Report("the settings could not be saved; the sensor stays with its accelerator");
            return;
        }
    }
    if (platform::DevicePlatform::RunSystemCommand("sync", "accelerator setting removed") != 0) {
        spdlog::warn("accelerator recovery: \"sync\" failed after the settings were saved");
    }
    Report({});
}

void RemoveAcceleratorVisitor::OnDropped() {
    Report("the accelerator setting did not reach the logic module");
}

void RemoveAcceleratorVisitor::Report(std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<ControlWorkNotify>(
        route::ExceptAcceleratedSensorRecoverControl::remove_accelerator_notify_, control_id_,
        std::move(failure)));
}

namespace route {

const std::string ExceptAcceleratedSensorRecoverControl::remove_accelerator_notify_ =
    "6044AE8D-CB92-4867-A54E-D39905BC7C78";

ExceptAcceleratedSensorRecoverControl::ExceptAcceleratedSensorRecoverControl(SensorLayoutInfoType layout)
    : IStateControlForFrontend(std::move(layout), true) {}

void ExceptAcceleratedSensorRecoverControl::VekControlLogic() {
    control_run_time_guid = NewCorrelationGuid();
    PostVisitor(std::make_shared<RemoveAcceleratorVisitor>(control_run_time_guid));
    AwaitOwnReport();
}

void ExceptAcceleratedSensorRecoverControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* done = dynamic_cast<const ControlWorkNotify*>(notify.get());
    if (done == nullptr || done->GetNotifyName() != remove_accelerator_notify_ ||
        done->control_id != control_run_time_guid) {
        return;
    }
    StopOwnWait();
    if (!done->failure.empty()) {
        FailControl(done->failure);
        return;
    }
    ToFinishControlLogic();
}

void ExceptAcceleratedSensorRecoverControl::SendResultMsgToFrontend() {
    if (!command) {
        return;
    }
    const std::string text = CommandToText(*command);
    if (text.empty()) {
        SendFrontendError(*command, request_run_time_guid, "the recovery reply cannot be written");
    } else {
        SendToFrontend(text);
    }
    // The setting is saved: the sensor starts again without the accelerator.
    PostVisitor(std::make_shared<RebootVekVisitor>(EModuleTyp_Logic));
}

}  // namespace route
}  // namespace Quorvane
