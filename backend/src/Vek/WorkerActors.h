#pragma once

#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Vek/ModuleWorkerActor.h"

namespace Quorvane {

class ActorSystemConfig;

// Each worker starts its modules when it is made and shuts them down in
// on_exit, on its own thread before the hub hears of its end, so the camera
// and the transport are closed when the hub moves on; the destructor only
// covers a worker that never ran.

class CoreActor : public ModuleWorkerActor<CoreModule> {
public:
    CoreActor(caf::actor_config& config, ActorSystemConfig& systemConfig, SensorLayoutInfoType layout);
    ~CoreActor() override;
    void on_exit() override;
    const char* name() const override { return "CoreActor"; }

protected:
    caf::message_handler PhaseHandlers() override;

private:
    SensorLayoutInfoType sensor_layout_;
};

class LogicActor : public ModuleWorkerActor<LogicModule> {
public:
    LogicActor(caf::actor_config& config, ActorSystemConfig& systemConfig);
    ~LogicActor() override;
    void on_exit() override;
    const char* name() const override { return "LogicActor"; }

protected:
    caf::message_handler PhaseHandlers() override;
};

class BatchCmdActor : public ModuleWorkerActor<BatchCmdModule> {
public:
    BatchCmdActor(caf::actor_config& config, ActorSystemConfig& systemConfig, SensorLayoutInfoType layout);
    ~BatchCmdActor() override;
    void on_exit() override;
    const char* name() const override { return "BatchCmdActor"; }

protected:
    caf::message_handler PhaseHandlers() override;
};

// Pairs the frames of the main and assist sensors on a thread of its own.
class MultiSensorSyncActor : public ModuleWorkerActor<MultiSensorSyncModule> {
public:
    MultiSensorSyncActor(caf::actor_config& config, ActorSystemConfig& systemConfig, SensorLayoutInfoType layout);
    ~MultiSensorSyncActor() override;
    void on_exit() override;
    const char* name() const override { return "MultiSensorSyncActor"; }

protected:
    caf::message_handler PhaseHandlers() override;
};

class ReConstructionLightLineActor : public ModuleWorkerActor<ReConstructionLightLineModule> {
public:
    ReConstructionLightLineActor(caf::actor_config& config, ActorSystemConfig& systemConfig,
                                 SensorLayoutInfoType layout);
    ~ReConstructionLightLineActor() override;
    void on_exit() override;
    const char* name() const override { return "ReConstructionLightLineActor"; }

protected:
    caf::message_handler PhaseHandlers() override;
};

// Builds the point clouds of a main sensor on a thread of its own.
class PlotCloudGenActor : public ModuleWorkerActor<PointCloudGenModule> {
public:
    PlotCloudGenActor(caf::actor_config& config, ActorSystemConfig& systemConfig, SensorLayoutInfoType layout);
    ~PlotCloudGenActor() override;
    void on_exit() override;
    const char* name() const override { return "PlotCloudGenActor"; }

protected:
    caf::message_handler PhaseHandlers() override;
};

}  // namespace Quorvane
