#pragma once

#include "Quorvane/route/control/JobSyncControlBase.h"

namespace Quorvane::route {

// A machine controller's job switch: the job with the requested index
// becomes current through the same steps as the desktop program's switch
// (an index no job has changes nothing), then the modules and, on a main
// sensor, the assist sensors and the master follow the job. The waits for
// the other sensors are bounded; the controller gets no answer, it sees the
// new job index.
class ProtocolSwitchJobControl final : public JobSyncControl<IStateControlForProtocol> {
public:
    explicit ProtocolSwitchJobControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultToProtocolClient() override {}

protected:
    void ChangeJob() override;
    std::string DescribeOwnWait() const override;

private:
    bool switching_ = false;
};

}  // namespace Quorvane::route
