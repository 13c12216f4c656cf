/*
 * Runs a responder's callback on a request and delivers a reply to the requester, through its
 * callback or by storing it. Both branches of NotifyResult end in StoreAndSignal, so the condition
 * is signalled either way.
 */
#include "Quorvane/transport/RepHandler.h"
#include "Quorvane/transport/ReqHandler.h"
#include "Quorvane/transport/Uuid.h"

#include <iostream>

namespace Transport::v1 {

IRepHandler::IRepHandler() : hUuid_(Uuid().ToString()) {}

IRepHandler::~IRepHandler() = default;

bool RepHandler<std::string, std::string>::RunCallback(const std::string& request, std::string& reply,
                                                      const ServiceRequester& requester) {
    // The callback's own result is not passed on: the reply text carries
    // what the service has to say, the result only that it answered.
    if (requester_callback_) {
        // Takes precedence: with this callback set, callback_ is not run.
        requester_callback_(request, reply, requester);
        return true;
    }
    if (!callback_) {
        std::cerr << "RepHandler::RunCallback() error: "
                  << "Callback is NULL" << std::endl;
        return false;
    }
    callback_(request, reply);
    return true;
}

IReqHandler::IReqHandler(const std::string& nUuid) : hUuid_(Uuid().ToString()), nUuid_(nUuid) {}

IReqHandler::~IReqHandler() = default;

// A null reply means a callback has already received it: reply_ and result_ keep their values and
// just the flag is set. The flag changes under the mutex, so a waiter that checks it under that
// lock cannot miss the signal.
void IReqHandler::StoreAndSignal(const std::string* reply, bool result) {
    std::lock_guard<std::mutex> lock(*mutex_);
    if (reply != nullptr) {
        reply_ = *reply;
        result_ = result;
    }
    repAvailable_ = true;
    condition_.notify_one();
}

void ReqHandler<std::string, std::string>::NotifyResult(const std::string& reply, bool result) {
    if (callback_) {
        // Runs before StoreAndSignal takes the mutex, so the callback does not hold that lock and
        // the signal follows its return.
        callback_(reply, result);
        StoreAndSignal(nullptr, result);
    } else {
        StoreAndSignal(&reply, result);
    }
}

std::string ReqHandler<std::string, std::string>::ReqTypeName() const { return "Transport.Message"; }

std::string ReqHandler<std::string, std::string>::RepTypeName() const { return "Transport.Message"; }

}  // namespace Transport::v1
