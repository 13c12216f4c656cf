#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The advance-material setting was stored (and, for this sensor, given to the
// reconstruction); names the device it is for.
class ScanAdvanceVekNotify : public SettingStepNotify {
public:
    ScanAdvanceVekNotify(std::string name, std::string controlId);

    bool applied_here = false;
    std::string device_id;
};

// Applies the laser-line extraction setting of the edited device: core
// (record, frame state), and for this sensor reconstruction, then reports.
class ScanAdvanceGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    ScanAdvanceGlobalVekVisitor(std::shared_ptr<command::ScanAdvanceCmd> request, std::string controlId);

    // The record with the request's values; the diffuse material (type 0)
    // always takes threshold 10, widths 1 to 128 and selection 0.
    static setting::AdvanceMaterialSettingRecord Applied(setting::AdvanceMaterialSettingRecord record,
                                                         const command::AdvanceMaterial& request);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::shared_ptr<command::ScanAdvanceCmd> request_;
    bool applied_here_ = false;
    setting::AdvanceMaterialSettingRecord record_;
    std::string active_device_id_;
};

// Answers with the advance-material model.
class SendScanAdvanceResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanAdvanceResultToFrontend(std::shared_ptr<command::ScanAdvanceCmd> request,
                                    std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// The laser-line extraction setting of the device the desktop program edits:
// this sensor's goes to its reconstruction; an assist sensor's is stored here
// and forwarded to that one sensor, whose answer it waits for. The tools run
// once more after the reply.
class ScanAdvanceControl final : public ForwardedSettingControl {
public:
    explicit ScanAdvanceControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_advance_notify_name_;

protected:
    // Hands the setting to the edited sensor, whose answer alone is awaited.
    void Forward(const SettingStepNotify& applied) override;
    // A main sensor hands on another sensor's setting.
    bool ForwardsSetting(const SettingStepNotify& applied) const override;
    std::string DescribeOwnWait() const override;

private:
    std::shared_ptr<command::ScanAdvanceCmd> request_;
    std::string target_device_id_;
};

}  // namespace route
}  // namespace Quorvane
