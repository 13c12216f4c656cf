#pragma once

#include "CommonLib/protocol/AsciiCommandBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Quorvane {

// The serial ASCII worker: writes every queued result string to serial port
// 1 (8N1 at the protocol's baud rate) and answers the commands read from it.
// One thread, started by the constructor and joined by the destructor.
class SerialPortAsciiBufferMapImp {
public:
    static constexpr int kPort = 1;
    static constexpr int kReceiveBytes = 200;
    static constexpr std::size_t kQueueEntries = 24;

    explicit SerialPortAsciiBufferMapImp(std::uint32_t baud,
                                         outpro::AsciiCommandHooks hooks = BackendHooks());
    ~SerialPortAsciiBufferMapImp();
    SerialPortAsciiBufferMapImp(const SerialPortAsciiBufferMapImp&) = delete;
    SerialPortAsciiBufferMapImp& operator=(const SerialPortAsciiBufferMapImp&) = delete;

    static outpro::AsciiCommandHooks BackendHooks();

    // Blocks until the thread has tried to open the port: true when open.
    bool WaitOpened();
    // Never blocks nor allocates queue storage: false when the queue is full.
    bool Queue(std::shared_ptr<std::string> text);

private:
    void Run();

    struct Strings;
    std::uint32_t baud_;
    outpro::AsciiCommandHooks hooks_;
    std::unique_ptr<Strings> strings_;
    std::atomic<bool> stop_{false};
    std::atomic<int> open_state_{0};  // 0 starting, 1 open, 2 failed
    std::thread thread_;
};

// The one running worker, or empty; owned by the serial ASCII control
// visitor on the core module's thread.
extern std::unique_ptr<SerialPortAsciiBufferMapImp> g_serial_ascii_imp_;

}  // namespace Quorvane
