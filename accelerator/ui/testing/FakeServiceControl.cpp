#include "accelerator/ui/testing/FakeServiceControl.h"

namespace Quorvane::ui::testing {

void FakeServiceControl::FailIfAsked() const {
    if (behaviour_.queries_fail) {
        throw ServiceError("the service manager cannot be reached");
    }
}

bool FakeServiceControl::IsRegistered() {
    std::lock_guard<std::mutex> lock(mutex_);
    FailIfAsked();
    return registered_;
}

bool FakeServiceControl::IsRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    FailIfAsked();
    if (running_ && queries_left_ > 0 && --queries_left_ == 0) {
        running_ = false;
    }
    return running_;
}

bool FakeServiceControl::IsStopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    FailIfAsked();
    return !running_;
}

void FakeServiceControl::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("start");
    FailIfAsked();
    if (!registered_ || running_ || behaviour_.start_fails) {
        throw ServiceError("the service cannot start");
    }
    running_ = true;
    const bool flagRun = !flags_.empty() && (flags_.back() == 0 || flags_.back() == 1);
    queries_left_ = flagRun && behaviour_.stops_after_flag_run ? behaviour_.queries_until_stopped : -1;
}

void FakeServiceControl::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("stop");
    FailIfAsked();
    if (!behaviour_.ignores_stop) {
        running_ = false;
    }
}

void FakeServiceControl::Register(const std::string& program, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("register");
    registered_ = true;
    automatic_ = false;
    program_ = program;
}

void FakeServiceControl::Unregister() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("unregister");
    registered_ = false;
    automatic_ = false;
}

void FakeServiceControl::SetAutomaticStart() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("automatic");
    automatic_ = true;
}

void FakeServiceControl::WriteInstallFlag(int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("flag " + std::to_string(value));
    flags_.push_back(value);
}

void FakeServiceControl::Set(bool registered, bool running) {
    std::lock_guard<std::mutex> lock(mutex_);
    registered_ = registered;
    running_ = running;
    queries_left_ = -1;
}

void FakeServiceControl::SetBehaviour(Behaviour behaviour) {
    std::lock_guard<std::mutex> lock(mutex_);
    behaviour_ = behaviour;
}

bool FakeServiceControl::Registered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registered_;
}

bool FakeServiceControl::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool FakeServiceControl::Automatic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return automatic_;
}

std::string FakeServiceControl::Program() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return program_;
}

std::vector<int> FakeServiceControl::Flags() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flags_;
}

std::vector<std::string> FakeServiceControl::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

}  // namespace Quorvane::ui::testing
