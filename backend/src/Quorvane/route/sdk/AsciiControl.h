#pragma once

#include "CommonLib/protocol/CollectResultString.h"
#include "Quorvane/route/sdk/ProtocolSettingControl.h"

#include <cstdint>

namespace Quorvane {

namespace command {
class AsciiControlCmd;
}

// The reply to a serial ASCII request: every protocol of the current job.
class SendAsciiControlResultToFrontend : public route::ProtocolSettingReply {
public:
    using ProtocolSettingReply::ProtocolSettingReply;

protected:
    std::unique_ptr<command::ProtocolControlCmd> NewReply() const override;
    std::string ProtocolState(std::string& text) const override { return ExportCurrentJob(text); }
};

namespace route {

// An ASCII output's settings as a request gives them; modeOrRate is its
// "operate" (Ethernet) or "rate" (serial).
outpro::AsciiOutputSettings AsciiSettingsOf(const command::AsciiControlCmd& request,
                                            std::uint32_t modeOrRate);

// The desktop program switches and configures the serial ASCII output.
class AsciiControl final : public ProtocolSettingControl {
public:
    using ProtocolSettingControl::ProtocolSettingControl;

    void SendResultMsgToFrontend() override;

protected:
    std::shared_ptr<IModuleVisitor> MakeProtocolVisitor() override;
    bool ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const override;
};

}  // namespace route
}  // namespace Quorvane
