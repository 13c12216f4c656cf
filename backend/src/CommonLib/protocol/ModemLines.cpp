#include "CommonLib/protocol/ModemLines.h"

#include "common/runtime/DevicePlatform.h"

#include <sys/ioctl.h>

namespace Quorvane::rawc::com {
namespace {

std::mutex g_installed_mutex;
std::shared_ptr<ModemLines> g_installed;  // guarded by g_installed_mutex

std::shared_ptr<ModemLines> PlatformLines() {
    static const std::shared_ptr<ModemLines> device = std::make_shared<DeviceModemLines>();
    static const std::shared_ptr<ModemLines> simulated = std::make_shared<SimulatedModemLines>();
    return platform::DevicePlatform::IsSensor() ? device : simulated;
}

}  // namespace

std::shared_ptr<ModemLines> ModemLines::Current() {
    {
        std::lock_guard<std::mutex> lock(g_installed_mutex);
        if (g_installed) {
            return g_installed;
        }
    }
    return PlatformLines();
}

void ModemLines::Install(std::shared_ptr<ModemLines> lines) {
    std::lock_guard<std::mutex> lock(g_installed_mutex);
    g_installed = std::move(lines);
}

bool DeviceModemLines::Get(int fd, int& status) {
    return ::ioctl(fd, TIOCMGET, &status) != -1;
}

bool DeviceModemLines::Set(int fd, int status) {
    return ::ioctl(fd, TIOCMSET, &status) != -1;
}

bool SimulatedModemLines::Get(int fd, int& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = status_.find(fd);
    status = found == status_.end() ? 0 : found->second;
    return true;
}

bool SimulatedModemLines::Set(int fd, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_[fd] = status;
    return true;
}

void SimulatedModemLines::Forget(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_.erase(fd);
}

}  // namespace Quorvane::rawc::com
