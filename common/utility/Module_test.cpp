/*
 * Walks modules through start, misuse, shut-down and restart, and checks which state a failed
 * start leaves behind. Module keeps its flags and pointer in statics per type, so the three helper
 * types have separate life cycles and do not disturb each other. Within the first test the order
 * of calls matters, since each expected message depends on the state left by the calls before it.
 */
#include "common/utility/Module.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Quorvane::utility::Module;

// The counters and pointers are static so that they outlast the object, which ShutDown deletes.
// Both hooks call Instance(), which throws unless the module counts as started, so they also prove
// that it is reachable during start-up and shut-down.
struct Probe : Module<Probe> {
    explicit Probe(int v) : value(v) { ++constructed; }
    ~Probe() override { ++destroyed; }

    void OnStartUp() override { seenInStartUp = &Module<Probe>::Instance(); }
    void OnShutDown() override { seenInShutDown = &Module<Probe>::Instance(); }

    int value;
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline Probe* seenInStartUp = nullptr;
    static inline Probe* seenInShutDown = nullptr;
};

// A start-up hook that fails after reaching the module through Instance().
struct FailingStart : Module<FailingStart> {
    void OnStartUp() override {
        reached = &Module<FailingStart>::Instance();
        throw std::runtime_error("start-up failed");
    }
    static inline FailingStart* reached = nullptr;
};

struct Failing : Module<Failing> {
    Failing() { throw std::runtime_error("constructor failed"); }
};

// Returns the text of a std::logic_error, or "no error" if f returns normally. Other exceptions,
// such as std::runtime_error, pass through and fail the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(Module, LifeCycleAndMisuseTexts) {
    EXPECT_EQ(MessageOf([] { Module<Probe>::Instance(); }),
              "Trying to access a module but it hasn't been started up yet.");
    EXPECT_EQ(MessageOf([] { Module<Probe>::ShutDown(); }), "Trying to shut down a module which was never started.");

    Module<Probe>::StartUp(7);
    EXPECT_EQ(Module<Probe>::Instance().value, 7);
    EXPECT_EQ(Probe::seenInStartUp, &Module<Probe>::Instance());

    EXPECT_EQ(MessageOf([] { Module<Probe>::StartUp(8); }), "Trying to start an already started module.");
    EXPECT_EQ(Probe::constructed, 1) << "a refused start must not construct a second object";

    // Taken before shut-down because Instance() throws afterwards; the pointer is then compared
    // but not dereferenced.
    Probe* running = &Module<Probe>::Instance();
    Module<Probe>::ShutDown();
    EXPECT_EQ(Probe::seenInShutDown, running);
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_TRUE(Module<Probe>::IsDestroyed());
    // Instance() tests the started flag first, so after a shut-down it gives the same text as
    // before the first start. ShutDown() tests the destroyed flag first and can tell the two
    // states apart.
    EXPECT_EQ(MessageOf([] { Module<Probe>::Instance(); }),
              "Trying to access a module but it hasn't been started up yet.");
    EXPECT_EQ(MessageOf([] { Module<Probe>::ShutDown(); }), "Trying to shut down an already shut down module.");

    Module<Probe>::StartUp(9);  // restart after shut-down is allowed
    EXPECT_EQ(Module<Probe>::Instance().value, 9);
    Module<Probe>::ShutDown();
}

TEST(Module, ConstructorFailureLeavesModuleNotStarted) {
    // The exception leaves StartUp before the pointer or a flag is stored, and the language frees
    // the memory of the half-built object.
    EXPECT_THROW(Module<Failing>::StartUp(), std::runtime_error);
    EXPECT_FALSE(Module<Failing>::IsStartedUp());
    EXPECT_EQ(Module<Failing>::_Instance(), nullptr);
}

TEST(Module, StartUpHookFailureLeavesModuleStarted) {
    // The hook runs after the pointer and flags are set, and StartUp does not roll them back when
    // it throws.
    EXPECT_THROW(Module<FailingStart>::StartUp(), std::runtime_error);
    ASSERT_NE(FailingStart::reached, nullptr);
    EXPECT_TRUE(Module<FailingStart>::IsStartedUp());
    EXPECT_FALSE(Module<FailingStart>::IsDestroyed());
    EXPECT_EQ(&Module<FailingStart>::Instance(), FailingStart::reached);
    // The instance is still alive after the failed hook, so it takes an explicit ShutDown to
    // delete it.
    Module<FailingStart>::ShutDown();
    EXPECT_FALSE(Module<FailingStart>::IsStartedUp());
}

}  // namespace
