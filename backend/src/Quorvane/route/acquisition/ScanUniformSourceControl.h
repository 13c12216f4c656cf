#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/route/acquisition/ScanSwitchSettingControl.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// Switches uniform spacing. Off also ends part detection and the
// continuous point-cloud mode and resets the alignment type, which need it.
class ScanUniformVekVisitor : public ScanSwitchVekVisitor {
public:
    ScanUniformVekVisitor(bool uniform, std::string controlId);

protected:
    void WriteSetting(setting::CoreSettingManager& settings) override;
    const std::string& SettingGuid() const override;
    void FollowSetting(setting::CoreSettingManager& settings) override;
    void ApplyToCamera(ReConstructionLightLineModule& recon) override;
    bool& GenerationFlag(PointCloudGenModule& generation) override;
    void ApplyToGeneration(PointCloudGenModule& generation) override;

private:
    setting::PartDetectionSetting part_detection_ = setting::DefaultPartDetectionSetting();
    setting::SurfaceGenSetting surface_gen_;
};

// Answers with the uniform-spacing model, its related models and the
// profile display switches.
class SendScanUniformResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanUniformResultToFrontend(std::shared_ptr<command::ScanUniformCmd> request,
                                    std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;

private:
    std::string show_setting_text_;
};

namespace route {

class ScanUniformSourceControl final : public ScanSwitchSettingControl {
public:
    explicit ScanUniformSourceControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_uniform_vek_notify_;

protected:
    const std::string& NotifyName() const override { return scan_uniform_vek_notify_; }
    std::string AssistCommandText(bool value, double moduleFps, const std::string& correlationGuid) override;

private:
    std::shared_ptr<command::ScanUniformCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
