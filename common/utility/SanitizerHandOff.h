#pragma once

// CAF and the threading library are not built with the thread sanitizer:
// they hand work to another thread through their own atomics (CAF while a
// mailbox is not empty), which the sanitizer cannot see. An object that one
// worker fills and the next reads (a visitor walking its modules, a
// notification) would then be reported as a race. These mark the hand-off on
// the object itself; they compile to nothing in every other build.

#include <memory>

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

// A message argument that is not shared carries no object across.
template <class T>
void MarkArgumentHandedOver(const T&) {}

template <class T>
void MarkArgumentHandedOver(const std::shared_ptr<T>& object) {
    MarkHandedOver(object);
}

}  // namespace Quorvane::utility
