#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/core/PersistentRunModule.h"
#include "Vek/ModuleWorkerActor.h"

#include <caf/all.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace Quorvane;

class ProbeModule : public PersistentRunModule, public utility::Module<ProbeModule> {
public:
    explicit ProbeModule(std::uint32_t fps) : PersistentRunModule(EModuleTyp_Core), fps_(fps) {}
    void BeginMainLoop() override {
        PersistentRunModule::BeginMainLoop();
        SetFPSLimit(fps_);
    }
    void FixedUpdate() override {
        PersistentRunModule::FixedUpdate();
        ++frames;
    }
    std::atomic<int> frames{0};

private:
    std::uint32_t fps_;
};

class ProbeWorker : public ModuleWorkerActor<ProbeModule> {
public:
    ProbeWorker(caf::actor_config& config, std::uint32_t fps) : ModuleWorkerActor<ProbeModule>(config) {
        utility::Module<ProbeModule>::StartUp(fps);
    }
    ~ProbeWorker() override { utility::Module<ProbeModule>::ShutDown(); }

protected:
    caf::message_handler PhaseHandlers() override {
        return {[](try_init_state) {}};
    }
};

class RecordingVisitor : public IModuleVisitor {
public:
    RecordingVisitor() : IModuleVisitor(EModuleTyp_Core) {}
    void PreUpdate() override { thread = std::this_thread::get_id(); }
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    // Atomic: the visitor comes back through the actor library's mailbox, a
    // hand-off the thread sanitizer cannot see.
    std::atomic<std::thread::id> thread{};
};

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_unique<caf::actor_system>(config);
        ActorManagerModule::SetRouteManagerFactory([this](caf::actor_system& sys, ActorSystemConfig&) {
            return sys.spawn<FunctionHandOffActor>([this](caf::event_based_actor*) -> caf::behavior {
                return {
                    [this](continue_module_visitor, IModuleVisitorSharedPtr visitor) { returned.set_value(visitor); },
                    [](std::uint32_t, try_init_state) {},
                };
            });
        });
        utility::Module<ActorManagerModule>::StartUp(*system, config);
    }
    void TearDown() override {
        utility::Module<ActorManagerModule>::ShutDown();
        ActorManagerModule::SetRouteManagerFactory({});
    }

    ActorSystemConfig config;
    std::unique_ptr<caf::actor_system> system;
    std::promise<IModuleVisitorSharedPtr> returned;
};

TEST_F(WorkerTest, KeepsItsFrameRateAndRunsVisitorsOnItsThread) {
    auto worker = system->spawn<ProbeWorker, caf::detached>(std::uint32_t{50});
    auto visitor = std::make_shared<RecordingVisitor>();
    caf::anon_send(worker, IModuleVisitorSharedPtr(visitor));
    auto back = returned.get_future();
    ASSERT_EQ(back.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(back.get(), visitor) << "handed back to the hub after its frame";
    EXPECT_NE(visitor->thread.load(), std::this_thread::get_id());

    // Paced at 50 frames per second: over any measured stretch the worker
    // never runs more frames than the pace allows (an unpaced loop runs
    // thousands), and it keeps running however busy the machine is.
    const auto window_begin = std::chrono::steady_clock::now();
    const int before = utility::Module<ProbeModule>::Instance().frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int frames = utility::Module<ProbeModule>::Instance().frames - before;
    const double window_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - window_begin).count();
    EXPECT_LE(frames, static_cast<int>(window_seconds * 50.0) + 5);
    const auto more_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (utility::Module<ProbeModule>::Instance().frames < before + frames + 10 &&
           std::chrono::steady_clock::now() < more_deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(utility::Module<ProbeModule>::Instance().frames, before + frames + 10) << "the worker stalled";

    caf::anon_send_exit(worker, caf::exit_reason::user_shutdown);
    worker = caf::actor();
    const auto stop_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (utility::Module<ProbeModule>::IsStartedUp() && std::chrono::steady_clock::now() < stop_deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(utility::Module<ProbeModule>::IsStartedUp()) << "the module ends with its worker";
}

}  // namespace
