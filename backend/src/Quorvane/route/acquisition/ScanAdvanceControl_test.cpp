/*
 * Checks the laser-line extraction setting from the rules for one record up to the reply and the
 * renewed tool run. The fixture sets up MAIN with the assists A and B, and each control test picks
 * the edited device, sends one request and looks at the stored record, the published messages and
 * the reconstruction. Settings and reconstruction manager are process-wide singletons, so the
 * tests compare with a snapshot or with values of their own choosing.
 */
#include "Quorvane/route/acquisition/ScanAdvanceControl.h"

#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::SettingControlScope;

// Serves for the request and for the expected reply alike.
const char* const kAdvanceGuid = "8ED26D98-EF45-4556-92BF-CFEC2AC311D9";

TEST(AdvanceMaterialRecord, DiffuseMaterialTakesItsDefaultsAndOtherMembersStay) {
    struct Case {
        const char* what;
        command::AdvanceMaterial request;
        std::int32_t threshold, widthMax, selection, widthMin;
    };
    // The request lists the minimum width before the selection, while the expected columns have
    // them the other way round; so 3, 4 on the left appears as 4, 3 on the right.
    const Case cases[] = {
        {"diffuse (type 0) ignores the values", {0, 55, 40, 3, 4}, 10, 128, 0, 1},
        {"custom keeps them", {1, 55, 40, 3, 4}, 55, 40, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old spot values (1, 2, 3 and 5) differ from the expected ones in both cases, so a
        // member that was not overwritten would be noticed.
        setting::AdvanceMaterialSettingRecord before{7, 1, 2, 3, 11, 2.5, 12, 13, 5};
        const auto record = ScanAdvanceGlobalVekVisitor::Applied(before, c.request);
        EXPECT_EQ(record.material, c.request.material_type);
        EXPECT_EQ(record.spotThreshold, c.threshold);
        EXPECT_EQ(record.spotWidthMax, c.widthMax);
        EXPECT_EQ(record.spotSelection, c.selection);
        EXPECT_EQ(record.spotWidthMin, c.widthMin);
        EXPECT_EQ(record.analog, 11);
        EXPECT_DOUBLE_EQ(record.digital, 2.5);
        EXPECT_EQ(record.sensitivity, 12);
        // This threshold is a separate member from spotThreshold and must not take the request's
        // value.
        EXPECT_EQ(record.threshold, 13);
    }
}

class ScanAdvanceControlTest : public ::testing::Test {
protected:
    ScanAdvanceControlTest() : scope_("MAIN", {"A", "B"}) {}
    // The edited device outlives the fixture, and some tests leave it at A or Z.
    ~ScanAdvanceControlTest() override { SettingControlScope::SetEditedDevice("MAIN"); }

    // The fixed widths 60 and 2 and selection 1 differ from the type 0 values 128, 1 and 0, so the
    // stored record tells which way the request went.
    static std::string AdvanceRequest(std::int32_t type, std::int32_t threshold) {
        Json::Value request = testing::DesktopRequest(kAdvanceGuid, 22, "ScanAdvanceCmd", "REQ-A");
        request["material_type"] = type;
        request["spot_threshold"] = threshold;
        request["spot_width_max"] = 60;
        request["spot_width_min"] = 2;
        request["spot_selection"] = 1;
        return utility::JsonToStdString(request);
    }
    // Returns a copy made under the lock, so that the checks can read it afterwards without
    // holding the lock.
    static setting::AdvanceMaterialSettingRecord Stored(const std::string& device) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.AdvanceMaterialSettingTable[device];
    }
    static void Walk(ControlDriver& driver) {
        driver.Handle<ScanAdvanceGlobalVekVisitor>([](ScanAdvanceGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
        });
        driver.Handle<SendScanAdvanceResultToFrontend>(
            [](SendScanAdvanceResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        // The tools themselves need not run; the handler is empty because only the posting of this
        // visitor is checked.
        driver.Handle<ToolReRunVisitor>([](ToolReRunVisitor&) {});
    }
    // The driver keeps the type names of the visitors it met, so finding this name shows that the
    // control asked for a new tool run.
    static bool ToolsRanAgain(const ControlDriver& driver) {
        const std::string rerun = typeid(ToolReRunVisitor).name();
        return std::find(driver.Walk().begin(), driver.Walk().end(), rerun) != driver.Walk().end();
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

TEST_F(ScanAdvanceControlTest, ThisSensorsSettingReachesItsReconstructionAndIsNotForwarded) {
    testing::SimulatedHead head(scope_.Layout());
    SettingControlScope::SetEditedDevice("MAIN");
    testing::FakePeers peers;
    peers.AddAssist("A");
    peers.AddAssist("B");
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(AdvanceRequest(1, 42));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kAdvanceGuid);
    EXPECT_EQ(SettingControlScope::ReplyModels(reply),
              std::vector<std::string>{scan::ScanCommonGuid::SensorAdvancedGuid_});
    EXPECT_EQ(Stored("MAIN").spotThreshold, 42);
    // The third element is the spot selection. The request's 1 arriving here shows that the custom
    // values passed through unchanged, as type 0 would have given 0.
    EXPECT_EQ(std::get<2>(scan::ReConstructionLightLineManager::Instance().GetAdvanceMaterialSetting()), 1)
        << "the custom material's spot selection";
    // Both assists are there to receive something, so silence means the control chose not to
    // forward.
    EXPECT_TRUE(peers.Published().empty());
    EXPECT_TRUE(ToolsRanAgain(driver));
}

// Without its calibration file the head builds no reconstruction: the
// setting is stored and answered all the same.
TEST_F(ScanAdvanceControlTest, AHeadWithoutCalibrationStoresTheSettingAndAnswers) {
    testing::SimulatedHead head(scope_.Layout(), "Q2205-tx48-arm_rebuild", false);
    // Makes sure the case is the intended one; with a ready reconstruction the test would pass
    // without touching the branch that skips it.
    ASSERT_FALSE(head.Reconstruction().IsReconstructionReady());
    SettingControlScope::SetEditedDevice("MAIN");
    testing::FakePeers peers;
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(AdvanceRequest(1, 37));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(Stored("MAIN").spotThreshold, 37);
}

TEST_F(ScanAdvanceControlTest, AnAssistsSettingGoesToThatAssistAloneAndOnlyItsAnswerCounts) {
    testing::SimulatedHead head(scope_.Layout());
    SettingControlScope::SetEditedDevice("A");
    // Taken before the request, because the manager may still hold values from an earlier test.
    const auto reconBefore = scan::ReConstructionLightLineManager::Instance().GetAdvanceMaterialSetting();
    testing::FakePeers peers;
    peers.AddAssist("B");  // only B answers at first
    peers.SetMaster(false);
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(AdvanceRequest(0, 42));
    // Waits for the forward itself, so that the check for no reply covers the time in which B has
    // had its chance to answer.
    ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty()) << "B's answer does not count";
    ASSERT_EQ(peers.Published().size(), 1u);
    const Json::Value& forwarded = peers.Published()[0];
    EXPECT_EQ(forwarded["guid"].asString(), "92580108-1BA5-42D1-8E2A-96C51F2A862D");
    EXPECT_EQ(forwarded["device_id"].asString(), "A");
    // Right sensor, wrong guid: the suffix makes it an answer to some other forward, which must
    // leave the wait open.
    driver.Deliver(testing::FakePeers::Text(
        testing::FakePeers::AnswerText("A", forwarded["run_time_guid"].asString() + "-OLD", "")));
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty()) << "an answer to another request does not count";
    // Only sensor and guid together end the wait. The guid is read from the forwarded message, as
    // the control makes a new one for each forward.
    driver.Deliver(testing::FakePeers::Text(
        testing::FakePeers::AnswerText("A", forwarded["run_time_guid"].asString(), "")));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    // The request asked for type 0 with threshold 42 and widths 2 to 60; the record for A holds
    // the fixed values 10 and 1 to 128 instead.
    const auto stored = Stored("A");
    EXPECT_EQ(stored.spotThreshold, 10);
    EXPECT_EQ(stored.spotWidthMax, 128);
    EXPECT_EQ(stored.spotWidthMin, 1);
    // Storing A's setting must leave this sensor's own extraction as it was.
    EXPECT_EQ(scan::ReConstructionLightLineManager::Instance().GetAdvanceMaterialSetting(), reconBefore);
}

TEST_F(ScanAdvanceControlTest, ASensorOutsideTheLayoutIsStoredButAnsweredWithAnError) {
    testing::SimulatedHead head(scope_.Layout());
    // Z is neither this sensor nor one of the assists, so the control wants to forward but finds
    // no receiver in the layout.
    SettingControlScope::SetEditedDevice("Z");
    testing::FakePeers peers;
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(AdvanceRequest(1, 30));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    // The error comes without any wait running out, since the layout is checked before anything is
    // sent.
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_TRUE(peers.Published().empty());
    // A failed request does not get as far as the step that posts the tool run.
    EXPECT_FALSE(ToolsRanAgain(driver));
}

}  // namespace
}  // namespace Quorvane::route
