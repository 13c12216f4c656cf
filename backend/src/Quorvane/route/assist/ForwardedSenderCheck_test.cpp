#include "Quorvane/route/assist/ForwardedSenderCheck.h"

#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/states/HandShakeState.h"
#include "Quorvane/route/states/LogicJobSyncState.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/states/RunTimeState.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <optional>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

constexpr const char* kSenderFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";
constexpr const char* kSenderLayoutGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";
constexpr const char* kSenderRebootGuid = "CF59481C-CC9B-4799-B36C-31C27346CF1E";

// A forwarded command as the main sensor writes it, named by `sender` (a
// null value: not named at all).
std::string SenderCommandText(const char* guid, const Json::Value& sender) {
    Json::Value value;
    const auto made = MakeCommandByGuid(guid);
    EXPECT_TRUE(made && made->ConvertToJsonValue(value)) << guid;
    value["run_time_guid"] = "MAIN-RUN-S";
    if (!sender.isNull()) {
        value["main_sensor_id"] = sender;
    }
    return utility::JsonToStdString(value);
}

Json::Value SenderList(const char* id) {
    Json::Value list(Json::arrayValue);
    list.append(id);
    return list;
}

std::shared_ptr<IStateNotify> RawPublished(const std::string& text) {
    return std::make_shared<BackendPublicNotify>(std::make_shared<std::string>(text));
}

// Whether a state sent anything (a visitor, an answer, a reply, a notice to
// the workers) for what it was given: everything sent before the marker has
// come once the marker has. The hub is emptied.
bool SentBeforeMarker(testing::RouteTestHub& hub) {
    static int markers = 0;
    const std::string marker = "forwarded-sender-marker-" + std::to_string(++markers);
    NotifyHub(std::make_shared<IStateNotify>(marker));
    EXPECT_TRUE(hub.NextNotify(marker, std::chrono::seconds(60))) << marker;
    const bool sent = hub.Has(HubMessage::Visitor) || hub.Has(HubMessage::ToMainBackend) ||
                      hub.Has(HubMessage::ToFrontend) || hub.Has(HubMessage::WorkerNotify);
    hub.Clear();
    return sent;
}

struct SenderLayout {
    const char* what;
    bool main_sensor;
    const char* own_id;
    const char* named_main;
};

SensorLayoutInfoType LayoutOf(const SenderLayout& layout) {
    SensorLayoutInfoType record = testing::SensorLayout(layout.main_sensor, layout.own_id, {});
    std::get<0>(std::get<2>(record)) = layout.named_main;
    return record;
}

class ForwardedSenderTest : public ::testing::Test {
protected:
    ForwardedSenderTest() : modules_(testing::SensorLayout(false, "A", {})) { RegisterRunTimeControls(); }
    ~ForwardedSenderTest() override { UnregisterRunTimeControls(); }

    bool SomethingWasSent() { return SentBeforeMarker(hub_); }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;  // the controls' waits never run out here
    testing::SyncModules modules_;
    testing::RecordedDeviceSteps device_;  // nothing restarts for real
};

// An assist sensor carries out a forwarded setting, a layout and a reboot
// when its own main sensor sent them, or when they name no sender at all (a
// main sensor that does not stamp its commands); a command naming anything
// else is dropped before a control is made, counted and not answered.
TEST_F(ForwardedSenderTest, OnlyTheMainSensorTheLayoutNamesIsListenedTo) {
    const SenderLayout assist{"assist of MAIN", false, "A", "MAIN"};
    const struct {
        SenderLayout layout;
        Json::Value sender;
        bool carried_out;
    } cases[] = {
        {assist, "MAIN", true},
        {assist, "OTHER", false},
        {assist, Json::Value(), true},
        {assist, "", false},
        {assist, "main", false},
        {assist, "MAIN ", false},
        {assist, 7, false},
        {assist, SenderList("MAIN"), false},
        {{"assist naming no main sensor", false, "A", ""}, "", false},
        {{"assist naming no main sensor", false, "A", ""}, Json::Value(), true},
        {{"assist naming itself", false, "A", "A"}, "A", false},
        {{"main sensor", true, "A", "MAIN"}, "MAIN", false},
        {{"fresh sensor", true, "A", "00000000"}, "00000000", false},
    };
    for (const char* guid : {kSenderFpsGuid, kSenderLayoutGuid, kSenderRebootGuid}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(guid) + ", " + c.layout.what + ", sent by " + c.sender.toStyledString());
            RunTimeState state(LayoutOf(c.layout));
            state.InitState();
            state.ProcessStateNotify(RawPublished(SenderCommandText(guid, c.sender)));
            EXPECT_EQ(state.CurrentControl() != nullptr, c.carried_out);
            EXPECT_EQ(state.DroppedForwardedCommands(), c.carried_out ? 0u : 1u);
            EXPECT_EQ(SomethingWasSent(), c.carried_out);
        }
    }
    EXPECT_TRUE(device_.Steps().empty());
}

