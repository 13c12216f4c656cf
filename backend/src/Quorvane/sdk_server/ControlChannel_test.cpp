// The control and notify servers seen by raw TCP clients on loopback.

#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SDKControlRoute.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;
using Quorvane::testing::FrameSdkPacket;
using Quorvane::testing::HeartbeatClient;
using Quorvane::testing::SdkTextPacket;
using Id = CommonSDKControlID;

// One control request on the wire: size, string length, then version text
// (fixstr), GUID (str8) and the argument bytes.
std::string ControlFrame(const std::string& guid, const std::string& arguments) {
    std::string body = "\xa7" "2.6.0.1";
    body += "\xd9";
    body.push_back(static_cast<char>(guid.size()));
    body += guid + arguments;
    return FrameSdkPacket(SdkTextPacket(body));
}

// Stands in for the hub: takes each request and answers it at once as the
// controls do, with the GUID and code 0.
class AnsweringHub {
public:
    AnsweringHub() {
        SDKControlRoute::SetRequestSink([this](std::shared_ptr<SDKClientRequstNotify> request) {
            const std::string guid = request->control_info_->control_guid_;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(std::move(request));
            }
            changed_.notify_all();
            SDKControlVekResultPack::QueueResult(guid, SdkResultCode::kApplied, false);
        });
    }
    ~AnsweringHub() { SDKControlRoute::SetRequestSink({}); }

    std::shared_ptr<SDKClientRequstNotify> Next(std::chrono::milliseconds limit = 10000ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, limit, [this] { return !requests_.empty(); })) {
            return nullptr;
        }
        auto request = requests_.front();
        requests_.pop_front();
        return request;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<SDKClientRequstNotify>> requests_;
};

class ControlChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ports_ = Quorvane::testing::FreePorts();
        auto& settings = APPSettingManager::Instance();
        settings.sdk_control_server_port_ = ports_.control;
        settings.sdk_data_server_port_ = ports_.data;
        settings.sdk_notify_server_port_ = ports_.notify;
        SDKServerManager::StartUp(ServerOptions{});
        host_ = "127.0.0.1";
    }
    void TearDown() override { SDKServerManager::ShutDown(); }

    // A notify client, once the server has taken it in.
    std::unique_ptr<HeartbeatClient> ConnectNotifyClient() {
        const std::size_t before = SDKServerManager::Instance().GetNotifyServerConnectClients().size();
        auto client = std::make_unique<HeartbeatClient>(host_, ports_.notify);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (SDKServerManager::Instance().GetNotifyServerConnectClients().size() <= before &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return client;
    }
    static std::string NotifyFrame(const std::string& guid, std::uint16_t code) {
        return FrameSdkPacket(SdkTextPacket(*SDKControlVekResultPack::PackCommonResult(guid, code)));
    }

    Quorvane::testing::SdkModules modules_;
    AnsweringHub hub_;
    SdkServerPorts ports_;
    std::string host_;
};

