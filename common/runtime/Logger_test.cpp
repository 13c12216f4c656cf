/*
 * Checks the exact lines, colour codes included, that the logger hands to its print function,
 * which the fixture collects in "lines", and that errors arrive as exceptions instead.
 */
#include "common/runtime/Logger.h"
#include "common/testing/LogLineCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace Quorvane::utility;

using LoggerTest = Quorvane::testing::LogLineCapture;

TEST_F(LoggerTest, InfoAndWarningLines) {
    // Braces inside an argument are plain text; only the format string is parsed.
    LogInfo("value {}", "{\"a\":1}");
    LogWarning("careful {}", 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Quorvane INFO] value {\"a\":1}");
    EXPECT_EQ(lines[1], "\x1b[1;33m[Quorvane WARNING] careful 3\x1b[0;m");
}

TEST_F(LoggerTest, ErrorRaisesColouredTextAndPrintsNothing) {
    try {
        LogError("x");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "\x1b[1;31m[Quorvane ERROR] x\x1b[0;m");
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(LoggerTest, VerbosityFilters) {
    Logger::i().SetVerbosityLevel(1);
    LogInfo("hidden");
    LogWarning("shown");
    Logger::i().SetVerbosityLevel(0);
    LogWarning("hidden");
    // The logger outlives the test, so the default level is put back.
    Logger::i().SetVerbosityLevel(2);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(TimeStamp, Format) {
    const std::string stamp = GetCurrentTimeStamp();
    ASSERT_EQ(stamp.size(), 19u);
    // Fourteen digits and five dashes make 19 characters, the first dash following the four-digit
    // year.
    for (std::size_t i : {4u, 7u, 10u, 13u, 16u}) {
        EXPECT_EQ(stamp[i], '-') << stamp;
    }
}

}  // namespace
