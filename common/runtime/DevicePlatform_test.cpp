/*
 * Checks how paths resolve below the two roots and where system commands end up. The settings
 * belong to the whole process, so each test puts back what it changed before it ends. The
 * expectations that follow a change do not abort the test, so a mismatch still reaches the
 * restoring lines.
 */
#include "common/runtime/DevicePlatform.h"

#include <gtest/gtest.h>

namespace {

using Quorvane::platform::DevicePlatform;

TEST(DevicePlatform, DevicePathsResolveBelowTheRoot) {
    const std::string original = DevicePlatform::GetDeviceRoot();
    struct Case {
        std::string root, path, expected;
    };
    // Covers a root without and with a trailing slash, the bare "/", no root, and a relative path
    // that needs a separator added.
    const Case cases[] = {
        {"/tmp/run", "/data/logs/rotating.txt", "/tmp/run/data/logs/rotating.txt"},
        {"/tmp/run/", "/Data/Vek/Settings.json", "/tmp/run/Data/Vek/Settings.json"},
        {"/", "/dev/watchdog", "/dev/watchdog"},
        {"", "/app1", "/app1"},
        {"run", "relative", "run/relative"},
    };
    for (const auto& c : cases) {
        DevicePlatform::SetDeviceRoot(c.root);
        EXPECT_EQ(DevicePlatform::DevicePath(c.path), c.expected) << c.root << " + " << c.path;
    }
    DevicePlatform::SetDeviceRoot(original);
}

TEST(DevicePlatform, SystemFilesAreTheMachinesOwnWhereverTheDeviceRootLies) {
    // A PC run keeps its data below a folder of its own, but its uptime and
    // load are those of the machine it runs on.
    const std::string original = DevicePlatform::GetDeviceRoot();
    DevicePlatform::SetDeviceRoot("/tmp/run");
    EXPECT_EQ(DevicePlatform::GetSystemFilesRoot(), "/");
    EXPECT_EQ(DevicePlatform::SystemFilePath("/proc/uptime"), "/proc/uptime");
    EXPECT_EQ(DevicePlatform::SystemFilePath("/sys/class/net"), "/sys/class/net");
    DevicePlatform::SetSystemFilesRoot("/tmp/fake/");
    EXPECT_EQ(DevicePlatform::SystemFilePath("/proc/stat"), "/tmp/fake/proc/stat");
    // Moving the system files root must leave the device root alone.
    EXPECT_EQ(DevicePlatform::DevicePath("/data"), "/tmp/run/data");
    DevicePlatform::SetSystemFilesRoot("/");
    DevicePlatform::SetDeviceRoot(original);
}

TEST(DevicePlatform, PcNeverRunsSystemCommandsAndTestsCanObserve) {
    // Has to abort rather than just report: on a sensor the last call of this test would really
    // run "reboot".
    ASSERT_FALSE(DevicePlatform::IsSensor()) << "tests must not run as a sensor";
    EXPECT_TRUE(DevicePlatform::GetWatchdogDevicePath().empty() ||
                DevicePlatform::GetWatchdogDevicePath() != "/dev/watchdog");

    std::vector<std::string> seen;
    DevicePlatform::SetSystemCommandHandler([&](const std::string& command, const std::string& reason) {
        seen.push_back(command + ":" + reason);
        return 0;
    });
    EXPECT_EQ(DevicePlatform::RunSystemCommand("reboot", "heartbeat lost"), 0);
    // The handler refers to the local vector, so it must be gone before the test returns.
    DevicePlatform::ResetSystemCommandHandler();
    EXPECT_EQ(seen, (std::vector<std::string>{"reboot:heartbeat lost"}));

    // Without a handler a PC only logs the command.
    EXPECT_EQ(DevicePlatform::RunSystemCommand("reboot", "test"), 0);
}

}  // namespace
