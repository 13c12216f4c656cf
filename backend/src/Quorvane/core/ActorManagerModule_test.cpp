#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/core/TaskFlowManager.h"

#include <caf/all.hpp>
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

using Quorvane::ActorManagerModule;
using Quorvane::ActorSystemConfig;
using Quorvane::utility::Module;

TEST(ActorSystemConfig, RootDirOptionLongAndShort) {
    for (const char* form : {"--root_dir=/tmp/x", "-r/tmp/x"}) {
        ActorSystemConfig config;
        char program[] = "Vek";
        std::string argument = form;
        char* argv[] = {program, argument.data(), nullptr};
        ASSERT_FALSE(config.parse(2, argv, "no-such-file.conf")) << form;
        EXPECT_EQ(config.root_dir, "/tmp/x") << form;
    }
}

TEST(ActorManagerModule, RoutesToTheHubAndOwnsTheExecutor) {
    ActorSystemConfig config;
    caf::actor_system system{config};

    EXPECT_THROW(Module<ActorManagerModule>::Instance(), std::logic_error);

    std::promise<bool> fromItself;
    ActorManagerModule::SetRouteManagerFactory([&](caf::actor_system& sys, ActorSystemConfig&) {
        return sys.spawn<Quorvane::FunctionHandOffActor>([&](caf::event_based_actor* self) -> caf::behavior {
            return {
                [&, self](Quorvane::try_init_state) { fromItself.set_value(self->current_sender() == self->ctrl()); },
                [](std::uint32_t, Quorvane::try_init_state) {},  // the wake-up after start
            };
        });
    });
    Module<ActorManagerModule>::StartUp(system, config);
    EXPECT_TRUE(Module<Quorvane::TaskFlowManager>::IsStartedUp());

    Module<ActorManagerModule>::Instance().RouteMsg(Quorvane::try_init_state_v);
    auto result = fromItself.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(result.get()) << "the hub is the sender of routed messages";

    // Without a hub RouteMsg is a no-op, not an error.
    Module<ActorManagerModule>::Instance().ShutDownRouteManager();
    EXPECT_NO_THROW(Module<ActorManagerModule>::Instance().RouteMsg(Quorvane::try_init_state_v));

    Module<ActorManagerModule>::ShutDown();
    EXPECT_FALSE(Module<Quorvane::TaskFlowManager>::IsStartedUp());
    ActorManagerModule::SetRouteManagerFactory({});
}

}  // namespace
