#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <memory>
#include <string>

namespace Quorvane {

// A desktop program's command, as received, with the transport node that
// sent it (empty when the request did not say).
class FrontendRequstNotify : public IStateNotify {
public:
    explicit FrontendRequstNotify(std::shared_ptr<std::string> text, std::string senderNode = {})
        : IStateNotify(CommonNotifyName::frontend_request_notify_),
          request(std::move(text)),
          sender(std::move(senderNode)) {}
    std::shared_ptr<std::string> request;
    std::string sender;
};

// An assist sensor's request to this main sensor.
class BackendRequstNotify : public IStateNotify {
public:
    explicit BackendRequstNotify(std::shared_ptr<std::string> text)
        : IStateNotify(CommonNotifyName::backend_request_notify_), request(std::move(text)) {}
    std::shared_ptr<std::string> request;
};

// What the main sensor published to its assist sensors.
class BackendPublicNotify : public IStateNotify {
public:
    explicit BackendPublicNotify(std::shared_ptr<std::string> text)
        : IStateNotify(CommonNotifyName::backend_public_notify_), message(std::move(text)) {}
    std::shared_ptr<std::string> message;
};

class FrontendConnectStateNotify : public IStateNotify {
public:
    explicit FrontendConnectStateNotify(bool isConnected)
        : IStateNotify(CommonNotifyName::frontend_connected_state_notify_), connected(isConnected) {}
    bool connected;
};

}  // namespace Quorvane
