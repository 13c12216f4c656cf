#include "Quorvane/core/WatchdogTimer.h"

#include "common/runtime/DevicePlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace Quorvane {
namespace {

using Watchdog = utility::Module<WatchdogTimer>;
namespace fs = std::filesystem;

// Every test gets its own folder for the record and the stand-in device; no
// test ever names a real watchdog.
class WatchdogTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "watchdog_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        record_ = (folder_ / "AbnormalExitRecord.dat").string();
        platform::DevicePlatform::SetWatchdogDevicePath("");
    }
    void TearDown() override {
        platform::DevicePlatform::SetWatchdogDevicePath("");
        fs::remove_all(folder_);
    }

    // A regular file accepts the open but refuses the watchdog requests.
    std::string MakeStandInDevice() {
        const std::string device = (folder_ / "watchdog").string();
        std::ofstream(device).put('\0');
        platform::DevicePlatform::SetWatchdogDevicePath(device);
        return device;
    }

    void WriteRecord(const std::string& content) { std::ofstream(record_, std::ios::binary) << content; }

    std::optional<std::string> ReadRecord() const {
        std::ifstream in(record_, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    bool WaitForRecordGone(std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!fs::exists(record_)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    fs::path folder_;
    std::string record_;
};

TEST_F(WatchdogTimerTest, RecordUpdate) {
    struct Case {
        std::optional<std::string> before;
        std::int32_t count;
        std::string after;
    };
    const Case cases[] = {
        {std::nullopt, 1, "1\n"},
        {"", 1, "1\n"},
        {"5\n", 6, "6\n"},
        {"  7abc\n", 8, "8\n"},
        {"3\n9\n", 4, "4\n"},
        {"10", 11, "11\n"},
        {"11\n", 12, "1\n"},
        {"abc\n", 0, "abc\n"},
        {"99999999999\n", 0, "99999999999\n"},
        {"2147483647\n", 2147483647, "1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("<no file>"));
        fs::remove(record_);
        if (c.before) {
            WriteRecord(*c.before);
        }
        WatchdogTimer watchdog(record_);
        EXPECT_EQ(watchdog.AbnormalExitRecord(), c.count);
        EXPECT_EQ(ReadRecord(), c.after);
    }
}

TEST_F(WatchdogTimerTest, UnwritableRecordStillCounts) {
    WatchdogTimer watchdog((folder_ / "missing" / "AbnormalExitRecord.dat").string());
    EXPECT_EQ(watchdog.AbnormalExitRecord(), 1);
}

TEST_F(WatchdogTimerTest, TwelfthShortRunLeavesTheDeviceAlone) {
    MakeStandInDevice();
    ::testing::internal::CaptureStderr();
    for (int start = 1; start <= 13; ++start) {
        SCOPED_TRACE(start);
        Watchdog::StartUp(record_);
        const bool armed = Watchdog::Instance().GetDeviceHandle() >= 0;
        Watchdog::ShutDown();
        EXPECT_EQ(armed, start != 12);
        const int expected = start <= 11 ? start : start - 11;
        EXPECT_EQ(ReadRecord(), std::to_string(expected) + "\n");
    }
    ::testing::internal::GetCapturedStderr();
}

TEST_F(WatchdogTimerTest, HealthyRunDeletesTheRecord) {
    Watchdog::StartUp(record_);
    EXPECT_EQ(ReadRecord(), "1\n");
    EXPECT_TRUE(Watchdog::Instance().IsKeepAliveThreadRunning());
    // The first round has counted at most two ticks; with this gap the next
    // round is past the healthy-run time.
    Watchdog::Instance().UpdateKeepAliveGap(36);
    EXPECT_TRUE(WaitForRecordGone(std::chrono::seconds(60)));
    Watchdog::ShutDown();

    Watchdog::StartUp(record_);
    Watchdog::ShutDown();
    EXPECT_EQ(ReadRecord(), "1\n");
}

TEST_F(WatchdogTimerTest, UnarmedRunKeepsTheRecord) {
    WriteRecord("11\n");
    Watchdog::StartUp(record_);
    // Only the keep-alive thread deletes the record, and none runs.
    EXPECT_FALSE(Watchdog::Instance().IsKeepAliveThreadRunning());
    EXPECT_EQ(Watchdog::Instance().GetDeviceHandle(), -1);
    Watchdog::ShutDown();
    EXPECT_EQ(ReadRecord(), "1\n");
}

TEST_F(WatchdogTimerTest, KeepAliveGapKeepsLowSixteenBits) {
    WatchdogTimer watchdog(record_);
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        {5, 5}, {65536 + 5, 5}, {70000, 4464}, {65535, 65535}};
    for (const auto& [given, kept] : cases) {
        watchdog.UpdateKeepAliveGap(given);
        EXPECT_EQ(watchdog.GetKeepAliveGap(), kept) << given;
    }
}

TEST_F(WatchdogTimerTest, MissingDevicePrintsEveryFailedRequest) {
    platform::DevicePlatform::SetWatchdogDevicePath((folder_ / "no_such_watchdog").string());
    ::testing::internal::CaptureStderr();
    Watchdog::StartUp(record_);
    // The keep-alive thread still runs for the record: its deletion shows that
    // a round, keep-alive step included, has passed.
    Watchdog::Instance().UpdateKeepAliveGap(36);
    const bool roundPassed = WaitForRecordGone(std::chrono::seconds(60));
    Watchdog::Instance().KeepAlive();
    Watchdog::Instance().UpdateTimeout(10);
    EXPECT_EQ(Watchdog::Instance().GetTimeout(), 10);
    EXPECT_EQ(Watchdog::Instance().GetDeviceHandle(), -1);
    Watchdog::ShutDown();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(roundPassed);
    // The open, the time-out on the failed handle, then each round's keep-alive.
    const std::string opening =
        "Quorvane::WatchdogTimer::OnStartUp() open: No such file or directory\n"
        "Quorvane::WatchdogTimer::OnStartUp() ioctl settimeout: Bad file descriptor\n";
    EXPECT_EQ(printed.substr(0, opening.size()), opening) << printed;
    EXPECT_NE(printed.find("Quorvane::WatchdogTimer::run: Bad file descriptor\n", opening.size()),
              std::string::npos)
        << printed;
}

TEST_F(WatchdogTimerTest, NoDeviceOnThisPlatformStaysQuiet) {
    ::testing::internal::CaptureStderr();
    Watchdog::StartUp(record_);
    // The record's deletion shows that a round, keep-alive step included, has passed.
    Watchdog::Instance().UpdateKeepAliveGap(36);
    const bool roundPassed = WaitForRecordGone(std::chrono::seconds(60));
    EXPECT_EQ(Watchdog::Instance().GetDeviceHandle(), -1);
    Watchdog::ShutDown();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(roundPassed);
    EXPECT_EQ(printed, "");
}

TEST_F(WatchdogTimerTest, DeviceRequestFailuresArePrinted) {
    MakeStandInDevice();
    ::testing::internal::CaptureStderr();
    Watchdog::StartUp(record_);
    Watchdog::Instance().UpdateAutoKeepAlive(false);
    Watchdog::Instance().KeepAlive();
    Watchdog::Instance().UpdateTimeout(10);
    Watchdog::ShutDown();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    for (const char* message :
         {"Quorvane::WatchdogTimer::OnStartUp() ioctl settimeout: ", "WatchdogTimer::KeepAlive: ",
          "WatchdogTimer::UpdateTimeout(std::int32_t timeout) : "}) {
        EXPECT_NE(printed.find(message), std::string::npos) << message << "\n" << printed;
    }
}

}  // namespace
}  // namespace Quorvane
