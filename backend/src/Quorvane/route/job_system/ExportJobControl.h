#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReplyVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/JobFileImport.h"

#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane {
namespace command {
class ExportJobCmd;
}

// Lets the core module's frame pass before the control finishes.
class ExportJobToGlobalVekVisitor : public IModuleVisitor {
public:
    explicit ExportJobToGlobalVekVisitor(std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Report(std::string failure);

    std::string control_id_;
    bool reported_ = false;
};

// Writes the current job as a job file and answers the desktop program with
// it: the sensor's identity read in the logic module, the file written in the
// core module.
class SendExportJobVekResultToFrontend : public route::FrontendReplyVisitor {
public:
    SendExportJobVekResultToFrontend(std::shared_ptr<command::ExportJobCmd> request,
                                     std::string requestRunTimeGuid);

    // The job file of a job as this sensor exports it; the failure text,
    // empty when the file was written.
    static std::string WriteJobFile(const route::ImportingSensor& sensor, const std::string& jobGuid,
                                    Json::Value& file);
    // This sensor as the logic module knows it.
    static route::ImportingSensor ReadSensor();

protected:
    void Prepare() override { sensor_ = ReadSensor(); }
    std::string Answer() override;

private:
    route::ImportingSensor sensor_;
};

namespace route {

// Answers with the current job as a job file that a job import on this or
// another sensor takes.
class ExportJobControl final : public RunTimeControlBase {
public:
    explicit ExportJobControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string export_job_vek_notify_;

protected:
    std::string DescribeOwnWait() const override { return "the core module"; }

private:
    std::shared_ptr<command::ExportJobCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
