/*
 * Runs requests to change the profile display through the control and checks the display settings,
 * the reply and the modules visited. The fixture's handlers stand in for the module workers: one
 * walks the changing visitor through the core and batch modules and records its route, the other
 * walks the answering visitor through the core module. The display lives in the one
 * CoreSettingManager instance, so it must be put back to a known state before each case and is
 * touched only under its lock. The second test keeps the changing visitor back to show what the
 * request does while no report has come.
 */
#include "Quorvane/route/job_system/ShowProfileControl.h"

#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kShowProfileGuid = "F9D4DF9B-022B-4F7A-BA06-EE660972A84B";

// The core settings with a display of two sensors, "A" listed twice.
class ShowProfileControlTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so layout_ has to stay ahead of modules_
    // and driver_, which are both built from it.
    ShowProfileControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})), modules_(layout_) {
        RegisterRunTimeControls();
        // Keeps the modules the visitor passed, in order, so that a test can compare the route
        // after the reply has arrived.
        driver_.Handle<ShowProfileToGlobalVekVisitor>([this](ShowProfileToGlobalVekVisitor& visitor) {
            display_route_ = testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_BatchCmd);
        });
        driver_.Handle<SendShowProfileStateVekResultToFrontend>(
            [](SendShowProfileStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }
    // The active tool GUID is reached through static calls and outlives the fixture, so it is
    // emptied here to keep "TOOL-1" from reaching a later test.
    ~ShowProfileControlTest() override {
        UnregisterRunTimeControls();
        command::ActiveToolRunTimeGuid::Set({});
    }

    // Leaves only the combined view and sensor "B" shown. A request that changes nothing must
    // therefore end as top false, bottom false, combined true, "A" false, "B" true, which is the
    // expected row for the unknown sensor and the unknown type.
    static void ResetDisplay(std::int32_t scanMode) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ScanModel = scanMode;
        // A fresh object replaces the whole display, so nothing a former case set, source_tool
        // included, survives into the next.
        setting::ProfileDisplaySetting display;
        display.top_enable = display.bottom_enable = display.top_and_bottom_enable = true;
        display.top_and_bottom_show = true;
        display.sensors = {{"A", 0, 0, false}, {"B", 0, 1, true}, {"A", 1, 0, false}};
        settings.ProfileDisplay = display;
    }
    static std::string Request(std::uint32_t type, const std::string& name, bool show,
                               const std::string& runTimeGuid) {
        Json::Value request = testing::DesktopRequest(kShowProfileGuid, 38, "ProfileShowCmd", runTimeGuid);
        request["profile_type"] = type;
        request["profile_show"] = show;
        request["profile_name"] = name;
        return utility::JsonToStdString(request);
    }

    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
    std::vector<EModuleTyp> display_route_;
};

