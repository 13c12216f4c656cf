/*
 * Delivers messages to subscription callbacks, parsed or as raw bytes, within each subscription's
 * rate limit. A delivery takes deliveryMutex_, checks that a callback is set, asks
 * UpdateThrottling whether it may run and then calls it, still under the lock.
 */
#include "Quorvane/transport/SubscriptionHandler.h"

#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/MsgFactory.h"
#include "Quorvane/transport/Uuid.h"

#include <chrono>
#include <iostream>

namespace Transport::v1 {

SubscriptionHandlerBase::SubscriptionHandlerBase(const std::string& nUuid, const SubscribeOptions& opts)
    : opts_(opts), hUuid_(Uuid().ToString()), nUuid_(nUuid) {
    // The shortest time between two deliveries: 4 messages a second give 1e9 / 4 = 250,000,000 ns.
    if (opts_.Throttled()) {
        // A rate of 0 gives an infinite period: nothing is ever delivered.
        periodNs_ = 1e9 / static_cast<double>(opts_.MsgsPerSec());
    }
}

SubscriptionHandlerBase::~SubscriptionHandlerBase() = default;

// Ask right before running the callback, since true already counts as a delivery. With a period of
// 250 ms, a message 100 ms after the last delivery is dropped and leaves lastCbTime_ alone; one at
// exactly 250 ms passes. The run methods already hold deliveryMutex_ here, which works because it
// is recursive.
bool SubscriptionHandlerBase::UpdateThrottling() {
    if (!opts_.Throttled()) {
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    const std::int64_t now = SteadyNowNs();
    const double elapsed = static_cast<double>(now - lastCbTime_);
    if (elapsed < periodNs_) {
        return false;
    }
    lastCbTime_ = now;
    return true;
}

SubscriptionHandler<IMsgInterface>::SubscriptionHandler(const std::string& nUuid, const SubscribeOptions& opts)
    : ISubscriptionHandler(nUuid, opts) {}

// False means that no callback is set; a message dropped by the rate limit still returns true.
bool SubscriptionHandler<IMsgInterface>::RunLocalCallback(const IMsgInterface& msg, const MessageInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    if (!callback_) {
        std::cerr << "SubscriptionHandler::RunLocalCallback() error: Callback is NULL" << std::endl;
        return false;
    }
    if (!UpdateThrottling()) {
        return true;
    }
    callback_(msg, info);
    return true;
}

std::shared_ptr<IMsgInterface> SubscriptionHandler<IMsgInterface>::CreateMsg(const std::string& data,
                                                                            const std::string& type) const {
    std::shared_ptr<IMsgInterface> msg = MsgFactory::Instance().CreateMsgByTypeName(type);
    if (!msg) {
        return nullptr;
    }
    // A message that failed to parse is not handed out, so the caller gets either a parsed message
    // or null.
    if (!msg->ParseFromString(data)) {
        std::cerr << "CreateMsg() error: ParseFromString failed" << std::endl;
        return nullptr;
    }
    return msg;
}

class RawSubscriptionHandlerPrivate {
public:
    virtual ~RawSubscriptionHandlerPrivate() = default;
    std::string msgType;
    RawSubscriptionHandler::Callback callback;
};

RawSubscriptionHandler::RawSubscriptionHandler(const std::string& nUuid, const std::string& msgType,
                                               const SubscribeOptions& opts)
    : SubscriptionHandlerBase(nUuid, opts), dataPtr(std::make_unique<RawSubscriptionHandlerPrivate>()) {
    dataPtr->msgType = msgType;
}

// Defined here, where RawSubscriptionHandlerPrivate is complete: the unique_ptr cannot delete a
// type that is just declared, as in the header.
RawSubscriptionHandler::~RawSubscriptionHandler() = default;

const std::string& RawSubscriptionHandler::TypeName() const {
    return dataPtr->msgType;
}

void RawSubscriptionHandler::SetCallback(const Callback& callback) {
    // Waits for a delivery running on another thread, so the callback is not replaced under it.
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    dataPtr->callback = callback;
}

bool RawSubscriptionHandler::RunRawCallback(const char* data, std::uint32_t size, const MessageInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    if (!dataPtr->callback) {
        std::cerr << "RawSubscriptionHandler::RunRawCallback() error: Callback is NULL" << std::endl;
        return false;
    }
    // Checked after the callback, so a message that nobody could receive does not use up the
    // period.
    if (!UpdateThrottling()) {
        return true;
    }
    dataPtr->callback(data, size, info);
    return true;
}

}  // namespace Transport::v1
