#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/route/acquisition/ScanSwitchSettingControl.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// Switches intensity collection, unless the sensor series does not allow it.
class ScanCollectIntensityVekVisitor : public ScanSwitchVekVisitor {
public:
    ScanCollectIntensityVekVisitor(bool collect, std::string controlId);

    // Whether the series screens intensity collection out; a series that
    // does not say allows it.
    static bool SeriesRefusesIntensity();

protected:
    bool RefusedBySeries() override { return SeriesRefusesIntensity(); }
    void WriteSetting(setting::CoreSettingManager& settings) override;
    const std::string& SettingGuid() const override;
    void ApplyToCamera(ReConstructionLightLineModule& recon) override;
    bool& GenerationFlag(PointCloudGenModule& generation) override;
};

// Answers with the intensity model and its related models.
class SendScanIntensityCollectResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanIntensityCollectResultToFrontend(std::shared_ptr<command::ScanCollectIntensityCmd> request,
                                             std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

class ScanIntensityCollectControl final : public ScanSwitchSettingControl {
public:
    explicit ScanIntensityCollectControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_collect_intensity_vek_notify_;

protected:
    const std::string& NotifyName() const override { return scan_collect_intensity_vek_notify_; }
    std::string AssistCommandText(bool value, double moduleFps, const std::string& correlationGuid) override;

private:
    std::shared_ptr<command::ScanCollectIntensityCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
