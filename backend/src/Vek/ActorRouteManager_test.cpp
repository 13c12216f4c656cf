#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/route/control/SensorMatrixChangeNotify.h"
#include "Quorvane/route/states/IActorState.h"
#include "Vek/HubWiring.h"
#include "common/runtime/DevicePlatform.h"
#include "common/testing/LogLineCapture.h"
#include "common/testing/TestFolder.h"

#include <caf/all.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

using namespace Quorvane;

// Everything the probes saw, in order.
class Journal {
public:
    void Add(std::string line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::move(line));
        changed_.notify_all();
    }
    bool WaitFor(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return Contains(line); });
    }
    std::size_t Count(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    bool Contains(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

const char* PhaseName(HubPhase phase) {
    switch (phase) {
        case HubPhase::LayoutInit: return "layout";
        case HubPhase::HandShake: return "handshake";
        case HubPhase::JobSync: return "jobsync";
        case HubPhase::RunTime: return "runtime";
    }
    return "?";
}

class ProbeState : public IActorState {
public:
    ProbeState(Journal& journal, std::string name, bool fails = false)
        : journal_(journal), name_(std::move(name)), fails_(fails) {}
    ~ProbeState() override { journal_.Add(name_ + ".gone"); }
    void InitState() override {}
    void VekState() override {
        if (fails_) throw std::runtime_error(name_ + " state failed");
        journal_.Add(name_ + ".vek");
    }
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override {
        journal_.Add(name_ + ".notify " + notify->GetNotifyName());
    }

private:
    Journal& journal_;
    std::string name_;
    bool fails_;
};

class ProbeVisitor : public IModuleVisitor {
public:
    ProbeVisitor(Journal& journal, EModuleTyp first, EModuleTyp next)
        : IModuleVisitor(first), journal_(journal), next_(next) {}
    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return next_; }
    void OnDropped() override { journal_.Add("visitor dropped"); }

private:
    Journal& journal_;
    EModuleTyp next_;
};

class HubTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DevicePlatform::SetDeviceRoot(folder.Path());
        system = std::make_unique<caf::actor_system>(config);
    }
    void TearDown() override {
        for (auto& worker : workers) {
            caf::anon_send_exit(worker, caf::exit_reason::user_shutdown);
        }
        workers.clear();
        worker_of.clear();
        hub = caf::actor();
        if (utility::Module<ActorManagerModule>::IsStartedUp()) {
            utility::Module<ActorManagerModule>::ShutDown();
        }
        // Every actor has ended before the journal they write goes.
        system.reset();
        ActorManagerModule::SetRouteManagerFactory({});
        platform::DevicePlatform::SetDeviceRoot("");
    }

    // Probe workers log "<type>:<message>"; probe states log their phase.
    void StartHub(SensorLayoutInfoType layoutForWorkers = {}) {
        HubWiring wiring;
        wiring.make_state = [this](HubPhase phase, const SensorLayoutInfoType& layout) {
            journal.Add(std::string("state ") + PhaseName(phase) + (std::get<0>(layout) ? " main" : ""));
            return std::make_unique<ProbeState>(journal, PhaseName(phase), failing_phase == phase);
        };
        wiring.on_stop_begun = [this](const std::string& reason) { journal.Add("stop begun: " + reason); };
        wiring.spawn_worker = [this](caf::actor_system& sys, ActorSystemConfig&, EModuleTyp type,
                                     const SensorLayoutInfoType&) {
            journal.Add("spawn " + std::to_string(type));
            // The hub keeps weak handles only; real workers live on their own
            // threads, probes live as long as the test holds them.
            auto worker = sys.spawn<FunctionHandOffActor>([this, type](caf::event_based_actor* self) -> caf::behavior {
                auto tag = std::to_string(type) + ":";
                self->set_exit_handler([=](caf::exit_msg& exit) {
                    journal.Add(tag + "exit");
                    self->quit(exit.reason);
                });
                return {
                    // A worker whose module fails.
                    [=](const std::string& failure) {
                        if (failure == "fail") self->quit(caf::exit_reason::unhandled_exception);
                    },
                    [=](try_init_state) { journal.Add(tag + "try_init"); },
                    [=](switch_to_hand_shake_state) { journal.Add(tag + "handshake"); },
                    [=](switch_to_job_sync_state) { journal.Add(tag + "jobsync"); },
                    [=](switch_run_time_state) { journal.Add(tag + "runtime"); },
                    [=](StateNotifySharePtr n) { journal.Add(tag + "notify " + n->GetNotifyName()); },
                    [=](IModuleVisitorSharedPtr v) {
                        journal.Add(tag + "visitor");
                        // Behave like a run module: hand it back after the frame.
                        self->send(hub, continue_module_visitor_v, v);
                    },
                    [=](backend_pub_to_frontend_json, CommonNetMsgPtr text) { journal.Add(tag + "json " + *text); },
                };
            });
            std::lock_guard<std::mutex> lock(workers_mutex);
            workers.push_back(worker);
            worker_of[type] = worker;
            return worker;
        };
        ActorManagerModule::SetRouteManagerFactory([wiring](caf::actor_system& sys, ActorSystemConfig& cfg) {
            return SpawnRouteManager(sys, cfg, wiring);
        });
        utility::Module<ActorManagerModule>::StartUp(*system, config);
        hub = utility::Module<ActorManagerModule>::Instance().RouteManager();
        ASSERT_TRUE(journal.WaitFor("layout.vek"));
    }

    template <class... Ts>
    void Send(Ts&&... xs) {
        caf::anon_send(hub, std::forward<Ts>(xs)...);
    }

    static SensorLayoutInfoType Layout(bool main) {
        SensorLayoutInfoType layout;
        std::get<0>(layout) = main;
        std::get<1>(layout) = "S1";
        return layout;
    }

    Quorvane::testing::TestFolder folder;
    ActorSystemConfig config;
    std::unique_ptr<caf::actor_system> system;
    Journal journal;
    caf::actor hub;
    // The reason the hub ended with; none when it did not end in time.
    caf::error HubEnd(caf::scoped_actor& watcher) {
        caf::error reason = caf::make_error(caf::sec::request_timeout);
        watcher->receive([&](caf::down_msg& down) { reason = down.reason; },
                         caf::after(std::chrono::seconds(20)) >> [] {});
        return reason;
    }

    // The order in which the probes were told to exit.
    std::vector<std::string> ExitOrder() {
        std::vector<std::string> order;
        for (const auto& line : journal.Lines()) {
            if (line.size() > 5 && line.compare(line.size() - 5, 5, ":exit") == 0) order.push_back(line);
        }
        return order;
    }

    // Walks a main sensor to run time with all its probe workers.
    void StartMainSensorAtRunTime() {
        StartHub();
        Send(Layout(true));
        Send(switch_to_job_sync_state_v);
        ASSERT_TRUE(journal.WaitFor("jobsync.vek"));
        Send(switch_to_job_sync_state_v);
        Send(switch_run_time_state_v);
        for (const char* line : {"1:runtime", "2:runtime", "4:runtime", "8:runtime", "16:runtime", "32:runtime"}) {
            ASSERT_TRUE(journal.WaitFor(line)) << line;
        }
    }

    std::mutex workers_mutex;
    std::vector<caf::actor> workers;
    std::map<EModuleTyp, caf::actor> worker_of;
    std::optional<HubPhase> failing_phase;  // the phase whose state throws
};

