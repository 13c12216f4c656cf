#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class JobStateCmd;
}

// The job state reached the batch module; failure says why not.
class JobStateVekNotify : public ControlStepNotify {
public:
    JobStateVekNotify(std::string controlId, std::string failureText);
    std::string failure;
};

// Applies a job-state model text to the current job and the core settings
// in the core module, then hands the resulting job state to the batch
// module, which chooses its batch pattern from it.
class JobStateToGlobalVekVisitor : public IModuleVisitor {
public:
    JobStateToGlobalVekVisitor(std::shared_ptr<const std::string> jobStateText, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    std::string setting_guid;
    // The job state the core settings hold after the core step; the batch
    // module gets this value also when the request changed nothing.
    std::int32_t job_state = 0;

private:
    void ApplyInCore();
    void ApplyInBatch();
    void Report(const std::string& failure);

    std::shared_ptr<const std::string> job_state_text_;
    std::string control_id_;
    bool core_done_ = false;
    bool reported_ = false;
};

// Answers with the current job's job-state model.
class SendJobStateVekResultToFrontend : public IModuleVisitor {
public:
    explicit SendJobStateVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Fail(const std::string& failure);

    std::string request_run_time_guid_;
    bool answered_ = false;
};

namespace route {

// Changes the job state of the current job at the desktop program's request
// and answers with the job's job-state model.
class JobStateControl final : public RunTimeControlBase {
public:
    explicit JobStateControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string job_state_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the job state in the core and batch modules"; }

private:
    std::shared_ptr<command::JobStateCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
