#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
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
    std::thread::id thread;
};

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_unique<caf::actor_system>(config);
        ActorManagerModule::SetRouteManagerFactory([this](caf::actor_system& sys, ActorSystemConfig&) {
            return sys.spawn([this](caf::event_based_actor*) -> caf::behavior {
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
    ASSERT_EQ(back.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(back.get(), visitor) << "handed back to the hub after its frame";
    EXPECT_NE(visitor->thread, std::this_thread::get_id());

    const int before = utility::Module<ProbeModule>::Instance().frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int frames = utility::Module<ProbeModule>::Instance().frames - before;
    // 50 frames per second, with room for a loaded machine but not for an
    // unpaced loop (thousands) or a stalled one.
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 60);

    const auto start = std::chrono::steady_clock::now();
    caf::anon_send_exit(worker, caf::exit_reason::user_shutdown);
    worker = caf::actor();
    for (int i = 0; i < 300 && utility::Module<ProbeModule>::IsStartedUp(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(utility::Module<ProbeModule>::IsStartedUp()) << "the module ends with its worker";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
