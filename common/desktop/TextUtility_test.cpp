/*
 * Pins down the results of the text helpers with tables of good and bad input, and with round
 * trips for JSON. The GUID tests check the form of the text and look for duplicates within a
 * thread and across two. Many cases fix what happens at the edges, such as empty texts, missing
 * parts and values of the wrong type, which callers may depend on.
 */
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <Eigen/Core>
#include <QString>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::utility {
namespace {

TEST(DesktopTextUtility, VersionComparisonCountsOnlyTheCommonParts) {
    struct Case {
        const char* a;
        const char* b;
        bool notLower;
    };
    for (const Case& c :
         {Case{"2.6.0.1", "2.6.0.1", true}, Case{"2.6", "2.6.0.9", true}, Case{"2.5.9", "2.6", false},
          Case{"", "1", false}, Case{"1", "", false}, Case{"..", "1", false}, Case{"2..7.", ".2.6", true},
          Case{"2.10", "2.9", true}, Case{"2.x", "2.0", true}, Case{"2.x", "2.1", false},
          Case{"2.6.0.1.20250827", "2.6.0.1.20250828", false}}) {
        EXPECT_EQ(IsVersionNotLower(c.a, c.b), c.notLower) << c.a << " against " << c.b;
    }
}

TEST(DesktopTextUtility, JoinWithDotsLeavesOutAnEmptyThirdPart) {
    EXPECT_EQ(JoinWithDots("2.6.0.1", "41915", ""), "2.6.0.1.41915");
    EXPECT_EQ(JoinWithDots("2.6.0.1", "41915", "20250827"), "2.6.0.1.41915.20250827");
    // The first dot is written whatever the parts hold; only an empty third part drops its own
    // dot.
    EXPECT_EQ(JoinWithDots("", "", ""), ".");
}

TEST(DesktopTextUtility, SubnetMasks) {
    // Covers a partial octet in first, third and last place, as well as masks made of 255 and 0
    // alone.
    for (const char* good :
         {"255.255.255.0", "255.255.128.0", "128.0.0.0", "255.0.0.0", "255.255.255.254", "255.255.255.0.7"}) {
        EXPECT_TRUE(IsValidSubnetMask(good)) << good;
    }
    for (const char* bad : {"255.255.255.255", "0.0.0.0", "255.0.255.0", "255.128.128.0", "255.255.255",
                            "255.255.255.x", "255.255.255.1", "", "256.0.0.0"}) {
        EXPECT_FALSE(IsValidSubnetMask(bad)) << bad;
    }
}

TEST(DesktopTextUtility, Ipv4ToUInt32ReadsFourOctetsOfZeroTo255) {
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    for (const Case& c :
         {Case{"192.168.1.10", 0xC0A8010Au}, Case{"0.0.0.0", 0u}, Case{"255.255.255.255", 0xFFFFFFFFu},
          Case{"1.2.3", 0u}, Case{"300.1.1.1", 0u}, Case{"1.2.3.256", 0u}, Case{"-1.2.3.4", 0u},
          Case{"a.b.c.d", 0u}, Case{"", 0u}, Case{"10.0.0.1x", 0x0A000001u}}) {
        EXPECT_EQ(Ipv4ToUInt32(c.text), c.value) << c.text;
    }
}

TEST(DesktopTextUtility, HostInSubnetExcludesNetworkAndBroadcast) {
    EXPECT_TRUE(IsHostInSubnet("192.168.1.10", "192.168.1.1", "255.255.255.0"));
    EXPECT_FALSE(IsHostInSubnet("192.168.1.0", "192.168.1.1", "255.255.255.0"));
    EXPECT_FALSE(IsHostInSubnet("192.168.1.255", "192.168.1.1", "255.255.255.0"));
    EXPECT_FALSE(IsHostInSubnet("192.168.2.10", "192.168.1.1", "255.255.255.0"));
}

TEST(DesktopTextUtility, JsonTextsOfTheDesktopAreIndentedWithThreeSpaces) {
    Json::Value value;
    value["guid"] = "G";
    // Compares the whole text, so the spaces around the colon and the missing final line break are
    // fixed as well.
    EXPECT_EQ(desktop::JsonToStdString(value), "{\n   \"guid\" : \"G\"\n}");

    // A failed parse still returns a pointer that is not null, next to the false flag.
    const auto [ok, parsed] = StdStringToJson("{");
    EXPECT_FALSE(ok);
    ASSERT_NE(parsed, nullptr);
    // The indented text must read back through the shared parser with the same content.
    const auto [good, read] = StdStringToJson(desktop::JsonToStdString(value));
    ASSERT_TRUE(good);
    EXPECT_EQ((*read)["guid"].asString(), "G");
}

TEST(DesktopTextUtility, CommandGuidsOfAnyValueNeverThrow) {
    Json::Value value;
    value["guid"] = "G";
    value["run_time_guid"] = "r";
    auto guids = GetCommandGuidsFromJson(value);
    EXPECT_EQ(guids.guid, "G");
    EXPECT_EQ(guids.run_time_guid, "r");
    // An object and a number under the two keys must read as empty instead of being converted or
    // throwing.
    value["run_time_guid"] = Json::Value(Json::objectValue);
    value["guid"] = 7;
    guids = GetCommandGuidsFromJson(value);
    EXPECT_EQ(guids.guid, "");
    EXPECT_EQ(guids.run_time_guid, "");
    // A text and an array have no named members at all, so these cases exercise the check made
    // before the lookup.
    EXPECT_EQ(GetCommandGuidsFromJson(Json::Value("text")).guid, "");
    EXPECT_EQ(GetCommandGuidsFromJson(Json::Value(Json::arrayValue)).run_time_guid, "");
}

TEST(DesktopTextUtility, GuidStringsAreFreshLowerCaseWithoutBraces) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = CreateGuidString();
        ASSERT_EQ(guid.size(), 36u);
        // The hyphens split the text into groups of 8, 4, 4, 4 and 12 characters.
        for (std::size_t at = 0; at < guid.size(); ++at) {
            const char c = guid[at];
            if (at == 8 || at == 13 || at == 18 || at == 23) {
                EXPECT_EQ(c, '-') << guid;
            } else {
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << guid;
            }
        }
        // A random UUID: version 4, the standard's variant.
        EXPECT_EQ(guid[14], '4') << guid;
        // The variant fixes the top two bits as 10, which leaves 8, 9, a or b as the first
        // character of the fourth group.
        EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
        seen.insert(guid);
    }
    // A set drops duplicates, so 50 entries mean that no identifier came twice.
    EXPECT_EQ(seen.size(), 50u);
}

