#pragma once

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Answers the desktop program with the active-area models of the current
// job; a region the check refused carries its code in the error record.
class SendScanROIResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanROIResultToFrontend(std::shared_ptr<command::ScanROICmd> request, std::string requestRunTimeGuid,
                                std::uint16_t refusalCode, std::vector<std::string> assistDevices);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;

private:
    std::uint16_t refusal_code_;
    std::vector<std::string> assist_devices_;
};

namespace route {

// What an assist sensor reports after taking a region: its measurement area
// (missing corners 0), image size and y offset; none when a key is missing
// or holds no usable value.
struct RoiAssistResult {
    setting::MeasurementAreaSetting measure{};
    std::pair<std::int32_t, std::int32_t> image_size{};
    double y_offset = 0.0;

    static std::optional<RoiAssistResult> Read(const Json::Value& extension);
    // The "ext_str" text an assist sensor answers with.
    static std::string Write(const setting::MeasurementAreaSetting& measure, std::uint32_t width,
                             std::uint32_t height, double yOffset);
};

// A change of the region of interest: applied in this sensor's modules; on a
// main sensor with assist sensors the region goes to them, their results
// come back into a second pass that combines the system's measurement area,
// and for a new region the master and the assist sensors take the scan speed
// that follows.
class ScanROIControl final : public RunTimeControlBase {
public:
    explicit ScanROIControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

protected:
    std::string DescribeOwnWait() const override;

private:
    enum class Phase { Idle, FirstPass, RegionExchange, SecondPass, FrameRateExchange };

    void OnRegionDone(const IStateNotify& notify);
    void StartRegionExchange(const RoiNeedAssistProcessNotify& need);
    void StartFrameRateExchange(const IStateNotify& notify);
    void OnAnswer(const IStateNotify& notify);
    void RunSecondPass();
    void Await(Phase phase, std::chrono::milliseconds timeout);
    std::vector<std::string> AssistDevices() const;

    std::shared_ptr<command::ScanROICmd> request_;
    Phase phase_ = Phase::Idle;
    RoiRegion region_{};
    std::uint16_t refusal_code_ = 0;
    ControlAnswerCollector answers_;
    // Each assist sensor's answer to the region, by device id.
    std::map<std::string, Json::Value> assist_results_;
};

}  // namespace route
}  // namespace Quorvane