TEST_F(ControlChannel, EachControlPacketReachesTheHubAndItsResultEveryNotifyClient) {
    auto notify = ConnectNotifyClient();
    auto second = ConnectNotifyClient();
    HeartbeatClient control(host_, ports_.control);
    ASSERT_TRUE(notify->Connected() && second->Connected() && control.Connected());

    const std::string play = ControlFrame(Id::play_state_control_, "\xc3");
    ASSERT_EQ(play.size(), 55u);
    EXPECT_EQ(play.substr(0, 8), std::string("\x00\x00\x00\x33\x00\x00\x00\x2f", 8));
    struct Case {
        const std::string* guid;
        std::string arguments;
    };
    const Case cases[] = {
        {&Id::play_state_control_, "\xc3"},
        {&Id::soft_trigger_control_, ""},
        {&Id::reboot_sensor_control_, ""},
        {&Id::full_image_model_control_, "\xc2"},
        {&Id::frame_period_control_, "\xc3"},
        {&Id::switch_job_control_, "\x02"},
        {&Id::change_exposure_control_, "\xcd\x01\xf4"},
        {&Id::change_laser_state_control_, "\x01"},
        {&Id::io_trigger_state_control_, "\x01"},
        {&Id::point_cloud_length_control_, std::string("\xcb\x40\x24\0\0\0\0\0\0", 9)},
        {&Id::scan_model_control_, "\x01"},
        {&Id::ext_trigger_control_, "\xc2"},
        {&Id::scan_fps_control_, std::string("\xca\x43\x48\0\0", 5)},
        {&Id::trigger_source_control_, "\x03"},
        {&Id::scan_roi_control_, std::string("\x00\x92\x01\x02", 4)},
    };
    for (const Case& c : cases) {
        control.Send(ControlFrame(*c.guid, c.arguments));
        auto request = hub_.Next();
        ASSERT_TRUE(request) << *c.guid;
        EXPECT_EQ(request->control_info_->control_guid_, *c.guid);
        const std::string expected = NotifyFrame(*c.guid, 0);
        EXPECT_EQ(notify->ReadFrame(), expected) << *c.guid;
        EXPECT_EQ(second->ReadFrame(), expected) << *c.guid;
    }
}

// Another version and an unknown control are ignored without an answer; a
// body that does not decode is answered with its code.
TEST_F(ControlChannel, OnlyABodyThatDoesNotDecodeIsAnswered) {
    auto notify = ConnectNotifyClient();
    HeartbeatClient control(host_, ports_.control);
    ASSERT_TRUE(control.Connected());
    control.Send(ControlFrame(Id::pnet_set_name_control_, ""));
    std::string otherVersion = ControlFrame(Id::play_state_control_, "\xc3");
    otherVersion[15] = '2';  // "2.6.0.2"
    control.Send(otherVersion);
    control.Send(ControlFrame(Id::io_trigger_state_control_, "\xcd\x01\x00"));
    // The notify channel keeps order: the first answer is that of the third request.
    EXPECT_EQ(notify->ReadFrame(), NotifyFrame(Id::io_trigger_state_control_, SdkResultCode::kBadArguments));
    EXPECT_EQ(hub_.Next(200ms), nullptr);
}

TEST_F(ControlChannel, AMalformedClientIsDroppedAndTheOthersAreStillServed) {
    auto notify = ConnectNotifyClient();
    HeartbeatClient good(host_, ports_.control);
    HeartbeatClient junk(host_, ports_.control);
    HeartbeatClient oversized(host_, ports_.control);
    HeartbeatClient silent(host_, ports_.control);
    ASSERT_TRUE(good.Connected() && junk.Connected() && oversized.Connected() && silent.Connected());
    silent.Send(std::string("\x00\x00\x00\x40\x00", 5));  // half a packet, then nothing
    junk.Send(FrameSdkPacket(std::string("\x00\x00\x00\x03\xc1\xc1\xc1", 7)));
    // Far beyond any control request, though within what the data port takes.
    oversized.Send(std::string("\x00\x00\x10\x01", 4));
    EXPECT_TRUE(oversized.ClosedByPeer());
    good.Send(ControlFrame(Id::soft_trigger_control_, ""));
    ASSERT_TRUE(hub_.Next());
    EXPECT_EQ(notify->ReadFrame(), NotifyFrame(Id::soft_trigger_control_, 0));
    EXPECT_EQ(SDKServerManager::Instance().GetControlServerConnectClients().size(), 3u);
}

