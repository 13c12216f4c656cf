/*
 * Feeds hand-built JSON announcements to the list and passes in the time points, so ageing is
 * checked without sleeping. The helper's defaults describe a sensor that is accepted by a list
 * made for the same version, and a test overrides just the field it is about.
 */
#include "AnnouncedSensorList.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Outcome = AnnouncedSensorList::Outcome;
using namespace std::chrono_literals;

// syncFinish goes in without quotes, so a caller can pass any JSON value, such as an array.
std::string Announcement(const std::string& id, const std::string& ip, const std::string& syncFinish = "true",
                         const std::string& kind = "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C",
                         const std::string& version = "2.6.0.1") {
    return "{\"version\":\"" + version + "\",\"identify\":\"" + kind +
           "\",\"job_sync_finish\":" + syncFinish + ",\"device_id\":\"" + id + "\",\"host_ip_address\":\"" +
           ip + "\"}";
}

TEST(AnnouncedSensorListTest, ListsMainSensorsInOrderOfFirstSighting) {
    AnnouncedSensorList list("2.6.0.1");
    const auto start = AnnouncedSensorList::Clock::now();
    EXPECT_EQ(list.Accept(Announcement("B", "10.0.0.2"), start), Outcome::Added);
    EXPECT_EQ(list.Accept(Announcement("A", "10.0.0.1"), start), Outcome::Added);
    EXPECT_EQ(list.Accept(Announcement("B", "10.0.0.9"), start + 1s), Outcome::Refreshed);
    const std::vector<std::pair<std::string, std::string>> expected{{"B", "10.0.0.2"}, {"A", "10.0.0.1"}};
    EXPECT_EQ(list.Devices(), expected);
}

TEST(AnnouncedSensorListTest, OtherKindsVersionsAndUnfinishedSensorsAreIgnored) {
    AnnouncedSensorList list("2.6.0.1");
    const auto now = AnnouncedSensorList::Clock::now();
    EXPECT_EQ(list.Accept(Announcement("A", "ip", "false"), now), Outcome::Ignored);
    EXPECT_EQ(list.Accept(Announcement("A", "ip", "true", "OTHER"), now), Outcome::Ignored);
    EXPECT_EQ(
        list.Accept(Announcement("A", "ip", "true", "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C", "2.6.0.2"), now),
        Outcome::Ignored);
    // An array is neither a boolean nor a number, so the flag reads as false.
    EXPECT_EQ(list.Accept(Announcement("A", "ip", "[1]"), now), Outcome::Ignored);
    EXPECT_EQ(list.Accept("not json", now), Outcome::Malformed);
    EXPECT_EQ(list.Accept("[1,2]", now), Outcome::Malformed);
    // Extreme nesting must come back as an ordinary Malformed result, not as an exception or an
    // exhausted stack.
    EXPECT_EQ(list.Accept(std::string(100000, '['), now), Outcome::Malformed);
    EXPECT_TRUE(list.Devices().empty());
}

TEST(AnnouncedSensorListTest, EntriesGoFiveSecondsAfterTheyWereLastSeen) {
    AnnouncedSensorList list("2.6.0.1");
    const auto start = AnnouncedSensorList::Clock::now();
    list.Accept(Announcement("A", "ip"), start);
    EXPECT_FALSE(list.RemoveStale(start + 4900ms));
    EXPECT_TRUE(list.RemoveStale(start + 5000ms));
    EXPECT_TRUE(list.Devices().empty());
}

}  // namespace
}  // namespace velnor
