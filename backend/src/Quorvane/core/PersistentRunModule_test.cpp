#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/core/PersistentRunModule.h"

#include <caf/all.hpp>
#include <gmock/gmock.h>  // before the using-directive below: unity builds share it
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;

class TestModule : public PersistentRunModule {
public:
    TestModule() : PersistentRunModule(EModuleTyp_Core) {}
    using PersistentRunModule::UpdatePacing;
};

class RecordingVisitor : public IModuleVisitor {
public:
    RecordingVisitor(std::vector<std::string>& log, std::string name)
        : IModuleVisitor(EModuleTyp_Core), log_(log), name_(std::move(name)) {}
    void EntranceModule(EModuleTyp module) override {
        IModuleVisitor::EntranceModule(module);
        log_.push_back(name_ + ".enter" + std::to_string(module));
    }
    void PreUpdate() override { log_.push_back(name_ + ".pre"); }
    void FixedUpdate() override { log_.push_back(name_ + ".fixed"); }
    void PostUpdate() override { log_.push_back(name_ + ".post"); }
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override { log_.push_back(name_ + ".dropped"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(PersistentRunModule, FreshModuleWaitsTwoMilliseconds) {
    TestModule module;
    EXPECT_TRUE(module.GetWaitFlag());
    EXPECT_EQ(module.GetWaitTime(), 2000u);
    module.SetFPSLimit(20);
    EXPECT_EQ(module.GetFramePeriod(), 50000.0);
    EXPECT_TRUE(module.GetWaitFlag());
    EXPECT_EQ(module.GetWaitTime(), 50000u);
    module.SetFPSLimit(0);
    EXPECT_FALSE(module.GetWaitFlag());
    EXPECT_EQ(module.GetWaitTime(), 0u);
}

TEST(PersistentRunModule, PacingGivesSpareTimeToMessages) {
    TestModule module;
    module.SetFPSLimit(20);  // period 50000, margin 50
    struct Step {
        double duration;
        bool waitFlag;
        std::uint64_t waitTime;
    };
    const Step steps[] = {
        {10000.0, true, 39950},  // spare time minus the margin
        {49950.0, false, 0},     // exactly P - M: no spare time (strict comparison)
        {0.4, true, 49949},      // truncated to whole microseconds; accumulator reset
    };
    for (const auto& step : steps) {
        module.UpdatePacing(step.duration);
        EXPECT_EQ(module.GetWaitFlag(), step.waitFlag) << step.duration;
        EXPECT_EQ(module.GetWaitTime(), step.waitTime) << step.duration;
    }
}

TEST(PersistentRunModule, UnlimitedModuleLetsMessagesThroughEveryTwoBusySeconds) {
    TestModule module;
    module.SetFPSLimit(0);
    for (int i = 0; i < 19; ++i) {
        module.UpdatePacing(100000.0);
        ASSERT_FALSE(module.GetWaitFlag()) << i;
    }
    module.UpdatePacing(100000.0);  // 2 s accumulated
    EXPECT_TRUE(module.GetWaitFlag());
    EXPECT_EQ(module.GetWaitTime(), 1u);
    module.UpdatePacing(100000.0);
    EXPECT_FALSE(module.GetWaitFlag()) << "the accumulator starts again";
}

class RunModuleWithHub : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_unique<caf::actor_system>(config);
        ActorManagerModule::SetRouteManagerFactory([this](caf::actor_system& sys, ActorSystemConfig&) {
            return sys.spawn<FunctionHandOffActor>([this](caf::event_based_actor*) -> caf::behavior {
                return {
                    [this](continue_module_visitor, IModuleVisitorSharedPtr visitor) {
                        std::lock_guard<std::mutex> lock(mutex);
                        returned.push_back(visitor);
                        if (returned.size() == expected) done.set_value();
                    },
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
    std::mutex mutex;
    std::vector<IModuleVisitorSharedPtr> returned;
    std::size_t expected = 0;
    std::promise<void> done;
};

TEST_F(RunModuleWithHub, VisitorsRunTheirPhasesInOrderAndGoBackToTheHub) {
    TestModule module;
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingVisitor>(log, "a");
    auto b = std::make_shared<RecordingVisitor>(log, "b");
    expected = 2;
    ASSERT_TRUE(module.EnqueueModuleVisitor(a));
    ASSERT_TRUE(module.EnqueueModuleVisitor(b));
    module.RunMainLoopFrame();

    EXPECT_EQ(log, (std::vector<std::string>{"a.enter1", "a.pre", "b.enter1", "b.pre", "a.fixed", "b.fixed",
                                             "a.post", "b.post"}));
    EXPECT_EQ(module.QueuedVisitorCount(), 0u);
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(returned, (std::vector<IModuleVisitorSharedPtr>{a, b}));
}

TEST_F(RunModuleWithHub, FullQueueRefusesAndReportsTheDrop) {
    TestModule module;
    std::vector<std::string> log;
    std::vector<std::string> ignored;
    for (std::size_t i = 0; i < PersistentRunModule::kMaxQueuedVisitors; ++i) {
        ASSERT_TRUE(module.EnqueueModuleVisitor(std::make_shared<RecordingVisitor>(ignored, "v")));
    }
    EXPECT_FALSE(module.EnqueueModuleVisitor(std::make_shared<RecordingVisitor>(log, "late")));
    EXPECT_EQ(log, (std::vector<std::string>{"late.dropped"}));
    expected = PersistentRunModule::kMaxQueuedVisitors;
    module.RunMainLoopFrame();
    EXPECT_TRUE(module.EnqueueModuleVisitor(std::make_shared<RecordingVisitor>(log, "next")));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(AtomicEnumerator, Thresholds) {
    AtomicEnumerator counter(0, 2);
    EXPECT_TRUE(counter.IsMinThresholdTrigged());
    counter.AddEnumator();
    counter.AddEnumator();
    EXPECT_TRUE(counter.IsMaxThresholdTrigged());
    counter.SubEnumator();
    EXPECT_FALSE(counter.IsMaxThresholdTrigged());
    EXPECT_FALSE(counter.IsMinThresholdTrigged());
}

}  // namespace
