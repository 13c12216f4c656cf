#pragma once

#include <functional>
#include <string>

namespace Quorvane::platform {

// What differs between a sensor and a PC or test run: where the device's
// absolute paths live, what "reboot" and "sync" do, whether the hardware
// watchdog may be touched and where identifiers come from. Configured once at
// start-up (before other threads exist) and read afterwards.
class DevicePlatform {
public:
    // Handler for system commands such as "reboot" and "sync"; returns the
    // command's exit status.
    using SystemCommandHandler = std::function<int(const std::string& command, const std::string& reason)>;

    // "sensor" when QUORVANE_PLATFORM=sensor: paths resolve below "/", system
    // commands run and the watchdog is "/dev/watchdog". Anything else is a PC:
    // paths resolve below the device root, commands are only logged and the
    // watchdog stays off unless QUORVANE_WATCHDOG_DEVICE names one.
    static bool IsSensor();

    // Folder below which the device's absolute paths ("/data/...",
    // "/Data/Vek/...", "/app1") resolve; "/" on a sensor.
    static void SetDeviceRoot(const std::string& root);
    static std::string GetDeviceRoot();
    // DevicePath("/data/logs/rotating.txt") -> <root>/data/logs/rotating.txt
    static std::string DevicePath(const std::string& absolutePath);

    // Folder below which the kernel's and the system's own files ("/proc/...",
    // "/sys/...", "/etc/os-release", "/etc/passwd") resolve: "/" on every
    // platform, since a PC run reports the machine it runs on. A test lays
    // out its own below a private folder.
    static void SetSystemFilesRoot(const std::string& root);
    static std::string GetSystemFilesRoot();
    // SystemFilePath("/proc/uptime") -> <system files root>/proc/uptime
    static std::string SystemFilePath(const std::string& absolutePath);

    // Runs "reboot", "sync" and the like through the installed handler. The
    // default handler runs the command on a sensor and only logs it on a PC.
    static int RunSystemCommand(const std::string& command, const std::string& reason);
    static void SetSystemCommandHandler(SystemCommandHandler handler);
    static void ResetSystemCommandHandler();

    // Empty means: no watchdog device, do not arm anything.
    static std::string GetWatchdogDevicePath();
    static void SetWatchdogDevicePath(const std::string& path);

    // Source of random version-4 identifiers as text.
    static std::string GetUuidSourcePath();
    static void SetUuidSourcePath(const std::string& path);

    // Network interface and route table the settings read the address from
    // (the route table is a system file, see SystemFilePath).
    static std::string GetNetworkInterfaceName();
    static void SetNetworkInterfaceName(const std::string& name);
    static std::string GetRouteTablePath();
    static void SetRouteTablePath(const std::string& path);
};

}  // namespace Quorvane::platform
