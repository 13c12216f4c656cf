#include "Quorvane/core/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace Quorvane::utility {
namespace {

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
    // RFC 4648 test vectors, and bytes that need "+" and "/".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text) << text;
        std::string back;
        ASSERT_TRUE(Base64Decode(text, back)) << text;
        EXPECT_EQ(back, bytes);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(value));
        }
        bytes.push_back(static_cast<char>(round));  // lengths of every remainder
        std::string back;
        ASSERT_TRUE(Base64Decode(Base64Encode(bytes), back));
        EXPECT_EQ(back, bytes);
    }
}

TEST(Base64, DecodesStandardTextAndRefusesAnythingElse) {
    std::string out;
    EXPECT_TRUE(Base64Decode("aGVsbG8=\n", out));
    EXPECT_EQ(out, "hello");
    EXPECT_TRUE(Base64Decode("AAEC/w==", out));
    EXPECT_EQ(out, std::string("\x00\x01\x02\xff", 4));
    for (const char* bad : {"aGVsbG8", "aGV=bG8=", "a!Vs", "====", "aGVsbG8=aGVs", "Zm9v\nZm9v"}) {
        EXPECT_FALSE(Base64Decode(bad, out)) << bad;
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace Quorvane::utility