// Several commands in one text: each is looked at; the master's commands,
// which no assist control serves, are not counted.
TEST_F(ForwardedSenderTest, EachCommandOfATextIsLookedAtAndTheMastersAreNotCounted) {
    RunTimeState state(LayoutOf({"assist of MAIN", false, "A", "MAIN"}));
    state.InitState();
    Json::Value master;
    master["guid"] = "400C46D4-3876-4A1F-B532-A485BD47C60C";
    Json::Value several(Json::arrayValue);
    several.append(master);
    Json::Value fps;
    ASSERT_TRUE(utility::ParseJsonText(SenderCommandText(kSenderFpsGuid, "OTHER"), fps));
    several.append(fps);
    state.ProcessStateNotify(RawPublished(utility::JsonToStdString(several)));
    EXPECT_EQ(state.DroppedForwardedCommands(), 1u);
    EXPECT_EQ(state.CurrentControl(), nullptr);
    EXPECT_FALSE(SomethingWasSent());

    // The same text as the main sensor's logic module publishes it.
    state.ProcessStateNotify(testing::PublishedBy("MAIN", utility::JsonToStdString(several)));
    EXPECT_EQ(state.DroppedForwardedCommands(), 1u);
    EXPECT_NE(state.CurrentControl(), nullptr);
    EXPECT_TRUE(SomethingWasSent());
}

// Before run time, too, a layout is taken only from the sensor's own main
// sensor.
TEST_F(ForwardedSenderTest, DuringTheHandshakeALayoutIsTakenOnlyFromTheOwnMainSensor) {
    HandShakeState state(LayoutOf({"assist of MAIN", false, "A", "MAIN"}));
    for (const Json::Value& sender : {Json::Value("OTHER"), Json::Value("")}) {
        state.ProcessStateNotify(RawPublished(SenderCommandText(kSenderLayoutGuid, sender)));
    }
    EXPECT_EQ(state.DroppedForwardedCommands(), 2u);
    EXPECT_EQ(state.CurrentControl(), nullptr);
    EXPECT_FALSE(SomethingWasSent());
    state.ProcessStateNotify(RawPublished(SenderCommandText(kSenderLayoutGuid, "MAIN")));
    state.ProcessStateNotify(RawPublished(SenderCommandText(kSenderLayoutGuid, Json::Value())));
    EXPECT_EQ(state.DroppedForwardedCommands(), 2u);
    EXPECT_TRUE(device_.Steps().empty());
}

// In job synchronisation, too, an assist sensor takes the frame rate (and
// the scan settings) only from its own main sensor.
TEST(ForwardedSenderJobSync, TheFrameRateIsTakenOnlyFromTheOwnMainSensor) {
    testing::RouteTestHub hub;
    testing::SyncModules modules(testing::SensorLayout(false, "A", {}), false, true);
    logic::JobSyncState state;
    state.InitState();
    const struct {
        Json::Value sender;
        bool taken;
    } cases[] = {{"OTHER", false}, {Json::Value(), true}, {"", false}, {testing::kTestMainSensorId, true}};
    std::uint64_t dropped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender.toStyledString());
        state.ProcessStateNotify(RawPublished(SenderCommandText(kSenderFpsGuid, c.sender)));
        dropped += c.taken ? 0 : 1;
        EXPECT_EQ(state.DroppedForwardedCommands(), dropped);
        EXPECT_EQ(SentBeforeMarker(hub), c.taken);
    }
}

}  // namespace
}  // namespace Quorvane::route
