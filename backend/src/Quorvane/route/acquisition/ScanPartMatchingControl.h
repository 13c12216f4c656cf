#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// Stores a part-matching setting in the default job and the core settings
// (core module only; the measurement side reads it from there), then reports.
class ScanPartMatchingGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    ScanPartMatchingGlobalVekVisitor(std::shared_ptr<command::ScanPartMatchingCmd> request,
                                     std::string controlId);

protected:
    void ApplyInCore() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override {
        return "the part-matching setting did not reach the core module";
    }

private:
    std::shared_ptr<command::ScanPartMatchingCmd> request_;
};

// Answers with the part-matching model alone.
class SendScanPartMatchingResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanPartMatchingResultToFrontend(std::shared_ptr<command::ScanPartMatchingCmd> request,
                                         std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A change of the part-matching setting. It concerns this sensor's
// measurement only, so nothing is forwarded; the request ends after the
// local work on any sensor and layout, which also resumes a master paused
// for it.
class ScanPartMatchingControl final : public RunTimeControlBase {
public:
    explicit ScanPartMatchingControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_part_matching_vek_finished_notify_;

private:
    std::shared_ptr<command::ScanPartMatchingCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
