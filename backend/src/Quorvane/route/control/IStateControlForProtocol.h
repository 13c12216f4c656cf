#pragma once

#include "Quorvane/route/control/CommonControlBase.h"

#include <memory>
#include <string>

namespace Quorvane {
class IProtocolControlInfo;

namespace route {

// A control serving one request of an output protocol. A protocol client
// gets no answer through this path; what it sees is the sensor's new state.
class IStateControlForProtocol : public CommonControlBase {
public:
    using CommonControlBase::CommonControlBase;

    // Set once, before VekControl.
    void SetControlInfo(std::shared_ptr<IProtocolControlInfo> info) {
        protocol_control_info = std::move(info);
    }
    void SendResultMsgToTarget() override { SendResultToProtocolClient(); }
    void SendErrorToTarget(const std::string& reason) override;
    virtual void SendResultToProtocolClient() = 0;

    const std::shared_ptr<IProtocolControlInfo>& ControlInfo() const { return protocol_control_info; }

protected:
    std::shared_ptr<IProtocolControlInfo> protocol_control_info;
};

}  // namespace route
}  // namespace Quorvane
