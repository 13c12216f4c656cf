#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace QuorvaneSDK {

// A callback that one thread replaces while another calls it: the caller
// takes a reference to the current callable and calls it outside the lock,
// so a replacement never tears the callable in use.
template <class Signature>
class CallbackSlot {
public:
    using Function = std::function<Signature>;

    void Set(Function f) {
        auto next = f ? std::make_shared<const Function>(std::move(f)) : nullptr;
        std::lock_guard<std::mutex> guard(mutex_);
        current_ = std::move(next);
    }

    // Empty when no callback is registered.
    std::shared_ptr<const Function> Get() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return current_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Function> current_;  // guarded by mutex_
};

}  // namespace QuorvaneSDK
