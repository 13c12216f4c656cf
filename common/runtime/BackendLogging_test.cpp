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

// The modules' console logger keeps its own road: its lines go to standard
// output as they are, and the log file does not see them.
TEST_F(BackendLoggingTest, ConsoleLoggerLinesStayOnStandardOutput) {
    ::testing::internal::CaptureStdout();
    utility::LogInfo("LogicModule::BeginMainLoop {}", 1);
    utility::LogWarning("frame rate {} below the trigger", 3);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(console,
              "[Quorvane INFO] LogicModule::BeginMainLoop 1\n"
              "\x1b[1;33m[Quorvane WARNING] frame rate 3 below the trigger\x1b[0;m\n");
    const std::string file = File();
    EXPECT_EQ(file.find("LogicModule::BeginMainLoop"), std::string::npos) << file;
    EXPECT_EQ(file.find("below the trigger"), std::string::npos) << file;
}

TEST_F(BackendLoggingTest, ConsoleLinesGoToStandardOutputOnly) {
    ::testing::internal::CaptureStdout();
    WriteConsoleLine("Set Working Dir :\t/data/run");
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "Set Working Dir :\t/data/run\n");
    const std::string file = File();
    EXPECT_EQ(file.find("Set Working Dir"), std::string::npos) << file;
}

// The default logger's lines reach the file in the library's layout, as
// they were logged: an error text that carries colour codes keeps them.
TEST_F(BackendLoggingTest, TheFileHoldsTheLinesAsLogged) {
    spdlog::error("the reconstruction does not start: {}", "\x1b[1;31m[Quorvane ERROR] no exparam\x1b[0;m");
    spdlog::info("log initialize successfully!");
    const std::string file = File();
    EXPECT_NE(file.find("] [multi_logger] [error] the reconstruction does not start: "
                        "\x1b[1;31m[Quorvane ERROR] no exparam\x1b[0;m\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("] [multi_logger] [info] log initialize successfully!\n"), std::string::npos) << file;
}

}  // namespace
