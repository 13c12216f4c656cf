#include "stripcam/Runnable/InterruptNotifier.h"

#include <fcntl.h>

#include <cstdint>
#include <cstdio>

#include "stripcam/Devices/SystemInterface.h"

namespace QuorvaneSDK {
namespace {
constexpr int kInterruptWaitMs = 100;
}

InterruptNotifier::~InterruptNotifier() {
    StopBeforeDestruction();
    CloseDevice();
}

void InterruptNotifier::BeforeRun() {
    fd_ = System().Open(device_name_, O_RDWR);
    if (fd_ < 0) {
        printf("open \"%s\" failed!\n", device_name_.c_str());
        failed_ = true;
        EndLoop();
    }
}

void InterruptNotifier::LoopRun() {
    SystemInterface& system = System();
    const int ready = system.PollReadable(fd_, kInterruptWaitMs);
    if (ready == 0) {
        return;
    }
    uint32_t count = 0;
    if (ready < 0 || system.Read(fd_, &count, sizeof(count)) != static_cast<ssize_t>(sizeof(count))) {
        Fail("read");
        return;
    }
    OnInterrupt();
    const uint32_t enable = 1;
    if (system.Write(fd_, &enable, sizeof(enable)) != static_cast<ssize_t>(sizeof(enable))) {
        Fail("re-enable");
    }
}

void InterruptNotifier::AfterRun() {
    CloseDevice();
}

void InterruptNotifier::Fail(const char* what) {
    printf("%s \"%s\" failed!\n", what, device_name_.c_str());
    failed_ = true;
    EndLoop();
}

void InterruptNotifier::CloseDevice() {
    if (fd_ >= 0) {
        System().Close(fd_);
        fd_ = -1;
    }
}

}  // namespace QuorvaneSDK
