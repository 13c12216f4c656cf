#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quorvane::rawc::com {

// Table indexes of the serial devices; the serial ASCII output uses port 1.
enum Port : int { ttyPS0 = 0, ttyPS1 = 1 };

// One serial line of the port table, opened raw and locked.
class SerialPort {
public:
    // How long send_data waits for room before giving up.
    static constexpr int kSendBudgetMilliseconds = 2000;

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes a port still open first; false when refused.
    bool open(int port, std::uint32_t baud, const std::string& mode);
    // Writes every byte within the budget; false on an error or a line that
    // stays full.
    bool send_data(const void* buffer, std::size_t length);
    // Bytes read (0 when nothing waits), negative on an error.
    int receive_data(void* buffer, int size);
    int flush_RX();
    int flush_TX();
    int flush_RXTX();
    bool close();
    bool is_open() const { return open_; }

private:
    bool open_ = false;
    int port_ = 0;
    std::uint32_t baud_ = 0;
    std::string mode_;
};

}  // namespace Quorvane::rawc::com
