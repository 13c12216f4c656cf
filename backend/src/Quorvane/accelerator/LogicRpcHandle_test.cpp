#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "common/runtime/DevicePlatform.h"
#include "common/testing/LogLineCapture.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A head serving the logic procedures on loopback, its data folder in a
// temporary folder and its system commands written down.
class LogicProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "Data");
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                std::lock_guard<std::mutex> lock(commands_mutex);
                commands.push_back(command);
                return 0;
            });
        const rpc::RpcServerOptions options = testing::LoopbackServerOptions(2);
        server = std::make_shared<rpc::RpcServer>(options);
        handle = std::make_shared<LogicRpcHandle>(true, folder / "Data");
        handle->SetHeartbeatSink([this] { ++heartbeats; });
        handle->SetJoinWait(3s);
        handle->RegisterRpcServerHandle(server);
        server->AsyncRun();
        ASSERT_TRUE(client.Connect("127.0.0.1", server->Port(), 20s));
    }
    void TearDown() override {
        server->Stop();
        LogicRpcHandle::SetJoinRequests({});
        platform::DevicePlatform::ResetSystemCommandHandler();
    }
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(commands_mutex);
        return commands;
    }
    bool Upload(const std::string& path, const std::string& content) {
        return client.Call<bool>("UploadFile", 20s, std::make_pair(path, content));
    }

    testing::TestFolder folder;
    std::shared_ptr<rpc::RpcServer> server;
    std::shared_ptr<LogicRpcHandle> handle;
    rpc::RpcClient client;
    std::atomic<int> heartbeats{0};
    std::mutex commands_mutex;
    std::vector<std::string> commands;
};

TEST_F(LogicProcedures, UploadDownloadAndRemoveRoundTripInTheDataFolder) {
    EXPECT_TRUE(client.Call<bool>("Ping", 20s));
    EXPECT_EQ(client.Call<Pairs>("DownloadDataDir", 20s), Pairs{});

    ASSERT_TRUE(Upload("a/b.txt", std::string("\x01\x00\xff", 3)));
    EXPECT_EQ(client.Call<Pairs>("DownloadDataDir", 20s),
              (Pairs{{"a/b.txt", std::string("\x01\x00\xff", 3)}}));
    EXPECT_EQ(Commands(), std::vector<std::string>{"sync"});

    // A folder where the file goes is replaced by the file.
    fs::create_directories(folder / "Data/c/inner");
    ASSERT_TRUE(Upload("c", "file now"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Data/c"));
    EXPECT_FALSE(Upload("c/under_a_file.txt", "x")) << "a write that fails answers false";
    // The content may also come as bin.
    ASSERT_TRUE(client.Call<bool>("UploadFile", 20s,
                                  std::make_tuple(std::string("bin.dat"), std::vector<char>{'x', 'y'})));
    Pairs all = client.Call<Pairs>("DownloadDataDir", 20s);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all,
              (Pairs{{"a/b.txt", std::string("\x01\x00\xff", 3)}, {"bin.dat", "xy"}, {"c", "file now"}}));

    EXPECT_TRUE(client.Call<bool>("RemovePath", 20s, std::string("a")));
    EXPECT_FALSE(fs::exists(folder / "Data/a"));
    EXPECT_TRUE(client.Call<bool>("RemovePath", 20s, std::string("never/was")))
        << "a missing path is no error";

    // The path is appended to the data folder's: a leading "/" stays inside.
    ASSERT_TRUE(Upload("/etc/passwd", "in the data folder"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Data/etc/passwd"));
    EXPECT_TRUE(client.Call<bool>("RemovePath", 20s, std::string("/etc")));
    EXPECT_FALSE(fs::exists(folder / "Data/etc"));
}

TEST_F(LogicProcedures, HostilePathsAreRefusedAndTouchNothing) {
    std::ofstream(folder / "outside.txt") << "keep";
    fs::create_directory_symlink(folder.Path(), folder / "Data/escape");
    const char* hostile[] = {"..", "../outside.txt", "a/../../outside.txt", "escape/outside.txt", "a/.."};
    for (const char* path : hostile) {
        EXPECT_FALSE(Upload(path, "x")) << '"' << path << '"';
        EXPECT_FALSE(client.Call<bool>("RemovePath", 20s, std::string(path))) << '"' << path << '"';
    }
    // The data folder itself is no file to upload to.
    for (const char* path : {"", ".", "./"}) {
        EXPECT_FALSE(Upload(path, "x")) << '"' << path << '"';
    }
    EXPECT_TRUE(fs::exists(folder / "outside.txt"));
    EXPECT_TRUE(fs::exists(folder / "Data"));
    // A link leading out is not followed by the download either.
    Pairs all = client.Call<Pairs>("DownloadDataDir", 20s);
    EXPECT_TRUE(all.empty());
    // The link itself is removed, not what it points to.
    EXPECT_TRUE(client.Call<bool>("RemovePath", 20s, std::string("escape")));
    EXPECT_TRUE(fs::exists(folder / "outside.txt"));
}

TEST_F(LogicProcedures, RemovingTheEmptyPathRemovesTheWholeDataFolder) {
    std::ofstream(folder / "outside.txt") << "keep";
    ASSERT_TRUE(Upload("a/b.txt", "abc"));
    ASSERT_TRUE(Upload("top.txt", "t"));
    EXPECT_TRUE(client.Call<bool>("RemovePath", 20s, std::string()));
    EXPECT_FALSE(fs::exists(folder / "Data"));
    EXPECT_TRUE(fs::exists(folder / "outside.txt"));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"sync", "sync", "sync"}));

    // "." names the same folder.
    ASSERT_TRUE(Upload("again.txt", "x"));
    EXPECT_TRUE(client.Call<bool>("RemovePath", 20s, std::string(".")));
    EXPECT_FALSE(fs::exists(folder / "Data"));
}

