#include "Quorvane/route/acquisition/LaserSetupControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;
using testing::SettingControlScope;

const char* const kLaserRequestGuid = "415AE51A-96CA-4137-B71E-3F375525C869";
const char* const kLaserForAssistGuid = "0F4D2DBE-0552-48DD-AE07-0B9232B08E01";

class LaserSetupControlTest : public ::testing::Test {
protected:
    explicit LaserSetupControlTest(std::initializer_list<const char*> assists = {})
        : scope_("MAIN", assists) {}
    ~LaserSetupControlTest() override { SettingControlScope::SetEditedDevice("MAIN"); }

    std::string LaserRequest(std::int32_t mode, float power,
                             const std::string& modelGuid = scan::ScanCommonGuid::laserParamGuid_) {
        const std::string text = scope_.ModelText(modelGuid, [&](setting::CoreSettingManager& settings) {
            auto lock = settings.Lock();
            auto& record = settings.LaserSettingTable[settings.ActiveDevice()];
            record.laserMode = mode;
            record.laserPower = power;
        });
        return SettingControlScope::Request(kLaserRequestGuid, 46, "LaserSetupCmd",
                                            "laser_param_serialize_string", text);
    }
    void Walk(ControlDriver& driver) {
        driver.Handle<LaserSetupToGlobalVekVisitor>([](LaserSetupToGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kCoreAndReconstruction);
        });
        driver.Handle<SendLaserSetupVekResultToFrontend>([](SendLaserSetupVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
    }
    static std::vector<Json::Value> LaserForwards(const FakePeers& peers) {
        return peers.PublishedOf(kLaserForAssistGuid);
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

TEST_F(LaserSetupControlTest, AloneTheCameraTakesModeAndPowerAndNothingIsForwarded) {
    // The power goes to the camera as the model holds it.
    for (const float power : {62.5f, 150.0f}) {
        SCOPED_TRACE(power);
        testing::SimulatedHead head(scope_.Layout());
        ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
        Walk(driver);
        driver.Request(LaserRequest(2, power));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kLaserRequestGuid);
        EXPECT_EQ(SettingControlScope::ReplyModels(reply),
                  std::vector<std::string>{scan::ScanCommonGuid::laserParamGuid_});
        EXPECT_EQ(head.Camera().laser_mode, 2);
        EXPECT_FLOAT_EQ(head.Camera().laser_power, power);
        EXPECT_TRUE(scope_.Peers().Published().empty());
        EXPECT_EQ(driver.OpenBatches(), 0);
    }
}

TEST_F(LaserSetupControlTest, AnotherModelsTextLeavesTheLaserAsItIs) {
    // The laser model takes nothing from it; the camera is given the laser
    // model's values as they stand, not the ones the other text was made with.
    testing::SimulatedHead head(scope_.Layout());
    ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
    Walk(driver);
    driver.Request(LaserRequest(2, 62.5f, scan::ScanCommonGuid::HDRParameterGuid_));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    const auto& record = settings.LaserSettingTable[settings.ActiveDevice()];
    EXPECT_NE(record.laserMode, 2);
    EXPECT_EQ(head.Camera().laser_mode, record.laserMode);
    EXPECT_FLOAT_EQ(head.Camera().laser_power, record.laserPower);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

class LaserSetupWithAssistsTest : public LaserSetupControlTest {
protected:
    LaserSetupWithAssistsTest() : LaserSetupControlTest({"A", "B"}) {}
};

TEST_F(LaserSetupWithAssistsTest, EveryAssistTakesTheValuesUnderAFreshGuidAndAllAnswersEndTheRequest) {
    struct Case {
        const char* what;
        PeerBehaviour a;
        PeerBehaviour b;
        bool answered;
    };
    const Case cases[] = {
        {"both answer", PeerBehaviour::Answer, PeerBehaviour::Answer, true},
        {"A answers twice, B stays silent", PeerBehaviour::Twice, PeerBehaviour::Silent, false},
        {"B answers another exchange", PeerBehaviour::Answer, PeerBehaviour::ForeignGuid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.Script("A", c.a);
        peers.Script("B", c.b);
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(LaserRequest(1, 62.5f));
        std::string firstGuid;
        ASSERT_TRUE(driver.RunUntil([&] {
            if (firstGuid.empty() && driver.State().CurrentControl()) {
                firstGuid = std::dynamic_pointer_cast<CommonControlBase>(driver.State().CurrentControl())
                                ->GetCorrelationGuid();
            }
            return !LaserForwards(peers).empty();
        }));
        if (!c.answered) {
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty()) << "the request waits for every assist";
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.answered) << driver.Replies()[0];
        const std::vector<Json::Value> forwards = LaserForwards(peers);
        ASSERT_EQ(forwards.size(), 1u);
        EXPECT_NE(forwards[0]["run_time_guid"].asString(), firstGuid);
        EXPECT_EQ(forwards[0]["laser_mode"].asUInt(), 1u);
        EXPECT_DOUBLE_EQ(forwards[0]["laser_power"].asDouble(), 62.5);
        EXPECT_EQ(head.Camera().laser_mode, 1);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// Editing an assist's laser: this sensor's camera and every assist take
// that device's mode and power.
TEST_F(LaserSetupWithAssistsTest, AnAssistsValuesReachThisSensorsLaserAndEveryAssist) {
    testing::SimulatedHead head(scope_.Layout());
    SettingControlScope::SetEditedDevice("A");
    ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
    Walk(driver);
    driver.Request(LaserRequest(3, 40.0f));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(head.Camera().laser_mode, 3);
    const std::vector<Json::Value> forwards = LaserForwards(scope_.Peers());
    ASSERT_EQ(forwards.size(), 1u);
    EXPECT_EQ(forwards[0]["laser_mode"].asUInt(), 3u);
    EXPECT_DOUBLE_EQ(forwards[0]["laser_power"].asDouble(), 40.0);
    EXPECT_EQ(forwards[0]["active_device_id"].asString(), "") << "every assist takes the values";
}

}  // namespace
}  // namespace Quorvane::route
