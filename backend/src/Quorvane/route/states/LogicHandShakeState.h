#pragma once

#include "Quorvane/route/states/IActorState.h"

#include <cstdint>
#include <set>
#include <string>

namespace Quorvane::logic {

// The logic actor's state during the handshake phase. A main sensor with
// assist sensors has the logic module broadcast the mutual recognition until
// every assist sensor (and the master, where the layout has one) answered,
// then the switch to job synchronisation once until all acknowledged, and
// then switches its hub. There is no time-out: an assist sensor that boots
// late still joins. An assist sensor answers a compatible main sensor and
// follows that main sensor's switch.
class HandShakeState : public IActorState {
public:
    void InitState() override;
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

    std::uint8_t Step() const { return step_; }
    bool Recognised() const { return recognised_; }

private:
    void OnReply(const std::string& text);
    void OnPublished(const std::string& text);
    bool Complete() const;
    void EnterSwitchStep();
    void Finish();

    bool main_sensor_ = false;
    bool has_assist_sensors_ = false;
    std::set<std::string> expected_assists_;
    std::set<std::string> answered_assists_;
    bool master_answered_ = false;
    bool master_awaited_ = false;
    // 0 no waiting, 1 waiting for the recognition, 2 for the switch
    // acknowledgements.
    std::uint8_t step_ = 0;
    bool recognised_ = false;
    // The main sensor this assist sensor recognised; only its switch counts.
    std::string main_sensor_id_;
};

}  // namespace Quorvane::logic
