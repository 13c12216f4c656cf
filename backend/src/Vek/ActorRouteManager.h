#pragma once

#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/SensorLayoutInfoType.h"

#include <caf/system_messages.hpp>
#include <caf/weak_intrusive_ptr.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {

class ActorSystemConfig;
class IActorState;

enum class HubPhase { LayoutInit, HandShake, JobSync, RunTime };

// What the hub creates: the state of each phase and the worker of each module
// type. The program wires the real classes; tests wire probes.
struct HubWiring {
    std::function<std::unique_ptr<IActorState>(HubPhase, const SensorLayoutInfoType&)> make_state;
    // Returns an empty handle for a module type that has no worker here.
    std::function<caf::actor(caf::actor_system&, ActorSystemConfig&, EModuleTyp, const SensorLayoutInfoType&)>
        spawn_worker;
    // Told when the hub begins its ordered stop, for whatever reason; may be empty.
    std::function<void(const std::string& reason)> on_stop_begun;
};

// The hub through which every actor talks: it spawns and registers the
// workers, carries visitors from module to module, hands notifications to its
// current state or to workers, passes outgoing texts to the logic actor and
// walks the phases layout initialisation, handshake, job synchronisation and
// run time. Messages a phase does not handle stay in the mailbox for a later
// phase.
// An exit message stops the workers one after another, data consumers first
// and the logic worker (camera, then transport) last, before the hub ends with
// that reason. A worker that ends on its own leaves the backend useless: the
// hub stops the others the same way and ends with the worker's reason.
class ActorRouteManager : public HandOffEventBasedActor {
public:
    ActorRouteManager(caf::actor_config& actorConfig, ActorSystemConfig& config, caf::actor_system& system,
                      HubWiring wiring);
    ~ActorRouteManager() override;

    const char* name() const override { return "ActorRouteManager"; }
    caf::behavior make_behavior() override;
    void on_exit() override;

    void InitActors();
    void UnInitActors();
    bool UnRegisterActor(EModuleTyp type);

private:
    void InitBehaviros();
    void InstallState(HubPhase phase);
    void SendToWorker(EModuleTyp type, caf::message message);
    void SendToWorkersInMask(std::uint32_t mask, const caf::message& message);
    void SpawnMissingWorkers();
    void TellWorkers(const std::array<EModuleTyp, 3>& order, const caf::message& message);
    void EnterPhase(HubPhase phase);
    void Register(EModuleTyp type, const caf::actor& worker);
    void OnWorkerDown(const caf::down_msg& down);
    void BeginStop(caf::error reason);
    void StopNextWorker();

    caf::behavior initial_behavior_;
    caf::behavior hand_shake_behavior_;
    caf::behavior job_sync_behavior_;
    caf::behavior run_time_behavior_;
    caf::actor_system& system_;
    ActorSystemConfig& config_;
    HubWiring wiring_;
    std::unordered_map<std::uint32_t, caf::weak_actor_ptr> registry_;
    std::unique_ptr<IActorState> current_state_;
    SensorLayoutInfoType sensor_layout_;
    HubPhase phase_ = HubPhase::LayoutInit;
    // The stop: its reason, the workers still to stop and the one awaited.
    bool stopping_ = false;
    caf::error stop_reason_;
    std::vector<EModuleTyp> stop_order_;
    caf::actor_addr stopping_worker_;
};

}  // namespace Quorvane
