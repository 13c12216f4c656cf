/*
 * Checks the part-detection setting first as a bare rule and then as whole requests run through
 * the control. A ControlDriver takes the request, Walk leads the posted visitors through the
 * modules, and the tests compare the reply, the stored settings, the generator and the simulated
 * camera. The settings and the generator are singletons shared by the tests, so the fixture puts
 * the settings it depends on into a known state first. The last fixture adds two assist sensors to
 * cover forwarding.
 */
#include "Quorvane/route/acquisition/ScanPartDetectionControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::SettingControlScope;

const char* const kPartGuid = "FAC872FA-D6CC-4402-8DCA-AB7B1066F08F";

// Mode 0 is tried with the request off at both spacings, so only the mode can turn detection on
// there. The rows with other modes show that both the spacing and the request are needed.
TEST(PartDetectionEnable, FollowsUniformSpacingAndTheGenerationMode) {
    struct Case {
        const char* what;
        bool requested;
        bool uniform;
        std::int32_t mode;
        bool enabled;
    };
    const Case cases[] = {
        {"no uniform spacing, fixed length: off although asked", true, false, 1, false},
        {"no uniform spacing, parts: on although not asked", false, false, 0, true},
        {"uniform spacing keeps what is asked: on", true, true, 2, true},
        {"uniform spacing keeps what is asked: off", false, true, 2, false},
        {"uniform spacing, parts: always on", false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PartDetectionVekVisitor::ReconciledEnable(c.requested, c.uniform, c.mode), c.enabled);
    }
}

class ScanPartDetectionControlTest : public ::testing::Test {
protected:
    explicit ScanPartDetectionControlTest(std::initializer_list<const char*> assists = {})
        : scope_("MAIN", assists) {
        // Uniform spacing, mode 1 and detection off: from here a request for on is kept as asked,
        // since ReconciledEnable(true, true, 1) is true.
        SetPartSettings(1, 1, false);
    }

    // The text is produced by the model itself rather than written by hand, so the test does not
    // depend on the model's JSON layout. The callback sets the enable flag in slot 0 and the
    // maximum length in slot 9, the two values checked later.
    std::string PartRequest(bool enable, float maxLength,
                            const std::string& modelGuid = scan::ScanCommonGuid::PartDetectionGuid_) {
        const std::string text = scope_.ModelText(modelGuid, [&](setting::CoreSettingManager& settings) {
            auto lock = settings.Lock();
            std::get<0>(settings.PartDetection) = enable;
            std::get<9>(settings.PartDetection) = maxLength;
        });
        return SettingControlScope::Request(kPartGuid, 41, "ScanPartDetectionCmd",
                                            "parameter_serialize_string", text);
    }
    // Sets the inputs ReconciledEnable works from. The defaults go in before the flag, as they
    // would overwrite it otherwise, and they also clear a length left by an earlier row.
    static void SetPartSettings(std::int32_t sampleMethod, std::int32_t mode, bool enabled) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ScanModel = 2;
        settings.SampleMethod = sampleMethod;
        settings.SurfaceGen.mode = mode;
        settings.TriggerSource.source.triggerSource = 1;
        settings.PartDetection = setting::DefaultPartDetectionSetting();
        std::get<0>(settings.PartDetection) = enabled;
    }
    // Returns a copy made under the lock, so callers can compare it without holding the lock.
    static setting::PartDetectionSetting StoredParts() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.PartDetection;
    }
    // The applying visitor is led through the whole module list, while the reply visitor needs
    // core alone because it only reads the stored model.
    void Walk(ControlDriver& driver) {
        driver.Handle<PartDetectionVekVisitor>([](PartDetectionVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSettingWalkModules);
        });
        driver.Handle<SendScanPartDetectionResultToFrontend>(
            [](SendScanPartDetectionResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }
    // The enable flag of the part-detection model in a reply.
    static bool RepliedEnable(const Json::Value& reply) {
        Json::Value result;
        utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), result);
        for (const Json::Value& model : result["models"]) {
            if (model["guid"].asString() == scan::ScanCommonGuid::PartDetectionGuid_) {
                auto parsed = scan::ScanParameterManager::CreateParameterModel(model["guid"].asString(), "");
                auto& settings = setting::CoreSettingManager::Instance();
                const auto kept = StoredParts();
                parsed->ConvertJsonToParameter(model);
                parsed->UpdateParameterToSetting();
                const bool enable = std::get<0>(StoredParts());
                // Taken only after StoredParts has returned, since that method takes the same lock
                // itself.
                auto lock = settings.Lock();
                settings.PartDetection = kept;
                return enable;
            }
        }
        // ADD_FAILURE records the failure and carries on, which suits a method that returns a
        // value; the fatal assertions work only in functions returning void.
        ADD_FAILURE() << "no part-detection model in " << reply;
        return false;
    }

    // Members are destroyed in reverse order of declaration, so the hub and the clock outlive the
    // settings scope.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

