#pragma once

#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <memory>
#include <string>

namespace Quorvane::route {

// A setting control whose work visitor reports once: the report's failure
// ends the request with an error, a sensor that forwards nothing (not the
// main sensor, or no assist sensors) finishes, and a main sensor with assist
// sensors forwards the setting and finishes once every awaited answer came.
class ForwardedSettingControl : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;

protected:
    // The control's own report (named reportName) and the other sensors' answers.
    void HandleSettingNotify(const std::shared_ptr<IStateNotify>& notify, const std::string& reportName);
    // Why the control's own report ends the request with an error; empty when
    // the setting was applied.
    virtual std::string ReportedFailure(const SettingStepNotify& applied) const { return applied.failure; }
    // Hands the applied setting to the other sensors, starting forward_answers_
    // and then calling AwaitForward, or fails the request.
    virtual void Forward(const SettingStepNotify& applied) = 0;
    // Whether this sensor hands the applied setting on.
    virtual bool ForwardsSetting(const SettingStepNotify& /*applied*/) const {
        return is_main_sensor && has_assist_sensors;
    }
    // After a forward: finishes when nobody has to answer, else waits.
    void AwaitForward();
    // Hands the assist sensors their command and, where the layout has a
    // master, the master its commands, all under this run's GUID, then
    // awaits every answer.
    void ForwardToAssistsAndMaster(const std::string& assistText, const std::string& masterText);
    // The same where the master's answer must name one of the commands of
    // its array.
    void ForwardToAssistsAndMasterByCommand(const std::string& assistText, const std::string& masterText);
    std::string DescribeOwnWait() const override;

    ControlAnswerCollector forward_answers_;
};

}  // namespace Quorvane::route
