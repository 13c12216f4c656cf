#pragma once

#include "Quorvane/route/sdk/ProtocolSettingControl.h"

#include <cstdint>

namespace Quorvane {

// The reply to a digital output request: the JSON of that channel's protocol.
class SendDigitalControlResultToFrontend : public route::ProtocolSettingReply {
public:
    SendDigitalControlResultToFrontend(std::shared_ptr<command::Command> request,
                                       std::string requestRunTimeGuid, std::uint8_t outputChannel)
        : ProtocolSettingReply(std::move(request), std::move(requestRunTimeGuid)), channel(outputChannel) {}

    std::uint8_t channel;

protected:
    std::unique_ptr<command::ProtocolControlCmd> NewReply() const override;
    std::string ProtocolState(std::string& text) const override;
};

namespace route {

// The desktop program configures one digital output line (channel 3 or 4);
// applied directly, no other output is stopped.
class DigitalControl final : public ProtocolSettingControl {
public:
    using ProtocolSettingControl::ProtocolSettingControl;

    void SendResultMsgToFrontend() override;

    // The request's channel, kept for the reply.
    std::uint8_t channel = 0;

protected:
    std::shared_ptr<IModuleVisitor> MakeProtocolVisitor() override;
};

}  // namespace route
}  // namespace Quorvane
