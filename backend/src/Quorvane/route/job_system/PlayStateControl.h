#pragma once

#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/job_system/PlayStateRecordFields.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// The play state reached the modules; carries the control's correlation
// GUID, so that a replaced control's late report never ends a newer one.
class PlayStateVekNotify : public ControlStepNotify {
public:
    explicit PlayStateVekNotify(std::string controlId);
    bool playback_on = false;
    bool running = false;
    std::string model_guid;
    std::uint8_t event_code = 0;
    // Why the play state could not be applied; empty when it was.
    std::string failure;
};

// Hands the requested play state to the play-back machine in the core
// module, makes the reconstruction and point-cloud modules follow the
// machine's answer, and stores that answer back: core, reconstruction,
// point-cloud generation, core.
class PlayStateToGlobalVekVisitor : public IModuleVisitor {
public:
    PlayStateToGlobalVekVisitor(std::shared_ptr<std::string> playStateText, bool hasOtherDevices,
                                std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override;
    // A dropped visitor still reports, so the control does not wait for it.
    void OnDropped() override;

    bool first_core_pass = true;
    std::string model_guid;
    bool has_other_devices_ = false;
    PlayStateRecordFields record;
    bool requested_running = false;

private:
    void ApplyRequest();
    void TakeMachineRecord();
    void FollowInReconstruction() const;
    void FollowInPointCloudGen() const;
    void StoreAndReport();
    void Report(const std::string& failure);

    std::shared_ptr<std::string> play_state_text_;
    std::string control_id_;
    std::string failure_;
    bool reported_ = false;
    // This request reached the play-back machine (the record is its answer).
};

// Answers the desktop program with the play-state model after the change.
class SendPlayStateVekResultToFrontend : public IModuleVisitor {
public:
    SendPlayStateVekResultToFrontend(std::shared_ptr<command::PlayStateCmd> request,
                                     std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Answer(const std::string& failure);

    std::shared_ptr<command::PlayStateCmd> request_;
    std::string request_run_time_guid_;
    bool answered_ = false;
};

namespace route {

// Start and stop, single step, record and step back, play-back and the jump
// to a recorded frame. Runs without the preparation and restoring steps; on
// a layout with a master it drives the master and waits for its answer.
class PlayStateControl final : public IStateControlForFrontend {
public:
    explicit PlayStateControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string play_state_notify_name_;

protected:
    std::string DescribeOwnWait() const override;

private:
    void OnApplied(const PlayStateVekNotify& applied);
    // Sends the master command and waits for the master; finishes at once on
    // a layout without one.
    void DriveMaster(const command::Command& masterCommand);

    std::shared_ptr<command::PlayStateCmd> request_;
    ControlAnswerCollector master_answer_;
};

}  // namespace route
}  // namespace Quorvane
