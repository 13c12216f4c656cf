/*
 * Runs whole device switches through the control, from the request text to the reply, on a main
 * sensor with scripted assist sensors. The fixture makes MAIN active and lets the driver walk the
 * visitors through the core and batch modules. The tests then compare the reply with the settings,
 * the display, the image source and the commands forwarded to the assist sensors. Time passes only
 * through a manual clock, so the wait for assist sensors can be ended at a chosen moment. One test
 * replaces a handler to hold the switch, and a derived fixture runs without assist sensors.
 */
#include "Quorvane/route/job_system/SwitchActiveDeviceControl.h"

#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::PeerBehaviour;
using testing::SettingControlScope;

const char* const kSwitchGuid = "8D4CE154-E047-4535-975B-75C737A003E7";
const char* const kSwitchForAssistGuid = "276E8D6B-E1B3-46A6-BA7D-0E47F0C5F4B3";

// A main sensor "MAIN" with the assist sensors, its current job, a batch
// module and a display listing every sensor; "MAIN" is active.
class SwitchActiveDeviceControlTest : public ::testing::Test {
protected:
    // The scope comes first, as the batch module is started with its layout. Both combined views
    // start switched on, so that a switch can be seen to clear them, and MAIN is the one entry
    // shown. The display lock ends with the constructor, before any test sends a request.
    explicit SwitchActiveDeviceControlTest(std::initializer_list<const char*> assists = {"A", "B"})
        : scope_("MAIN", assists) {
        utility::Module<BatchCmdModule>::StartUp(scope_.Layout());
        SettingControlScope::SetEditedDevice("MAIN");
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ProfileDisplay.top_show = settings.ProfileDisplay.bottom_show = true;
        settings.ProfileDisplay.sensors = {{"MAIN", 0, 0, true}};
        for (const char* id : assists) {
            settings.ProfileDisplay.sensors.emplace_back(id, 0, 1, false);
        }
        driver_.Handle<SwitchActiveDeviceVekVisitor>([](SwitchActiveDeviceVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_BatchCmd);
        });
        driver_.Handle<SwitchActiveDeviceResultToFrontend>([](SwitchActiveDeviceResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
    }
    ~SwitchActiveDeviceControlTest() override { utility::Module<BatchCmdModule>::ShutDown(); }

    static std::string Request(const std::string& device, const std::string& runTimeGuid) {
        Json::Value request = testing::DesktopRequest(kSwitchGuid, 15, "SwitchActiveDeviceCmd", runTimeGuid);
        request["device_id"] = device;
        return utility::JsonToStdString(request);
    }
    // A model's values, without the identities of its parameter objects.
    static Json::Value Values(Json::Value json) {
        if (json.isObject()) {
            json.removeMember("run_time_guid");
            for (const std::string& key : json.getMemberNames()) {
                json[key] = Values(json[key]);
            }
        } else if (json.isArray()) {
            for (Json::Value& element : json) {
                element = Values(element);
            }
        }
        return json;
    }
    // A model of the device as the settings now hold it.
    Json::Value DeviceModel(const std::string& guid, const std::string& device) {
        auto model =
            scan::ScanParameterManager::Instance().GetParameterModelByGuid(scope_.JobGuid(), guid, device);
        Json::Value json;
        if (model) {
            model->UpdateSettingToParameter();
            model->ConvertParameterToJson(json);
        }
        // As a reply carries it: through its text.
        Json::Value carried;
        // JSON numbers compare by type as well as value: an unsigned 5 differs from the signed 5
        // that parsing yields. Writing and parsing the text gives both sides of a comparison the
        // same types.
        utility::ParseJsonText(utility::JsonToStdString(json), carried);
        return Values(carried);
    }
    static std::string ActiveDevice() { return setting::CoreSettingManager::Instance().ActiveDevice(); }
    // The devices the display shows, in list order.
    static std::vector<std::string> Shown() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        std::vector<std::string> shown;
        for (const auto& sensor : settings.ProfileDisplay.sensors) {
            if (std::get<3>(sensor)) {
                shown.push_back(std::get<0>(sensor));
            }
        }
        return shown;
    }
    // Reads the switch commands published for the assist sensors, told apart from other traffic by
    // their guid.
    std::vector<Json::Value> Forwarded() { return scope_.Peers().PublishedOf(kSwitchForAssistGuid); }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
    ControlDriver driver_{hub_, scope_.Layout(), scope_.Peers()};
};

