#include "stripcam/Runnable/Runnable.h"

namespace QuorvaneSDK::Utility {

Runnable::~Runnable() {
    Stop();
}

bool Runnable::Start() {
    std::lock_guard<std::mutex> guard(control_mutex_);
    if (thread_.joinable()) {
        return false;
    }
    stopped_flag_ = false;
    run_flag_ = true;
    thread_ = std::thread(&Runnable::ThreadRun, this);
    return true;
}

bool Runnable::Stop() {
    std::lock_guard<std::mutex> guard(control_mutex_);
    if (!thread_.joinable()) {
        return true;
    }
    run_flag_ = false;
    if (thread_.get_id() == std::this_thread::get_id()) {
        return true;  // a step ending its own loop; the owner joins later
    }
    WakeLoop();
    thread_.join();
    stopped_flag_ = true;
    return true;
}

bool Runnable::Cancel() {
    return Stop();
}

void Runnable::ThreadRun() {
    in_run_flag_ = true;
    BeforeRun();
    if (before_run_finish_) {
        before_run_finish_();
    }
    while (run_flag_) {
        LoopRun();
    }
    AfterRun();
    if (after_run_finish_) {
        after_run_finish_();
    }
    in_run_flag_ = false;
}

}  // namespace QuorvaneSDK::Utility
