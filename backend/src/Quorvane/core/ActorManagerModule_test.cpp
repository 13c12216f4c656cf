#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <caf/all.hpp>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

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
                [&, self](Quorvane::try_init_state) {
                    fromItself.set_value(self->current_sender() == self->ctrl());
                },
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

// The hub starts the workers, and a worker's first frame splits its rows over
// the executor on the worker's own thread: the executor must be whole before
// the hub exists. The hub's factory looks at the moment it is called, so the
// order is checked however fast either thread runs.
TEST(ActorManagerModule, TheExecutorRunsBeforeTheHubAndCarriesItsFirstBlocks) {
    ActorSystemConfig config;
    caf::actor_system system{config};

    std::string atSpawn = "the factory was not called";
    struct FirstLoop {
        std::size_t lanes = 0;
        std::vector<int> runs;
    };
    std::promise<FirstLoop> firstLoop;
    ActorManagerModule::SetRouteManagerFactory([&](caf::actor_system& sys, ActorSystemConfig&) {
        try {
            atSpawn =
                std::to_string(Module<Quorvane::TaskFlowManager>::Instance().GetExecutor().NumWorkers()) +
                " workers";
        } catch (const std::logic_error& error) {
            atSpawn = error.what();
        }
        return sys.spawn<Quorvane::FunctionHandOffActor>([&](caf::event_based_actor*) -> caf::behavior {
            return {
                // The wake-up after start: the hub's first handler, on a
                // scheduler thread.
                [&](std::uint32_t, Quorvane::try_init_state) {
                    FirstLoop loop;
                    std::vector<std::atomic<int>> runs(64);
                    try {
                        loop.lanes = Quorvane::ParallelLanes();
                        Quorvane::ForEachBlock(runs.size(),
                                               [&](std::size_t block) { runs[block].fetch_add(1); });
                        for (const auto& run : runs) {
                            loop.runs.push_back(run.load());
                        }
                    } catch (const std::logic_error&) {
                        loop.runs.clear();
                    }
                    firstLoop.set_value(std::move(loop));
                },
            };
        });
    });
    Module<ActorManagerModule>::StartUp(system, config);
    const std::size_t workers = Module<Quorvane::TaskFlowManager>::Instance().GetExecutor().NumWorkers();
    EXPECT_EQ(atSpawn, std::to_string(workers) + " workers");

    auto result = firstLoop.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const FirstLoop loop = result.get();
    EXPECT_EQ(loop.lanes, workers) << "the hub's first loop has the executor's workers";
    EXPECT_EQ(loop.runs, std::vector<int>(64, 1)) << "every block of the hub's first loop runs once";

    Module<ActorManagerModule>::ShutDown();
    ActorManagerModule::SetRouteManagerFactory({});
}

}  // namespace
