/*
 * Keeps one process-wide set of platform settings, filled from the environment on first use and
 * then read or replaced through static accessors. Getters and setters go through Read and Write,
 * which hold the state's mutex for one field at a time and hand out copies. Path lookups join a
 * stored root with the caller's path. System commands go to an installed handler or, without one,
 * to a default that depends on the platform.
 */
#include "common/runtime/DevicePlatform.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <mutex>

namespace Quorvane::platform {
namespace {

struct PlatformState {
    // Runs once, at the first State() call, so later changes to the environment have no effect.
    // The comparison is exact: "Sensor" or an unset variable gives a PC.
    PlatformState() {
        const char* kind = std::getenv("QUORVANE_PLATFORM");
        sensor = kind != nullptr && std::string(kind) == "sensor";
        deviceRoot = sensor ? "/" : "";
        // The override from the environment counts on a PC only; a sensor does not look at it.
        if (sensor) {
            watchdogDevice = "/dev/watchdog";
        } else if (const char* device = std::getenv("QUORVANE_WATCHDOG_DEVICE")) {
            watchdogDevice = device;
        }
    }

    std::mutex mutex;  // guards every field below
    bool sensor = false;
    std::string deviceRoot;
    std::string systemFilesRoot = "/";
    std::string watchdogDevice;
    std::string uuidSource = "/proc/sys/kernel/random/uuid";
    std::string interfaceName = "eth0";
    std::string routeTable = "/proc/net/route";
    DevicePlatform::SystemCommandHandler handler;
};

PlatformState& State() {
    static PlatformState state;
    return state;
}

int DefaultSystemCommand(bool sensor, const std::string& command, const std::string& reason) {
    if (sensor) {
        // Nothing is logged first: the device restarts or syncs as asked.
        return std::system(command.c_str());
    }
    spdlog::warn("system command \"{}\" not run on this platform: {}", command, reason);
    return 0;
}

// Returns a copy, since a reference would be read after the lock is gone.
template <class Field>
Field Read(Field PlatformState::*field) {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.*field;
}

template <class Field>
void Write(Field PlatformState::*field, Field value) {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.*field = std::move(value);
}

// A root gives the same result with or without trailing separators: "/tmp/run/" and "/data" make
// "/tmp/run/data". The root "/" shrinks to nothing, so "/dev/watchdog" stays as it is instead of
// gaining a second slash.
std::string BelowRoot(std::string root, const std::string& absolutePath) {
    while (!root.empty() && (root.back() == '/' || root.back() == '\\')) {
        root.pop_back();
    }
    if (absolutePath.empty() || (absolutePath.front() != '/' && absolutePath.front() != '\\')) {
        return root.empty() ? absolutePath : root + "/" + absolutePath;
    }
    return root + absolutePath;
}

}  // namespace

bool DevicePlatform::IsSensor() {
    return Read(&PlatformState::sensor);
}

void DevicePlatform::SetDeviceRoot(const std::string& root) {
    Write(&PlatformState::deviceRoot, root);
}

std::string DevicePlatform::GetDeviceRoot() {
    return Read(&PlatformState::deviceRoot);
}

std::string DevicePlatform::DevicePath(const std::string& absolutePath) {
    return BelowRoot(GetDeviceRoot(), absolutePath);
}

void DevicePlatform::SetSystemFilesRoot(const std::string& root) {
    Write(&PlatformState::systemFilesRoot, root);
}

std::string DevicePlatform::GetSystemFilesRoot() {
    return Read(&PlatformState::systemFilesRoot);
}

std::string DevicePlatform::SystemFilePath(const std::string& absolutePath) {
    return BelowRoot(GetSystemFilesRoot(), absolutePath);
}

int DevicePlatform::RunSystemCommand(const std::string& command, const std::string& reason) {
    // The handler is copied under the lock and called without it. The mutex is not recursive, so a
    // handler that calls back into DevicePlatform would otherwise deadlock, and a slow command
    // would hold up the other accessors.
    SystemCommandHandler handler;
    bool sensor = false;
    {
        auto& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        handler = s.handler;
        sensor = s.sensor;
    }
    // An installed handler takes precedence on a sensor too.
    if (handler) {
        return handler(command, reason);
    }
    return DefaultSystemCommand(sensor, command, reason);
}

void DevicePlatform::SetSystemCommandHandler(SystemCommandHandler handler) {
    Write(&PlatformState::handler, std::move(handler));
}

void DevicePlatform::ResetSystemCommandHandler() {
    // An empty function tests false in RunSystemCommand, which brings the default back.
    Write(&PlatformState::handler, SystemCommandHandler{});
}

std::string DevicePlatform::GetWatchdogDevicePath() {
    return Read(&PlatformState::watchdogDevice);
}

void DevicePlatform::SetWatchdogDevicePath(const std::string& path) {
    Write(&PlatformState::watchdogDevice, path);
}

std::string DevicePlatform::GetUuidSourcePath() {
    return Read(&PlatformState::uuidSource);
}

void DevicePlatform::SetUuidSourcePath(const std::string& path) {
    Write(&PlatformState::uuidSource, path);
}

std::string DevicePlatform::GetNetworkInterfaceName() {
    return Read(&PlatformState::interfaceName);
}

void DevicePlatform::SetNetworkInterfaceName(const std::string& name) {
    Write(&PlatformState::interfaceName, name);
}

std::string DevicePlatform::GetRouteTablePath() {
    return Read(&PlatformState::routeTable);
}

void DevicePlatform::SetRouteTablePath(const std::string& path) {
    Write(&PlatformState::routeTable, path);
}

}  // namespace Quorvane::platform
