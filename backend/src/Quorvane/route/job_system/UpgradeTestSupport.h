#pragma once

// Test support for the upgrade controls: a sensor running from its first
// install folder below a private device root with its upgrade server on any
// free port, the ports as a desktop program sees them, the desktop program's
// upgrade request, and such a sensor whose controls a control driver serves.

#include "Quorvane/route/job_system/UpgradeControl.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/system/FileTransferServer.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace Quorvane::testing {

// The desktop program's upgrade command and the one a main sensor forwards to
// its assist sensors.
inline constexpr const char* kUpgradeGuid = "717A09BE-F503-4404-B99B-E58C79147277";
inline constexpr const char* kUpgradeForAssistGuid = "64010AB2-5EAD-4A2C-AE93-41A9DC602B06";

// The desktop program's upgrade request for the action, the master left out.
inline Json::Value DesktopUpgradeRequest(const Json::Value& action, const std::string& runTimeGuid) {
    Json::Value request = DesktopRequest(kUpgradeGuid, 1, "UpgradeCmd", runTimeGuid);
    request["action_type"] = action;
    request["is_master_need_upgrade"] = false;
    return request;
}

// Whether a connection to the local port is accepted.
inline bool UpgradePortAccepts(int port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        descriptor >= 0 &&
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return connected;
}

// The port the upgrade server listens on; 0 when there is none.
inline int UpgradeServerPort() {
    auto* server = upgrade_core::FileTransferServer::InstancePtr();
    return server != nullptr ? server->GetListeningPort() : 0;
}

// A port another program listens on, for the time of the scope; 0 when none
// could be taken.
class HeldPort {
public:
    HeldPort() : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof address;
        if (descriptor_ >= 0 &&
            ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(descriptor_, 1) == 0 &&
            ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~HeldPort() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    int Port() const { return port_; }

private:
    int descriptor_;
    int port_ = 0;
};

// The device root and working folder of a sensor running from "/app1", the
// upgrade server on any free port; all put back, and the server shut down,
// at the end.
class UpgradeScope {
public:
    UpgradeScope()
        : previous_root_(platform::DevicePlatform::GetDeviceRoot()),
          previous_folder_(utility::filesystem::GetWorkingDirectory()) {
        platform::DevicePlatform::SetDeviceRoot(root_.Path());
        utility::filesystem::SetWorkingDirectory(root_.Path() + "/app1");
        route::UpgradeControl::SetUpgradePort(0);
    }
    ~UpgradeScope() {
        upgrade_core::FileTransferServer::ShutDown();
        route::UpgradeControl::SetUpgradePort(route::UpgradeControl::kDefaultUpgradePort);
        utility::filesystem::SetWorkingDirectory(previous_folder_);
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
    }
    UpgradeScope(const UpgradeScope&) = delete;
    UpgradeScope& operator=(const UpgradeScope&) = delete;

    const std::string& Root() const { return root_.Path(); }

private:
    Quorvane::testing::TestFolder root_;
    std::string previous_root_;
    std::string previous_folder_;
};

// A sensor of the given layout with its logic module, running from its first
// install folder; its controls are served by a control driver, with fake
// assist sensors and master.
class UpgradeSensorTest : public ::testing::Test {
protected:
    UpgradeSensorTest(SensorLayoutInfoType layout, bool masterExists)
        : layout_(std::move(layout)), modules_(layout_, masterExists, true) {}

    ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    SyncModules modules_;
    UpgradeScope upgrade_;
    RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
};

}  // namespace Quorvane::testing
