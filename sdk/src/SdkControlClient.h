#pragma once

#include "ControlInfo.h"
#include "IClientConnectStateNotifyInterface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velnor {

struct SdkControlClientImpPrivate;

// The client end of one sensor's control channel: while connected it asks
// its maker for the next control and sends it; nothing is read back (the
// outcome comes on the notify channel). Neither copied nor moved: the
// control thread reports to this object. A class that overrides
// connect_state_notify calls unit_client in its own destructor, because its
// override is gone before this destructor stops the thread.
class VELNOR_SDK_EXPORT SdkControlClient : public IClientConnectStateNotifyInterface {
public:
    struct ControlClientOptions {
        std::string ip;
        std::uint16_t port = 10000;
        std::shared_ptr<IControlInfoMakerInterface> control_info_maker;
    };

    explicit SdkControlClient(const ControlClientOptions& options);
    explicit SdkControlClient(ControlClientOptions&& options);
    SdkControlClient(const SdkControlClient&) = delete;
    SdkControlClient& operator=(const SdkControlClient&) = delete;
    SdkControlClient(SdkControlClient&&) = delete;
    SdkControlClient& operator=(SdkControlClient&&) = delete;
    // Stops and joins the thread when unit_client has not.
    ~SdkControlClient() override;

    // Returns false when the socket layer cannot start.
    bool init_client();
    void run_client();
    // Stops and joins the thread; never call it on the control thread. A
    // second call does nothing more.
    void unit_client();
    // True from run_client until the control thread has been joined.
    bool is_running() const;
    void connect_state_notify(bool connected) override;

private:
    std::shared_ptr<SdkControlClientImpPrivate> d_;
};

}  // namespace velnor
