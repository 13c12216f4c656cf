#pragma once

#include "CommonLib/protocol/IProtocol.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/FrontendReplyVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

namespace command {
class ProtocolControlCmd;
}

namespace route {

// A desktop request that switches or configures one output protocol: the
// protocol's control visitor gets the request's values and the control ends
// once it reports its work done. Switching on an output of an exclusive
// family (the network outputs, the serial output) first has the other
// running outputs of the family switched off.
class ProtocolSettingControl : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;

protected:
    // The protocol's visitor carrying the request's values, reporting
    // configuration finished; empty when the request is not of the control's
    // command class.
    virtual std::shared_ptr<IModuleVisitor> MakeProtocolVisitor() = 0;
    // The family pair that an exclusive output switches off first; false for
    // outputs applied directly.
    virtual bool ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const;
    std::string DescribeOwnWait() const override { return "the output protocol's settings in the modules"; }

private:
    // The request's "enable".
    bool RequestedEnable() const;
    void PostProtocolVisitor();

    bool visitor_posted_ = false;
};

// Answers an output-protocol request from the core module with a new command
// of the request's class whose "protocol_serialize_string" holds the
// protocol state read back, and leaves the project unsaved.
class ProtocolSettingReply : public FrontendReplyVisitor {
public:
    using FrontendReplyVisitor::FrontendReplyVisitor;

protected:
    // The reply command, empty of values.
    virtual std::unique_ptr<command::ProtocolControlCmd> NewReply() const = 0;
    // The state text; the failure when there is none.
    virtual std::string ProtocolState(std::string& text) const = 0;
    std::string Answer() override;
    void AfterAnswer() override;

    // Every protocol of the current job, exported.
    static std::string ExportCurrentJob(std::string& text);
    // The JSON text of the current job's protocol of the pair.
    static std::string ProtocolText(outpro::EProtocolType type, outpro::EThernetSubType subType,
                                    std::string& text);
};

}  // namespace route
}  // namespace Quorvane
