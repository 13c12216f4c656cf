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

// The private namespace has loopback only, so every look-up falls back to it.
TEST(NetUtilsFallbackTest, TheLoopbackFallbackIsToldOnceNotAtEveryLookUp) {
    {
        // Whether this first look-up tells it depends on what ran before in the process.
        ErrorCapture first;
        if (DetermineInterfaces() != std::vector<std::string>{"127.0.0.1"}) {
            GTEST_SKIP() << "not in a private network namespace";
        }
    }
    ErrorCapture later;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DetermineInterfaces(), std::vector<std::string>{"127.0.0.1"});
    }
    EXPECT_EQ(later.Text().find("Couldn't find a preferred IP"), std::string::npos) << later.Text();
}

}  // namespace
}  // namespace Transport::v1
