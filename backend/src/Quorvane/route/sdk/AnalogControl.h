#pragma once

#include "Quorvane/route/sdk/ProtocolSettingControl.h"

namespace Quorvane {

// The reply to an analog output request: the JSON of the analog protocol.
class SendAnalogControlResultToFrontend : public route::ProtocolSettingReply {
public:
    using ProtocolSettingReply::ProtocolSettingReply;

protected:
    std::unique_ptr<command::ProtocolControlCmd> NewReply() const override;
    std::string ProtocolState(std::string& text) const override;
};

namespace route {

// The desktop program configures the analog output; applied directly, no
// other output is stopped.
class AnalogControl final : public ProtocolSettingControl {
public:
    using ProtocolSettingControl::ProtocolSettingControl;

    void SendResultMsgToFrontend() override;

protected:
    std::shared_ptr<IModuleVisitor> MakeProtocolVisitor() override;
};

}  // namespace route
}  // namespace Quorvane
