// The walk of a main sensor from the handshake through job synchronisation
// to run time, with the hub's and the logic actor's real states, the
// visitors run in place of the modules, and one assist sensor that never
// answers anything.

#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/states/HandShakeState.h"
#include "Quorvane/route/states/JobSyncState.h"
#include "Quorvane/route/states/LogicHandShakeState.h"
#include "Quorvane/route/states/LogicJobSyncState.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace Quorvane {
namespace {

using testing::HubMessage;

// Runs a visitor through its modules on this thread, as the modules' loops would.
void RunVisitor(const IModuleVisitorSharedPtr& visitor) {
    EModuleTyp module = visitor->GetInitVekModule();
    while (module != EModuleTyp_None) {
        visitor->EntranceModule(module);
        visitor->PreUpdate();
        visitor->FixedUpdate();
        visitor->PostUpdate();
        module = visitor->GetNexVekModule();
    }
}

class SilentAssistWalk : public ::testing::Test {
protected:
    SilentAssistWalk() : layout(testing::SensorLayout(true, "M", {"A"})), modules(layout, false, true) {}

    // Serves the hub's messages until the hub is asked for the phase, or the
    // limit: notifications to the hub's state or the logic actor's, visitors
    // run in place.
    bool PumpUntil(const std::string& atom, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (hub.Next(
                    HubMessage::Atom, [&](const HubMessage& m) { return m.text == atom; },
                    std::chrono::seconds(0))) {
                return true;
            }
            if (auto message = hub.Next(HubMessage::Notify, {}, std::chrono::seconds(0))) {
                if (auto error = std::dynamic_pointer_cast<route::SyncWaitErrorNotify>(message->notify)) {
                    errors.insert(error->stage);
                }
                hubState->ProcessStateNotify(message->notify);
            } else if (auto masked = hub.Next(HubMessage::WorkerNotify, {}, std::chrono::seconds(0))) {
                if ((masked->mask & EModuleTyp_Logic) != 0) {
                    logicState->ProcessStateNotify(masked->notify);
                }
            } else if (auto visitor = hub.Next(HubMessage::Visitor, {}, std::chrono::seconds(0))) {
                if (std::dynamic_pointer_cast<route::GenAssistAndMasterInfoVisitor>(visitor->visitor)) {
                    // The core module with a project answers with its settings.
                    hubState->ProcessStateNotify(
                        std::make_shared<GenAssistAndMasterInfoFinishedNotify>(R"({"devices":{}})"));
                    continue;
                }
                RunVisitor(visitor->visitor);
            } else if (hub.Next(
                           HubMessage::Atom, [&](const HubMessage& m) { return m.text == atom; },
                           std::chrono::seconds(1))) {
                return true;  // nothing else came meanwhile
            }
        }
        return false;
    }
    template <class State, class... Args>
    void Install(std::unique_ptr<IActorState>& slot, Args&&... args) {
        slot = std::make_unique<State>(std::forward<Args>(args)...);
        slot->InitState();
        slot->VekState();
    }

    SensorLayoutInfoType layout;
    testing::RouteTestHub hub;
    testing::SyncModules modules;
    std::unique_ptr<IActorState> hubState;
    std::unique_ptr<IActorState> logicState;
    std::set<std::string> errors;
};

// The handshake has no time-out: with the waits shortened to 50 ms the main
// sensor still waits after 3 s, and goes on once the late assist answers.
// The job synchronisation's waits then end with their errors.
TEST_F(SilentAssistWalk, TheHandshakeWaitsForTheLateAssistAndJobSyncEndsWithATimeOutErrorAtEveryWait) {
    Install<route::HandShakeState>(hubState, layout);
    Install<logic::HandShakeState>(logicState);
    EXPECT_FALSE(PumpUntil("switch_to_job_sync_state", std::chrono::seconds(3))) << "the handshake gave up";
    EXPECT_TRUE(errors.empty());
    const auto answer = [this](const std::string& text) {
        const auto reply = testing::ReplyOf(text);
        hubState->ProcessStateNotify(reply);
        logicState->ProcessStateNotify(reply);
    };
    const auto fromA = [](auto& cmd) {
        cmd.device_type = 1;
        cmd.device_id = "A";
    };
    answer(testing::CommandTextOf<command::MutualRecognitionHandShakeCmd>(
        "1DDB378D-0415-4F40-815F-37E19B86FAC1", fromA));
    answer(testing::CommandTextOf<command::SwitchToJobSyncStateHandShakeCmd>(
        "EF141BA0-602A-40E9-A962-7CBD1C21925E", fromA));
    ASSERT_TRUE(PumpUntil("switch_to_job_sync_state")) << "the handshake hangs";
    EXPECT_TRUE(errors.empty());

    Install<route::JobSyncState>(hubState, layout);
    Install<logic::JobSyncState>(logicState);
    hubState->ProcessStateNotify(testing::Named(CommonNotifyName::project_open_finished_notify_));
    ASSERT_TRUE(PumpUntil("switch_run_time_state")) << "job synchronisation hangs";
    for (const char* stage :
         {"job synchronisation: initial data of the assist sensors", "job synchronisation: scan settings",
          "job synchronisation: switch to run time"}) {
        EXPECT_EQ(errors.count(stage), 1u) << stage;
    }
}

}  // namespace
}  // namespace Quorvane
