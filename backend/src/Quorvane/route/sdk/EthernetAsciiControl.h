#pragma once

#include "Quorvane/route/sdk/ProtocolSettingControl.h"

namespace Quorvane {

// The reply to an Ethernet ASCII request: every protocol of the current job.
class SendEAsciiControlResultToFrontend : public route::ProtocolSettingReply {
public:
    using ProtocolSettingReply::ProtocolSettingReply;

protected:
    std::unique_ptr<command::ProtocolControlCmd> NewReply() const override;
    std::string ProtocolState(std::string& text) const override { return ExportCurrentJob(text); }
};

namespace route {

// The desktop program switches and configures the Ethernet ASCII output.
class EthernetAsciiControl final : public ProtocolSettingControl {
public:
    using ProtocolSettingControl::ProtocolSettingControl;

    void SendResultMsgToFrontend() override;

protected:
    std::shared_ptr<IModuleVisitor> MakeProtocolVisitor() override;
    bool ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const override;
};

}  // namespace route
}  // namespace Quorvane