// Fresh on every thread too: two threads' identifiers never meet.
TEST(DesktopTextUtility, GuidStringsOfTwoThreadsDiffer) {
    // Each thread fills its own vector, so no lock is needed while both run.
    std::vector<std::string> first, second;
    std::thread one([&] {
        for (int i = 0; i < 200; ++i) {
            first.push_back(CreateGuidString());
        }
    });
    std::thread two([&] {
        for (int i = 0; i < 200; ++i) {
            second.push_back(CreateGuidString());
        }
    });
    // Both threads must have ended before their vectors are read below.
    one.join();
    two.join();
    std::set<std::string> seen(first.begin(), first.end());
    seen.insert(second.begin(), second.end());
    // 200 from each thread; a smaller count would mean a repeat within one thread or between the
    // two.
    EXPECT_EQ(seen.size(), 400u);
}

TEST(DesktopTextUtility, Vector3fNeedsExactlyThreeNumbers) {
    Eigen::Vector3f target(9, 9, 9);
    Json::Value three(Json::arrayValue);
    // Mixes fractions with a whole number, since either kind must be accepted. These values fit a
    // float exactly, so the comparison needs no tolerance.
    three.append(1.5);
    three.append(2);
    three.append(-3.25);
    ASSERT_TRUE(EigenVector3fFromJsonArray(target, three));
    EXPECT_EQ(target, Eigen::Vector3f(1.5f, 2.f, -3.25f));
    Json::Value two(Json::arrayValue);
    two.append(1);
    two.append(2);
    Json::Value withText = three;
    withText[1] = "x";
    // One case each for a wrong length, a wrong element type, a plain number and null. In withText
    // the first element is valid, so it also proves that a partial read does not reach the target.
    for (const Json::Value& bad : {two, withText, Json::Value(3), Json::Value()}) {
        Eigen::Vector3f untouched(7, 7, 7);
        EXPECT_FALSE(EigenVector3fFromJsonArray(untouched, bad));
        EXPECT_EQ(untouched, Eigen::Vector3f(7, 7, 7));
    }
}

}  // namespace
}  // namespace Quorvane::utility
