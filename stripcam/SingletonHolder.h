#pragma once

#include <mutex>

namespace QuorvaneSDK::Foundation {

// The process-wide instance of T, created on first use and never destroyed:
// library threads may still reach it while the process exits.
template <class T>
class SingletonHolder {
public:
    static T* Instance() {
        std::lock_guard<std::mutex> guard(m_);
        if (pS_ == nullptr) {
            pS_ = new T();
        }
        return pS_;
    }

private:
    static inline std::mutex m_;
    static inline T* pS_ = nullptr;  // guarded by m_
};

}  // namespace QuorvaneSDK::Foundation
