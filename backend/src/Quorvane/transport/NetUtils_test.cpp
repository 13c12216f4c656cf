#include "Quorvane/transport/NetUtils.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace Transport::v1 {
namespace {

// Collects what is written to standard error while it lives.
class ErrorCapture {
public:
    ErrorCapture() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~ErrorCapture() { std::cerr.rdbuf(previous_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

// The private namespace has loopback only, so every look-up falls back to it
// and says so each time.
TEST(NetUtilsFallbackTest, EveryLookUpThatFallsBackToLoopbackSaysSo) {
    if (DetermineInterfaces() != std::vector<std::string>{"127.0.0.1"}) {
        GTEST_SKIP() << "not in a private network namespace";
    }
    for (int i = 0; i < 3; ++i) {
        ErrorCapture capture;
        EXPECT_EQ(DetermineInterfaces(), std::vector<std::string>{"127.0.0.1"});
        EXPECT_NE(capture.Text().find("Couldn't find a preferred IP via the getifaddrs() call"), std::string::npos)
            << "look-up " << i << ": " << capture.Text();
    }
}

}  // namespace
}  // namespace Transport::v1