const std::vector<std::string> kStopOrder{"1:exit", "32:exit", "16:exit", "8:exit", "4:exit", "2:exit"};

TEST_F(HubTest, MainSensorWalksToRunTimeAndSpawnsItsWorkers) {
    StartHub();
    EXPECT_EQ(journal.Count("spawn 2"), 1u) << "the logic actor exists from the start";
    Send(Layout(true));
    Send(switch_to_job_sync_state_v);
    ASSERT_TRUE(journal.WaitFor("jobsync.vek"));
    EXPECT_TRUE(journal.WaitFor("state jobsync main"));

    Send(switch_to_job_sync_state_v);  // what the job-sync state asks for
    ASSERT_TRUE(journal.WaitFor("1:jobsync"));
    ASSERT_TRUE(journal.WaitFor("32:jobsync"));
    ASSERT_TRUE(journal.WaitFor("2:jobsync"));
    Send(switch_to_job_sync_state_v);  // a second one spawns nothing new
    Send(switch_run_time_state_v);
    ASSERT_TRUE(journal.WaitFor("runtime.vek"));
    ASSERT_TRUE(journal.WaitFor("1:runtime"));
    ASSERT_TRUE(journal.WaitFor("2:runtime"));
    ASSERT_TRUE(journal.WaitFor("32:runtime"));
    EXPECT_EQ(journal.Count("spawn 1"), 1u);
    EXPECT_EQ(journal.Count("spawn 32"), 1u);
    for (const char* type : {"4", "8", "16"}) {
        EXPECT_EQ(journal.Count(std::string("spawn ") + type), 1u) << "asked for, even if absent in a build";
    }
    EXPECT_EQ(journal.Count("2:jobsync"), 2u) << "the same workers are told again";
}

