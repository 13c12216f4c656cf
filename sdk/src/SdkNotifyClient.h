#pragma once

#include "IClientConnectStateNotifyInterface.h"
#include "VelnorExport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velnor {

// One control result: the control's GUID and its code, 0 for success.
struct VELNOR_SDK_EXPORT ContorlRetInfo {
    std::string control_guid;
    std::uint16_t result_code = 0;
};

class VELNOR_SDK_EXPORT ISdkNotifyInterface {
public:
    // Announced main sensors as (device id, host address), in order of first sighting.
    virtual void device_list_notify(const std::vector<std::pair<std::string, std::string>>& devices) = 0;
    virtual void control_ret_notify(std::shared_ptr<ContorlRetInfo> result) = 0;

protected:
    ~ISdkNotifyInterface() = default;
};

// Reads one notify body (version text, control GUID, 16-bit code); nothing
// when the body is not such a record of this version.
std::optional<ContorlRetInfo> DecodeControlResult(const std::string& body, const std::string& version);

struct SdkNotifyClientPrivate;

// The client end of one sensor's notify channel, and on request the
// listener for the sensors' announcements. Neither copied nor moved: the
// notify thread reports to this object. A class that overrides
// connect_state_notify calls unit_client in its own destructor, because its
// override is gone before this destructor stops the thread.
class VELNOR_SDK_EXPORT SdkNotifyClient : public IClientConnectStateNotifyInterface {
public:
    struct NotifyClientOptions {
        std::string ip;
        std::uint16_t port = 10000;
        // Bit value 2: listen for announcements; bit value 4: control results over TCP.
        std::uint64_t notify_mode = 4;
        std::shared_ptr<ISdkNotifyInterface> notify_callback;
    };

    explicit SdkNotifyClient(const NotifyClientOptions& options);
    SdkNotifyClient(const SdkNotifyClient&) = delete;
    SdkNotifyClient& operator=(const SdkNotifyClient&) = delete;
    SdkNotifyClient(SdkNotifyClient&&) = delete;
    SdkNotifyClient& operator=(SdkNotifyClient&&) = delete;
    // Stops and joins the thread when unit_client has not.
    ~SdkNotifyClient() override;

    bool init_client();
    void run_client();
    // Stops and joins the thread; never call it on the notify thread. A
    // second call does nothing more.
    void unit_client();
    // True from run_client until the notify thread has been joined.
    bool is_running() const;
    void connect_state_notify(bool connected) override;

    // Notify bodies and announcements that were dropped as malformed.
    std::uint64_t malformed_message_count() const;

private:
    std::shared_ptr<SdkNotifyClientPrivate> d_;
};

}  // namespace velnor
