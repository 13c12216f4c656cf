#pragma once

#include <atomic>
#include <string>

namespace Quorvane {

// What every SDK server offers its owner and its service thread.
class IServiceServer {
public:
    virtual ~IServiceServer() = default;

    virtual bool InitServer() = 0;
    virtual void UnInitServer() = 0;
    virtual void PreRunService() = 0;
    virtual void RunService() = 0;
    virtual void PostRunService() = 0;
    virtual bool GetInitResult() const { return init_result_; }
    virtual bool IsServiceAvailable() const { return service_available_; }
    virtual void NetConfigChanged() {}
    virtual void BoardMessage() {}
    // One complete packet from a client (without its size field).
    virtual void ProcessRecMsg(const std::string& packet) {}

protected:
    std::atomic<bool> init_result_{false};
    std::atomic<bool> stop_request_{false};
    // At least one client is connected; written by the service thread.
    std::atomic<bool> service_available_{false};
    // Set by any thread; the service loop runs NetConfigChanged and clears it.
    std::atomic<bool> config_changed_{false};
};

}  // namespace Quorvane
