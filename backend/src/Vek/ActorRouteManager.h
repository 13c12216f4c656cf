#pragma once

#include <caf/event_based_actor.hpp>

namespace Quorvane {

class ActorSystemConfig;

// The hub through which every actor talks. It starts the watchdog while it
// lives; the route states and worker actors join it as they are built.
class ActorRouteManager : public caf::event_based_actor {
public:
    ActorRouteManager(caf::actor_config& actorConfig, ActorSystemConfig& config, caf::actor_system& system);
    ~ActorRouteManager() override;

    caf::behavior make_behavior() override;

private:
    ActorSystemConfig& config_;
};

}  // namespace Quorvane
