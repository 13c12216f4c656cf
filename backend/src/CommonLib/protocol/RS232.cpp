/*
 * Opens serial ports by number, moves bytes through them and controls their modem lines. The port
 * number picks both a path in kPorts and a slot in g_slots, which keeps the descriptor and the
 * line's earlier settings from open to close. The mutex covers the slots, while reads, writes and
 * flushes run outside it on a copied descriptor, so a port should be closed only once its other
 * users are done.
 */
#include "CommonLib/protocol/RS232.h"

#include "CommonLib/protocol/ModemLines.h"
#include "common/runtime/DevicePlatform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace Quorvane::rawc::com {
namespace {

// The position is the port number that callers pass and RS232_GetPortnr returns, so reordering
// changes which device a number means; 16 is /dev/ttyUSB0.
const char* const kPorts[kComportCount] = {
    "/dev/ttyPS0",  "/dev/ttyPS1",  "/dev/ttyS2",   "/dev/ttyS3",   "/dev/ttyS4",   "/dev/ttyS5",
    "/dev/ttyS6",   "/dev/ttyS7",   "/dev/ttyS8",   "/dev/ttyS9",   "/dev/ttyS10",  "/dev/ttyS11",
    "/dev/ttyS12",  "/dev/ttyS13",  "/dev/ttyS14",  "/dev/ttyS15",  "/dev/ttyUSB0", "/dev/ttyUSB1",
    "/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyAMA0", "/dev/ttyAMA1",
    "/dev/ttyACM0", "/dev/ttyACM1", "/dev/rfcomm0", "/dev/rfcomm1", "/dev/ircomm0", "/dev/ircomm1",
    "/dev/cuau0",   "/dev/cuau1",   "/dev/cuau2",   "/dev/cuau3",   "/dev/cuaU0",   "/dev/cuaU1",
    "/dev/cuaU2",   "/dev/cuaU3"};

// An fd of -1 marks a closed port; saved has a meaning only while the port is open.
struct Slot {
    int fd = -1;
    termios saved{};
};

std::mutex g_slots_mutex;
Slot g_slots[kComportCount];

bool Valid(int port) {
    return port >= 0 && port < kComportCount;
}

// Gives -1 for a bad number and for a closed port alike. It takes g_slots_mutex, which is not
// recursive, so it must not be called with that lock held.
int Fd(int port) {
    if (!Valid(port)) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_slots_mutex);
    return g_slots[port].fd;
}

// termios wants its own constants and not the plain number. B0 means hang up and is no usable
// rate, so it can mark an unsupported one.
speed_t Speed(int baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 200:
            return B200;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 500000:
            return B500000;
        case 576000:
            return B576000;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        case 1152000:
            return B1152000;
        case 1500000:
            return B1500000;
        case 2000000:
            return B2000000;
        case 2500000:
            return B2500000;
        case 3000000:
            return B3000000;
        case 3500000:
            return B3500000;
        case 4000000:
            return B4000000;
        default:
            return B0;
    }
}

void ChangeModemLines(int port, int lines, bool raise) {
    const int fd = Fd(port);
    const auto modem = ModemLines::Current();
    int status = 0;
    if (!modem->Get(fd, status)) {
        std::perror("unable to get portstatus");
        return;
    }
    // Starts from the status just read so that the other lines keep their state: lowering RTS
    // leaves a raised DTR raised.
    status = raise ? (status | lines) : (status & ~lines);
    if (!modem->Set(fd, status)) {
        std::perror("unable to set portstatus");
    }
}

// Gives 0 both for an inactive line and for a status that could not be read.
int ModemBit(int port, int bit) {
    int status = 0;
    if (!ModemLines::Current()->Get(Fd(port), status)) {
        return 0;
    }
    return (status & bit) != 0 ? 1 : 0;
}

// Raises DTR and RTS on a line being opened; false, with the message written,
// when the device refuses either step.
bool RaiseModemLines(int fd) {
    const auto modem = ModemLines::Current();
    int status = 0;
    if (!modem->Get(fd, status)) {
        std::perror("unable to get portstatus");
        return false;
    }
    if (!modem->Set(fd, status | TIOCM_DTR | TIOCM_RTS)) {
        std::perror("unable to set portstatus");
        return false;
    }
    return true;
}

}  // namespace

