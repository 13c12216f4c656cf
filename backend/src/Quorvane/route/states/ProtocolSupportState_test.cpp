/*
 * Tests how protocol requests are served, through MixtureSupportState and on ProtocolSupportState
 * alone. The fixture registers probe controls, starts the modules and plays the hub's part: Return
 * fetches a posted notification and feeds it back to the mixture, so each step of an interaction
 * can be checked in between. Makers live in a process-wide table, so every test that registers one
 * must also remove it.
 */
#include "Quorvane/route/states/ProtocolSupportState.h"
#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/route/control/IStateControlForProtocol.h"
#include "Quorvane/route/states/MixtureSupportState.h"
#include "Quorvane/route/states/RunTimeState.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

// SetUp registers the first two and asserts success, so they have to be among the ids that
// Register accepts. The third is left without a maker on purpose.
const char* const kPlayStateGuid = "8D28F952-B56D-41D1-8940-EAFB8973E2A4";
const char* const kPnetNameGuid = "5D37B788-2E48-4B82-906F-1CD34384F8DA";
const char* const kSwitchJobGuid = "C3B80598-D401-43CD-8623-E94D8FD324DF";

// Records what it was asked to do; finishes when the test says so.
class ProbeProtocolControl : public IStateControlForProtocol {
public:
    explicit ProbeProtocolControl(SensorLayoutInfoType layout)
        : IStateControlForProtocol(std::move(layout), true) {}
    void VekControlLogic() override { ++started; }
    // Keeps only the names, in order of arrival, which is enough to show that a notification was
    // routed to this control.
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override {
        seen.push_back(notify->GetNotifyName());
    }
    void SendResultToProtocolClient() override { ++answered; }

    int started = 0;
    int answered = 0;
    std::vector<std::string> seen;
};

std::shared_ptr<IStateNotify> ProtocolRequest(std::shared_ptr<IProtocolControlInfo> info) {
    return std::make_shared<ProtocolClientRequstNotify>(std::move(info));
}

class ProtocolRequests : public ::testing::Test {
protected:
    // Register also fails for a GUID that still has a maker, so this assertion catches one left
    // behind by an earlier test. The modules are started before the mixture is initialised and
    // used.
    void SetUp() override {
        for (const char* guid : {kPlayStateGuid, kPnetNameGuid}) {
            ASSERT_TRUE(ProtocolControlRegistry::Register(guid, [](const SensorLayoutInfoType& layout) {
                return std::make_shared<ProbeProtocolControl>(layout);
            }));
        }
        MultiSensorSyncModule::StartUp(testing::SensorLayout(true, "M", {}));
        InteractiveStateManager::StartUp();
        mixture.InitState();
        mixture.VekState();
    }
    void TearDown() override {
        InteractiveStateManager::ShutDown();
        MultiSensorSyncModule::ShutDown();
        ProtocolControlRegistry::Unregister(kPlayStateGuid);
        ProtocolControlRegistry::Unregister(kPnetNameGuid);
    }
    // A failed assertion leaves only this helper, not the test that called it; the mixture is then
    // not advanced and the checks that follow fail as well.
    void Return(const std::string& name) {
        auto notify = hub.NextNotify(name);
        ASSERT_TRUE(notify) << name;
        mixture.ProcessStateNotify(notify);
    }
    // Null when there is no current control, as well as when it is not a probe.
    ProbeProtocolControl* Current() {
        return dynamic_cast<ProbeProtocolControl*>(mixture.ProtocolState()->CurrentControl().get());
    }
    static bool Flagged() { return MultiSensorSyncModule::Instance().interaction_flag; }
    // What the protocol workers read before they post a request.
    static bool InProgress() { return InteractiveStateManager::Instance().request_in_progress.load(); }

    testing::SdkModules sdkModules;
    testing::RouteTestHub hub;
    MixtureSupportState mixture{testing::SensorLayout(true, "M", {})};
};

