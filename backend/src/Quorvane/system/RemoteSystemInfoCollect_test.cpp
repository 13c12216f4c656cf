// A sensor head's figures reach an accelerator over loopback: the head's
// handle reads a fixture device root, the accelerator's collector gets the
// record field for field; a silent head gives the all-zero record and one
// error line naming the procedure.

#include "Quorvane/system/RemoteSystemInfoCollect.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "Quorvane/core/LogCaptureTestSupport.h"
#include "Quorvane/system/SensorSystemInfoTestSupport.h"
#include "Quorvane/system/SystemFiguresTestSupport.h"
#include "Quorvane/system/SystemInfoCollectServerHandle.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;
using Quorvane::testing::RecordFields;

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class RemoteSystemInfo : public Quorvane::testing::SystemFilesRoot {};

TEST_F(RemoteSystemInfo, TheHeadsRecordArrivesFieldForField) {
    Put("/proc/meminfo", "MemTotal: 1000 kB\nMemFree: 250 kB\n");
    Put("/proc/uptime", "4321.9 1.0\n");
    Put("/proc/stat", "cpu  1000 0 0 1000 0 0 0 0 0 0\n");
    SystemInfoCollect::SetSpaceQuery([](const std::string&) {
        return std::optional<std::pair<std::uint64_t, std::uint64_t>>({1073741824u, 268435456u});
    });
    const std::string folder = "/sys/class/net/eth9/statistics/";
    Put(folder + "rx_bytes", "6000000000");
    Put(folder + "tx_bytes", "1000");
    Put(folder + "rx_errors", "5000000000");
    Put(folder + "tx_errors", "8");
    Put(folder + "rx_dropped", "4294967296");
    Put(folder + "tx_dropped", "10");

    auto handle = std::make_shared<SystemInfoCollectServerHandle>();
    auto head = std::make_shared<rpc::RpcServer>(Quorvane::testing::LoopbackServerOptions());
    handle->RegisterRpcServerHandle(head);
    head->AsyncRun();
    rpc::RpcClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", head->Port(), 20s));

    RemoteSystemInfoCollect remote(client);
    const SensorSystemInfo first = remote.GetSensorSystemInfo();
    SensorSystemInfo expected;
    expected.memoryUtilization = 0.75f;
    expected.upTime = 4321;
    expected.storageUsed = 768.0f;
    expected.storageTotal = 1024.0f;
    expected.dataOutTotal = 1000.0f;
    expected.errorsOutTotal = 8;
    expected.dropsOutTotal = 10;
    expected.dataInTotal = 6000000000.0f;
    expected.errorsInTotal = 5000000000u;
    expected.dropsInTotal = 4294967296u;
    EXPECT_EQ(RecordFields(first), RecordFields(expected));

    // Each call takes one network sample on the head.
    Put(folder + "rx_bytes", "6000004000");
    Advance(2s);
    const SensorSystemInfo second = remote.GetSensorSystemInfo();
    EXPECT_EQ(second.dataInPerSecond, 2000.0f);
    EXPECT_EQ(second.dataInTotal, 6000004000.0f);

    client.Close();
    head->Stop();
}

TEST_F(RemoteSystemInfo, ASilentHeadGivesTheZeroRecordAndOneErrorLine) {
    // The head takes the call and never answers.
    auto head = std::make_shared<rpc::RpcServer>(Quorvane::testing::LoopbackServerOptions());
    head->RegisterInvoker(RemoteSystemInfoCollect::kProcedure,
                          [](const rpc::ConnectionRef&, const msgpack::object&) { return std::nullopt; });
    head->AsyncRun();
    rpc::RpcClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", head->Port(), 20s));

    Quorvane::testing::LogCapture log;
    RemoteSystemInfoCollect remote(client, 300ms);
    EXPECT_EQ(RecordFields(remote.GetSensorSystemInfo()), RecordFields(SensorSystemInfo()));
    EXPECT_EQ(CountOf(log.Text(), "GetSensorSystemInfo"), 1u) << log.Text();
    EXPECT_NE(log.Text().find("timeout or deferred [GetSensorSystemInfo]"), std::string::npos) << log.Text();
    EXPECT_THROW(remote.Fetch(300ms), rpc::RpcCallError);

    client.Close();
    head->Stop();
}

TEST_F(RemoteSystemInfo, AReplyThatIsNoRecordGivesTheZeroRecord) {
    struct Case {
        const char* what;
        rpc::RpcServer::Invoker answer;
    };
    const std::vector<Case> cases{
        {"a failure",
         [](const rpc::ConnectionRef&, const msgpack::object&) { return rpc::PackFailure("busy"); }},
        {"a short record",
         [](const rpc::ConnectionRef&, const msgpack::object&) {
             return rpc::PackSuccess(std::vector<std::uint64_t>(16, 1));
         }},
        {"no result", [](const rpc::ConnectionRef&, const msgpack::object&) { return rpc::PackSuccess(); }},
    };
    for (const Case& c : cases) {
        auto head = std::make_shared<rpc::RpcServer>(Quorvane::testing::LoopbackServerOptions());
        head->RegisterInvoker(RemoteSystemInfoCollect::kProcedure,
                              [&c](const rpc::ConnectionRef& connection, const msgpack::object& args)
                                  -> std::optional<std::string> { return c.answer(connection, args); });
        head->AsyncRun();
        rpc::RpcClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", head->Port(), 20s)) << c.what;
        Quorvane::testing::LogCapture log;
        EXPECT_EQ(RecordFields(RemoteSystemInfoCollect(client, 20s).GetSensorSystemInfo()),
                  RecordFields(SensorSystemInfo()))
            << c.what;
        EXPECT_EQ(CountOf(log.Text(), "[GetSensorSystemInfo]"), 1u) << c.what << ": " << log.Text();
        client.Close();
        head->Stop();
    }
}

}  // namespace
