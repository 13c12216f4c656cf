#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReplyVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class SaveCurrentJobCmd;
}

// Saves the project and writes its snapshot under the time stamp, or puts the
// snapshot of the time stamp back over the project file. Core, then logic.
class SaveCurrentJobToGlobalVekVisitor : public IModuleVisitor {
public:
    SaveCurrentJobToGlobalVekVisitor(bool saveJob, std::uint64_t timestamp, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

private:
    std::string Save();
    std::string Restore();
    void Report(std::string failure);

    bool save_job_;
    std::uint64_t timestamp_;
    std::string control_id_;
    bool reported_ = false;
};

// Answers the desktop program with the snapshots and, after a restore, starts
// the reboot of this sensor.
class SendSaveCurrentJobStateVekResultToFrontend : public route::FrontendReplyVisitor {
public:
    SendSaveCurrentJobStateVekResultToFrontend(std::shared_ptr<command::SaveCurrentJobCmd> request,
                                               std::string requestRunTimeGuid, bool saveJob);

protected:
    std::string Answer() override;
    void AfterAnswer() override;

private:
    bool save_job_;
};

// Restarts this sensor from the restored project once its answer has left:
// logic (reads whether it runs as accelerator), then reconstruction (camera
// off, the reboot visitors' delay and its test hook, the reboot).
class ResetJobRebootVekVisitor : public IModuleVisitor {
public:
    ResetJobRebootVekVisitor();

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

private:
    bool accelerator_ = false;
};

namespace route {

// Saves the project with a snapshot, or restores a snapshot and then reboots
// every sensor of the system: the assist sensors when they acknowledged the
// forwarded reboot, this sensor after its answer.
class SaveCurrentJobControl final : public RunTimeControlBase {
public:
    explicit SaveCurrentJobControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string save_current_job_vek_notify_;
    static const std::string restore_current_job_vek_notify_;

protected:
    std::string DescribeOwnWait() const override;

private:
    void ForwardReboot();

    std::shared_ptr<command::SaveCurrentJobCmd> request_;
    ControlAnswerCollector reboot_answers_;
};

}  // namespace route
}  // namespace Quorvane
