#pragma once

#include <exception>
#include <iostream>
#include <thread>
#include <utility>

namespace velnor {

// Starts a client's thread. A fault in its loop or a callback ends that
// channel with one line on standard error, never the host program.
template <class Body>
std::thread StartClientThread(const char* name, Body body) {
    return std::thread([name, body = std::move(body)]() mutable {
        try {
            body();
        } catch (const std::exception& error) {
            std::cerr << "velnor " << name << " stopped: " << error.what() << '\n';
        } catch (...) {
            std::cerr << "velnor " << name << " stopped\n";
        }
    });
}

}  // namespace velnor
