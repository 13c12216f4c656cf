/*
 * Applies one on/off scan setting through the sensor's modules and forwards it to the master and
 * the assist sensors. The visitor holds the shared walk, while hooks such as WriteSetting,
 * GenerationFlag and AssistCommandText supply what differs per setting. The core step computes the
 * frame rate, trigger space and trigger record that the later steps and the report use, so it has
 * to precede them. The control reads that report to decide whether to forward and what to send.
 */
#include "Quorvane/route/acquisition/ScanSwitchSettingControl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/TriggerForwarding.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane {
namespace {

// A setting the series may refuse is tested in the logic module first.
std::vector<EModuleTyp> SwitchWalk(EModuleTyp firstModule) {
    std::vector<EModuleTyp> walk{EModuleTyp_Core, EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen};
    // With the logic module as firstModule the walk has four stops, logic first; with any other
    // value it has three and begins in the core.
    if (firstModule == EModuleTyp_Logic) {
        walk.insert(walk.begin(), EModuleTyp_Logic);
    }
    return walk;
}

}  // namespace

ScanSwitchVekVisitor::ScanSwitchVekVisitor(EModuleTyp firstModule, std::string notifyName, bool value,
                                           std::string controlId)
    : SettingWalkVisitor(std::move(controlId), SwitchWalk(firstModule)),
      value_(value),
      notify_name_(std::move(notifyName)) {}

void ScanSwitchVekVisitor::ApplyInLogic() {
    if (RefusedBySeries()) {
        // Finishing here sends the report with refused_ set before the core settings are touched.
        // An accepted setting makes no call, and the walk goes on.
        refused_ = true;
        Finish();
    }
}

std::string ScanSwitchVekVisitor::DroppedText() const {
    // A sensor without point-cloud generation ends after its camera.
    return applied_in_core_ ? std::string() : "the setting did not reach the modules";
}

void ScanSwitchVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        StopWith("no core settings to take the setting");
        return;
    }
    master_trigger_ = route::TriggersMasterGroups();
    {
        auto lock = settings->Lock();
        WriteSetting(*settings);
    }
    settings->UpdateSettings(SettingGuid());
    FollowSetting(*settings);
    // Runs after WriteSetting and FollowSetting, so the new setting is already stored. The two
    // values go on to the camera, the frame-rate notice and the report.
    std::tie(module_fps_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
    trigger_record_ = CameraUtility::GetTriSourceSettingInfo();
    route::MarkProjectUnsaved();
    // Set last, so DroppedText returns an empty text only once the whole core step is done.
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
        // When this sensor triggers master groups, its trigger space is not set on the
        // reconstruction here; it still travels in the report, from which Forward builds the
        // master command.
        if (!master_trigger_) {
            recon->SetTriggerSpace(trigger_space_);
        }
    }
    // Stands outside the condition, so the frame rate is announced even when no camera was
    // programmed here.
    route::NotifyWholeFrameRate(module_fps_, "scan setting");
}

void ScanSwitchVekVisitor::ApplyInPointCloudGen() {
    if (auto* generation = route::RunningModule<PointCloudGenModule>()) {
        // A reference into the module, so the assignment below changes the generator's own flag.
        bool& flag = GenerationFlag(*generation);
        if (flag != value_) {
            flag = value_;
            // The buffers are laid out for the setting.
            generation->dirty_ = true;
        }
        ApplyToGeneration(*generation);
        generation->SetTriggerSrc(trigger_record_);
        // Comes after the flag, ApplyToGeneration and the trigger source, so one update sees all
        // of them.
        generation->DirtyUpdate();
    }
    // Reached without a generator too: its absence ends the walk normally and is no error.
    Finish();
}

std::shared_ptr<SettingStepNotify> ScanSwitchVekVisitor::MakeReport() const {
    auto notify = std::make_shared<ScanSwitchVekNotify>(notify_name_, ControlId());
    // After a refusal the core step has not run, so trigger_space and module_fps still hold their
    // initial values; readers should test refused first.
    notify->refused = refused_;
    notify->value = value_;
    notify->trigger_space = trigger_space_;
    notify->module_fps = module_fps_;
    return notify;
}

namespace route {

ScanSwitchSettingControl::ScanSwitchSettingControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void ScanSwitchSettingControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, NotifyName());
}

bool ScanSwitchSettingControl::ForwardsSetting(const SettingStepNotify& applied) const {
    // A change the series refused is answered with the unchanged setting and
    // not handed on.
    const auto* reported = dynamic_cast<const ScanSwitchVekNotify*>(&applied);
    // A report of another type does not count as refused. It goes on to Forward, which fails the
    // control with a message instead of dropping the report silently.
    return ForwardedSettingControl::ForwardsSetting(applied) && (reported == nullptr || !reported->refused);
}

void ScanSwitchSettingControl::Forward(const SettingStepNotify& step) {
    const auto* reported = dynamic_cast<const ScanSwitchVekNotify*>(&step);
    if (reported == nullptr) {
        FailControl("the setting report carries no setting value");
        return;
    }
    const ScanSwitchVekNotify& applied = *reported;
    // The forward has its own correlation GUID: answers to anything sent
    // before no longer count.
    const std::string correlation = NewCorrelationGuid();
    command::MasterSetTriggerDistanceCmd distance;
    distance.trigger_distance = static_cast<std::uint32_t>(applied.trigger_space);
    distance.run_time_guid = correlation;
    const std::string masterText = CommandToText(distance);
    const std::string assistText = AssistCommandText(applied.value, applied.module_fps, correlation);
    // Both texts are built before either is sent, so if one cannot be composed the master and the
    // assists are left alike, with neither changed.
    if (masterText.empty() || assistText.empty()) {
        FailControl("the setting cannot be forwarded; the other sensors were not changed");
        return;
    }
    // Opened before the two sends, which share this GUID, so answers to both are gathered in one
    // wait.
    forward_answers_.Begin(correlation, layout, true, true);
    forward_answers_.Send(masterText);
    forward_answers_.Send(assistText);
    AwaitForward();
}

}  // namespace route
}  // namespace Quorvane