// Each case goes through the same three checks: the route of the visitor, the settings afterwards,
// and the reply, which has to agree with the settings.
TEST_F(ShowProfileControlTest, TheNamedProfileIsShownOrHiddenAndTheReplyCarriesTheDisplay) {
    struct Case {
        const char* what;
        std::int32_t scan_mode;
        std::uint32_t type;
        const char* name;
        bool show;
        // Expected afterwards: top, bottom, top and bottom, both "A" entries, "B".
        bool top, bottom, top_and_bottom, a, b;
    };
    // Scan mode decides whether other profiles survive. Showing "Bottom" in mode 0 only adds it to
    // the combined view and "B", while in mode 2 it ends up as the only one shown. Hiding
    // "Top+Bottom" in mode 0 clears that one flag and leaves "B" as it was.
    const Case cases[] = {
        {"bottom shown, profile mode", 0, 0, "Bottom", true, false, true, true, false, true},
        {"bottom shown, surface mode hides the rest", 2, 0, "Bottom", true, false, true, false, false, false},
        {"names are case-sensitive", 0, 0, "top", true, false, false, true, false, true},
        {"combined view hidden", 0, 0, "Top+Bottom", false, false, false, false, false, true},
        {"a sensor listed twice changes twice", 0, 1, "A", true, false, false, true, true, true},
        {"one sensor shown, surface mode", 2, 1, "A", true, false, false, false, true, false},
        {"an unknown sensor changes nothing", 0, 1, "Z", true, false, false, true, false, true},
        {"an unknown type changes nothing", 0, 7, "Top", true, false, false, true, false, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDisplay(c.scan_mode);
        // The active tool and the display's source tool get different values, so the checks below
        // can tell that the request empties the second and leaves the first alone.
        command::ActiveToolRunTimeGuid::Set("TOOL-1");
        {
            // The inner braces end the lock before the request is driven, so it is not held while
            // the visitors run.
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ProfileDisplay.source_tool = "TOOL-2";
        }
        // A new GUID per case, "REQ-1" to "REQ-8", ties the last reply to this request and not to
        // the one before.
        const std::string runTimeGuid = "REQ-" + std::to_string(++number);
        driver_.Request(Request(c.type, c.name, c.show, runTimeGuid));
        ASSERT_TRUE(driver_.RunUntilReplied());
        const Json::Value& reply = driver_.Replies().back();
        ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kShowProfileGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        EXPECT_EQ(display_route_, (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_BatchCmd}));
        // Every request leaves the display following no tool; the job's
        // active tool stays.
        EXPECT_EQ(command::ActiveToolRunTimeGuid::Get(), "TOOL-1");

        auto& settings = setting::CoreSettingManager::Instance();
        // Copies the display under the lock and lets go of it at the end of the lambda, so the
        // checks read one consistent state.
        const setting::ProfileDisplaySetting display = [&] {
            auto lock = settings.Lock();
            return settings.ProfileDisplay;
        }();
        EXPECT_EQ(display.source_tool, "");
        EXPECT_EQ(display.top_show, c.top);
        EXPECT_EQ(display.bottom_show, c.bottom);
        EXPECT_EQ(display.top_and_bottom_show, c.top_and_bottom);
        // Field 3 is the shown flag. Entries 0 and 2 are both "A" and must change together; entry
        // 1 is "B".
        EXPECT_EQ(std::get<3>(display.sensors[0]), c.a);
        EXPECT_EQ(std::get<3>(display.sensors[2]), c.a);
        EXPECT_EQ(std::get<3>(display.sensors[1]), c.b);

        Json::Value info;
        // project_info is JSON written as a string inside the reply, so it needs a second parse
        // before its fields can be read.
        ASSERT_TRUE(utility::ParseJsonText(reply["project_info"].asString(), info)) << reply;
        const Json::Value& combined = info["com_profile_show_control"];
        EXPECT_EQ(combined["top_show"].asBool(), c.top);
        EXPECT_EQ(combined["bottom_show"].asBool(), c.bottom);
        EXPECT_EQ(combined["top_and_bottom_show"].asBool(), c.top_and_bottom);
        EXPECT_TRUE(combined["top_enable"].asBool());
        // One item per sensor of the display.
        ASSERT_EQ(info["all_sensor_profile_show_control"].size(), 2u);
        // The three display entries come back as two items because both "A" entries share one
        // device_id.
        for (const Json::Value& sensor : info["all_sensor_profile_show_control"]) {
            const bool shown = sensor["info"]["show_"].asBool();
            EXPECT_EQ(shown, sensor["device_id"].asString() == "A" ? c.a : c.b) << sensor;
        }
    }
}

// However long the core module holds the change, the request waits for its
// report: no time-out answers it; the report (here its drop) does.
TEST_F(ShowProfileControlTest, ADisplayChangeHeldInTheModulesIsWaitedForUntilItReports) {
    std::shared_ptr<ShowProfileToGlobalVekVisitor> held;
    // Takes the place of the fixture's handler and keeps a copy without walking it, so no module
    // runs the change and no report is sent yet.
    driver_.Handle<ShowProfileToGlobalVekVisitor>([&](ShowProfileToGlobalVekVisitor& visitor) {
        held = std::make_shared<ShowProfileToGlobalVekVisitor>(visitor);
    });
    driver_.Request(Request(0, "Top", true, "REQ-LOST"));
    ASSERT_TRUE(driver_.RunUntil([&] { return held != nullptr; }));
    // Lets the control clock run out and hands the result to the driver; settling afterwards gives
    // a time-out answer every chance to show up before the replies are checked.
    driver_.Deliver(clock_.Expire());
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    // The copy carries the control's id, so its drop counts as the awaited report and ends the
    // request with an error under its own GUID.
    held->OnDropped();
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_EQ(driver_.Replies().back()["run_time_guid"].asString(), "REQ-LOST");
}

}  // namespace
}  // namespace Quorvane::route
