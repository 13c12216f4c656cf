/*
 * Wraps one index of the RS232 port table in an object that closes its port when destroyed. open_
 * decides whether sending, receiving and closing reach the table functions, and a refused open
 * leaves it false.
 */
#include "CommonLib/protocol/SerialPort.h"

#include "CommonLib/protocol/RS232.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Quorvane::rawc::com {

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(int port, std::uint32_t baud, const std::string& mode) {
    // The old port must go first, since port_ is overwritten next and close() needs the old index.
    close();
    port_ = port;
    baud_ = baud;
    mode_ = mode;
    // The limit is tested before the cast, so a huge unsigned rate never turns into a negative
    // int.
    open_ = baud <= 4000000U && RS232_OpenComport(port, static_cast<int>(baud), mode.c_str()) == 0;
    return open_;
}

bool SerialPort::send_data(const void* buffer, std::size_t length) {
    if (!open_) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendBudgetMilliseconds);
    std::size_t offset = 0;
    while (offset < length) {
        // The chunk keeps the length within an int: 70000 bytes are offered as 65536 and then, if
        // all were taken, 4464.
        const std::size_t chunk = std::min<std::size_t>(length - offset, 1 << 16);
        const int sent = RS232_SendBuf(port_, bytes + offset, static_cast<int>(chunk));
        if (sent < 0) {
            return false;
        }
        offset += static_cast<std::size_t>(sent);
        if (offset < length) {
            // The deadline is looked at only while bytes remain, so a write that finishes late
            // still succeeds.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            if (sent == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    return true;
}

int SerialPort::receive_data(void* buffer, int size) {
    return open_ ? RS232_PollComport(port_, static_cast<unsigned char*>(buffer), size) : -1;
}

int SerialPort::flush_RX() {
    return RS232_flushRX(port_);
}
int SerialPort::flush_TX() {
    return RS232_flushTX(port_);
}
int SerialPort::flush_RXTX() {
    return RS232_flushRXTX(port_);
}

bool SerialPort::close() {
    if (open_) {
        RS232_CloseComport(port_);
    }
    open_ = false;
    return true;
}

}  // namespace Quorvane::rawc::com
