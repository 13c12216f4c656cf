#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/states/IActorState.h"
#include "Quorvane/route/states/LogicHandShakeState.h"
#include "Quorvane/route/states/LogicJobSyncState.h"

// Per-actor states of the worker actors.
namespace Quorvane {

namespace logic {
// Paces the logic module at run time and marks the job synchronisation
// finished in its announcement: an assist sensor at once, a main sensor when
// its core actor reports the run time synchronised.
class RunTimeState : public EmptyActorState {
public:
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};
}  // namespace logic

namespace core {
class ActorInitState : public EmptyActorState {};

// Paces the core module by the frame rate during job synchronisation.
class JobSyncState : public EmptyActorState {
public:
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};

// Starts play when the project asks for it at start-up, reports the run time
// synchronised to the logic actor, and follows the active tool, the frame
// rate and the clearing of the records.
class RunTimeState : public EmptyActorState {
public:
    explicit RunTimeState(SensorLayoutInfoType layout) : sensor_layout_(std::move(layout)) {}

    void InitState() override { is_main_sensor_ = std::get<0>(sensor_layout_); }
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

private:
    void ClearRecordData();
    void ReportSynchronised() const;

    SensorLayoutInfoType sensor_layout_;
    bool is_main_sensor_ = false;
};
}  // namespace core

namespace batch {
class ActorInitState : public EmptyActorState {};

// Follows the desktop program's connection, project request, play commands
// and active tool in the batch module.
class RunTimeState : public EmptyActorState {
public:
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};
}  // namespace batch

namespace sync {
class ActorInitState : public EmptyActorState {};

// Paces the synchronisation module by the notified frame rate; a layout
// without assist sensors has nothing to pair and runs at 15.
class RunTimeState : public EmptyActorState {
public:
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};
}  // namespace sync

namespace pcg {
class ActorInitState : public EmptyActorState {};

// Follows the desktop program's connection and paces the point-cloud module:
// at the acquisition's rate while it generates point clouds, else at its
// idle rate.
class RunTimeState : public EmptyActorState {
public:
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};
}  // namespace pcg

}  // namespace Quorvane
