#pragma once

#include "Quorvane/transport/AdvertiseOptions.h"
#include "Quorvane/transport/IMsgInterface.h"
#include "Quorvane/transport/MessageInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Transport::v1 {

// One subscription of one node: its identity and its rate limit.
class SubscriptionHandlerBase {
public:
    SubscriptionHandlerBase(const std::string& nUuid, const SubscribeOptions& opts);
    virtual ~SubscriptionHandlerBase();
    // Read for every delivered message, so handed out without a copy.
    virtual const std::string& TypeName() const = 0;

    std::string NodeUuid() const { return nUuid_; }
    std::string HandlerUuid() const { return hUuid_; }

    // True when the callback may run now; records the delivery time then.
    bool UpdateThrottling();

protected:
    // Held while a callback runs, so one handler never runs on two threads at
    // once (the reception thread, the publish thread and publishing callers
    // all deliver). Recursive: a callback may publish to its own topic.
    std::recursive_mutex deliveryMutex_;

private:
    SubscribeOptions opts_;
    double periodNs_ = 0;
    std::string hUuid_;
    // Guarded by deliveryMutex_.
    std::int64_t lastCbTime_ = 0;
    std::string nUuid_;
};

class ISubscriptionHandler : public SubscriptionHandlerBase {
public:
    using SubscriptionHandlerBase::SubscriptionHandlerBase;
    virtual bool RunLocalCallback(const IMsgInterface& msg, const MessageInfo& info) = 0;
    // A message parsed from the data, or none.
    virtual std::shared_ptr<IMsgInterface> CreateMsg(const std::string& data, const std::string& type) const = 0;
};

template <class T>
class SubscriptionHandler;

// Typed subscription that receives any message type.
template <>
class SubscriptionHandler<IMsgInterface> : public ISubscriptionHandler {
public:
    using Callback = std::function<void(const IMsgInterface&, const MessageInfo&)>;

    SubscriptionHandler(const std::string& nUuid, const SubscribeOptions& opts);
    const std::string& TypeName() const override { return kGenericMessageType; }
    void SetCallback(const Callback& callback) { callback_ = callback; }
    bool RunLocalCallback(const IMsgInterface& msg, const MessageInfo& info) override;
    std::shared_ptr<IMsgInterface> CreateMsg(const std::string& data, const std::string& type) const override;

private:
    Callback callback_;
};

class RawSubscriptionHandlerPrivate;

// Subscription that receives the serialised bytes.
class RawSubscriptionHandler : public SubscriptionHandlerBase {
public:
    using Callback = std::function<void(const char*, std::uint32_t, const MessageInfo&)>;

    RawSubscriptionHandler(const std::string& nUuid, const std::string& msgType, const SubscribeOptions& opts);
    ~RawSubscriptionHandler() override;
    const std::string& TypeName() const override;
    void SetCallback(const Callback& callback);
    bool RunRawCallback(const char* data, std::uint32_t size, const MessageInfo& info);

private:
    std::unique_ptr<RawSubscriptionHandlerPrivate> dataPtr;
};

}  // namespace Transport::v1
