/*
 * Feeds a HandShakeState with notifications by hand and reads from a test hub what the state sent
 * in return. The fixture registers a fake control under the recovery control's class name, so a
 * desktop request installs it and the tests can see how it holds back the switch to job
 * synchronisation. Nothing carries a message from the hub back to the state by itself: time-outs
 * and repeated offers are taken out and passed on by the test. The last test also runs the posted
 * visitor, to see what it leaves in the settings and the logic module.
 */
#include "Quorvane/route/states/HandShakeState.h"

#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/testing/DesktopClientTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

const char* const kRecoverGuid = "858024C2-7D6D-4588-86BB-AB8EDE23D6D5";
const char* const kHandShakeRebootGuid = "7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE";
const char* const kRecoverClass = "ExceptAcceleratedSensorRecoverControl";

// A control that never ends by itself (as one whose device restart failed).
class StayingControl : public IStateControlForFrontend {
public:
    // Counts its starts and keeps the names it was handed, but never reports an end, so only the
    // state's own time-out can remove it.
    explicit StayingControl(SensorLayoutInfoType layout)
        : IStateControlForFrontend(std::move(layout), true) {}
    void VekControlLogic() override { ++started; }
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override {
        seen.push_back(notify->GetNotifyName());
    }
    void SendResultMsgToFrontend() override {}

    int started = 0;
    std::vector<std::string> seen;
};

class HubHandShake : public ::testing::Test {
protected:
    // The fake is registered when the state already exists; this is early enough because the
    // control is made when a request comes in.
    HubHandShake() : modules(layout, false, true), state(layout) {
        FrontendControlRegistry::Register(kRecoverClass, [](const SensorLayoutInfoType& l, const auto&) {
            return std::make_shared<StayingControl>(l);
        });
    }
    // The registry is reached through static calls and outlives the fixture, so without this the
    // fake would stay in place for tests that follow in the same process.
    ~HubHandShake() override { FrontendControlRegistry::Unregister(kRecoverClass); }

    std::shared_ptr<IStateNotify> FrontendRequest(const char* guid) {
        auto cmd = MakeCommandByGuid(guid);
        // An EXPECT does not leave the function, so the line below still has to cope with a null
        // command and then sends an empty text.
        EXPECT_TRUE(cmd) << guid;
        return std::make_shared<FrontendRequstNotify>(
            std::make_shared<std::string>(cmd ? CommandToText(*cmd) : ""), testing::kTestDesktopNode);
    }
    // Null both when no control is installed and when the installed one is of another class.
    StayingControl* Control() { return dynamic_cast<StayingControl*>(state.CurrentControl().get()); }
    bool SwitchAsked(std::chrono::seconds limit) {
        return hub
            .Next(
                HubMessage::Atom, [](const HubMessage& m) { return m.text == "switch_to_job_sync_state"; },
                limit)
            .has_value();
    }

    // Stays the first member, since modules and state are built from it in the order of
    // declaration.
    SensorLayoutInfoType layout = testing::SensorLayout(true, "M", {"A"});
    testing::RecordedDesktopClient desktop;
    testing::RouteTestHub hub;
    testing::SyncModules modules;
    HandShakeState state;
};

TEST_F(HubHandShake, TheSwitchIsAskedForOnceWithoutAControl) {
    state.ProcessStateNotify(testing::Named(CommonNotifyName::switch_to_job_sync_state_notify_));
    state.ProcessStateNotify(testing::Named(CommonNotifyName::switch_to_job_sync_state_notify_));
    EXPECT_TRUE(SwitchAsked(std::chrono::seconds(20)));
    // The first look took the one message out of the hub; a second one would show up here.
    EXPECT_FALSE(SwitchAsked(std::chrono::seconds(1)));
}

// With a control installed the switch is offered again after a pause, and a
// control that never ends is given up after the wait, with an error.
TEST_F(HubHandShake, TheSwitchWaitsForAControlButNotForEver) {
    state.ProcessStateNotify(FrontendRequest(kRecoverGuid));
    ASSERT_NE(Control(), nullptr);
    EXPECT_EQ(Control()->started, 1);
    state.ProcessStateNotify(FrontendRequest(kHandShakeRebootGuid));
    EXPECT_NE(Control(), nullptr) << "a request the handshake does not serve leaves the installed one";

    state.ProcessStateNotify(testing::Named(CommonNotifyName::switch_to_job_sync_state_notify_));
    EXPECT_FALSE(SwitchAsked(std::chrono::seconds(0)));
    EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() == CommonNotifyName::switch_to_job_sync_state_notify_;
    })) << "not offered again at once";
    // Kept aside until the time-out was handled. Given back now, it would find the control still
    // installed and only be put off again.
    auto again = hub.NextNotify(CommonNotifyName::switch_to_job_sync_state_notify_);
    ASSERT_TRUE(again) << "offered again after the pause";

    auto timeout = hub.NextNotify(SyncWaitTimeoutNotify::sync_wait_timeout_notify_);
    ASSERT_TRUE(timeout);
    state.ProcessStateNotify(timeout);
    EXPECT_EQ(state.CurrentControl(), nullptr);
    EXPECT_TRUE(hub.NextNotify(SyncWaitErrorNotify::sync_wait_error_notify_));
    // The same offer that was put off before now meets no control, so the switch goes out.
    state.ProcessStateNotify(again);
    EXPECT_TRUE(SwitchAsked(std::chrono::seconds(20)));
}

// The master's recognition is recorded as the master's, not in the assist tables.
TEST_F(HubHandShake, AMastersRecognitionIsRecordedAsTheMaster) {
    const std::string recognition = testing::CommandTextOf<command::MutualRecognitionHandShakeCmd>(
        "1DDB378D-0415-4F40-815F-37E19B86FAC1", [](auto& cmd) {
            cmd.device_type = 2;
            cmd.device_id = "D";
            cmd.ip_address = "10.0.0.9";
            cmd.version = "v2";
        });
    state.ProcessStateNotify(testing::ReplyOf(recognition));
    auto message = hub.Next(HubMessage::Visitor);
    ASSERT_TRUE(message);
    auto visitor = std::dynamic_pointer_cast<NetInfoCollectVekVisitor>(message->visitor);
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->GetInitVekModule(), EModuleTyp_Logic);
    // The visitor is stepped by hand. PreUpdate does the whole work, as the other two updates are
    // empty and no further module follows.
    visitor->EntranceModule(EModuleTyp_Logic);
    visitor->PreUpdate();
    EXPECT_EQ(visitor->GetNexVekModule(), EModuleTyp_None);

    auto& settings = APPSettingManager::Instance();
    // Held to the end of the test, so the settings are read under it.
    const auto lock = settings.Lock();
    EXPECT_EQ(settings.master_sensor_.device_id, "D");
    EXPECT_EQ(settings.master_sensor_.host_address, "10.0.0.9");
    EXPECT_TRUE(settings.peer_addresses_.empty());
    EXPECT_TRUE(LogicModule::Instance().master_connected_);
    EXPECT_TRUE(LogicModule::Instance().assist_connect_state_.empty());
}

}  // namespace
}  // namespace Quorvane::route