// Gives the table's own entry, without the DevicePath step that opening applies.
const char* RS232_TablePath(int port) {
    return Valid(port) ? kPorts[port] : "";
}

// Returns 0 on success and 1 on any failure. The mode is data bits, parity and stop bits: "8N1"
// gives CS8 with no further flags, "7E2" gives CS7, PARENB and CSTOPB. The arguments are all
// checked before the device is touched.
int RS232_OpenComport(int port, int baud, const char* mode) {
    if (!Valid(port)) {
        std::printf("illegal comport number\n");
        return 1;
    }
    const speed_t speed = Speed(baud);
    if (speed == B0) {
        std::printf("invalid baudrate\n");
        return 1;
    }
    if (mode == nullptr || std::strlen(mode) != 3) {
        std::printf("invalid mode \"%s\"\n", mode == nullptr ? "" : mode);
        return 1;
    }
    tcflag_t bits = 0;
    switch (mode[0]) {
        case '5':
            bits = CS5;
            break;
        case '6':
            bits = CS6;
            break;
        case '7':
            bits = CS7;
            break;
        case '8':
            bits = CS8;
            break;
        default:
            std::printf("invalid number of data-bits '%c'\n", mode[0]);
            return 1;
    }
    tcflag_t parity = 0;
    // Without parity, bytes with framing or parity errors are ignored; with even or odd parity
    // INPCK replaces this and turns input checking on.
    tcflag_t input = IGNPAR;
    switch (mode[1]) {
        case 'N':
        case 'n':
            break;
        case 'E':
        case 'e':
            parity = PARENB;
            input = INPCK;
            break;
        case 'O':
        case 'o':
            parity = PARENB | PARODD;
            input = INPCK;
            break;
        default:
            std::printf("invalid parity '%c'\n", mode[1]);
            return 1;
    }
    tcflag_t stop = 0;
    switch (mode[2]) {
        case '1':
            break;
        case '2':
            stop = CSTOPB;
            break;
        default:
            std::printf("invalid number of stop bits '%c'\n", mode[2]);
            return 1;
    }
    // Held until return, so two threads opening the same port cannot both find the slot free.
    std::lock_guard<std::mutex> lock(g_slots_mutex);
    Slot& slot = g_slots[port];
    if (slot.fd != -1) {
        // Still open in this process: refuse rather than leak the descriptor.
        std::printf("comport already open\n");
        return 1;
    }
    const std::string path = platform::DevicePlatform::DevicePath(kPorts[port]);
    // O_NOCTTY keeps the line from becoming the controlling terminal, O_NONBLOCK keeps open and
    // later reads from waiting, and O_CLOEXEC keeps the descriptor out of executed programs.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        std::perror("unable to open comport ");
        return 1;
    }
    // LOCK_NB fails at once instead of waiting. The lock is advisory, so it keeps out only
    // programs that also use flock, and it ends when the descriptor is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::perror("Another process has locked the comport.");
        ::close(fd);
        return 1;
    }
    // Read before anything is changed, for the failure paths below and for closing.
    termios saved{};
    if (tcgetattr(fd, &saved) == -1) {
        std::perror("unable to read portsettings ");
        ::close(fd);
        return 1;
    }
    // Built from zero, so echo, line editing and output processing are off. CLOCAL ignores the
    // carrier line, CREAD enables the receiver, and VMIN and VTIME of 0 let a read return with
    // what is there.
    termios settings{};
    settings.c_cflag = bits | parity | stop | CLOCAL | CREAD;
    settings.c_iflag = input;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    if (tcsetattr(fd, TCSANOW, &settings) == -1) {
        std::perror("unable to adjust portsettings ");
        tcsetattr(fd, TCSANOW, &saved);
        ::close(fd);
        return 1;
    }
    // Works on the descriptor directly: ChangeModemLines would go through Fd, which locks the
    // mutex already held here and would find the slot still empty.
    if (!RaiseModemLines(fd)) {
        tcsetattr(fd, TCSANOW, &saved);
        ModemLines::Current()->Forget(fd);
        ::close(fd);
        return 1;
    }
    // The slot is filled only after every step succeeded, so a failed open leaves it free.
    slot.fd = fd;
    slot.saved = saved;
    return 0;
}

