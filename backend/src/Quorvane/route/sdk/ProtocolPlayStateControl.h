#pragma once

#include "Quorvane/route/control/IStateControlForProtocol.h"

namespace Quorvane::route {

// A machine controller's start or stop: the play visitor runs through the
// core, reconstruction and point-cloud modules; on a main sensor whose play
// state changes, the master follows under this control's own run-time GUID
// and the control ends on the master's answer to it. Every wait is bounded
// and a silent peer ends in a logged error. The controller gets no answer.
class ProtocolPlayStateControl final : public IStateControlForProtocol {
public:
    explicit ProtocolPlayStateControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultToProtocolClient() override {}

protected:
    std::string DescribeOwnWait() const override;

private:
    void DriveMaster(bool play);
};

}  // namespace Quorvane::route