// Follows one request through the whole round trip: owner and flags on arrival, control started
// when the begin returns, module flag and busy flag off when the control finishes, owner cleared
// when the end returns.
TEST_F(ProtocolRequests, ARequestOwnsTheSensorUntilItsControlEnds) {
    auto name = std::make_shared<ProtocolPnetSetNameControlInfo>(kPnetNameGuid);
    name->station_name = "line-4";
    EXPECT_FALSE(InProgress());
    mixture.ProcessStateNotify(ProtocolRequest(name));
    EXPECT_EQ(mixture.Owner(), 3);
    EXPECT_TRUE(Flagged());
    EXPECT_TRUE(InProgress());
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    // Held here: the state lets it go at the end.
    const auto held =
        std::dynamic_pointer_cast<ProbeProtocolControl>(mixture.ProtocolState()->CurrentControl());
    ProbeProtocolControl* control = held.get();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->started, 1);
    EXPECT_EQ(control->ControlInfo(), name);

    // Others wait their turn: an SDK client is told busy, another protocol
    // request is dropped, a desktop request is held; notifications go to the
    // protocol's control.
    auto sdk = std::make_shared<SDKClientRequstNotify>();
    sdk->control_info_ = std::make_shared<PlayStateControlInfo>(kPlayStateGuid);
    mixture.ProcessStateNotify(sdk);
    // The play state has a maker, so an unchanged control shows that the request was dropped
    // because of the owner and not for want of a maker.
    mixture.ProcessStateNotify(
        ProtocolRequest(std::make_shared<ProtocolPlayStateControlInfo>(kPlayStateGuid)));
    EXPECT_EQ(Current(), control);
    mixture.ProcessStateNotify(testing::Named(CommonNotifyName::play_trigger_vistor_vek_finish_notify_));
    EXPECT_EQ(control->seen,
              std::vector<std::string>{CommonNotifyName::play_trigger_vistor_vek_finish_notify_});

    control->ToFinishControlLogic();
    // Handling the finish posts the end announcement. The flags are off from here, but the owner
    // is released only by the next Return.
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_FALSE(Flagged());
    EXPECT_FALSE(InProgress()) << "the busy flag goes once the control has finished";
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_EQ(control->answered, 1);
    EXPECT_EQ(mixture.ProtocolState()->CurrentControl(), nullptr);
    EXPECT_EQ(mixture.Owner(), 0);
    EXPECT_FALSE(InProgress()) << "the next request may go";
}

// Both GUIDs make Find return an empty maker, so the begin creates no control and the mixture
// posts the end by itself. The module flag is therefore off before the end returns, while the busy
// flag is cleared only by the end.
TEST_F(ProtocolRequests, ARequestNoControlServesGivesTheSensorBackAtOnce) {
    // The job switch has no control registered in this test, and an SDK-only
    // GUID is none of the protocols'.
    for (const char* guid : {kSwitchJobGuid, "4C2B5E49-D179-4F3A-9502-50BA5BBE2CD6"}) {
        mixture.ProcessStateNotify(ProtocolRequest(std::make_shared<ProtocolSwitchJobControlInfo>(guid)));
        EXPECT_TRUE(InProgress());
        Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
        EXPECT_EQ(mixture.ProtocolState()->CurrentControl(), nullptr) << guid;
        EXPECT_FALSE(Flagged());
        Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
        EXPECT_EQ(mixture.Owner(), 0);
        EXPECT_FALSE(InProgress()) << "a request without a control clears the flag: " << guid;
    }
}

// Works without the fixture, so it registers and removes its own maker.
TEST(ProtocolSupportStateAlone, ANewerRequestReplacesTheCurrentControl) {
    ASSERT_TRUE(ProtocolControlRegistry::Register(kPlayStateGuid, [](const SensorLayoutInfoType& layout) {
        return std::make_shared<ProbeProtocolControl>(layout);
    }));
    EXPECT_FALSE(ProtocolControlRegistry::Register(
        "4C2B5E49-D179-4F3A-9502-50BA5BBE2CD6",
        [](const SensorLayoutInfoType& layout) { return std::make_shared<ProbeProtocolControl>(layout); }))
        << "an SDK-only GUID takes no protocol control";
    ProtocolSupportState state(testing::SensorLayout(true, "M", {}));
    state.ProcessStateNotify(ProtocolRequest(std::make_shared<ProtocolPlayStateControlInfo>(kPlayStateGuid)));
    // Holding the first control keeps its memory in use, so the second cannot get the same address
    // and the comparison really tells them apart.
    const auto first = state.CurrentControl();
    state.ProcessStateNotify(ProtocolRequest(std::make_shared<ProtocolPlayStateControlInfo>(kPlayStateGuid)));
    EXPECT_NE(state.CurrentControl(), first);
    EXPECT_TRUE(state.IsNotifyNeedDisableLogic(testing::Named(CommonNotifyName::frame_rate_notify_)));
    state.ProcessStateNotify(testing::Named(CommonNotifyName::reset_state_control_ptr_));
    EXPECT_EQ(state.CurrentControl(), nullptr);
    // Without this, the fixture's SetUp would fail in a later test, because Register refuses a
    // GUID that already has a maker.
    ProtocolControlRegistry::Unregister(kPlayStateGuid);
}

}  // namespace
}  // namespace Quorvane::route