// Returns the bytes read, 0 when none are waiting or there is no room to read into, and -1 for a
// port that is not open or a failed read.
int RS232_PollComport(int port, unsigned char* buffer, int size) {
    const int fd = Fd(port);
    if (fd == -1 || buffer == nullptr || size <= 0) {
        return fd == -1 ? -1 : 0;
    }
    const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(size));
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
    return static_cast<int>(got);
}

// May accept fewer bytes than asked, and 0 when the driver's buffer is full, so the caller has to
// send the rest again; -1 means failure.
int RS232_SendBuf(int port, const unsigned char* buffer, int size) {
    const int fd = Fd(port);
    if (fd == -1 || buffer == nullptr || size < 0) {
        return -1;
    }
    const ssize_t sent = ::write(fd, buffer, static_cast<std::size_t>(size));
    if (sent < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
    return static_cast<int>(sent);
}

// Reports a status and not a count: 1 for a negative result of RS232_SendBuf, else 0.
int RS232_SendByte(int port, unsigned char byte) {
    return RS232_SendBuf(port, &byte, 1) < 0 ? 1 : 0;
}

void RS232_cputs(int port, const char* text) {
    while (text != nullptr && *text != '\0') {
        RS232_SendByte(port, static_cast<unsigned char>(*text++));
    }
}

void RS232_CloseComport(int port) {
    const int fd = Fd(port);
    if (fd == -1) {
        return;
    }
    // A failure with the lines is told and closing goes on: the descriptor
    // and its lock must go whatever the lines or the settings do.
    ChangeModemLines(port, TIOCM_DTR | TIOCM_RTS, false);
    // Taken only now, because ChangeModemLines above locks the same mutex through Fd.
    std::lock_guard<std::mutex> lock(g_slots_mutex);
    tcsetattr(fd, TCSANOW, &g_slots[port].saved);
    // Comes before close, after which the system may give the same number to another open.
    ModemLines::Current()->Forget(fd);
    ::close(fd);
    g_slots[port].fd = -1;
}

int RS232_IsDCDEnabled(int port) {
    return ModemBit(port, TIOCM_CAR);
}
int RS232_IsCTSEnabled(int port) {
    return ModemBit(port, TIOCM_CTS);
}
int RS232_IsDSREnabled(int port) {
    return ModemBit(port, TIOCM_DSR);
}
void RS232_enableDTR(int port) {
    ChangeModemLines(port, TIOCM_DTR, true);
}
void RS232_disableDTR(int port) {
    ChangeModemLines(port, TIOCM_DTR, false);
}
void RS232_enableRTS(int port) {
    ChangeModemLines(port, TIOCM_RTS, true);
}
void RS232_disableRTS(int port) {
    ChangeModemLines(port, TIOCM_RTS, false);
}
// The three flushes return tcflush's result, 0 or -1, and a closed port gives -1. This one drops
// bytes received but not yet read; the next drops bytes written but not yet sent.
int RS232_flushRX(int port) {
    return tcflush(Fd(port), TCIFLUSH);
}
int RS232_flushTX(int port) {
    return tcflush(Fd(port), TCOFLUSH);
}
int RS232_flushRXTX(int port) {
    return tcflush(Fd(port), TCIOFLUSH);
}

int RS232_GetPortnr(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    // The name comes without its directory: "ttyUSB0" gives 16, "/dev/ttyUSB0" gives -1. At most
    // 16 characters are read, so an unterminated buffer of that size is accepted.
    const std::string path = "/dev/" + std::string(name, strnlen(name, 16));
    for (int port = 0; port < kComportCount; ++port) {
        if (path == kPorts[port]) {
            return port;
        }
    }
    return -1;
}

}  // namespace Quorvane::rawc::com
