#pragma once

#include <atomic>
#include <stdexcept>
#include <utility>

namespace Quorvane::utility {

// Process-wide single instance of T, created, reached and destroyed only
// through the static operations. Owners guarantee that no thread touches
// Instance() before StartUp or after ShutDown, so there is no lock; the flags
// are atomic because worker threads ask IsStartedUp() while the owner starts
// or stops the module.
template <class T>
class Module {
public:
    virtual ~Module() = default;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    template <class... Args>
    static void StartUp(Args&&... args) {
        if (IsStartedUp()) {
            throw std::logic_error("Trying to start an already started module.");
        }
        // Constructed before the flags change, so T's constructor cannot reach
        // itself through Instance().
        T* instance = new T(std::forward<Args>(args)...);
        _Instance() = instance;
        IsStartedUp() = true;
        IsDestroyed() = false;
        static_cast<Module&>(*instance).OnStartUp();
    }

    static void ShutDown() {
        if (IsDestroyed()) {
            throw std::logic_error("Trying to shut down an already shut down module.");
        }
        if (!IsStartedUp()) {
            throw std::logic_error("Trying to shut down a module which was never started.");
        }
        T* instance = _Instance().load();
        static_cast<Module&>(*instance).OnShutDown();
        delete instance;
        _Instance() = nullptr;
        IsStartedUp() = false;
        IsDestroyed() = true;
    }

    static T& Instance() {
        if (!IsStartedUp()) {
            throw std::logic_error("Trying to access a module but it hasn't been started up yet.");
        }
        if (IsDestroyed()) {
            throw std::logic_error("Trying to access a destroyed module.");
        }
        return *_Instance().load();
    }

    static std::atomic<T*>& _Instance() {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
    static std::atomic<bool>& IsStartedUp() {
        static std::atomic<bool> started{false};
        return started;
    }
    static std::atomic<bool>& IsDestroyed() {
        static std::atomic<bool> destroyed{false};
        return destroyed;
    }

protected:
    Module() = default;

    virtual void OnStartUp() {}
    virtual void OnShutDown() {}
};

}  // namespace Quorvane::utility
