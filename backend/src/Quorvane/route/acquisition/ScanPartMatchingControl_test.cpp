/*
 * Runs part-matching requests through the control and checks the reply, the stored setting and
 * that nothing goes to other sensors. One test covers a main sensor and an assist sensor, the
 * other texts that the model cannot take. The setting lives in a singleton, so the fixture resets
 * it before each test.
 */
#include "Quorvane/route/acquisition/ScanPartMatchingControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::SettingControlScope;

const char* const kMatchingGuid = "2692005D-7A49-4054-BB9A-028B9AD7B9B3";

class ScanPartMatchingControlTest : public ::testing::Test {
protected:
    // The main sensor gets assists A and B on purpose: with none, an empty list of published
    // commands would prove nothing about forwarding.
    ScanPartMatchingControlTest() : scope_("MAIN", {"A", "B"}) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // A default setting is the starting point that the unreadable texts must leave untouched.
        settings.PartMatching = setting::PartMatchingSetting{};
    }

    // The model writes the request text from the values set in the callback, so the test needs no
    // knowledge of the model's JSON layout.
    std::string MatchingRequest(bool enabled, std::int32_t algorithm) {
        const std::string text = scope_.ModelText(scan::ScanCommonGuid::PartMatchingSettingGuid_,
                                                  [&](setting::CoreSettingManager& settings) {
                                                      auto lock = settings.Lock();
                                                      settings.PartMatching.enabled = enabled;
                                                      settings.PartMatching.algorithm = algorithm;
                                                  });
        return SettingControlScope::Request(kMatchingGuid, 21, "ScanPartMatchingCmd",
                                            "part_matching_param_serialize_string", text);
    }
    static setting::PartMatchingSetting StoredMatching() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.PartMatching;
    }
    // Both visitors are led through core alone: one stores the setting there, the other reads it
    // back.
    static void Walk(ControlDriver& driver) {
        driver.Handle<ScanPartMatchingGlobalVekVisitor>([](ScanPartMatchingGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Handle<SendScanPartMatchingResultToFrontend>(
            [](SendScanPartMatchingResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

// The setting is this sensor's alone: on a main sensor with assists as on an
// assist sensor it is stored, nothing is forwarded and the request ends.
TEST_F(ScanPartMatchingControlTest, TheSettingIsStoredAndAnsweredOnEveryKindOfSensor) {
    struct Case {
        const char* what;
        SensorLayoutInfoType layout;
    };
    const Case cases[] = {
        {"main sensor with assists", scope_.Layout()},
        {"assist sensor", testing::SensorLayout(false, "MAIN", {})},
    };
    std::int32_t algorithm = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row asks for a new value, 1 and then 2, so the second row cannot pass on what the
        // first one stored.
        ++algorithm;
        testing::FakePeers peers;
        ControlDriver driver(hub_, c.layout, peers);
        Walk(driver);
        driver.Request(MatchingRequest(true, algorithm));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kMatchingGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        // Compares the whole list, so a linked model added to the reply would fail the test as
        // well as a missing one.
        EXPECT_EQ(SettingControlScope::ReplyModels(reply),
                  std::vector<std::string>{scan::ScanCommonGuid::PartMatchingSettingGuid_});
        EXPECT_TRUE(StoredMatching().enabled);
        EXPECT_EQ(StoredMatching().algorithm, algorithm);
        EXPECT_TRUE(peers.Published().empty());
        clock_.Expire();
    }
}

// A text the model does not read leaves the setting as it was; the request
// ends as any other, with the model as it stands.
TEST_F(ScanPartMatchingControlTest, AnUnreadableTextChangesNothingAndIsAnsweredWithTheModel) {
    // A well-formed text of a different model. The empty callback changes nothing, as only the
    // wrong model guid matters here.
    const std::string triggerText =
        scope_.ModelText(scan::ScanCommonGuid::TriggleSourceGuid_, [](setting::CoreSettingManager&) {});
    // The texts fail at different stages: the first parses but belongs to another model, while the
    // cut-off array is no valid JSON at all.
    for (const std::string& text : {triggerText, std::string("[1, 2"), std::string()}) {
        SCOPED_TRACE(text);
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(SettingControlScope::Request(kMatchingGuid, 21, "ScanPartMatchingCmd",
                                                    "part_matching_param_serialize_string", text));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        // The request counts as answered, not failed, and the reply still carries the
        // part-matching model.
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(SettingControlScope::ReplyModels(reply),
                  std::vector<std::string>{scan::ScanCommonGuid::PartMatchingSettingGuid_});
        // Checked after each text, so a change made by one of them is reported under that text's
        // trace.
        EXPECT_FALSE(StoredMatching().enabled);
        clock_.Expire();
    }
}

}  // namespace
}  // namespace Quorvane::route
