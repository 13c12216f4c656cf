#pragma once

// CAF and the threading library are not built with the thread sanitizer:
// they hand work to another thread through their own atomics (CAF while a
// mailbox is not empty), which the sanitizer cannot see. An object that one
// worker fills and the next reads (a visitor walking its modules, a
// notification) would then be reported as a race. These mark the hand-off on
// the object itself; they compile to nothing in every other build.

#include <memory>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUORVANE_MARK_HANDOFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVANE_MARK_HANDOFF 1
#endif
#endif
#ifdef QUORVANE_MARK_HANDOFF
#include <sanitizer/tsan_interface.h>
#endif

namespace Quorvane::utility {

// The sender, after its last write and before the send.
inline void MarkHandedOver(const void* object) {
#ifdef QUORVANE_MARK_HANDOFF
    if (object != nullptr) {
        __tsan_release(const_cast<void*>(object));
    }
#else
    (void)object;
#endif
}

// The receiver, before its first read.
inline void MarkTakenOver(const void* object) {
#ifdef QUORVANE_MARK_HANDOFF
    if (object != nullptr) {
        __tsan_acquire(const_cast<void*>(object));
    }
#else
    (void)object;
#endif
}

template <class T>
void MarkHandedOver(const std::shared_ptr<T>& object) {
    MarkHandedOver(static_cast<const void*>(object.get()));
}

template <class T>
void MarkTakenOver(const std::shared_ptr<T>& object) {
    MarkTakenOver(static_cast<const void*>(object.get()));
}

// A task that the threading library (not built with the sanitizer) carries
// to a worker. Each copy is marked handed over on its own address once it is
// whole, on the thread that makes it (the library makes its own in the
// submitter's call), and the worker takes over the copy it runs before it
// reads any of it. So only the task's own submission orders it: not every
// submission made before it started, as one shared address would.
template <class F>
class HandedOverTask {
public:
    explicit HandedOverTask(F work) : work_(std::move(work)) { MarkHandedOver(this); }
    HandedOverTask(const HandedOverTask& other) : work_(other.work_) { MarkHandedOver(this); }
    HandedOverTask(HandedOverTask&& other) noexcept(std::is_nothrow_move_constructible_v<F>)
        : work_(std::move(other.work_)) {
        MarkHandedOver(this);
    }
    HandedOverTask& operator=(const HandedOverTask&) = delete;
    HandedOverTask& operator=(HandedOverTask&&) = delete;
    ~HandedOverTask() = default;

    void operator()() const {
        MarkTakenOver(this);
        work_();
    }

private:
    F work_;
};

// A message argument that is not shared carries no object across.
template <class T>
void MarkArgumentHandedOver(const T&) {}

template <class T>
void MarkArgumentHandedOver(const std::shared_ptr<T>& object) {
    MarkHandedOver(object);
}

}  // namespace Quorvane::utility
