#include "Quorvane/route/acquisition/ScanSwitchSettingControl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraCoreSettings.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/scan/PointCloudGenModule.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane {

ScanSwitchVekVisitor::ScanSwitchVekVisitor(EModuleTyp firstModule, std::string notifyName, bool value,
                                           std::string controlId)
    : IModuleVisitor(firstModule),
      value_(value),
      notify_name_(std::move(notifyName)),
      control_id_(std::move(controlId)) {}

void ScanSwitchVekVisitor::PreUpdate() {
    try {
        switch (cur_module_) {
            case EModuleTyp_Logic:
                if (RefusedBySeries()) {
                    refused_ = true;
                    stop_ = true;
                    Report();
                }
                break;
            case EModuleTyp_Core:
                ApplyInCore();
                break;
            case EModuleTyp_ReConstruction:
                ApplyInReconstruction();
                break;
            case EModuleTyp_PointCloudGen:
                ApplyInPointCloudGeneration();
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        StopWith(error.what());
    }
}

EModuleTyp ScanSwitchVekVisitor::GetNexVekModule() {
    if (stop_) {
        return EModuleTyp_None;
    }
    switch (cur_module_) {
        case EModuleTyp_Logic:
            return EModuleTyp_Core;
        case EModuleTyp_Core:
            return EModuleTyp_ReConstruction;
        case EModuleTyp_ReConstruction:
            return EModuleTyp_PointCloudGen;
        default:
            return EModuleTyp_None;
    }
}

void ScanSwitchVekVisitor::OnDropped() {
    // A sensor without point-cloud generation ends after its camera.
    if (!applied_in_core_ && failure_.empty()) {
        failure_ = "the setting did not reach the modules";
    }
    Report();
}

void ScanSwitchVekVisitor::StopWith(std::string failure) {
    if (failure_.empty()) {
        failure_ = std::move(failure);
    }
    stop_ = true;
    Report();
}

void ScanSwitchVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        StopWith("no core settings to take the setting");
        return;
    }
    if (auto* camera = route::RunningModule<setting::CameraCoreSettings>()) {
        auto lock = camera->Lock();
        master_trigger_ = camera->multi_sensor_master_;
    }
    {
        auto lock = settings->Lock();
        WriteSetting(*settings);
    }
    settings->UpdateSettings(SettingGuid());
    FollowSetting(*settings);
    std::tie(module_fps_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
    trigger_record_ = CameraUtility::GetTriSourceSettingInfo();
    route::MarkProjectUnsaved();
    applied_in_core_ = true;
}

void ScanSwitchVekVisitor::ApplyInReconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    // Only a sensor that drives its own camera programs it; without a
    // reconstruction the settings wait in the core settings for the next job
    // synchronisation.
    if (recon != nullptr && recon->IsReconstructionReady() &&
        route::RunningModule<CamearManager>() != nullptr) {
        ApplyToCamera(*recon);
        if (!master_trigger_) {
            recon->SetTriggerSpace(trigger_space_);
        }
    }
    if (const auto rate = route::WholeFrameRate(module_fps_)) {
        FPSUtlity::NotifyModuleFpsWithFps(true, *rate);
    } else {
        spdlog::error("scan setting: no frame rate follows ({}); the modules keep theirs", module_fps_);
    }
}

void ScanSwitchVekVisitor::ApplyInPointCloudGeneration() {
    if (auto* generation = route::RunningModule<PointCloudGenModule>()) {
        bool& flag = GenerationFlag(*generation);
        if (flag != value_) {
            flag = value_;
            // The buffers are laid out for the setting.
            generation->dirty_ = true;
        }
        ApplyToGeneration(*generation);
        generation->SetTriggerSrc(trigger_record_);
        generation->DirtyUpdate();
    }
    stop_ = true;
    Report();
}

void ScanSwitchVekVisitor::Report() {
    if (reported_) {
        return;
    }
    reported_ = true;
    auto notify = std::make_shared<ScanSwitchVekNotify>(notify_name_, control_id_);
    notify->refused = refused_;
    notify->value = value_;
    notify->trigger_space = trigger_space_;
    notify->module_fps = module_fps_;
    notify->failure = failure_;
    route::NotifyHub(std::move(notify));
}

namespace route {

ScanSwitchSettingControl::ScanSwitchSettingControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void ScanSwitchSettingControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    if (name == NotifyName()) {
        const auto* applied = dynamic_cast<const ScanSwitchVekNotify*>(notify.get());
        if (applied == nullptr || applied->control_id != control_run_time_guid ||
            forward_answers_.Running() || GetStage() != Stage::Working) {
            return;
        }
        StopOwnWait();
        if (!applied->failure.empty()) {
            FailControl(applied->failure);
        } else if (applied->refused) {
            FailControl("the sensor series does not allow this setting; nothing changed");
        } else if (!is_main_sensor || !has_assist_sensors) {
            ToFinishControlLogic();
        } else {
            Forward(*applied);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        // Counted only while a forward waits for its answers.
        if (forward_answers_.Running() && forward_answers_.Take(*notify) && forward_answers_.Complete()) {
            forward_answers_.Stop();
            StopOwnWait();
            ToFinishControlLogic();
        }
    }
}

void ScanSwitchSettingControl::Forward(const ScanSwitchVekNotify& applied) {
    if (applied.trigger_space > std::numeric_limits<std::uint32_t>::max()) {
        FailControl(
            "the trigger distance is beyond what the master takes; the other sensors were not changed");
        return;
    }
    if (!std::isfinite(applied.module_fps)) {
        FailControl("the setting cannot be forwarded; the other sensors were not changed");
        return;
    }
    // The forward has its own correlation GUID: answers to anything sent
    // before no longer count.
    const std::string correlation = NewCorrelationGuid();
    command::MasterSetTriggerDistanceCmd distance;
    distance.trigger_distance = static_cast<std::uint32_t>(applied.trigger_space);
    distance.run_time_guid = correlation;
    const std::string masterText = CommandToText(distance);
    const std::string assistText = AssistCommandText(applied.value, applied.module_fps, correlation);
    if (masterText.empty() || assistText.empty()) {
        FailControl("the setting cannot be forwarded; the other sensors were not changed");
        return;
    }
    forward_answers_.Begin(correlation, layout, true, true);
    if (ControlAnswerCollector::LayoutHasMaster()) {
        SendToOtherBackends(masterText);
    }
    SendToOtherBackends(assistText);
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

std::string ScanSwitchSettingControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the setting";
}

}  // namespace route
}  // namespace Quorvane