TEST_F(LogicProcedures, HeartbeatCountersMayRunAtMostFiveAhead) {
    const struct {
        std::uint64_t counter;
        bool accepted;
    } steps[] = {{0, true},  {1, true},  {2, true},   {7, true},   {13, false},
                 {12, true}, {12, true}, {11, false}, {18, false}, {17, true}};
    int accepted = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(client.Call<bool>("AcceleratorHeartbeat", 20s, step.counter), step.accepted)
            << step.counter;
        accepted += step.accepted ? 1 : 0;
    }
    EXPECT_EQ(heartbeats.load(), accepted);
}

TEST_F(LogicProcedures, HandshakeAndJoinFollowTheLogicModulesAnswer) {
    std::vector<bool> answers;  // what the logic module decides, in turn
    std::mutex answers_mutex;
    auto decide = [&answers, &answers_mutex](std::chrono::milliseconds) -> std::optional<bool> {
        std::lock_guard<std::mutex> lock(answers_mutex);
        if (answers.empty()) {
            return std::nullopt;  // nobody answered in time
        }
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    AcceleratorJoinRequests requests;
    requests.try_hand_shake = [&decide](const std::string&, const std::string&,
                                        const AcceleratorJoinRequests::Ports&) {
        return AcceleratorJoinRequests::Wait(decide);
    };
    requests.modify_joined = [&decide](bool, const std::string&, const std::string&,
                                       const AcceleratorJoinRequests::Ports&) {
        return AcceleratorJoinRequests::Wait(decide);
    };
    LogicRpcHandle::SetJoinRequests(requests);
    const std::vector<std::string> ports{"1", "2", "3", "4"};
    auto handshake = [this, &ports] {
        return client.Call<bool>("TryHandShake", 20s, std::string("D1"), std::string("127.0.0.2"), ports);
    };

    answers = {false, true, true, false};
    EXPECT_FALSE(handshake()) << "refused by the logic module";
    EXPECT_TRUE(handshake()) << "the first success";
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(handshake()) << "a second success answers false";
    EXPECT_EQ(Commands(), std::vector<std::string>{"reboot"});
    EXPECT_FALSE(handshake()) << "a failure clears the state";

    testing::SpdlogCapture log;
    EXPECT_THROW(client.Call<bool>("TryHandShake", 5s, std::string("D1"), std::string("x"), ports),
                 rpc::RpcCallError)
        << "no answer in time: the call is left unanswered";
    EXPECT_NE(log.Text().find("LogicRpcHandle::TryHandShake timeout"), std::string::npos);

    answers = {false};
    EXPECT_FALSE(client.Call<bool>("ModifyAcceleratorJoined", 20s, true, std::string("other"),
                                   std::string("a"), ports));
    EXPECT_EQ(Commands().size(), 1u);
    answers = {true};
    EXPECT_TRUE(
        client.Call<bool>("ModifyAcceleratorJoined", 20s, true, std::string("D1"), std::string("a"), ports));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"reboot", "reboot"}));
    EXPECT_FALSE(
        client.Call<bool>("ModifyAcceleratorJoined", 20s, true, std::string("D1"), std::string("a"), ports))
        << "no answer in time still answers, with false";
    EXPECT_NE(log.Text().find("LogicRpcHandle::ModifyAcceleratorJoined timeout"), std::string::npos);
}

TEST_F(LogicProcedures, RebootAnswersAnEmptyTextThenReboots) {
    EXPECT_EQ(client.Call<std::string>("Reboot", 20s), "");
    EXPECT_EQ(Commands(), std::vector<std::string>{"reboot"});
    EXPECT_EQ(client.Call<std::uint32_t>("SensorWorkMode", 20s), 1u);
}

}  // namespace
}  // namespace Quorvane