// The reply's device and models are the new active device's, after both
// assist sensors took the switch.
TEST_F(SwitchActiveDeviceControlTest, TheSwitchIsForwardedAnsweredAndRepliedWithThatDevicesModels) {
    {
        // Gives the two devices different exposures, 1234 and 777, so that a reply built from the
        // wrong device can be noticed. The block releases the settings lock before the request is
        // handled, as the switch itself takes it.
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        std::get<0>(settings.ExposureSettingTable["MAIN"].single) = 1234;
        std::get<0>(settings.ExposureSettingTable["A"].single) = 777;
    }
    driver_.Request(Request("A", "REQ-1"));
    ASSERT_TRUE(driver_.RunUntilReplied());
    const Json::Value& reply = driver_.Replies().back();
    ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kSwitchGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_EQ(reply["device_id"].asString(), "A");
    EXPECT_EQ(SettingControlScope::ReplyModels(reply), SwitchActiveDeviceResultToFrontend::ReplyModelGuids());
    Json::Value result;
    // The models travel as JSON text inside a string member of the reply, so they need a second
    // parse.
    ASSERT_TRUE(utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), result));
    const auto& guids = SwitchActiveDeviceResultToFrontend::ReplyModelGuids();
    for (std::size_t i = 0; i < guids.size(); ++i) {
        EXPECT_EQ(Values(result["models"][static_cast<Json::ArrayIndex>(i)]), DeviceModel(guids[i], "A"))
            << guids[i];
    }
    // Index 3 is the exposure model in the reply's order. This check shows that the comparison
    // above can tell the devices apart; with equal settings it would pass for MAIN too.
    EXPECT_NE(Values(result["models"][3]), DeviceModel(scan::ScanCommonGuid::ScanExposeSettingGuid_, "MAIN"));

    EXPECT_EQ(ActiveDevice(), "A");
    EXPECT_EQ(BatchCmdModule::Instance().ImageSource(), "A");
    EXPECT_EQ(Shown(), std::vector<std::string>{"A"});
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        EXPECT_FALSE(settings.ProfileDisplay.top_show);
        EXPECT_FALSE(settings.ProfileDisplay.bottom_show);
    }
    const auto forwarded = Forwarded();
    // Two assist sensors, but one published command: the switch is sent once for all of them.
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0]["device_id"].asString(), "A");
}

// An id outside the layout, or a request of another class, changes nothing
// and forwards nothing.
TEST_F(SwitchActiveDeviceControlTest, AnUnknownDeviceChangesNothingAndIsAnsweredWithAnError) {
    // Z is neither this sensor's id nor one of the assist sensors', so the request is refused
    // before a visitor is posted.
    driver_.Request(Request("Z", "REQ-2"));
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_EQ(driver_.Replies().back()["run_time_guid"].asString(), "REQ-2");
    EXPECT_EQ(ActiveDevice(), "MAIN");
    EXPECT_EQ(Shown(), std::vector<std::string>{"MAIN"});
    EXPECT_TRUE(Forwarded().empty());
}

// Answers of another exchange do not count: a switch whose assist sensor
// never answers for it ends with an error once the wait ran out.
TEST_F(SwitchActiveDeviceControlTest, AnAssistThatNeverAnswersEndsTheSwitchWithAnError) {
    // B does answer, but under another exchange's guid, which the collector must not count.
    scope_.Peers().Script("B", PeerBehaviour::ForeignGuid);
    driver_.Request(Request("B", "REQ-3"));
    ASSERT_TRUE(driver_.RunUntil([&] { return !Forwarded().empty(); }));
    driver_.Settle();
    // With A's answer alone the exchange is incomplete, so there must be no reply yet. Letting the
    // clock expire is what ends the wait.
    EXPECT_TRUE(driver_.Replies().empty());
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    // The error text has to name the sensor that stayed silent, so that a user knows which one to
    // look at.
    EXPECT_NE(driver_.Replies().back()["error"]["error_msg"].asString().find("B"), std::string::npos)
        << driver_.Replies().back();
}

// The switch in this sensor's modules has no time-out: however long they hold
// it, the request waits for its report (here its drop), and nothing is
// forwarded before it.
TEST_F(SwitchActiveDeviceControlTest, ASwitchHeldInTheModulesIsWaitedForUntilItReports) {
    std::shared_ptr<SwitchActiveDeviceVekVisitor> held;
    // Replaces the fixture's handler. It keeps a copy of the visitor and walks nothing, so neither
    // module changes and no report is sent until the test asks for one.
    driver_.Handle<SwitchActiveDeviceVekVisitor>([&](SwitchActiveDeviceVekVisitor& visitor) {
        held = std::make_shared<SwitchActiveDeviceVekVisitor>(visitor);
    });
    driver_.Request(Request("B", "REQ-HELD"));
    ASSERT_TRUE(driver_.RunUntil([&] { return held != nullptr; }));
    // Expires whatever waits are open. Nothing may come of it at this stage, in contrast to the
    // wait for assist sensors in the test before.
    driver_.Deliver(clock_.Expire());
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    EXPECT_TRUE(Forwarded().empty());
    // The copy carries the same control id, so the control takes its report as that of the visitor
    // it posted.
    held->OnDropped();
    ASSERT_TRUE(driver_.RunUntilReplied());
    driver_.Settle();
    // Settling first and then counting shows that the drop leads to one reply and not to several.
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(driver_.Replies()[0]["run_time_guid"].asString(), "REQ-HELD");
    EXPECT_EQ(ActiveDevice(), "MAIN");
    EXPECT_TRUE(Forwarded().empty());
}

class SwitchActiveDeviceAloneTest : public SwitchActiveDeviceControlTest {
protected:
    // The empty list replaces the default assist sensors A and B, so the layout holds MAIN alone
    // and the control finishes right after its own modules report.
    SwitchActiveDeviceAloneTest() : SwitchActiveDeviceControlTest({}) {}
};

// A sensor alone forwards nothing; switching to the active device still
// clears the combined views.
TEST_F(SwitchActiveDeviceAloneTest, ASensorAloneSwitchesWithoutForwarding) {
    // MAIN is active already, and the request still goes the whole way: the control does not cut
    // short a switch to the same device.
    driver_.Request(Request("MAIN", "REQ-4"));
    ASSERT_TRUE(driver_.RunUntilReplied());
    const Json::Value& reply = driver_.Replies().back();
    ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["device_id"].asString(), "MAIN");
    EXPECT_TRUE(Forwarded().empty());
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    EXPECT_FALSE(settings.ProfileDisplay.top_show);
}

}  // namespace
}  // namespace Quorvane::route
