#pragma once

#include "common/utility/Module.h"
#include "common/utility/SanitizerHandOff.h"

#include <caf/actor.hpp>
#include <caf/send.hpp>

#include <functional>

namespace caf {
class actor_system;
}

namespace Quorvane {

class ActorSystemConfig;

// Holds the only strong handle to the hub actor; every part reaches the hub
// through RouteMsg.
class ActorManagerModule : public utility::Module<ActorManagerModule> {
public:
    // Spawns the hub. The hub sits above every other area, so the program
    // that links them all installs it before the module starts.
    using RouteManagerFactory = std::function<caf::actor(caf::actor_system&, ActorSystemConfig&)>;
    static void SetRouteManagerFactory(RouteManagerFactory factory);

    ActorManagerModule(caf::actor_system& system, ActorSystemConfig& config);

    // Places one message made of the arguments into the hub's mailbox, with
    // the hub as sender; does nothing while there is no hub.
    template <class... Args>
    void RouteMsg(Args&&... args) {
        if (route_manager_) {
            (utility::MarkArgumentHandedOver(args), ...);
            caf::send_as(route_manager_, route_manager_, std::forward<Args>(args)...);
        }
    }

    void ShutDownRouteManager();
    const caf::actor& RouteManager() const { return route_manager_; }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    caf::actor_system& system_;
    ActorSystemConfig& config_;
    // Written once in OnStartUp before the hub runs, read from any thread.
    caf::actor route_manager_;
};

}  // namespace Quorvane
