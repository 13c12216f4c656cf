#pragma once

#include <chrono>
#include <thread>

namespace Quorvane::testing {

// Polls until the condition holds; false after a generous 30 seconds.
template <class Predicate>
bool EventuallyTrue(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Quorvane::testing
