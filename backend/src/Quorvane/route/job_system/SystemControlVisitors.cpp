/*
 * Restarts the device by way of two platform commands, either from a visitor on its module's turn
 * or through static helpers that other visitors call. Both routes end in RebootAfter, which waits
 * first. One mutex guards the two replaceable hooks, which are copied out before use.
 */
#include "Quorvane/route/job_system/SystemControlVisitors.h"

#include "Quorvane/core/IStateNotify.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>

#include <mutex>
#include <thread>

namespace Quorvane {
namespace {

std::mutex g_delay_mutex;
RebootVekVisitor::Delay g_delay;      // guarded by g_delay_mutex; empty: sleep
RebootVekVisitor::Starter g_starter;  // guarded by g_delay_mutex; empty: detached thread

}  // namespace

RebootVekVisitor::RebootVekVisitor(EModuleTyp module, std::chrono::milliseconds delay)
    : IModuleVisitor(module), module_(module), delay_(delay) {}

void RebootVekVisitor::PreUpdate() {
    if (cur_module_ == module_) {
        RebootAfter(delay_, "the device restarts on request");
    }
}

void RebootVekVisitor::SetDelay(Delay delay) {
    std::lock_guard<std::mutex> lock(g_delay_mutex);
    g_delay = std::move(delay);
}

void RebootVekVisitor::Wait(std::chrono::milliseconds delay) {
    Delay wait;
    {
        std::lock_guard<std::mutex> lock(g_delay_mutex);
        // Calling the copy after the lock is released keeps a wait of seconds, 4000 ms by default,
        // from blocking SetDelay or SetStarter.
        wait = g_delay;
    }
    if (wait) {
        wait(delay);
    } else {
        utility::Sleep(static_cast<std::int32_t>(delay.count()));
    }
}

void RebootVekVisitor::RebootAfter(std::chrono::milliseconds delay, const std::string& reason,
                                   bool syncFirst) {
    Wait(delay);
    // A failed sync is logged and the reboot still goes ahead; with syncFirst false the command is
    // not run at all.
    if (syncFirst && platform::DevicePlatform::RunSystemCommand("sync", reason) != 0) {
        spdlog::error("[Quorvane ERROR] {}", "sync before the reboot failed");
    }
    if (platform::DevicePlatform::RunSystemCommand("reboot", reason) != 0) {
        spdlog::error("[Quorvane ERROR] {}", "reboot failed");
    }
}

void RebootVekVisitor::SetStarter(Starter starter) {
    std::lock_guard<std::mutex> lock(g_delay_mutex);
    g_starter = std::move(starter);
}

void RebootVekVisitor::RebootAfterOnOwnThread(std::chrono::milliseconds delay, const std::string& reason,
                                              bool syncFirst) {
    Starter start;
    {
        std::lock_guard<std::mutex> lock(g_delay_mutex);
        start = g_starter;
    }
    // Captured by value, since the thread may outlive this call and the caller's reason string.
    auto work = [delay, reason, syncFirst] { RebootAfter(delay, reason, syncFirst); };
    if (start) {
        start(std::move(work));
    } else {
        std::thread(std::move(work)).detach();
    }
}

}  // namespace Quorvane
