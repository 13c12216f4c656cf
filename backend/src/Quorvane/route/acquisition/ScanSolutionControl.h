#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// Applies a new point spacing: core (every device's spacing), reconstruction
// (profile sampling), point-cloud generation (generator), then reports.
class ScanSolutionGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    ScanSolutionGlobalVekVisitor(std::shared_ptr<command::ScanSolutionCmd> request, std::string controlId);

    // A spacing the profiles can be sampled at: a positive finite number.
    static bool UsableSpacing(float spacing);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::shared_ptr<command::ScanSolutionCmd> request_;
    float solution_ = 0.05f;
};

// Answers with the point-spacing model; the per-device models of the sensors
// in the matrix are brought up to date as well.
class SendScanSolutionResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanSolutionResultToFrontend(std::shared_ptr<command::ScanSolutionCmd> request,
                                     std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A new point spacing for the whole layout: applied in this sensor's modules,
// then on a main sensor forwarded to every assist sensor, whose answers it
// waits for.
class ScanSolutionControl final : public ForwardedSettingControl {
public:
    explicit ScanSolutionControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_solution_notify_name_;

private:
    void Forward(const SettingStepNotify& applied) override;

    std::shared_ptr<command::ScanSolutionCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
