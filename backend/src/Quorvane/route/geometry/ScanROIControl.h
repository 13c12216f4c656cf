#pragma once

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"
#include "Quorvane/route/geometry/ScanRoiExchange.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Answers the desktop program with the active-area models of the current
// job; after a region the check refused they show the region unchanged.
class SendScanROIResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanROIResultToFrontend(std::shared_ptr<command::ScanROICmd> request, std::string requestRunTimeGuid,
                                std::vector<std::string> assistDevices);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;

private:
    std::vector<std::string> assist_devices_;
};

namespace route {

// A change of the region of interest: applied in this sensor's modules; on a
// main sensor with assist sensors the region goes to them, their results
// come back into a second pass that combines the system's measurement area,
// and for a new region the master and the assist sensors take the scan speed
// that follows.
class ScanROIControl final : public RunTimeControlBase, private ScanRoiExchangeHost {
public:
    explicit ScanROIControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

protected:
    std::string DescribeOwnWait() const override;

private:
    void AwaitExchange(std::chrono::milliseconds timeout) override;
    void AwaitExchangeReport() override;
    void EndExchangeWait() override;
    void ExchangeFailed(const std::string& reason) override;
    void ExchangeFinished(std::uint16_t refusalCode) override;
    std::vector<std::string> AssistDevices() const;

    std::shared_ptr<command::ScanROICmd> request_;
    ScanRoiExchange exchange_{*this};
};

}  // namespace route
}  // namespace Quorvane