// A size field may arrive in parts: the request is served once it is whole,
// and a client that closes behind part of a size leaves the list.
TEST_F(ControlChannel, ASizeArrivingByteByByteIsServedAndAClientClosingBehindPartOfOneIsDropped) {
    auto notify = ConnectNotifyClient();
    HeartbeatClient slow(host_, ports_.control);
    auto leaving = std::make_unique<HeartbeatClient>(host_, ports_.control);
    ASSERT_TRUE(slow.Connected() && leaving->Connected());
    leaving->Send(std::string("\x00\x00", 2));
    const std::string frame = ControlFrame(Id::soft_trigger_control_, "");
    for (std::size_t i = 0; i < 4; ++i) {
        slow.Send(frame.substr(i, 1));
        std::this_thread::sleep_for(20ms);
    }
    slow.Send(frame.substr(4));
    ASSERT_TRUE(hub_.Next());
    EXPECT_EQ(notify->ReadFrame(), NotifyFrame(Id::soft_trigger_control_, 0));
    leaving.reset();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (SDKServerManager::Instance().GetControlServerConnectClients().size() > 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(SDKServerManager::Instance().GetControlServerConnectClients().size(), 1u);
}

TEST_F(ControlChannel, ResultsQueuedWhileNoNotifyClientListensGoInOrderToTheFirstOneToConnect) {
    SDKControlVekResultPack::QueueResult(Id::scan_model_control_, 0, false);
    SDKControlVekResultPack::QueueResult(Id::trigger_source_control_, 3, false);
    // Several passes of the notify server go by without a client.
    std::this_thread::sleep_for(1s);
    auto notify = ConnectNotifyClient();
    EXPECT_EQ(notify->ReadFrame(), NotifyFrame(Id::scan_model_control_, 0));
    EXPECT_EQ(notify->ReadFrame(), NotifyFrame(Id::trigger_source_control_, 3));
    SDKControlVekResultPack::QueueResult(Id::scan_fps_control_, 0, false);
    EXPECT_EQ(notify->ReadFrame(), NotifyFrame(Id::scan_fps_control_, 0));
}

TEST_F(ControlChannel, ANotifyClientThatNeverReadsIsDroppedWithoutHoldingTheOthers) {
    auto reader = ConnectNotifyClient();
    HeartbeatClient stalled(host_, ports_.notify, 4096);
    const auto listed = std::chrono::steady_clock::now() + 60s;
    while (SDKServerManager::Instance().GetNotifyServerConnectClients().size() < 2 &&
           std::chrono::steady_clock::now() < listed) {
        std::this_thread::sleep_for(10ms);
    }
    // Far more than the stalled client's socket buffers and outbox take.
    const std::string guid = Id::scan_fps_control_;
    const std::string expected = NotifyFrame(guid, 0);
    int read = 0;
    for (int round = 0; round < 2000 && SDKServerManager::Instance().GetNotifyServerConnectClients().size() > 1;
         ++round) {
        for (int i = 0; i < 200; ++i) {
            SDKControlVekResultPack::QueueResult(guid, 0, false);
        }
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(reader->ReadFrame(), expected) << "after " << read;
            ++read;
        }
    }
    EXPECT_EQ(SDKServerManager::Instance().GetNotifyServerConnectClients().size(), 1u);
}

TEST_F(ControlChannel, ServersStartedAgainRightAfterDroppingTheirClientsGetTheirPortsBack) {
    auto notify = ConnectNotifyClient();
    HeartbeatClient control(host_, ports_.control);
    const auto listed = std::chrono::steady_clock::now() + 60s;
    while (SDKServerManager::Instance().GetControlServerConnectClients().empty() &&
           std::chrono::steady_clock::now() < listed) {
        std::this_thread::sleep_for(10ms);
    }
    // The servers close first, so their ends of the connections are the ones
    // that would linger.
    SDKServerManager::ShutDown();
    EXPECT_TRUE(notify->ClosedByPeer());
    EXPECT_TRUE(control.ClosedByPeer());

    SDKServerManager::StartUp(ServerOptions{});
    auto again = ConnectNotifyClient();
    ASSERT_EQ(SDKServerManager::Instance().GetNotifyServerConnectClients().size(), 1u);
    HeartbeatClient sender(host_, ports_.control);
    sender.Send(ControlFrame(Id::soft_trigger_control_, ""));
    ASSERT_NE(hub_.Next(), nullptr);
    EXPECT_EQ(again->ReadFrame(), NotifyFrame(Id::soft_trigger_control_, 0));
}

}  // namespace
