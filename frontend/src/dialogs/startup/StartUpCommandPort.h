#pragma once

// How the start-up page and its sub-pages reach the command manager; tests
// put a recording sink here.

#include <functional>
#include <memory>
#include <string>

namespace Quorvane::command {
class VekCommand;
}

namespace Quorvane::ui {

struct StartUpCommandPort {
    using CommandPtr = std::shared_ptr<command::VekCommand>;
    // The exclusive channel is free (the busy handler may run: GUI thread only).
    std::function<bool()> channel_idle;
    // The same without running the busy handler: safe from any thread.
    std::function<bool()> channel_idle_quiet;
    std::function<CommandPtr(const std::string& guid)> create;
    std::function<bool(const CommandPtr& command)> send;

    // The factory and the manager of the running logic module.
    static StartUpCommandPort Default();
};

}  // namespace Quorvane::ui
