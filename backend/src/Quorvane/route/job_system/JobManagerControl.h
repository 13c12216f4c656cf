#pragma once

#include "Quorvane/command/JobCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/JobFileImport.h"
#include "Quorvane/route/control/JobSyncControlBase.h"
#include "common/runtime/ErrorMsg.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane {

// The job operation ended; level 0 and no text on success.
class JobManagerVekFinishedNotify : public ControlStepNotify {
public:
    JobManagerVekFinishedNotify(std::string controlId, std::shared_ptr<error::ErrorMsg> result);
    std::shared_ptr<error::ErrorMsg> result;
};

// Carries out one job operation: in the logic module it reads what this
// sensor is, in the core module it creates, switches, deletes, imports or
// renames a job.
class JobManagerToGlobalVekVisitor : public IModuleVisitor {
public:
    JobManagerToGlobalVekVisitor(std::shared_ptr<command::JobManageCmd> request, bool hasOtherDevices,
                                 std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // The operation on the job store; the failure text, empty on success.
    std::string CarryOut();
    // Rewrites a job file's sensor ids in place to fit this sensor; false
    // when the text cannot be used.
    bool CrossDeviceImportManager(std::string& text) const;

    bool has_other_devices = false;
    // This sensor as the logic module knows it; read there.
    route::ImportingSensor sensor;

private:
    void ReadSensor();
    void Report(const std::string& failure);

    std::shared_ptr<command::JobManageCmd> request_;
    std::string control_id_;
    bool reported_ = false;
};

// Answers the desktop program with the refreshed project and the job result.
class SendJobCmdManagerStateVekResultToFrontend : public IModuleVisitor {
public:
    SendJobCmdManagerStateVekResultToFrontend(std::shared_ptr<command::JobManageCmd> request,
                                              std::string requestRunTimeGuid,
                                              std::shared_ptr<error::ErrorMsg> jobResult);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    std::shared_ptr<command::JobManageCmd> request_;
    std::string request_run_time_guid_;
    std::shared_ptr<error::ErrorMsg> job_result_;
    bool answered_ = false;
};

namespace route {

// Creates, switches, deletes, imports and renames jobs. Every operation but
// the rename stops scanning first; afterwards every module follows the
// current job and, on a layout with assist sensors, the assist sensors and
// the master take the new job in two exchanges.
class JobManagerControl final : public JobSyncControlBase {
public:
    explicit JobManagerControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string job_manager_vek_finished_notify_;

    static constexpr std::int32_t kRenameJob = 5;

protected:
    void ChangeJob() override;
    std::string DescribeOwnWait() const override;

private:
    enum class Phase { Idle, JobOperation, SyncingJob };

    void Await(Phase phase);

    std::shared_ptr<command::JobManageCmd> request_;
    std::shared_ptr<error::ErrorMsg> job_result_;
    Phase phase_ = Phase::Idle;
};

}  // namespace route
}  // namespace Quorvane
