/*
 * Holds a pending request together with the state for its reply. IReqHandler keeps the
 * identifiers, the creation time, the sent flag and the stored result, while the derived type
 * supplies the request text and decides in NotifyResult what happens to the reply. A handler
 * cannot be copied, because it contains a condition variable.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Transport::v1 {

// A request of this process that waits for its reply.
class IReqHandler {
public:
    explicit IReqHandler(const std::string& nUuid);
    virtual ~IReqHandler();

    virtual void NotifyResult(const std::string& reply, bool result) = 0;
    virtual bool Serialize(std::string& out) const = 0;
    virtual std::string ReqTypeName() const = 0;
    virtual std::string RepTypeName() const = 0;

    std::string HandlerUuid() const { return hUuid_; }
    std::string NodeUuid() const { return nUuid_; }
    // Guarded by the shared node's node lock.
    bool Requested() const { return requested_; }
    // Setter overload of the getter above; the same lock has to be held.
    void Requested(bool value) { requested_ = value; }
    std::chrono::steady_clock::time_point Created() const { return created_; }
    bool Result() const { return result_; }
    const std::string& Reply() const { return reply_; }

protected:
    // Stores the reply when no callback takes it and wakes a waiting thread.
    void StoreAndSignal(const std::string* reply, bool result);

private:
    std::condition_variable condition_;
    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
    std::string reply_;
    std::string hUuid_;
    std::string nUuid_;
    // Starts as false, so Result() reads the same before an answer as after a failed one.
    bool result_ = false;
    bool requested_ = false;
    bool repAvailable_ = false;
    // Taken at construction from the steady clock, so an age computed from it is unaffected by
    // changes to the system time.
    std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
};

// Only declared: a type pair without a specialisation, such as the text one below, cannot be
// instantiated.
template <class Req, class Rep>
class ReqHandler;

template <>
class ReqHandler<std::string, std::string> : public IReqHandler {
public:
    using Callback = std::function<void(const std::string& reply, bool result)>;

    ReqHandler(const std::string& nUuid, const std::string& request, const Callback& callback)
        : IReqHandler(nUuid), request_(request), callback_(callback) {}

    void NotifyResult(const std::string& reply, bool result) override;
    // The request is already text, so it is copied out unchanged and this cannot report failure.
    bool Serialize(std::string& out) const override {
        out = request_;
        return true;
    }
    std::string ReqTypeName() const override;
    std::string RepTypeName() const override;

private:
    std::string request_;
    Callback callback_;
};

}  // namespace Transport::v1
