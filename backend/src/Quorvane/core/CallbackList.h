#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Quorvane::event {

template <class Signature>
class CallbackList;

// Callbacks kept in append order and called with the same arguments. Append,
// remove and call may come from different threads. A call works on the list
// as it was when the call began, outside the lock, so a callback may append
// or remove callbacks (itself included) without deadlock.
template <class... Args>
class CallbackList<void(Args...)> {
public:
    using Callback = std::function<void(Args...)>;
    // 0 is never handed out.
    using Handle = std::uint64_t;

    Handle append(Callback callback) {
        auto stored = std::make_shared<const Callback>(std::move(callback));
        std::lock_guard<std::mutex> lock(mutex_);
        const Handle handle = ++last_handle_;
        entries_.push_back({handle, std::move(stored)});
        return handle;
    }

    // False when no callback has this handle (any more).
    bool remove(Handle handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->handle == handle) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void operator()(Args... args) const {
        std::vector<Entry> callbacks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            callbacks = entries_;
        }
        for (const Entry& entry : callbacks) {
            if (*entry.callback) {
                (*entry.callback)(args...);
            }
        }
    }

    bool empty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.empty();
    }

private:
    struct Entry {
        Handle handle;
        std::shared_ptr<const Callback> callback;
    };

    std::vector<Entry> entries_;  // guarded by mutex_
    Handle last_handle_ = 0;      // guarded by mutex_
    mutable std::mutex mutex_;
};

}  // namespace Quorvane::event
