#pragma once

#include "Quorvane/route/control/CommonControlBase.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
class ISDkControlInfo;

namespace route {

// A control serving one SDK client request: it keeps the request record and
// answers every notify client with the request's control GUID and a result
// code when it ends. A wait of the base that ran out is answered with the
// time-out code.
class IStateControlForSDK : public CommonControlBase {
public:
    using CommonControlBase::CommonControlBase;

    // Set once, before VekControl.
    void SetControlInfo(std::shared_ptr<ISDkControlInfo> info) { control_info = std::move(info); }
    const std::shared_ptr<ISDkControlInfo>& ControlInfo() const { return control_info; }
    void SendResultMsgToTarget() override { SendResultToSDKClient(); }
    void SendErrorToTarget(const std::string& reason) override;
    virtual void SendResultToSDKClient();

    const std::string& ResultGuid() const { return result_guid; }
    std::uint16_t ResultCode() const { return result_code; }

    // The notification that ends a wait of an SDK control.
    static const std::string sdk_control_wait_timeout_notify_;

protected:
    // Starts a new wait of the control wait time-out (or the one given); an
    // earlier one no longer counts.
    void ArmWaitTimeout(std::chrono::milliseconds timeout = WaitTimeout());
    // Stops counting every wait.
    void CancelWaitTimeout() { ++wait_id; }
    // Whether the notification ends the control's current wait.
    bool IsWaitTimeout(const IStateNotify& notify) const;

    std::shared_ptr<ISDkControlInfo> control_info;
    std::string result_guid;
    std::uint16_t result_code = 0;

private:
    std::uint64_t wait_id = 0;
};

}  // namespace route
}  // namespace Quorvane
