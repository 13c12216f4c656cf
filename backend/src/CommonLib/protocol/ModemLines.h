#pragma once

#include <map>
#include <memory>
#include <mutex>

// The modem-status lines of an open serial device: DTR and RTS driven by us,
// CAR, CTS and DSR read. On a sensor they are the device's own; on a PC the
// serial devices below the device root are pseudo terminals, which have no
// modem lines, so each descriptor there gets lines of its own in memory.
namespace Quorvane::rawc::com {

class ModemLines {
public:
    virtual ~ModemLines() = default;
    // False with errno set when the device refuses.
    virtual bool Get(int fd, int& status) = 0;
    virtual bool Set(int fd, int status) = 0;
    // The descriptor is about to be closed.
    virtual void Forget(int fd) { (void)fd; }

    // The platform's lines, unless a test installed others.
    static std::shared_ptr<ModemLines> Current();
    // nullptr goes back to the platform's lines.
    static void Install(std::shared_ptr<ModemLines> lines);
};

// TIOCMGET and TIOCMSET on the descriptor.
class DeviceModemLines : public ModemLines {
public:
    bool Get(int fd, int& status) override;
    bool Set(int fd, int status) override;
};

// Lines kept per descriptor, all low until set.
class SimulatedModemLines : public ModemLines {
public:
    bool Get(int fd, int& status) override;
    bool Set(int fd, int status) override;
    void Forget(int fd) override;

private:
    std::mutex mutex_;  // guards status_
    std::map<int, int> status_;
};

}  // namespace Quorvane::rawc::com
