#pragma once

#include "Quorvane/transport/IMsgInterface.h"

#include <functional>
#include <mutex>
#include <string>
#include <type_traits>

namespace Transport::v1 {

// A responder of a service, stored by the shared node under the service.
class IRepHandler {
public:
    IRepHandler();
    virtual ~IRepHandler();

    virtual bool RunLocalCallback(const IMsgInterface& request, IMsgInterface& reply) = 0;
    virtual bool RunLocalCallback(const std::string& request, std::string& reply) = 0;
    // The responder's own result: false tells the requester that the service failed.
    virtual bool RunCallback(const std::string& request, std::string& reply) = 0;
    virtual std::string ReqTypeName() const = 0;
    virtual std::string RepTypeName() const = 0;

    std::string HandlerUuid() const { return hUuid_; }

protected:
    // Held while the responder runs: a local request and the reception thread
    // never run one responder at the same time.
    std::recursive_mutex runMutex_;

private:
    std::string hUuid_;
};

template <class Req, class Rep>
class RepHandler;

// Text requests and replies, the form the system uses.
template <>
class RepHandler<std::string, std::string> : public IRepHandler {
public:
    using Callback = std::function<bool(const std::string&, std::string&)>;

    void SetCallback(const Callback& callback) { callback_ = callback; }

    bool RunLocalCallback(const IMsgInterface&, IMsgInterface&) override { return false; }
    bool RunLocalCallback(const std::string& request, std::string& reply) override {
        return RunCallback(request, reply);
    }
    bool RunCallback(const std::string& request, std::string& reply) override;
    std::string ReqTypeName() const override { return kGenericMessageType; }
    std::string RepTypeName() const override { return kGenericMessageType; }

private:
    Callback callback_;
};

}  // namespace Transport::v1
