#pragma once

#include "Quorvane/transport/IMsgInterface.h"

#include <functional>
#include <mutex>
#include <string>
#include <type_traits>

namespace Transport::v1 {

// Who sent a service request: the requesting node and the shared node (one
// per process) it belongs to, as the request carries them. Empty when the
// request names neither.
struct ServiceRequester {
    std::string node_uuid;
    std::string process_identity;
};

// A responder of a service, stored by the shared node under the service.
class IRepHandler {
public:
    IRepHandler();
    virtual ~IRepHandler();

    virtual bool RunLocalCallback(const IMsgInterface& request, IMsgInterface& reply) = 0;
    virtual bool RunLocalCallback(const std::string& request, std::string& reply) = 0;
    // True once a callback has answered, whatever it returned; false without one.
    virtual bool RunCallback(const std::string& request, std::string& reply) = 0;
    // The same, telling the responder who asked.
    virtual bool RunCallback(const std::string& request, std::string& reply, const ServiceRequester& requester) = 0;
    virtual std::string ReqTypeName() const = 0;
    virtual std::string RepTypeName() const = 0;

    std::string HandlerUuid() const { return hUuid_; }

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
    using RequesterCallback = std::function<bool(const std::string&, std::string&, const ServiceRequester&)>;

    // One of the two forms is kept; the last one set.
    void SetCallback(const Callback& callback) {
        callback_ = callback;
        requester_callback_ = nullptr;
    }
    void SetCallback(const RequesterCallback& callback) {
        requester_callback_ = callback;
        callback_ = nullptr;
    }

    bool RunLocalCallback(const IMsgInterface&, IMsgInterface&) override { return false; }
    bool RunLocalCallback(const std::string& request, std::string& reply) override {
        return RunCallback(request, reply);
    }
    bool RunCallback(const std::string& request, std::string& reply) override {
        return RunCallback(request, reply, ServiceRequester{});
    }
    bool RunCallback(const std::string& request, std::string& reply, const ServiceRequester& requester) override;
    std::string ReqTypeName() const override { return kGenericMessageType; }
    std::string RepTypeName() const override { return kGenericMessageType; }

private:
    Callback callback_;
    RequesterCallback requester_callback_;
};

}  // namespace Transport::v1
