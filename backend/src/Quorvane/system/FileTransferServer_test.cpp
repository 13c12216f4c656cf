#include "Quorvane/system/FileTransferServer.h"

#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/core/TestFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace Quorvane::upgrade_core {
namespace {

class RecordingHook : public IPostProcess {
public:
    PostProcessResult& Process(const std::string&, const std::string&) override { return result_; }
    void SetUpgradeVersion(const std::string&) override {}
};

// Whether a TCP connection to the local port is accepted.
bool Connects(int port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return connected;
}

// The device's install folders below a private root; the server module is
// shut down and the root given back at the end.
class FileTransferServerTest : public ::testing::Test {
protected:
    FileTransferServerTest() : previous_root_(platform::DevicePlatform::GetDeviceRoot()) {
        platform::DevicePlatform::SetDeviceRoot(root_.Path());
        FileTransferServer::StartUp();
    }
    ~FileTransferServerTest() override {
        FileTransferServer::ShutDown();
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
    }
    std::string App(const char* name) const { return root_.Path() + name; }

    testing::TestFolder root_;
    std::string previous_root_;
};

TEST_F(FileTransferServerTest, InitTakesOnlyAnInstallFolderAHookAndATcpPort) {
    struct Case {
        const char* what;
        std::string folder;
        bool hook;
        int port;
        bool accepted;
    };
    const Case cases[] = {
        {"the first install folder", App("/app1"), true, 8989, true},
        {"the second, written with a trailing separator", App("/app2/"), true, 0, true},
        {"no hook", App("/app1"), false, 8989, false},
        {"the data folder", App("/data"), true, 8989, false},
        {"the folder outside the device root", "/app1x", true, 8989, false},
        {"a port beyond 16 bits", App("/app1"), true, 65536, false},
        {"a negative port", App("/app1"), true, -1, false},
    };
    for (const Case& c : cases) {
        auto* server = FileTransferServer::InstancePtr();
        ASSERT_NE(server, nullptr);
        std::unique_ptr<IPostProcess> hook;
        if (c.hook) {
            hook = std::make_unique<RecordingHook>();
        }
        EXPECT_EQ(
            server->Init(c.folder, DeviceType::Sensor, SensorType::Main, "DEVICE", std::move(hook), c.port),
            c.accepted)
            << c.what;
        server->UnInit();
    }
    auto* server = FileTransferServer::InstancePtr();
    ASSERT_TRUE(server->Init(App("/app2"), DeviceType::Sensor, SensorType::Assist, "DEVICE",
                             std::make_unique<RecordingHook>(), 0));
    EXPECT_EQ(server->GetTargetFolder(), App("/app1"));
}

TEST_F(FileTransferServerTest, ListensBetweenStartAndStop) {
    auto* server = FileTransferServer::InstancePtr();
    EXPECT_FALSE(server->Start()) << "not initialised";
    ASSERT_TRUE(server->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                             std::make_unique<RecordingHook>(), 0));
    ASSERT_TRUE(server->Start());
    const int port = server->GetListeningPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(Connects(port));
    EXPECT_TRUE(Connects(port)) << "a closed connection leaves the server listening";
    server->Stop();
    EXPECT_FALSE(server->IsListening());
    EXPECT_FALSE(Connects(port));

    // Started again on the same port, then released with the module.
    ASSERT_TRUE(server->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                             std::make_unique<RecordingHook>(), port));
    ASSERT_TRUE(server->Start());
    EXPECT_TRUE(Connects(port));
    FileTransferServer::ShutDown();
    EXPECT_FALSE(FileTransferServer::IsStartUp());
    EXPECT_FALSE(Connects(port));
}

TEST_F(FileTransferServerTest, APortInUseFailsToStartAndLeavesNoListener) {
    auto* first = FileTransferServer::InstancePtr();
    ASSERT_TRUE(first->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                            std::make_unique<RecordingHook>(), 0));
    ASSERT_TRUE(first->Start());
    const int port = first->GetListeningPort();

    // A second listener on the same port, as a server left behind by another program.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    first->Stop();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);

    ASSERT_TRUE(first->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                            std::make_unique<RecordingHook>(), port));
    EXPECT_FALSE(first->Start());
    EXPECT_FALSE(first->IsListening());
    EXPECT_EQ(first->GetListeningPort(), 0);
    ::close(taken);
    EXPECT_FALSE(Connects(port));
}

}  // namespace
}  // namespace Quorvane::upgrade_core
