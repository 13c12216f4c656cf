#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReplyVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class StatisticsParamsPinCmd;
}

// The pin request reached the core module: whether the flag was set, or why
// the request could not be carried out (no current job).
class StatisticsParamsVekNotify : public ControlWorkNotify {
public:
    StatisticsParamsVekNotify(std::string controlId, bool pinned, std::string why = {});
    bool result;
};

// Pins or unpins one output of a tool of the current job and rebuilds the
// statistics. Core module only.
class StatisticsParamsVekVisitor : public IModuleVisitor {
public:
    StatisticsParamsVekVisitor(std::shared_ptr<command::StatisticsParamsPinCmd> request,
                               std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    // Whether the flag was set; throws nothing for a tool or output not found.
    bool Pin();
    void Report(bool result, std::string failure);

    std::shared_ptr<command::StatisticsParamsPinCmd> request_;
    std::string control_id_;
    bool reported_ = false;
};

// Answers the desktop program with the pin's result and marks the project
// as not saved. Core module only.
class StatisticsParamsPinCmdVekResultToFrontend : public route::FrontendReplyVisitor {
public:
    StatisticsParamsPinCmdVekResultToFrontend(std::shared_ptr<command::StatisticsParamsPinCmd> request,
                                              std::string requestRunTimeGuid, bool result);

protected:
    std::string Answer() override;

private:
    bool result_;
};

namespace route {

// Pins an output for the statistics; after the answer the core module runs
// the current job once more on the frame it holds, so that display and
// statistics show the change without a new frame.
class StatisticsParamsPinControl final : public RunTimeControlBase {
public:
    explicit StatisticsParamsPinControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string statistics_params_vek_notify_;

protected:
    std::string DescribeOwnWait() const override { return "the core module pinning the output"; }

private:
    std::shared_ptr<command::StatisticsParamsPinCmd> request_;
    bool result_ = false;
};

}  // namespace route
}  // namespace Quorvane
