#include "common/runtime/BackendLogging.h"

#include "common/runtime/Logger.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace Quorvane;

// Sets the backend's logging up on a file of a test folder and leaves the
// process's loggers as they were afterwards.
class BackendLoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = spdlog::default_logger();
        SetUpBackendLogging(folder / "rotating.txt");
    }
    void TearDown() override {
        utility::Logger::i().SetPrintFunction([](const std::string& line) { std::puts(line.c_str()); });
        spdlog::set_default_logger(previous_);
        spdlog::drop("multi_logger");
        spdlog::flush_on(spdlog::level::off);
    }
    std::string File() {
        std::ifstream in(folder / "rotating.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Quorvane::testing::TestFolder folder;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_F(BackendLoggingTest, ConsoleLoggerLinesReachTheFile) {
    utility::LogInfo("LogicModule::BeginMainLoop {}", 1);
    utility::LogWarning("frame rate {} below the trigger", 3);
    const std::string file = File();
    EXPECT_NE(file.find("[info] [Quorvane INFO] LogicModule::BeginMainLoop 1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[warning] [Quorvane WARNING] frame rate 3 below the trigger\n"), std::string::npos)
        << file;
}

TEST_F(BackendLoggingTest, ConsoleLinesReachTheFileOnce) {
    ::testing::internal::CaptureStdout();
    WriteConsoleLine("Set Working Dir :\t/data/run");
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "Set Working Dir :\t/data/run\n");
    const std::string file = File();
    const std::string line = "[info] Set Working Dir :\t/data/run\n";
    const auto at = file.find(line);
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_EQ(file.find(line, at + 1), std::string::npos) << file;
}

TEST_F(BackendLoggingTest, TheFileHoldsNoColourCodes) {
    spdlog::error("the reconstruction does not start: {}", "\x1b[1;31m[Quorvane ERROR] no exparam\x1b[0;m");
    spdlog::info("cut short \x1b[1;3");
    const std::string file = File();
    EXPECT_NE(file.find("[error] the reconstruction does not start: [Quorvane ERROR] no exparam\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("[info] cut short \n"), std::string::npos) << file;
    EXPECT_EQ(file.find('\x1b'), std::string::npos) << file;
}

}  // namespace
