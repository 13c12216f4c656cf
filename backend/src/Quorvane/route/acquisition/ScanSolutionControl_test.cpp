/*
 * Drives the point-spacing control from a JSON request to its reply, against simulated modules and
 * fake peers. The fixture seeds each device at 0.05, and Walk registers handlers that carry the
 * two posted visitors through their modules, so it has to be called before the request is made.
 * The tests then compare the reply, the stored spacings, the generator's rebuild count and the
 * commands published to other sensors. A derived fixture adds two assist sensors for the
 * forwarding cases.
 */
#include "Quorvane/route/acquisition/ScanSolutionControl.h"

#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::SettingControlScope;

const char* const kSolutionGuid = "67D76724-9620-47F3-BC60-C6076DCDEFD9";

// The four refused values cover both halves of the check: zero and the negative fail the sign
// test, infinity fails only the finite test, and NaN fails both.
TEST(ScanSolutionSpacing, OnlyPositiveFiniteSpacingsAreUsable) {
    EXPECT_TRUE(ScanSolutionGlobalVekVisitor::UsableSpacing(0.1f));
    for (float refused :
         {0.0f, -0.05f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(ScanSolutionGlobalVekVisitor::UsableSpacing(refused)) << refused;
    }
}

class ScanSolutionControlTest : public ::testing::Test {
protected:
    explicit ScanSolutionControlTest(std::initializer_list<const char*> assists = {})
        : scope_("MAIN", assists) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // The control changes only devices that already have an entry, so the main sensor and each
        // assist get one here. The 0.05 start differs from the values the tests request, which
        // makes a change visible.
        settings.PointSpacingTable["MAIN"].spacing = 0.05;
        for (const char* id : assists) {
            settings.PointSpacingTable[id].spacing = 0.05;
        }
    }

    static std::string SolutionRequest(float solution) {
        Json::Value request = testing::DesktopRequest(kSolutionGuid, 23, "ScanSolutionCmd", "REQ-S");
        request["solution"] = solution;
        return utility::JsonToStdString(request);
    }
    static std::map<std::string, double> StoredSpacings() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // Returns a copy taken under the lock, so the expectations can run without holding the
        // settings.
        std::map<std::string, double> spacings;
        for (const auto& [device, spacing] : settings.PointSpacingTable) {
            spacings[device] = spacing.spacing;
        }
        return spacings;
    }
    static void Walk(ControlDriver& driver) {
        driver.Handle<ScanSolutionGlobalVekVisitor>([](ScanSolutionGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSettingWalkModules);
        });
        // The reply visitor does its work in the core module alone, so it is walked there and not
        // through the whole setting walk.
        driver.Handle<SendScanSolutionResultToFrontend>([](SendScanSolutionResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

TEST_F(ScanSolutionControlTest, EverySpacingReconstructionAndGeneratorTakeTheSolution) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout(), true);
    // Starts away from the requested 0.125, so the first round has a real change to make.
    PointCloudGenModule::Instance().x_spacing_ = 0.05;
    // The same spacing twice: the second leaves the generator's geometry alone.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        // 0.125 is a power of two and survives the widening from float to double exactly, which is
        // why the checks below can compare as doubles.
        driver.Request(SolutionRequest(0.125f));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kSolutionGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-S");
        Json::Value result;
        ASSERT_TRUE(utility::ParseJsonText(reply["parameter_serialize_string"].asString(), result)) << reply;
        ASSERT_EQ(result["models"].size(), 1u) << result;
        EXPECT_EQ(result["models"][0]["guid"].asString(), scan::ScanCommonGuid::SensorPointSpacing_);
        for (const auto& [device, spacing] : StoredSpacings()) {
            EXPECT_DOUBLE_EQ(spacing, 0.125) << device;
        }
        // The control passes over a reconstruction that is not ready, so its spacing is checked
        // only under the same condition.
        if (head.Reconstruction().IsReconstructionReady()) {
            EXPECT_DOUBLE_EQ(scan::ReConstructionLightLineManager::Instance().scan_solution_, 0.125);
        }
        EXPECT_DOUBLE_EQ(PointCloudGenModule::Instance().x_spacing_, 0.125);
        // The count is 1 in both rounds, because the generator outlives the loop body: round 0
        // moves 0.05 to 0.125 and rebuilds, round 1 finds 0.125 already set and adds nothing.
        EXPECT_EQ(PointCloudGenModule::Instance().RebuildCount(), 1u);
        // This layout has no assist sensors, so nothing is forwarded.
        EXPECT_TRUE(peers.Published().empty());
        clock_.Expire();
    }
}

TEST_F(ScanSolutionControlTest, AnUnusableSpacingChangesNothingAndEndsWithAnError) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
    Walk(driver);
    // Zero is refused in the core step before the table is written, so MAIN keeps 0.05 and the
    // generator does not rebuild.
    driver.Request(SolutionRequest(0.0f));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_DOUBLE_EQ(StoredSpacings()["MAIN"], 0.05);
    EXPECT_EQ(PointCloudGenModule::Instance().RebuildCount(), 0u);
}

class ScanSolutionLayoutTest : public ScanSolutionControlTest {
protected:
    ScanSolutionLayoutTest() : ScanSolutionControlTest({"A", "B"}) {}
};

// In the first case B's duplicate answer must not produce a second reply. In the other, B's answer
// carries a GUID that was not asked for, so the control goes on waiting until the clock expires
// and then reports an error.
TEST_F(ScanSolutionLayoutTest, EveryAssistTakesTheSpacingAndAForeignAnswerDoesNotCount) {
    struct Case {
        const char* what;
        testing::PeerBehaviour b;
        bool answered;
    };
    const Case cases[] = {
        {"both answer, B twice", testing::PeerBehaviour::Twice, true},
        {"B answers under another GUID", testing::PeerBehaviour::ForeignGuid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        testing::PointCloudGenScope generator(scope_.Layout());
        testing::FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.SetMaster(false);
        peers.Script("B", c.b);
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(SolutionRequest(0.08f));
        // Waits for the forwarded command and not for a reply, since in the foreign-GUID case no
        // reply comes before the timeout.
        ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
        driver.Settle();
        if (!c.answered) {
            // Having no reply at this point shows that the foreign answer was not counted;
            // expiring the clock then ends the wait.
            EXPECT_TRUE(driver.Replies().empty());
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.Replies().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.answered) << driver.Replies()[0];
        // Two assists still mean one published command, which both of them answer.
        ASSERT_EQ(peers.Published().size(), 1u);
        const Json::Value& forwarded = peers.Published()[0];
        EXPECT_EQ(forwarded["guid"].asString(), "27698CA1-5D37-47F1-9419-C1587B529624");
        // 0.08 has no exact binary form, so it is compared with float tolerance, unlike 0.125
        // above.
        EXPECT_FLOAT_EQ(forwarded["solution"].asFloat(), 0.08f);
        // The correlation GUID is new for each forward, so the test can only require that there is
        // one.
        EXPECT_FALSE(forwarded["run_time_guid"].asString().empty());
        clock_.Expire();
    }
}

}  // namespace
}  // namespace Quorvane::route
