/*
 * Checks the HDR control from request text to reply against a simulated head. The fixture builds a
 * request from an edited model text, and the driver hands the posted visitors to handlers that
 * walk them through the modules. The tests then compare the stored record, the camera's recorded
 * calls, the reconstruction, the point-cloud generator and the reply. They cover HDR on and off, a
 * head without calibration, texts the model cannot read, and a layout with assist sensors.
 */
#include "Quorvane/route/acquisition/HDRControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::SettingControlScope;

const char* const kHdrGuid = "0F639B05-9480-4904-BA7C-C151AE4C1430";

TEST(HDRCameraValues, KneeAndRatiosAsTheCameraTakesThem) {
    struct Case {
        const char* what;
        setting::HdrSettingRecord record;
        std::uint32_t position;
        std::uint16_t value;
        double r1, r2, r3;
    };
    // The second case passes 65543, of which the low 16 bits are 7; the third passes 0x102, of
    // which the low byte is 2.
    const Case cases[] = {
        {"medium and high knee", {true, 2, 600, 50, 25, 10}, 2, 600, 0.5, 0.25, 0.1},
        {"a knee value above 16 bits wraps", {true, 1, 65536 + 7, 30, 40, 30}, 1, 7, 0.3, 0.4, 0.3},
        {"only the low byte of the position", {true, 0x102, 10, 1, 1, 98}, 2, 10, 0.01, 0.01, 0.98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto values = HDRVekVisitor::CameraValues(c.record);
        EXPECT_TRUE(values.enabled);
        EXPECT_EQ(values.knee_position, c.position);
        EXPECT_EQ(values.knee_value, c.value);
        // The ratios are products with 0.01, which binary floating point cannot hold exactly, so
        // they are compared with a tolerance of a few units in the last place.
        EXPECT_DOUBLE_EQ(values.ratio1, c.r1);
        EXPECT_DOUBLE_EQ(values.ratio2, c.r2);
        EXPECT_DOUBLE_EQ(values.ratio3, c.r3);
    }
}

// Sets up the main sensor MAIN, by default without assists; the derived fixture passes their names
// to get the other layout.
class HDRControlTest : public ::testing::Test {
protected:
    explicit HDRControlTest(std::initializer_list<const char*> assists = {}) : scope_("MAIN", assists) {}

    // Lets the caller edit MAIN's HDR record while the settings lock is held, takes the model's
    // text with that edit in it and wraps it as the command's parameter.
    std::string HdrRequest(const std::function<void(setting::HdrSettingRecord&)>& edit,
                           const std::string& modelGuid = scan::ScanCommonGuid::HDRParameterGuid_) {
        const std::string text = scope_.ModelText(modelGuid, [&](setting::CoreSettingManager& settings) {
            auto lock = settings.Lock();
            edit(settings.HdrSettingTable["MAIN"]);
            // The exposure time is fixed together with the record, because the control hands it to
            // the camera along with the HDR values.
            std::get<0>(settings.ExposureSettingTable["MAIN"].single) = 1234;
        });
        return SettingControlScope::Request(kHdrGuid, 50, "ScanHDRCmd", "hdr_param_serialize_string", text);
    }
    // Must be called before a request is driven: the first handler walks the setting through the
    // modules it changes, the second walks the reply through the core module only.
    void Walk(ControlDriver& driver) {
        driver.Handle<HDRVekVisitor>(
            [](HDRVekVisitor& visitor) { testing::WalkVisitor(visitor, testing::kSettingWalkModules); });
        driver.Handle<ScanHDRCmdVekResultToFrontend>(
            [](ScanHDRCmdVekResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    // Returns a copy made under the lock, so a test can keep it as a snapshot while the control
    // changes the table.
    static setting::HdrSettingRecord StoredHdr() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.HdrSettingTable["MAIN"];
    }
    static void SetExposure(std::int32_t time) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        std::get<0>(settings.ExposureSettingTable["MAIN"].single) = time;
        settings.ExposureSettingTable["MAIN"].mode = 0;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

TEST_F(HDRControlTest, TheCameraTakesTheSensingModeKneeRatiosAndOneExposure) {
    struct Case {
        const char* what;
        bool enable;
        int sensingMode;
        int kneePosition;
        // A value of -1 here, like an empty list of ratios, means that the camera was never given
        // one.
        int kneeValue;
        std::vector<double> ratios;
        bool calibrated;  // without it the head builds no reconstruction
    };
    const Case cases[] = {
        {"HDR on", true, 1, 2, 400, {0.5, 0.25, 0.25}, true},
        {"HDR off: the linear mode only", false, 0, -1, -1, {}, true},
        {"HDR on, head without calibration", true, 1, 2, 400, {0.5, 0.25, 0.25}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh head, so the recorded calls start anew and the expected single
        // trigger-spacing call counts this case alone.
        testing::SimulatedHead head(scope_.Layout(), "Q2205-tx48-arm_rebuild", c.calibrated);
        testing::PointCloudGenScope generator(scope_.Layout());
        // The generator starts at three exposures and the reconstruction with multiple exposure
        // on, so the later checks for 1 and for (false, 0) can pass only if the control changed
        // both.
        PointCloudGenModule::Instance().exposure_count_ = 3;
        head.Reconstruction().SetMultiExposureActiveIndex(true, 3);
        SetExposure(1234);
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        // The record is filled in field order: enable, knee position 2, knee value 400, then
        // ratios of 50, 25 and 25, which reach the camera as 0.5, 0.25 and 0.25.
        driver.Request(HdrRequest([&](setting::HdrSettingRecord& r) { r = {c.enable, 2, 400, 50, 25, 25}; }));
        ASSERT_TRUE(driver.RunUntilReplied());
        // Work still pending after the reply is run as well, so that a second reply would show in
        // the count below.
        driver.Settle();

        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kHdrGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        // The order counts in this comparison: the HDR model comes first, then the models linked
        // to it.
        EXPECT_EQ(SettingControlScope::ReplyModels(reply),
                  (std::vector<std::string>{scan::ScanCommonGuid::HDRParameterGuid_,
                                            scan::ScanCommonGuid::ScanExposeSettingGuid_,
                                            scan::ScanCommonGuid::TriggleSourceGuid_}));
        EXPECT_EQ(StoredHdr().enable, c.enable);
        EXPECT_EQ(head.Camera().sensing_mode, c.sensingMode);
        // With HDR off this stays at -1 although the request carried a knee, since the control
        // sends only the linear mode.
        EXPECT_EQ(head.Camera().knee_position, c.kneePosition);
        EXPECT_EQ(head.Camera().knee_value, c.kneeValue);
        EXPECT_EQ(head.Camera().ratios, c.ratios);
        // The camera numbers its exposures from 1.
        EXPECT_EQ(head.Camera().exposure, (std::map<std::uint32_t, std::uint32_t>{{1, 1234}}));
        EXPECT_EQ(head.Reconstruction().GetMultiExposureActiveIndex(), std::make_pair(false, 0));
        EXPECT_EQ(PointCloudGenModule::Instance().exposure_count_, 1u);
        // This layout has no assist sensors, so the trigger spacing is set, and set once.
        EXPECT_EQ(head.Camera().trigger_space_calls, 1);
        // The setting concerns this sensor's camera only, so nothing may go out to peers.
        EXPECT_TRUE(peers.Published().empty());
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// A text the model does not read leaves the HDR record as it was; the camera
// is set from it and the request is answered with the models as they stand.
TEST_F(HDRControlTest, AnUnreadableTextLeavesTheRecordAndTheCameraTakesItAsItStands) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Made with an edit that does nothing: the text is well formed but belongs to the exposure
    // model, unlike the cut-off JSON and the empty text in the other cases.
    const std::string exposureText =
        scope_.ModelText(scan::ScanCommonGuid::ScanExposeSettingGuid_, [](setting::CoreSettingManager&) {});
    const Case cases[] = {
        {"the text of another model", exposureText},
        {"text that is no JSON", "{\"guid\": "},
        {"an empty text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        // The snapshot is taken before the request, since the expected camera mode follows from
        // the record as it stood.
        const setting::HdrSettingRecord before = StoredHdr();
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(
            SettingControlScope::Request(kHdrGuid, 50, "ScanHDRCmd", "hdr_param_serialize_string", c.text));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        // An unreadable text is not reported as a failure here; the walk goes on and the reply
        // still lists all three models.
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(SettingControlScope::ReplyModels(reply),
                  (std::vector<std::string>{scan::ScanCommonGuid::HDRParameterGuid_,
                                            scan::ScanCommonGuid::ScanExposeSettingGuid_,
                                            scan::ScanCommonGuid::TriggleSourceGuid_}));
        EXPECT_EQ(StoredHdr().enable, before.enable);
        // The camera is set even though the record did not change: mode 1 when the stored record
        // has HDR enabled, 0 otherwise.
        EXPECT_EQ(head.Camera().sensing_mode, before.enable ? 1 : 0);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

class HDRControlWithAssistsTest : public HDRControlTest {
protected:
    // Two assists make the control see other devices, which is the condition that leaves out the
    // trigger spacing.
    HDRControlWithAssistsTest() : HDRControlTest({"A", "B"}) {}
};

// The master and the assists keep the trigger spacing of the layout; the
// control ends after its own work all the same.
TEST_F(HDRControlWithAssistsTest, TheCameraIsSetWithoutTriggerSpacingAndTheRequestIsAnswered) {
    testing::SimulatedHead head(scope_.Layout());
    // Uses the scope's own peers, which belong to the layout with A and B, instead of a separate
    // set.
    ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
    Walk(driver);
    driver.Request(HdrRequest([](setting::HdrSettingRecord& r) { r = {true, 1, 100, 30, 40, 30}; }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(head.Camera().sensing_mode, 1);
    EXPECT_EQ(head.Camera().knee_value, 100);
    // The counterpart of the single call expected without assists; sensing mode and knee above are
    // applied in both layouts.
    EXPECT_EQ(head.Camera().trigger_space_calls, 0);
    EXPECT_TRUE(scope_.Peers().Published().empty());
    // No capture pause may remain open once the request is answered, with assists as without.
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
