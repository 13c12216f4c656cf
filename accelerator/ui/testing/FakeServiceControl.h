#pragma once

// The local accelerator service as a script: registered or not, running or
// not, and how it behaves when started or stopped. Records every call.

#include "accelerator/ui/LocalServiceControl.h"

#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::ui::testing {

class FakeServiceControl : public LocalServiceControl {
public:
    struct Behaviour {
        // After a start with the flag 0 or 1 the service stops by itself
        // once it has been asked this often whether it runs.
        bool stops_after_flag_run = true;
        int queries_until_stopped = 2;
        bool ignores_stop = false;
        bool start_fails = false;
        bool queries_fail = false;
    };

    bool IsRegistered() override;
    bool IsRunning() override;
    bool IsStopped() override;
    void Start() override;
    void Stop() override;
    void Register(const std::string& program, const std::string& displayName) override;
    void Unregister() override;
    void SetAutomaticStart() override;
    void WriteInstallFlag(int value) override;

    void Set(bool registered, bool running);
    void SetBehaviour(Behaviour behaviour);
    bool Registered() const;
    bool Running() const;
    bool Automatic() const;
    std::string Program() const;
    std::vector<int> Flags() const;
    // The calls that change something, in order ("start", "stop", ...).
    std::vector<std::string> Calls() const;

private:
    void FailIfAsked() const;

    mutable std::mutex mutex_;
    Behaviour behaviour_;
    bool registered_ = false;
    bool running_ = false;
    bool automatic_ = false;
    int queries_left_ = -1;
    std::string program_;
    std::vector<int> flags_;
    std::vector<std::string> calls_;
};

}  // namespace Quorvane::ui::testing