TEST_F(ScanPartDetectionControlTest, TheSettingReachesCameraAndGeneratorAsReconciled) {
    struct Case {
        const char* what;
        std::int32_t sampleMethod;
        std::int32_t mode;
        bool requested;
        bool enabled;
    };
    const Case cases[] = {
        {"no uniform spacing, fixed length", 0, 1, true, false},
        {"no uniform spacing, parts", 0, 0, false, true},
        {"uniform spacing keeps the request", 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        testing::PointCloudGenScope generator(scope_.Layout());
        // The stored flag starts as the opposite of the request. In the first row it starts off,
        // the text asks for on, and sample method 0 with mode 1 turns it off again; in the third
        // row only a request that was really applied gives on.
        SetPartSettings(c.sampleMethod, c.mode, !c.requested);
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(PartRequest(c.requested, 33.0f));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();

        // One request must give exactly one reply, counted after the driver has settled.
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kPartGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        const auto models = SettingControlScope::ReplyModels(reply);
        ASSERT_FALSE(models.empty());
        EXPECT_EQ(models[0], scan::ScanCommonGuid::PartDetectionGuid_);
        // The same reconciled flag must show up in the reply, in the core settings and in the
        // generator. The length of 33 shows that the rest of the request reaches the generator
        // unchanged by the reconciliation.
        EXPECT_EQ(RepliedEnable(reply), c.enabled);
        EXPECT_EQ(std::get<0>(StoredParts()), c.enabled);
        EXPECT_EQ(std::get<0>(PointCloudGenModule::Instance().GetPartDetectionInfo()), c.enabled);
        EXPECT_FLOAT_EQ(std::get<9>(PointCloudGenModule::Instance().GetPartDetectionInfo()), 33.0f);
        // Without a master-driven trigger the spacing is set once per request. This layout has no
        // assist sensors, so nothing may be published.
        EXPECT_EQ(head.Camera().trigger_space_calls, 1);
        EXPECT_TRUE(peers.Published().empty());
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// Both rows expect no trigger spacing call, but for different reasons: in the first the
// reconstruction step skips it, in the second the walk stops in core and never gets that far.
TEST_F(ScanPartDetectionControlTest, AMasterDrivenTriggerOrAnUnreadableRequestLeavesTheCameraAlone) {
    struct Case {
        const char* what;
        bool master;
        bool readable;
    };
    const Case cases[] = {{"master-driven trigger", true, true}, {"text that is no JSON", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        testing::PointCloudGenScope generator(scope_.Layout());
        {
            auto& camera = setting::CoreSettingManager::Instance();
            auto lock = camera.Lock();
            // Written in both rows, so the unreadable request runs with the master off and its
            // missing camera call cannot come from the master branch.
            camera.MultiSensorMaster = c.master;
        }
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(c.readable
                           ? PartRequest(true, 12.0f)
                           : SettingControlScope::Request(kPartGuid, 41, "ScanPartDetectionCmd",
                                                          "parameter_serialize_string", "{\"guid\": "));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        // A reply comes in either case; only the unreadable text makes it a failed one.
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.readable) << driver.Replies()[0];
        EXPECT_EQ(head.Camera().trigger_space_calls, 0);
        // Detection reaches the segmentation; the buffers stay as they are.
        EXPECT_EQ(PointCloudGenModule::Instance().GetPartDetectParam().enabled, c.readable);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// The same fixture on a main sensor with assists A and B, which makes the control forward after
// its local work.
class ScanPartDetectionLayoutTest : public ScanPartDetectionControlTest {
protected:
    ScanPartDetectionLayoutTest() : ScanPartDetectionControlTest({"A", "B"}) {}
};

TEST_F(ScanPartDetectionLayoutTest, MasterTakesTheDistanceAloneAndEachAssistTheFrameRate) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    // Uses the peers that belong to the scope, where the other tests create their own and expect
    // them to see nothing.
    testing::FakePeers& peers = scope_.Peers();
    // A is scripted with the Twice behaviour, and the request must still end with a single reply.
    peers.Script("A", testing::PeerBehaviour::Twice);
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(PartRequest(true, 20.0f));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    // The assist sensors' command goes out first, then the master's.
    ASSERT_EQ(peers.Published().size(), 2u);
    const Json::Value& master = peers.Published()[1];
    ASSERT_TRUE(master.isObject()) << master;
    EXPECT_EQ(master["name"].asString(), "MasterSetTriggerDistanceCmd");
    const Json::Value& assist = peers.Published()[0];
    EXPECT_EQ(assist["guid"].asString(), "7821BE58-A0FB-44AC-911C-55D3EC53F895");
    // The exact rate follows from the trigger settings, so the test asks only that a usable one
    // was sent.
    EXPECT_GT(assist["module_fps"].asDouble(), 0.0);
    // Both commands of one forwarding carry the same run-time guid, which masterText received from
    // ForwardCloudSetting.
    EXPECT_EQ(assist["run_time_guid"], master["run_time_guid"]);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
