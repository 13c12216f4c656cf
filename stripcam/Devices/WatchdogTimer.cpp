/*
 * Start opens and so arms the watchdog, then sets its time-out; from then on Feed must be called
 * in time to hold off the reset. The descriptor stays open between calls and is closed by the
 * destructor.
 */
#include "stripcam/Devices/WatchdogTimer.h"

#include <fcntl.h>
#include <linux/watchdog.h>

#include <cerrno>
#include <cstdio>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Log.h"

namespace QuorvaneSDK {

WatchdogTimer::~WatchdogTimer() {
    if (fd_ >= 0) {
        System().Close(fd_);
    }
}

bool WatchdogTimer::Start() {
    SystemInterface& system = System();
    fd_ = system.Open("/dev/watchdog", O_RDWR);
    if (fd_ < 0) {
        perror("Quorvane::WatchdogTimer::OnStartUp() open");
        return false;
    }
    int timeout = static_cast<int>(timeout_s_);
    if (system.Ioctl(fd_, WDIOC_SETTIMEOUT, &timeout) < 0) {
        perror("Quorvane::WatchdogTimer::OnStartUp() ioctl settimeout");
        return false;
    }
    log_info("enable watchdog timer");
    return true;
}

bool WatchdogTimer::Feed() {
    int unused = 0;
    if (fd_ < 0 || System().Ioctl(fd_, WDIOC_KEEPALIVE, &unused) < 0) {
        // No system call ran when the device is not open, so errno is set by hand to give perror a
        // fitting message.
        errno = fd_ < 0 ? EBADF : errno;
        perror("Quorvane::WatchdogTimer::run ioctl keepalive");
        return false;
    }
    return true;
}

}  // namespace QuorvaneSDK
