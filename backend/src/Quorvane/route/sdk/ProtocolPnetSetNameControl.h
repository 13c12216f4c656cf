#pragma once

#include "Quorvane/route/control/IStateControlForProtocol.h"

#include <string>

namespace Quorvane::route {

// A PROFINET controller set the station name: the name becomes the PROFINET
// protocol's name in the core module and the project shows as unsaved. The
// controller gets no answer.
class ProtocolPnetSetNameControl final : public IStateControlForProtocol {
public:
    explicit ProtocolPnetSetNameControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultToProtocolClient() override {}

    // The control id of the request.
    std::string control_id;

protected:
    std::string DescribeOwnWait() const override { return "the station name in the core module"; }
};

}  // namespace Quorvane::route
