/*
 * Runs the command channel against a fake service on loopback. A test queues replies with Script,
 * sends heartbeats through a CmdReqChannel and looks at what comes back; the fake answers with
 * code 0 when nothing is queued. The recurring question is whether the exchange after a bad one
 * still works, be it a time-out, an unknown GUID, malformed bytes or an oversized reply. The
 * factory module must be running throughout, as it both makes the heartbeats and decodes the
 * replies.
 */
#include "accelerator/service/CmdReqChannel.h"

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/service/CommandFactory.h"
#include "accelerator/service/CommandTestBytes.h"
#include "accelerator/testing/FakeAccSvc.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <string>

namespace Accelerator {
namespace {

using std::chrono::milliseconds;
using testing::FakeAccSvc;

class CmdReqChannelTest : public ::testing::Test {
protected:
    void SetUp() override { utility::Module<CommandFactory>::StartUp(); }
    void TearDown() override { utility::Module<CommandFactory>::ShutDown(); }

    static std::shared_ptr<Command> Heartbeat() {
        return utility::Module<CommandFactory>::Instance().CreateCommandByGuid(HeartbeatCommand::kGuid);
    }
    // Empty for an empty command and for one of another class, so a single ASSERT_TRUE covers
    // both.
    static std::shared_ptr<RepCommand> AsReply(const std::shared_ptr<Command>& command) {
        return std::dynamic_pointer_cast<RepCommand>(command);
    }
    // Long enough for any loopback exchange on a busy machine.
    static CmdReqChannelSettings Patient() {
        CmdReqChannelSettings settings;
        settings.receive_timeout = milliseconds(5000);
        return settings;
    }
};

// Building a channel opens no socket, so odd addresses can be tried here; the blanks in the second
// one must come through untrimmed.
TEST_F(CmdReqChannelTest, EndpointKeepsTheAddressUnchanged) {
    EXPECT_EQ(CmdReqChannel("192.168.1.10").Endpoint(), "tcp://192.168.1.10:7001");
    EXPECT_EQ(CmdReqChannel(" 10.0.0.1 ").Endpoint(), "tcp:// 10.0.0.1 :7001");
    CmdReqChannelSettings other;
    other.port = 17001;
    EXPECT_EQ(CmdReqChannel("10.0.0.1", other).Endpoint(), "tcp://10.0.0.1:17001");
}

TEST_F(CmdReqChannelTest, AnAddressZeroMqRefusesIsOnePrintedLine) {
    CmdReqChannel channel("not an address");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(channel.Initialize());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(printed.rfind("Initialize:", 0), 0u) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    EXPECT_NE(printed.find(':') + 1, printed.find(' ')) << "no blank after the colon";
}

TEST_F(CmdReqChannelTest, AnEmptyCommandSendsNothing) {
    FakeAccSvc service;
    CmdReqChannel channel("127.0.0.1", Patient());
    ASSERT_TRUE(channel.Initialize());
    EXPECT_FALSE(channel.Send(nullptr));
    EXPECT_FALSE(service.WaitForRequests(1, milliseconds(300)));
}

TEST_F(CmdReqChannelTest, NoServiceGivesNothingAfterTheTimeOutEachTime) {
    CmdReqChannelSettings quick;
    quick.receive_timeout = milliseconds(300);
    CmdReqChannel channel("127.0.0.1", quick);
    ASSERT_TRUE(channel.Initialize());
    // The connect succeeded without a service and the request is queued, so the 300 ms receive
    // time-out ends this call. The second call can send because the first replaced the socket.
    EXPECT_FALSE(channel.Send(Heartbeat()));
    EXPECT_FALSE(channel.Send(Heartbeat()));

    // A service that comes later is reached by the reset socket.
    FakeAccSvc service;
    CmdReqChannel patient("127.0.0.1", Patient());
    ASSERT_TRUE(patient.Initialize());
    const auto reply = AsReply(patient.Send(Heartbeat()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
}

TEST_F(CmdReqChannelTest, AnyRegisteredClassIsReturnedAndTheRequestIsThePackedCommand) {
    FakeAccSvc service;
    service.Script(FakeAccSvc::Bytes(*Heartbeat()->Pack()));
    CmdReqChannel channel("127.0.0.1", Patient());
    ASSERT_TRUE(channel.Initialize());
    // Made without the factory, so the GUID has to be set by hand; Pack writes whatever guid
    // holds.
    auto remove = std::make_shared<RemoveAcceleratorCommand>();
    remove->guid = RemoveAcceleratorCommand::kGuid;
    remove->sn = "abc";
    const auto reply = channel.Send(remove);
    ASSERT_TRUE(reply);
    EXPECT_EQ(typeid(*reply), typeid(HeartbeatCommand));
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0], *remove->Pack());
}

TEST_F(CmdReqChannelTest, AnUnregisteredReplyResetsTheSocketAndTheNextExchangeWorks) {
    FakeAccSvc service;
    // Two unusable replies, a text naming no class and a nil (c0), then a proper one to show that
    // the third exchange is intact.
    service.Script(FakeAccSvc::Bytes(test_bytes::FromHex("a4") + "ABCD"));
    service.Script(FakeAccSvc::Bytes(test_bytes::FromHex("c0")));
    service.Script(FakeAccSvc::Code(17));
    CmdReqChannel channel("127.0.0.1", Patient());
    ASSERT_TRUE(channel.Initialize());
    EXPECT_FALSE(channel.Send(Heartbeat()));
    EXPECT_FALSE(channel.Send(Heartbeat()));
    const auto reply = AsReply(channel.Send(Heartbeat()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 17);
}

TEST_F(CmdReqChannelTest, AMalformedReplyRaisesAndLeavesTheSocketReady) {
    FakeAccSvc service;
    // 05 is the integer 5 where the GUID text belongs, so reading the GUID raises the error.
    service.Script(FakeAccSvc::Bytes(test_bytes::FromHex("05") + "garbage"));
    CmdReqChannel channel("127.0.0.1", Patient());
    ASSERT_TRUE(channel.Initialize());
    EXPECT_THROW(channel.Send(Heartbeat()), msgpack::type_error);
    const auto reply = AsReply(channel.Send(Heartbeat()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
}

TEST_F(CmdReqChannelTest, ALateReplyIsLostWithTheOldSocket) {
    FakeAccSvc service;
    CmdReqChannelSettings settings;
    settings.receive_timeout = milliseconds(1000);
    // The first Send gives up after 1000 ms and the second has until about 2000 ms, so code 6 must
    // arrive while code 5 is still held back for its 2500 ms.
    service.Script(FakeAccSvc::Code(5, milliseconds(2500)));
    service.Script(FakeAccSvc::Code(6));
    CmdReqChannel channel("127.0.0.1", settings);
    ASSERT_TRUE(channel.Initialize());
    EXPECT_FALSE(channel.Send(Heartbeat()));
    const auto reply = AsReply(channel.Send(Heartbeat()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 6) << "the answer to its own request";
    // Once the late answer has gone out, the next exchange still gets its own.
    std::this_thread::sleep_for(milliseconds(2000));
    // At least 3000 ms have passed since the first Send began, beyond the 2500 ms delay.
    const auto after = AsReply(channel.Send(Heartbeat()));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->code, 0);
}

TEST_F(CmdReqChannelTest, AnOversizedReplyIsRefusedByTheTransport) {
    FakeAccSvc service;
    RepCommand big;
    big.guid = RepCommand::kGuid;
    big.code = 0;
    // The text alone fills the limit of 65536 bytes; GUID (38), code (1) and text header (5) bring
    // the reply to 65580.
    big.message = std::string(CmdReqChannel::kMaxReplyBytes, 'm');
    service.Script(FakeAccSvc::Bytes(*big.Pack()));
    CmdReqChannelSettings settings;
    settings.receive_timeout = milliseconds(1500);
    CmdReqChannel channel("127.0.0.1", settings);
    ASSERT_TRUE(channel.Initialize());
    // The transport drops the reply, so the channel sees silence and gives up after 1500 ms.
    EXPECT_FALSE(channel.Send(Heartbeat()));
    const auto reply = AsReply(channel.Send(Heartbeat()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
}

}  // namespace
}  // namespace Accelerator
