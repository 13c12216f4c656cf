#include "accelerator/service/AccSvcInterface.h"

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/service/CommandTestBytes.h"
#include "accelerator/testing/FakeAccSvc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

namespace Accelerator {
namespace {

using std::chrono::milliseconds;
using testing::FakeAccSvc;

const std::string kHeartbeat = HeartbeatCommand::kGuid;
const std::string kAdd = AddAcceleratorCommand::kGuid;
const std::string kRemove = RemoveAcceleratorCommand::kGuid;

AccSvcSettings Settings(milliseconds heartbeatWait, milliseconds receiveTimeout = milliseconds(5000)) {
    AccSvcSettings settings;
    settings.heartbeat_wait = heartbeatWait;
    settings.command.receive_timeout = receiveTimeout;
    return settings;
}

void NoRuntime(const std::string&, const std::string&) {}

TEST(AccSvcInterfaceTest, ADisconnectOfAFreshInterfaceIsTrue) {
    AccSvcInterface accSvc;
    EXPECT_TRUE(accSvc.DisConnect());
    EXPECT_TRUE(accSvc.DisConnect());
}

TEST(AccSvcInterfaceTest, ASecondInterfaceFailsWithTheModuleError) {
    AccSvcInterface first;
    try {
        AccSvcInterface second;
        FAIL() << "a second interface was made";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Trying to start an already started module.");
    }
}

TEST(AccSvcInterfaceTest, AConnectWithNoServiceListeningIsTrue) {
    // Nothing listens on this namespace's loopback.
    AccSvcInterface accSvc(Settings(milliseconds(600000), milliseconds(300)));
    EXPECT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    EXPECT_TRUE(accSvc.DisConnect());
}

TEST(AccSvcInterfaceTest, AnsweredHeartbeatsComeOncePerPeriod) {
    FakeAccSvc service;
    // A non-zero code answers a heartbeat too.
    service.SetDefaultReply(FakeAccSvc::Code(9));
    AccSvcInterface accSvc(Settings(milliseconds(700)));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    ASSERT_TRUE(service.WaitForRequestsOf(kHeartbeat, 3, milliseconds(30000)));
    // Read off the service's own arrival times: the test thread may wake late for the first.
    const auto arrivals = service.ArrivalsOf(kHeartbeat);
    ASSERT_GE(arrivals.size(), 3u);
    EXPECT_GE(arrivals[2] - arrivals[0], milliseconds(1400)) << "two waits of the period";
    accSvc.DisConnect();
}

TEST(AccSvcInterfaceTest, AFailedHeartbeatIsRepeatedWithoutThePause) {
    FakeAccSvc service;
    service.ScriptFor(kHeartbeat, FakeAccSvc::Silence());
    // The period would outlast the test: only the failure's own time-out paces.
    AccSvcInterface accSvc(Settings(milliseconds(600000), milliseconds(500)));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    EXPECT_TRUE(service.WaitForRequestsOf(kHeartbeat, 2, milliseconds(20000)));
    accSvc.DisConnect();
}

TEST(AccSvcInterfaceTest, GarbageRepliedToAHeartbeatLeavesItRunning) {
    FakeAccSvc service;
    service.ScriptFor(kHeartbeat, FakeAccSvc::Bytes(test_bytes::FromHex("05") + "garbage"));
    service.ScriptFor(kHeartbeat,
                      FakeAccSvc::Bytes(test_bytes::GuidForm(RepCommand::kGuid) + test_bytes::FromHex("a5")));
    AccSvcInterface accSvc(Settings(milliseconds(100)));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    EXPECT_TRUE(service.WaitForRequestsOf(kHeartbeat, 4, milliseconds(20000)));
    accSvc.DisConnect();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("decoding"), std::string::npos);
}

TEST(AccSvcInterfaceTest, DisconnectDoesNotWaitOutThePause) {
    FakeAccSvc service;
    AccSvcInterface accSvc(Settings(milliseconds(600000)));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    ASSERT_TRUE(service.WaitForRequestsOf(kHeartbeat, 1, milliseconds(10000)));
    // Would take ten minutes if the pause were waited out.
    auto disconnected = std::async(std::launch::async, [&] { return accSvc.DisConnect(); });
    ASSERT_EQ(disconnected.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(disconnected.get());
}

TEST(AccSvcInterfaceTest, SwitchCommandsSucceedOnlyForCodeZero) {
    FakeAccSvc service;
    service.ScriptFor(kAdd, FakeAccSvc::Code(0));
    service.ScriptFor(kAdd, FakeAccSvc::Code(2));
    service.ScriptFor(kAdd, FakeAccSvc::Code(-1));
    service.ScriptFor(kAdd, FakeAccSvc::Silence());
    service.ScriptFor(kRemove, FakeAccSvc::Code(0));
    service.ScriptFor(kRemove, FakeAccSvc::Code(1));
    AccSvcInterface accSvc(Settings(milliseconds(600000), milliseconds(1500)));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    const SIdentification sensor("SN-42");
    const ANetworkInterface eth{"192.168.5.1", "eth1"};
    EXPECT_TRUE(accSvc.AddAccelerator(sensor, eth));
    EXPECT_FALSE(accSvc.AddAccelerator(sensor, eth));
    EXPECT_FALSE(accSvc.AddAccelerator(sensor, eth));
    EXPECT_FALSE(accSvc.AddAccelerator(sensor, eth)) << "no answer within the time-out";
    EXPECT_TRUE(accSvc.RemoveAccelerator(sensor));
    EXPECT_FALSE(accSvc.RemoveAccelerator(sensor));

    AddAcceleratorCommand sent;
    sent.guid = kAdd;
    sent.a_inf = eth;
    sent.sn = "SN-42";
    RemoveAcceleratorCommand removed;
    removed.guid = kRemove;
    removed.sn = "SN-42";
    std::size_t adds = 0;
    std::size_t removes = 0;
    for (const std::string& request : service.Requests()) {
        if (FakeAccSvc::GuidOf(request) == kAdd) {
            EXPECT_EQ(request, *sent.Pack());
            ++adds;
        } else if (FakeAccSvc::GuidOf(request) == kRemove) {
            EXPECT_EQ(request, *removed.Pack()) << "a removal sends only the serial number";
            ++removes;
        }
    }
    EXPECT_EQ(adds, 4u);
    EXPECT_EQ(removes, 2u);
    accSvc.DisConnect();
}

TEST(AccSvcInterfaceTest, NoChannelOrAStaleConnectionSendsNothing) {
    FakeAccSvc service;
    AccSvcInterface accSvc(Settings(milliseconds(600000)));
    const SIdentification sensor("S1");
    EXPECT_FALSE(accSvc.AddAccelerator(sensor, {}));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    const ConnectionId first = accSvc.CurrentConnection();
    EXPECT_TRUE(accSvc.AddAccelerator(sensor, {}, first));
    accSvc.DisConnect();
    EXPECT_FALSE(accSvc.AddAccelerator(sensor, {}));
    EXPECT_FALSE(accSvc.RemoveAccelerator(sensor));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(accSvc.AddAccelerator(sensor, {}, first)) << "issued on the connection before";
    EXPECT_FALSE(accSvc.RemoveAccelerator(sensor, first));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(accSvc.RemoveAccelerator(sensor, accSvc.CurrentConnection()));
    accSvc.DisConnect();
    EXPECT_EQ(service.RequestCountOf(kAdd), 1u);
    EXPECT_EQ(service.RequestCountOf(kRemove), 1u);
}

TEST(AccSvcInterfaceTest, RuntimeMessagesReachTheCallback) {
    FakeAccSvc service;
    AccSvcInterface accSvc(Settings(milliseconds(600000)));
    std::promise<std::pair<std::string, std::string>> first;
    std::atomic<bool> delivered{false};
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", [&](const std::string& topic, const std::string& message) {
        if (!delivered.exchange(true)) {
            first.set_value({topic, message});
        }
    }));
    auto arrived = first.get_future();
    for (int attempt = 0; attempt < 200; ++attempt) {
        service.Publish({"Accelerator/Runtime", "{\"x\":1}"});
        if (arrived.wait_for(milliseconds(50)) == std::future_status::ready) {
            break;
        }
    }
    ASSERT_EQ(arrived.wait_for(milliseconds(0)), std::future_status::ready);
    const auto [topic, message] = arrived.get();
    EXPECT_EQ(topic, "Accelerator/Runtime");
    EXPECT_EQ(message, "{\"x\":1}");
    accSvc.DisConnect();
}

TEST(AccSvcInterfaceTest, ADisconnectWaitsForACommandInFlight) {
    FakeAccSvc service;
    service.ScriptFor(kAdd, FakeAccSvc::Code(0, milliseconds(1000)));
    AccSvcInterface accSvc(Settings(milliseconds(600000)));
    ASSERT_TRUE(accSvc.Connect("127.0.0.1", NoRuntime));
    auto added =
        std::async(std::launch::async, [&] { return accSvc.AddAccelerator(SIdentification("S"), {}); });
    ASSERT_TRUE(service.WaitForRequestsOf(kAdd, 1, milliseconds(10000)));
    accSvc.DisConnect();
    EXPECT_TRUE(added.get()) << "the channel was kept until its answer came";
}

}  // namespace
}  // namespace Accelerator
