// A main sensor's handshake over its own sensor channel, with an assist
// sensor that starts ten minutes after it: the logic actor's state and the
// logic module's broadcast, with the broadcast period shortened so that the
// ten minutes pass as rounds of the module's loop (and the states' wait
// clocks shortened to 50 ms by the fixture).

#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/route/states/LogicHandShakeState.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/TestPeers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quorvane {
namespace {

using testing::HubMessage;

const char* const kRecognitionGuid = "1DDB378D-0415-4F40-815F-37E19B86FAC1";
const char* const kSwitchToJobSyncGuid = "EF141BA0-602A-40E9-A962-7CBD1C21925E";
const char* const kPartition = "00000000";

LogicModule& Logic() {
    return LogicModule::Instance();
}

bool SwitchNoticeWaiting(testing::RouteTestHub& hub) {
    return hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify && m.notify->GetNotifyName() == CommonNotifyName::switch_to_job_sync_state_notify_;
    });
}

class LateAssistHandShake : public ::testing::Test {
protected:
    LateAssistHandShake() : modules(testing::SensorLayout(true, "M", {"A"}), false, true) {}

    void SetUp() override {
        Logic().group_id_ = kPartition;
        ASSERT_TRUE(Logic().InitNet());
        Transport::v1::NodeOptions options;
        options.SetPartition(kPartition);
        listener = std::make_unique<Transport::v1::Node>(options);
        ASSERT_TRUE(listener->SubscribeRaw(
            "/Quorvane/backend/json",
            [this](const char* data, std::uint32_t size, const Transport::v1::MessageInfo&) {
                const std::string text(data, size);
                if (text.find(kRecognitionGuid) != std::string::npos) {
                    ++recognitions;
                } else if (text.find(kSwitchToJobSyncGuid) != std::string::npos) {
                    ++switches;
                }
            }));
    }
    void TearDown() override { listener.reset(); }

    // Rounds of the logic module's loop, one broadcast period each, until
    // the listener has heard `heard` recognitions (or a generous limit). The
    // rounds keep at most a few dozen messages on their way, so a slow
    // listener never makes the transport drop one; rounds heard by nobody
    // (before the listener is connected) stop counting after a pause.
    bool RecognitionsHeard(int heard) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::minutes(3);
        int seen = recognitions.load();
        auto progress = Clock::now();
        while (recognitions.load() < heard && Clock::now() < deadline) {
            if (recognitions.load() != seen) {
                seen = recognitions.load();
                progress = Clock::now();
            } else if (Clock::now() - progress > std::chrono::milliseconds(500)) {
                rounds_ = seen;
                progress = Clock::now();
            }
            if (rounds_ - seen < kInFlight) {
                Logic().HandShakeMsgCommunication();
                ++rounds_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return recognitions.load() >= heard;
    }

    void Reply(const std::string& text) { state.ProcessStateNotify(testing::ReplyOf(text)); }
    template <class Cmd>
    static std::string FromAssist(const char* guid) {
        return testing::CommandTextOf<Cmd>(guid, [](auto& cmd) {
            cmd.device_type = 1;
            cmd.device_id = "A";
        });
    }

    testing::RouteTestHub hub;
    testing::SyncModules modules;
    logic::HandShakeState state;
    static constexpr int kInFlight = 32;
    int rounds_ = 0;
    std::atomic<int> recognitions{0};
    std::atomic<int> switches{0};
    std::unique_ptr<Transport::v1::Node> listener;
};

TEST_F(LateAssistHandShake, AnAssistStartedTenMinutesAfterItsMainStillJoins) {
    // The module's broadcast period is half a second: ten minutes are 1200
    // periods. The test runs them back to back.
    ASSERT_EQ(Logic().hand_shake_period_ms_, 500);
    constexpr int kTenMinutesOfPeriods = 10 * 60 * 2;
    Logic().hand_shake_period_ms_ = 0;

    state.InitState();
    state.VekState();
    ASSERT_EQ(state.Step(), 1);

    ASSERT_TRUE(RecognitionsHeard(kTenMinutesOfPeriods))
        << "the recognition stopped after " << recognitions.load();
    // Ten minutes on, nothing has given up: the main sensor still offers its
    // recognition without a limit and has not switched.
    EXPECT_EQ(state.Step(), 1);
    EXPECT_TRUE(Logic().hand_shake_sending_);
    EXPECT_EQ(Logic().hand_shake_step_, 1);
    EXPECT_FALSE(Logic().hand_shake_count_enabled_);
    EXPECT_EQ(switches.load(), 0);
    EXPECT_FALSE(SwitchNoticeWaiting(hub));
    EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify && m.notify->GetNotifyName() == route::SyncWaitErrorNotify::sync_wait_error_notify_;
    }));
    // The late assist sensor is up and answers the next recognition it hears.
    const int heardBefore = recognitions.load();
    ASSERT_TRUE(RecognitionsHeard(heardBefore + 1));
    Reply(FromAssist<command::MutualRecognitionHandShakeCmd>(kRecognitionGuid));
    EXPECT_EQ(state.Step(), 2);

    // The switch goes out once.
    ASSERT_TRUE(Transport::v1::test::Eventually(
        [&] {
            Logic().HandShakeMsgCommunication();
            return switches.load() >= 1;
        },
        std::chrono::seconds(60)));
    for (int i = 0; i < 20; ++i) {
        Logic().HandShakeMsgCommunication();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(switches.load(), 1);
    EXPECT_FALSE(SwitchNoticeWaiting(hub));

    // Its acknowledgement completes the handshake: the hub is asked to switch.
    Reply(FromAssist<command::SwitchToJobSyncStateHandShakeCmd>(kSwitchToJobSyncGuid));
    EXPECT_TRUE(hub.NextNotify(CommonNotifyName::switch_to_job_sync_state_notify_));
    EXPECT_FALSE(Logic().hand_shake_sending_);
}

}  // namespace
}  // namespace Quorvane
