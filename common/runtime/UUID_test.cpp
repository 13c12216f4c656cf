/*
 * Tests the identifier functions and the JSON form of ErrorMsg. The identifier tests cover
 * generation from the configured source and from the random fallback, then text parsing and
 * formatting, then type detection on hand-made bytes. The source path is shared through
 * DevicePlatform, so the test that redirects it also puts it back.
 */
#include "common/runtime/UUID.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/ErrorMsg.h"
#include "common/testing/TestFolder.h"

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cctype>
#include <cstring>
#include <fstream>

namespace {

using Quorvane::platform::DevicePlatform;
using Quorvane::utility::UUID;

// The ASSERT on the size leaves this helper early, so the indexing below stays within the text.
void ExpectCanonicalLowerCase(const std::string& id) {
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(id[i], '-') << id;
        } else {
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i])) && !std::isupper(id[i])) << id;
        }
    }
    // Index 14 is the first digit of byte 6, after eight digits, a dash, four digits and a dash;
    // it holds the version.
    EXPECT_EQ(id[14], '4') << id;
}

TEST(UUID, GeneratesDistinctVersion4Texts) {
    const std::string a = UUID::GenerateUUID();
    const std::string b = UUID::GenerateUUID();
    ExpectCanonicalLowerCase(a);
    ExpectCanonicalLowerCase(b);
    EXPECT_NE(a, b);
}

TEST(UUID, UnreadableSourceFallsBackToRandom) {
    Quorvane::testing::TestFolder folder;
    const std::string original = DevicePlatform::GetUuidSourcePath();
    // Two ways to fail: "missing" is never created, so the open fails, and "short" yields 4 bytes
    // where 36 are required.
    for (const std::string& source : {folder / "missing", folder / "short"}) {
        std::ofstream(folder / "short") << "1234";
        DevicePlatform::SetUuidSourcePath(source);
        const std::string a = UUID::GenerateUUID();
        const std::string b = UUID::GenerateUUID();
        ExpectCanonicalLowerCase(a);
        EXPECT_NE(a, "00000000-0000-0000-0000-000000000000");
        EXPECT_NE(a, b);
    }
    // Later tests in this process would otherwise go on using the path inside the test folder.
    DevicePlatform::SetUuidSourcePath(original);
}

TEST(UUID, TextConversions) {
    std::uint8_t upper[16], lower[16];
    ASSERT_EQ(uuid_from_string("A1B2C3D4-0000-4000-8000-00000000000F", upper), 1);
    ASSERT_EQ(uuid_from_string("a1b2c3d4-0000-4000-8000-00000000000f", lower), 1);
    EXPECT_EQ(std::memcmp(upper, lower, 16), 0);
    EXPECT_EQ(upper[0], 0xA1);
    EXPECT_EQ(upper[15], 0x0F);
    EXPECT_EQ(uuid_type(upper), 4);

    std::uint8_t untouched[16];
    // A known fill pattern shows whether a rejected parse wrote anything.
    std::memset(untouched, 0x55, 16);
    // The first text has an underscore at dash position 8; the second fails only at its last
    // character, after 35 valid ones.
    EXPECT_EQ(uuid_from_string("A1B2C3D4_0000-4000-8000-00000000000F", untouched), 0);
    EXPECT_EQ(uuid_from_string("A1B2C3D4-0000-4000-8000-00000000000G", untouched), 0);
    EXPECT_EQ(untouched[0], 0x55) << "a failed parse leaves the output alone";

    // The 37th byte stays zero and ends the string for EXPECT_STREQ, as uuid_to_string writes 36
    // characters.
    char text[37] = {};
    uuid_to_string(upper, text);
    EXPECT_STREQ(text, "a1b2c3d4-0000-4000-8000-00000000000f");

    std::uint8_t nil[16];
    uuid0_generate(nil);
    uuid_to_string(nil, text);
    EXPECT_STREQ(text, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(uuid_type(nil), 0);

    std::uint8_t copy[16];
    uuid_copy(upper, copy);
    EXPECT_EQ(std::memcmp(upper, copy, 16), 0);
}

TEST(UUID, TypeFromVersionAndVariant) {
    struct Case {
        std::uint8_t byte6, byte8;
        int expected;
    };
    // Versions 1, 2 and 5 pass with a zero variant byte. Version 4 needs a high nibble of 8 to 11
    // in byte 8, so 0xB0 passes while 0xC0 (12) and 0x70 (7) fail. Version 6 is unknown, and the
    // last row has version 0 but is not nil.
    const Case cases[] = {{0x10, 0x00, 1}, {0x20, 0x00, 2}, {0x50, 0x00, 5}, {0x40, 0x80, 4},
                          {0x40, 0xB0, 4}, {0x40, 0xC0, -1}, {0x40, 0x70, -1}, {0x60, 0x80, -1},
                          {0x00, 0x01, -1}};
    for (const auto& c : cases) {
        std::uint8_t value[16] = {};
        value[6] = c.byte6;
        value[8] = c.byte8;
        EXPECT_EQ(uuid_type(value), c.expected) << int(c.byte6) << " " << int(c.byte8);
    }
}

TEST(ErrorMsg, JsonForm) {
    Quorvane::error::ErrorMsg message;
    Json::Value value(Json::objectValue);
    ASSERT_TRUE(message.ConvertToJsonValue(value));
    // Json::Value keeps object members sorted by key, which fixes the order in the expected text.
    EXPECT_EQ(Quorvane::utility::JsonToStdString(value), R"({"error_code":0,"error_level":0,"error_msg":""})");

    Json::Value read;
    read["error_level"] = 2;
    read["error_code"] = -5;
    read["error_msg"] = "bad";
    ASSERT_TRUE(message.ConvertFromJsonValue(read));
    EXPECT_EQ(message.error_level, 2);
    EXPECT_EQ(message.error_code, -5);

    read["error_level"] = 300;  // would wrap to 44 in eight bits
    EXPECT_FALSE(message.ConvertFromJsonValue(read));
    // The level from the earlier successful read survives the rejected one.
    EXPECT_EQ(message.error_level, 2);
    read["error_level"] = 1e19;  // integral, but beyond what asInt64() converts
    EXPECT_FALSE(message.ConvertFromJsonValue(read));
    EXPECT_FALSE(message.ConvertFromJsonValue(Json::Value("text")));
}

}  // namespace
