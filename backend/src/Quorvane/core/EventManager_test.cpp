#include "Quorvane/core/EventManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Quorvane::event {
namespace {

TEST(EventManager, EmptyQueriesRaiseBadFunctionCall) {
    EventManager events;
    EXPECT_THROW(events.func_screen_query(EventManager::FuncScreenIndex{3}), std::bad_function_call);
    EXPECT_THROW(events.potentiometer_query(), std::bad_function_call);
    EXPECT_FALSE(events.external_bound);
    EXPECT_FALSE(events.intensity_flag);
}

TEST(EventManager, ReachedOnlyWhileStarted) {
    using Events = utility::Module<EventManager>;
    EXPECT_THROW(Events::Instance(), std::logic_error);
    Events::StartUp();
    Events::Instance().func_screen_query = [](const EventManager::FuncScreenIndex& index) {
        return index == 2;
    };
    EXPECT_TRUE(Events::Instance().func_screen_query(2));
    Events::ShutDown();
    EXPECT_THROW(Events::Instance(), std::logic_error);
}

TEST(CallbackList, CallsInAppendOrderAndRemovesByHandle) {
    EventManager events;
    std::vector<std::string> calls;
    const auto first = events.resolution_callbacks.append(
        [&](const double& r) { calls.push_back("a" + std::to_string(r)); });
    events.resolution_callbacks.append([&](const double& r) { calls.push_back("b" + std::to_string(r)); });
    events.resolution_callbacks(0.5);
    EXPECT_TRUE(events.resolution_callbacks.remove(first));
    EXPECT_FALSE(events.resolution_callbacks.remove(first));
    events.resolution_callbacks(2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0.500000", "b0.500000", "b2.000000"}));
}

TEST(CallbackList, MeshSerializerFillsTheSharedString) {
    EventManager events;
    events.mesh_serializer_callbacks.append(
        [](const scan::ScanPointCloudMesh* mesh, std::shared_ptr<std::string>& out) {
            out = std::make_shared<std::string>(mesh == nullptr ? "none" : "mesh");
        });
    std::shared_ptr<std::string> serialised;
    events.mesh_serializer_callbacks(nullptr, serialised);
    ASSERT_TRUE(serialised);
    EXPECT_EQ(*serialised, "none");
}

TEST(CallbackList, CallbackMayRemoveItselfWhileCalled) {
    CallbackList<void(const double&)> list;
    int calls = 0;
    CallbackList<void(const double&)>::Handle self = 0;
    self = list.append([&](const double&) {
        ++calls;
        list.remove(self);
    });
    list(1.0);
    list(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(list.empty());
}

TEST(CallbackList, AppendRemoveAndCallFromSeveralThreads) {
    CallbackList<void(const double&)> list;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        while (!stop) {
            list(1.0);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        const auto handle = list.append([&](const double&) { ++calls; });
        EXPECT_TRUE(list.remove(handle));
    }
    const auto kept = list.append([&](const double&) { ++calls; });
    stop = true;
    caller.join();
    calls = 0;
    list(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(list.remove(kept));
}

}  // namespace
}  // namespace Quorvane::event
