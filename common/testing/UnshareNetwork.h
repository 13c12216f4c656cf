#pragma once

// Test support: moves the calling thread into a network namespace of its own.
// On a loaded machine the kernel refuses a new namespace now and then (for
// want of memory, or while namespaces of finished tests are still being torn
// down), so a refusal of that kind is asked again for a while, as
// scripts/netns_run.sh does for whole test processes.

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace Quorvane::testing {

// Empty when the thread is in its new namespace, else why not.
inline std::string UnshareNetwork(std::chrono::seconds wait = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        if (::unshare(CLONE_NEWNET) == 0) {
            return {};
        }
        const int error = errno;
        const bool passing = error == ENOMEM || error == ENOSPC || error == EAGAIN || error == EUSERS;
        if (!passing || std::chrono::steady_clock::now() >= deadline) {
            return std::string("unshare(CLONE_NEWNET): ") + std::strerror(error);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

}  // namespace Quorvane::testing
