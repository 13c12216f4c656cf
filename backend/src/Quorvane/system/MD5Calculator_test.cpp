/*
 * Compares the hexadecimal text of MD5Calculator with known digests for a table of input strings.
 */
#include "Quorvane/system/MD5Calculator.h"

#include <gtest/gtest.h>

namespace Quorvane::upgrade_core {
namespace {

TEST(MD5Calculator, GivesTheReferenceDigestsAsLowerCaseHex) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // The inputs vary in length as well as content: the 80 digits exceed MD5's 64-byte block, so
    // that case runs through more than one block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // The marker of an upgrade to 2.6.1.0.
        {"version=2.6.1.0", "31734ed5a6e949a27d54a1e0ab47555b"},
    };
    for (const Case& c : cases) {
        // The input is printed in quotes, so a failing case can be told from the others.
        EXPECT_EQ(MD5Calculator::ComputeStringMd5(c.text), c.digest) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace Quorvane::upgrade_core