TEST_F(HubTest, OtherDevicesGetOnlyBatchAndReconstruction) {
    StartHub();
    Send(Layout(false));
    Send(switch_to_job_sync_state_v);
    ASSERT_TRUE(journal.WaitFor("jobsync.vek"));
    Send(switch_to_job_sync_state_v);
    ASSERT_TRUE(journal.WaitFor("32:jobsync"));
    EXPECT_EQ(journal.Count("spawn 1"), 0u);
    EXPECT_EQ(journal.Count("spawn 16"), 0u);

    // The core module has no worker here: a visitor that starts there, or
    // whose route leads on to it, is dropped and reported once, so nobody
    // waiting for it is left without an answer.
    struct Case {
        const char* what;
        EModuleTyp first;
        EModuleTyp next;
        const char* visited;  // the worker it passed first, if any
    };
    const Case cases[] = {
        {"starting at the core", EModuleTyp_Core, EModuleTyp_None, nullptr},
        {"led on from the reconstruction to the core", EModuleTyp_ReConstruction, EModuleTyp_Core, "4:visitor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.Clear();
        Send(init_module_visitor_v,
             IModuleVisitorSharedPtr(std::make_shared<ProbeVisitor>(journal, c.first, c.next)));
        ASSERT_TRUE(journal.WaitFor("visitor dropped"));
        EXPECT_EQ(journal.Count("visitor dropped"), 1u);
        if (c.visited != nullptr) {
            EXPECT_EQ(journal.Count(c.visited), 1u);
        }
    }
}

TEST_F(HubTest, MessagesOfALaterPhaseWaitInTheMailbox) {
    StartHub();
    auto text = std::make_shared<std::string>("{}");
    Send(backend_pub_to_frontend_json_v, text);  // not handled before run time
    Send(Layout(true));
    Send(switch_run_time_state_v);
    ASSERT_TRUE(journal.WaitFor("runtime.vek"));
    EXPECT_TRUE(journal.WaitFor("2:json {}")) << "delivered after the switch, not lost";
    EXPECT_TRUE(journal.WaitFor("2:runtime"));
}

TEST_F(HubTest, MasksSelectWorkersAndNotificationsReachTheState) {
    StartHub();
    Send(std::uint32_t{2}, try_init_state_v);
    ASSERT_TRUE(journal.WaitFor("2:try_init"));
    auto notify = std::make_shared<IStateNotify>("ABC");
    Send(std::uint32_t{0}, StateNotifySharePtr(notify));  // reaches nobody
    Send(std::uint32_t{63}, StateNotifySharePtr(notify));
    ASSERT_TRUE(journal.WaitFor("2:notify ABC"));
    EXPECT_EQ(journal.Count("2:notify ABC"), 1u);
    Send(StateNotifySharePtr(notify));
    EXPECT_TRUE(journal.WaitFor("layout.notify ABC"));
}

// The last handle to a hub that was never stopped goes while a worker lives:
// the worker is still told to stop, and the hub is destroyed once.
TEST_F(HubTest, DroppingTheLastHandleStopsTheWorkersAndEndsTheHubOnce) {
    StartHub();
    hub = caf::actor();
    utility::Module<ActorManagerModule>::ShutDown();
    EXPECT_TRUE(journal.WaitFor("2:exit", std::chrono::seconds(60)));
}

TEST_F(HubTest, VisitorsFollowTheirRoute) {
    StartHub();
    // Logic first, then back to logic once more, then the route ends.
    class TwiceInLogic : public ProbeVisitor {
    public:
        using ProbeVisitor::ProbeVisitor;
        EModuleTyp GetNexVekModule() override { return ++calls_ == 1 ? EModuleTyp_Logic : EModuleTyp_None; }

    private:
        int calls_ = 0;
    };
    Send(init_module_visitor_v,
         IModuleVisitorSharedPtr(std::make_shared<TwiceInLogic>(journal, EModuleTyp_Logic, EModuleTyp_None)));
    ASSERT_TRUE(journal.WaitFor("2:visitor"));
    for (int i = 0; i < 50 && journal.Count("2:visitor") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(journal.Count("2:visitor"), 2u);
    EXPECT_EQ(journal.Count("visitor dropped"), 0u) << "a finished route is not a drop";
}

TEST_F(HubTest, SensorMatrixChangeReachesLaterStates) {
    StartHub();
    Send(Layout(false));
    Send(StateNotifySharePtr(std::make_shared<SensorMatrixChangeNotify>(Layout(true))));
    ASSERT_TRUE(journal.WaitFor("layout.notify " + CommonNotifyName::sensor_matrix_change_notify_));
    Send(switch_to_job_sync_state_v);
    EXPECT_TRUE(journal.WaitFor("state jobsync main"));
}

TEST_F(HubTest, AnExitStopsTheWorkersOneByOneWithTheLogicWorkerLast) {
    StartMainSensorAtRunTime();
    caf::scoped_actor watcher{*system};
    watcher->monitor(hub);
    caf::anon_send_exit(hub, caf::exit_reason::user_shutdown);
    EXPECT_EQ(HubEnd(watcher), caf::make_error(caf::exit_reason::user_shutdown));
    EXPECT_EQ(ExitOrder(), kStopOrder);
}

TEST_F(HubTest, AWorkerThatFailsStopsTheOthersAndEndsTheHubWithItsReason) {
    Quorvane::testing::SpdlogCapture log;
    StartMainSensorAtRunTime();
    caf::scoped_actor watcher{*system};
    watcher->monitor(hub);
    caf::anon_send(worker_of.at(EModuleTyp_Logic), std::string("fail"));
    EXPECT_EQ(HubEnd(watcher), caf::make_error(caf::exit_reason::unhandled_exception));
    std::vector<std::string> others = kStopOrder;
    others.pop_back();
    EXPECT_EQ(ExitOrder(), others) << "the failed worker is not told again";
    // The program's stop deadline starts here, not once the hub has ended.
    const auto lines = journal.Lines();
    const auto begun = std::find(lines.begin(), lines.end(), "stop begun: exit_reason(unhandled_exception)");
    ASSERT_NE(begun, lines.end());
    EXPECT_LT(begun - lines.begin(), std::find(lines.begin(), lines.end(), "1:exit") - lines.begin());
    EXPECT_NE(log.Text().find("critical hub: the logic worker ended (exit_reason(unhandled_exception)); stopping the "
                              "backend"),
              std::string::npos)
        << log.Text();
}

TEST_F(HubTest, AnyWorkerLostEndsTheHub) {
    for (EModuleTyp lost : {EModuleTyp_Core, EModuleTyp_BatchCmd, EModuleTyp_ReConstruction}) {
        SCOPED_TRACE(lost);
        StartMainSensorAtRunTime();
        {
            caf::scoped_actor watcher{*system};
            watcher->monitor(hub);
            caf::anon_send(worker_of.at(lost), std::string("fail"));
            EXPECT_EQ(HubEnd(watcher), caf::make_error(caf::exit_reason::unhandled_exception));
        }
        EXPECT_EQ(ExitOrder().size(), kStopOrder.size() - 1);
        EXPECT_EQ(ExitOrder().back(), "2:exit");
        TearDown();
        journal.Clear();
        SetUp();
    }
}

TEST_F(HubTest, AHubThatFailsTellsEveryWorkerToExit) {
    failing_phase = HubPhase::RunTime;
    StartHub();
    caf::scoped_actor watcher{*system};
    watcher->monitor(hub);
    Send(Layout(true));
    Send(switch_to_job_sync_state_v);
    ASSERT_TRUE(journal.WaitFor("jobsync.vek"));
    Send(switch_to_job_sync_state_v);
    ASSERT_TRUE(journal.WaitFor("32:jobsync"));
    Send(switch_run_time_state_v);
    const caf::error reason = HubEnd(watcher);
    EXPECT_TRUE(reason && reason != caf::make_error(caf::sec::request_timeout)) << to_string(reason);
    for (const char* exit : {"1:exit", "2:exit", "4:exit", "8:exit", "16:exit", "32:exit"}) {
        EXPECT_TRUE(journal.WaitFor(exit)) << exit;
    }
}

TEST_F(HubTest, ASecondTryInitReplacesTheStateOfThePhase) {
    StartHub();
    Send(try_init_state_v);
    ASSERT_TRUE(journal.WaitFor("layout.gone"));
    for (int i = 0; i < 500 && journal.Count("layout.vek") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(journal.Count("layout.vek"), 2u);
    const auto lines = journal.Lines();
    const auto second = std::find(lines.begin(), lines.end(), "layout.gone");
    EXPECT_NE(std::find(second, lines.end(), "layout.vek"), lines.end()) << "the old state goes before the new one runs";
}

TEST_F(HubTest, AfterTheHandshakeTheLogicActorIsToldOfJobSynchronisationTwice) {
    StartHub();
    Send(Layout(false));
    Send(switch_to_hand_shake_state_v);
    ASSERT_TRUE(journal.WaitFor("2:handshake"));
    ASSERT_TRUE(journal.WaitFor("handshake.vek"));
    Send(switch_to_job_sync_state_v);  // what the handshake state asks for
    ASSERT_TRUE(journal.WaitFor("jobsync.vek"));
    Send(switch_to_job_sync_state_v);  // what the job-sync state asks for
    ASSERT_TRUE(journal.WaitFor("32:jobsync"));
    for (int i = 0; i < 500 && journal.Count("2:jobsync") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(journal.Count("2:jobsync"), 2u);
    EXPECT_EQ(journal.Count("spawn 1"), 0u) << "no core worker on a sensor that is not the main sensor";
}

}  // namespace
