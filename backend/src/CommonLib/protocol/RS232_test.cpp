/*
 * Checks the serial port functions by their return codes, by the text they print and by the modem
 * line states they write. The fixture gives every test a pseudo terminal reached through two port
 * indexes, and a scripted ModemLines object that can be told to fail. A test opens the second
 * index to find out whether the first one let go of its lock. Lines and device root are installed
 * through static calls, so the fixture undoes both after each test.
 */
#include "CommonLib/protocol/RS232.h"

#include "CommonLib/protocol/ModemLines.h"
#include "CommonLib/protocol/SerialPort.h"
#include "common/runtime/DevicePlatform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace Quorvane::rawc::com {
namespace {

// Lines that remember what was set and refuse on request.
class ScriptedLines : public ModemLines {
public:
    bool Get(int fd, int& status) override {
        // errno is set as a failed ioctl would leave it, so code that reports the error has a
        // value to print.
        if (refuse_get) {
            errno = EIO;
            return false;
        }
        return lines.Get(fd, status);
    }
    bool Set(int fd, int status) override {
        if (refuse_set) {
            errno = EIO;
            return false;
        }
        // Only accepted writes are recorded, so sets.back() is the state the lines last took, not
        // one that was refused.
        sets.push_back(status);
        return lines.Set(fd, status);
    }
    void Forget(int fd) override { lines.Forget(fd); }

    bool refuse_get = false;
    bool refuse_set = false;
    std::vector<int> sets;
    SimulatedModemLines lines;
};

// A pseudo terminal standing as "/dev/ttyPS0" and "/dev/ttyPS1" below a
// temporary device root.
class RS232Line : public ::testing::Test {
protected:
    void SetUp() override {
        previous_root_ = platform::DevicePlatform::GetDeviceRoot();
        root_ = std::filesystem::temp_directory_path() / ("rs232-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "dev");
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        for (const char* name : {"ttyPS0", "ttyPS1"}) {
            // Both names lead to one slave, so a lock kept through ttyPS1 makes an open through
            // ttyPS0 fail.
            std::filesystem::create_symlink(::ptsname(master_), root_ / "dev" / name);
        }
        platform::DevicePlatform::SetDeviceRoot(root_.string());
        ModemLines::Install(lines_);
    }
    void TearDown() override {
        ModemLines::Install(nullptr);
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
        ::close(master_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::shared_ptr<ScriptedLines> lines_ = std::make_shared<ScriptedLines>();
    std::string previous_root_;
    std::filesystem::path root_;
    int master_ = -1;
};

// A pseudo terminal has no modem lines of its own: on the device's lines the
// open is refused as the status read fails, and nothing stays open.
TEST_F(RS232Line, StatusReadRefusedAtOpenFailsAndLeavesNothingOpen) {
    ModemLines::Install(std::make_shared<DeviceModemLines>());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RS232_OpenComport(ttyPS1, 115200, "8N1"), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("unable to get portstatus"), std::string::npos);

    SerialPort port;
    EXPECT_FALSE(port.open(ttyPS1, 115200, "8N1"));
    EXPECT_FALSE(port.is_open());

    // Neither the slot nor the device's lock was kept.
    ModemLines::Install(lines_);
    EXPECT_TRUE(port.open(ttyPS0, 115200, "8N1"));
}

TEST_F(RS232Line, StatusWriteRefusedAtOpenFails) {
    lines_->refuse_set = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RS232_OpenComport(ttyPS1, 9600, "8N1"), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("unable to set portstatus"), std::string::npos);
    // The refusal ends here, so the next open tests only what the failed one left behind.
    lines_->refuse_set = false;
    SerialPort port;
    EXPECT_TRUE(port.open(ttyPS1, 9600, "8N1"));
}

TEST_F(RS232Line, LinesRaisedAtOpenDrivenAndLoweredAtClose) {
    constexpr int kBoth = TIOCM_DTR | TIOCM_RTS;
    ASSERT_EQ(RS232_OpenComport(ttyPS1, 115200, "8N1"), 0);
    ASSERT_FALSE(lines_->sets.empty());
    EXPECT_EQ(lines_->sets.back() & kBoth, kBoth);
    RS232_disableRTS(ttyPS1);
    EXPECT_EQ(lines_->sets.back() & kBoth, TIOCM_DTR);
    RS232_enableRTS(ttyPS1);
    RS232_disableDTR(ttyPS1);
    // RTS was raised again before DTR was lowered, so RTS must be the one bit left under the mask.
    EXPECT_EQ(lines_->sets.back() & kBoth, TIOCM_RTS);
    EXPECT_EQ(RS232_IsCTSEnabled(ttyPS1), 0);
    RS232_CloseComport(ttyPS1);
    EXPECT_EQ(lines_->sets.back() & kBoth, 0);
}

// A failing line at close is told, and the descriptor and its lock still go.
TEST_F(RS232Line, CloseErrorsAreReportedAndClosingGoesOn) {
    // The first pass fails the status read; the second lets the read through and fails the write,
    // so each error text is met once.
    for (const bool refuseGet : {true, false}) {
        SerialPort port;
        ASSERT_TRUE(port.open(ttyPS1, 115200, "8N1"));
        lines_->refuse_get = refuseGet;
        lines_->refuse_set = !refuseGet;
        ::testing::internal::CaptureStderr();
        // close() returns true whatever the lines do, so the text on stderr is the only sign of
        // the failure.
        EXPECT_TRUE(port.close());
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(refuseGet ? "unable to get portstatus" : "unable to set portstatus"),
                  std::string::npos)
            << told;
        EXPECT_FALSE(port.is_open());
        // Both refusals are cleared before the next open, which reads and writes the lines as
        // well.
        lines_->refuse_get = false;
        lines_->refuse_set = false;
        SerialPort other;
        EXPECT_TRUE(other.open(ttyPS0, 115200, "8N1"));
    }
}

TEST_F(RS232Line, RefusalsAreTold) {
    // Each row spoils one argument and leaves the others valid, so the text found belongs to that
    // check. Index 38 is the first one past the table, whose last index is 37.
    const struct {
        int port;
        int baud;
        const char* mode;
        const char* told;
    } cases[] = {
        {38, 115200, "8N1", "illegal comport number"}, {1, 128000, "8N1", "invalid baudrate"},
        {1, 115200, "8N", "invalid mode \"8N\""},      {1, 115200, "9N1", "invalid number of data-bits '9'"},
        {1, 115200, "8X1", "invalid parity 'X'"},      {1, 115200, "8N3", "invalid number of stop bits '3'"}};
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // These refusals are told on stdout, while the modem line errors above are looked for on
        // stderr.
        EXPECT_EQ(RS232_OpenComport(c.port, c.baud, c.mode), 1);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find(c.told), std::string::npos) << c.told;
    }
}

}  // namespace
}  // namespace Quorvane::rawc::com
