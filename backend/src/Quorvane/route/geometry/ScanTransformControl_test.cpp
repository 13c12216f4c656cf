/*
 * Sends scan transform requests through a control driver, with fake assists answering and the
 * visitors walked on the spot, then checks what was published, replied and stored. The edited
 * device set before the request decides whose transform is written. The settings live in a
 * singleton that outlasts a test, so the fixture puts the tables in a known state first, and a
 * loop over cases must restore whatever an earlier case changed. The last test skips all that and
 * hands answer texts straight to the static function that reads them.
 */
#include "Quorvane/route/geometry/ScanTransformControl.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

const char* const kTransformRequestGuid = "D2125F5A-4A3C-4542-88AD-B08F1EDE985B";
const char* const kTransformForAssist = "EF5A26D9-A666-4A84-BE1C-AA6996C64AFE";
constexpr std::uint32_t kTransformModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
// Six different values, so a swapped or shifted component fails the comparison instead of passing
// unnoticed.
const setting::SensorTransformationSetting kRequested{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};

// The numbers go in as a plain array in storage order. The run time guid comes back in the reply,
// so a test can tell that the reply belongs to its own request.
std::string TransformRequest(const std::string& runTimeGuid) {
    Json::Value request = testing::DesktopRequest(kTransformRequestGuid, 27, "ScanTransformCmd", runTimeGuid);
    Json::Value transform(Json::arrayValue);
    for (double value : kRequested) {
        transform.append(value);
    }
    request["transform"] = transform;
    return utility::JsonToStdString(request);
}

// An assist's measures after a transform step; "vek_result" left out when null.
std::string TransformAnswer(int action, const std::string& device, Json::Value measure, double yOffset,
                            const Json::Value& vekResult = true) {
    // A null measure is still written under its key, as a JSON null, which is how the "no
    // measuring area" case is made. Only "vek_result" can be absent altogether.
    Json::Value answer;
    answer[AssistAnswerKeys::kActionType] = action;
    answer[AssistAnswerKeys::kCurDeviceId] = device;
    answer[AssistAnswerKeys::kCurrentMeasure] = std::move(measure);
    answer[AssistAnswerKeys::kYOffset] = yOffset;
    // Absent and malformed must stay distinguishable: the reader counts a missing mark as
    // measured, but a mark that is no boolean, such as the string "true", as not measured.
    if (!vekResult.isNull()) {
        answer[AssistAnswerKeys::kVekResult] = vekResult;
    }
    return utility::JsonToStdString(answer);
}

Json::Value Numbers(std::initializer_list<double> values) {
    Json::Value array(Json::arrayValue);
    for (double value : values) {
        array.append(value);
    }
    return array;
}

// Holds the test hub, the manual clock, the device layout and the visitor count that the control
// tests share. The usual order in a test is to choose the edited device, script the peers, build
// the driver, register the visitors with WalkTransform and then send the request.
class ScanTransformControlTest : public ::testing::Test {
protected:
    explicit ScanTransformControlTest(std::initializer_list<const char*> assists = {"A", "B"})
        : scope_("MAIN", assists), layout_(scope_.Layout()) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // All three devices get empty entries even when the fixture is built without assists,
        // since the manager may still hold values from an earlier test.
        for (const char* id : {"MAIN", "A", "B"}) {
            settings.MeasurementAreaTable[id] = {};
            settings.SensorTransformationTable[id] = {};
        }
        // The combined area needs a region of every device with a transform.
        for (const auto& [device, transform] : settings.SensorTransformationTable) {
            // The bare index expression is there for its side effect: it creates a default region
            // where a device has none and leaves an existing one as it is.
            settings.ActiveAreaTable[device];
        }
        // Not in use until the transform writes it.
        settings.MainMeasurementArea = {false, {}};
        auto& camera = setting::CoreSettingManager::Instance();
        auto cameraLock = camera.Lock();
        camera.YOffsetTable = {{"MAIN", 0.0}, {"A", 0.0}, {"B", 0.0}};
    }
    // The edited device is put back to the main sensor, so a test that chose "A" or "OTHER" does
    // not pass its choice on to the next one.
    ~ScanTransformControlTest() override { testing::SettingControlScope::SetEditedDevice("MAIN"); }

    static void SetActive(const std::string& device) {
        testing::SettingControlScope::SetEditedDevice(device);
    }
    // Returns a copy made under the lock, so the caller compares without holding it. The device
    // must have an entry, because at() throws for an unknown key.
    static setting::SensorTransformationSetting StoredTransform(const std::string& device) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.SensorTransformationTable.at(device);
    }
    static setting::MainMeasurementAreaSetting MainArea() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.MainMeasurementArea;
    }
    // Assists A and B answer each step with its action and measures; the
    // unmeasured device's "vek_result" says it measured nothing.
    static void AnswerWithMeasures(FakePeers& peers, const std::string& unmeasuredDevice = "") {
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.SetAssistExtension([&peers, unmeasuredDevice](const std::string& device) {
            // The action is read from the newest published command when the assist answers, so one
            // function serves both the apply step (1) and the single frame (2). Nine numbers are
            // sent although an area holds eight, which shows that the surplus is dropped. The
            // device name is captured by value because the function outlives this call, while the
            // peers are captured by reference and must outlive it.
            const int action = peers.Published().back()["action"].asInt();
            return TransformAnswer(action, device, Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9}), 0.75,
                                   device != unmeasuredDevice);
        });
    }
    // The real visitor through the modules of this test (none running: the
    // reconstruction and generator steps find nothing to drive).
    void WalkTransform(ControlDriver& driver) {
        // Must be registered before the request is sent. Only the transform visitor is counted,
        // not the one that carries the result to the frontend, so visitors_ tells how many passes
        // the control made through the modules.
        driver.Handle<ScanTransformVekVisitor>([this](ScanTransformVekVisitor& visitor) {
            ++visitors_;
            testing::WalkVisitor(visitor, kTransformModules);
        });
        driver.Handle<SendTransformResultToFrontend>(
            [](SendTransformResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlScope scope_;
    // Has to stay declared after scope_: members are initialised in declaration order, and this
    // one is read from the scope.
    SensorLayoutInfoType layout_;
    int visitors_ = 0;
};

// The full run with both assists answering. The exact list of steps fixes their order as well as
// their number: a single frame requested before the master's step would fail here.
TEST_F(ScanTransformControlTest, AssistsApplyThenTheMasterTriggersAndEverySensorTakesAFrame) {
    SetActive("A");
    FakePeers peers;
    AnswerWithMeasures(peers);
    ControlDriver driver(hub_, layout_, peers);
    WalkTransform(driver);
    driver.Request(TransformRequest("REQ-T1"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();

    EXPECT_EQ(testing::PublishedSteps(peers, kTransformForAssist), (std::vector<std::string>{"1", "M", "2"}));
    for (const Json::Value& command : peers.Published()) {
        if (command["guid"].asString() != kTransformForAssist) {
            continue;
        }
        // Only the apply command names the device and carries the numbers. The third component,
        // for example, is 3.0 with action 1, but 0.0 with action 2, where the device name is empty
        // too.
        const bool apply = command["action"].asInt() == 1;
        EXPECT_EQ(command["active_device_id"].asString(), apply ? "A" : "");
        // Fatal on a wrong size, because the loop below indexes six elements.
        ASSERT_EQ(command["transform"].size(), 6u);
        for (Json::ArrayIndex i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(command["transform"][i].asDouble(), apply ? kRequested[i] : 0.0);
        }
    }
    // One pass starts the run, a second takes in the apply answers and a third follows the later
    // steps. The two tests below stop after the first and the second of these.
    EXPECT_EQ(visitors_, 3);
    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kTransformRequestGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-T1");

    // The active assist's transform is stored and its measures taken (the
    // first eight numbers); this sensor's own entry is untouched.
    EXPECT_EQ(StoredTransform("A"), kRequested);
    EXPECT_EQ(StoredTransform("MAIN"), setting::SensorTransformationSetting{});
    // The combined area of every sensor is the main area, and in use.
    EXPECT_TRUE(MainArea().first);
    // The expected area is worked out from the tables as the run left them, so the stored main
    // area has to match the final state and not the one before the transform.
    EXPECT_EQ(MainArea().second, CameraUtility::CalMultiSensorMainCombinedMeasure());
    auto& settings = setting::CoreSettingManager::Instance();
    {
        auto lock = settings.Lock();
        // The assist sent 1 to 9, and the ninth number is not part of the stored area.
        EXPECT_EQ(settings.MeasurementAreaTable.at("A"),
                  (setting::MeasurementAreaSetting{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    auto& camera = setting::CoreSettingManager::Instance();
    auto lock = camera.Lock();
    EXPECT_DOUBLE_EQ(camera.YOffsetTable.at("A"), 0.75);
    // B answered with 0.75 as well, but it is not the edited device, so its offset must stay at 0.
    EXPECT_DOUBLE_EQ(camera.YOffsetTable.at("B"), 0.0);
}

TEST_F(ScanTransformControlTest, ASilentAssistEndsTheRequestWithAnError) {
    SetActive("A");
    FakePeers peers;
    peers.AddAssist("A");
    peers.AddAssist("B");
    peers.Script("B", testing::PeerBehaviour::Silent);
    ControlDriver driver(hub_, layout_, peers);
    WalkTransform(driver);
    driver.Request(TransformRequest("REQ-T2"));
    // Settling is not enough to end this run: B's answer is still awaited, and just the first pass
    // and the apply command have happened.
    driver.Settle();
    EXPECT_EQ(testing::PublishedSteps(peers, kTransformForAssist), (std::vector<std::string>{"1"}));
    EXPECT_EQ(visitors_, 1);  // no results pass before B answers
    // The time-out comes from the manual clock, not from real time. What Expire returns is
    // delivered to the driver, and that ends the wait with an error reply.
    driver.Deliver(clock_.Expire());
    ASSERT_TRUE(driver.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
}

// An edited assist that measured nothing keeps its range. An answer that
// cannot be read, or answers that name no step, would have skipped the
// master's frame and the single frame and still answered the desktop program
// with success.
TEST_F(ScanTransformControlTest, AnAssistAnswerThatCannotBeUsedEndsTheRequestWithAnError) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> extension;
    };
    // A good answer from the edited assist. Where B's answer is the bad one, A still sends this,
    // so those cases show that valid measures are not stored either once the step as a whole
    // fails.
    const std::string measured = TransformAnswer(1, "A", Numbers({1, 2, 3, 4, 5, 6, 7, 8}), 0.75);
    const Case cases[] = {
        {"the edited assist did not measure",
         [&](const std::string& device) {
             return TransformAnswer(1, device, Numbers({1, 2, 3, 4, 5, 6, 7, 8}), 0.75, device != "A");
         }},
        {"an empty answer", [&](const std::string& device) { return device == "B" ? "" : measured; }},
        {"an answer that is no JSON",
         [&](const std::string& device) { return device == "B" ? "[1," : measured; }},
        {"answers without an action",
         [](const std::string&) { return std::string(R"({"cur_device_id":"A"})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetActive("A");
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.SetAssistExtension(c.extension);
        ControlDriver driver(hub_, layout_, peers);
        // The fixture is shared by all cases, so the count starts again for each; otherwise the
        // second case would see 4 instead of 2.
        visitors_ = 0;
        WalkTransform(driver);
        driver.Request(TransformRequest("REQ-T4"));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(testing::PublishedSteps(peers, kTransformForAssist), (std::vector<std::string>{"1"}));
        // Two passes, unlike the silent assist's one: the answers did arrive and were read, and
        // the run ended on their content before the master's step was published.
        EXPECT_EQ(visitors_, 2);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // Besides proving that nothing was stored, this is what the next case relies on, since
            // the area and offset are not reset inside the loop.
            EXPECT_EQ(settings.MeasurementAreaTable.at("A"), setting::MeasurementAreaSetting{});
            EXPECT_DOUBLE_EQ(settings.YOffsetTable.at("A"), 0.0);
        }
        // The clock outlives the case, so whatever is still waiting on it is expired here and not
        // carried into the next one.
        clock_.Expire();
    }
}

// The same fixture with no assists in the layout, so the main sensor is the sole device a
// transform can be meant for.
class ScanTransformStandaloneTest : public ScanTransformControlTest {
protected:
    ScanTransformStandaloneTest() : ScanTransformControlTest({}) {}
};

TEST_F(ScanTransformStandaloneTest, OwnTransformIsStoredAndAnotherDevicesIsRefused) {
    struct Case {
        const char* active;
        bool accepted;
    };
    for (const Case& c : {Case{"MAIN", true}, Case{"OTHER", false}}) {
        SCOPED_TRACE(c.active);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // The accepted case runs first and leaves its transform and main area behind, so both
            // are cleared again; without that the refused case would find the values it expects to
            // be absent. "OTHER" is erased so that the count at the end shows whether the refusal
            // created an entry.
            settings.SensorTransformationTable["MAIN"] = {};
            settings.SensorTransformationTable.erase("OTHER");
            settings.MeasurementAreaTable["MAIN"] = {-5, 1, 5, 1, -5, 9, 5, 9};
            settings.MainMeasurementArea = {false, {}};
        }
        SetActive(c.active);
        FakePeers peers;
        ControlDriver driver(hub_, layout_, peers);
        WalkTransform(driver);
        driver.Request(TransformRequest("REQ-S"));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        // With no assists there is nobody to command, so even the accepted transform publishes
        // nothing.
        EXPECT_TRUE(peers.Published().empty());
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.accepted) << driver.Replies()[0];
        EXPECT_EQ(StoredTransform("MAIN"), c.accepted ? kRequested : setting::SensorTransformationSetting{});
        // The own area becomes the main area, in use; a refusal writes none.
        EXPECT_EQ(MainArea().first, c.accepted);
        const setting::MeasurementAreaSetting ownArea{-5, 1, 5, 1, -5, 9, 5, 9};
        // The area is taken over number for number: the requested transform is not applied to
        // these coordinates.
        EXPECT_EQ(MainArea().second, c.accepted ? ownArea : setting::MeasurementAreaSetting{});
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        EXPECT_EQ(settings.SensorTransformationTable.count("OTHER"), 0u);
        clock_.Expire();
    }
}

// Without its calibration file the head builds no reconstruction: the
// transform is stored and answered, and applies once the reconstruction runs.
TEST_F(ScanTransformStandaloneTest, AHeadWithoutCalibrationStoresTheTransformAndAnswers) {
    testing::SimulatedHead head(layout_, "Q2205-tx48-arm_rebuild", false);
    // Fatal, because with a ready reconstruction the rest would pass without testing the case it
    // is meant for.
    ASSERT_FALSE(head.Reconstruction().IsReconstructionReady());
    SetActive("MAIN");
    FakePeers peers;
    ControlDriver driver(hub_, layout_, peers);
    WalkTransform(driver);
    driver.Request(TransformRequest("REQ-U"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(StoredTransform("MAIN"), kRequested);
}

// "A" is the active device throughout, "B" is another assist of the layout and "C" is in neither
// role. No settings or driver are involved, so a failing case points at the reading itself.
TEST(ScanTransformAssistAnswers, OnlyTheActiveDevicesMeasuresOfAnApplyCount) {
    const std::map<std::string, AssistSensorEntry> assists{{"A", {true, 0, 1, 0}}, {"B", {true, 0, 2, 0}}};
    // Ten numbers, of which the first eight are expected back.
    const std::string measured = TransformAnswer(1, "A", Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 2.5);
    const auto marked = [](const Json::Value& vekResult) {
        return TransformAnswer(1, "A", Numbers({1, 2, 3, 4, 5, 6, 7, 8}), 2.5, vekResult);
    };
    struct Case {
        const char* name;
        TransformAssistAnswers answers;
        // 0 means that no step could be read. It does not imply a failure here: an action of
        // 18446744073709551615 is beyond the signed 64-bit range and gives 0 with an empty failure
        // text, while the text "[1," gives 0 with a failure. The control test above shows that
        // answers without an action still end the request with an error.
        std::uint8_t action;
        bool measures;
        bool refused = false;  // the active device answered without having measured
    };
    const Case cases[] = {
        {"the active device's apply answer", {{"A", {true, measured}}}, 1, true},
        {"the active device did not measure", {{"A", {true, marked(false)}}}, 1, false, true},
        {"no word whether it measured (an assist that marks only a missing measurement)",
         {{"A", {true, marked(Json::Value())}}},
         1,
         true},
        {"a measured flag that is no boolean", {{"A", {true, marked("true")}}}, 1, false, true},
        // A short array of another sensor's bytes was once filled with zeros
        // and taken as the measured range.
        {"a short measuring area",
         {{"A", {true, TransformAnswer(1, "A", Numbers({1, 2, 3}), 2.5)}}},
         1,
         false,
         true},
        {"a measuring area that is no numbers",
         {{"A", {true, TransformAnswer(1, "A", Json::Value("1,2,3,4,5,6,7,8"), 2.5)}}},
         1,
         false,
         true},
        {"no measuring area", {{"A", {true, TransformAnswer(1, "A", Json::Value(), 2.5)}}}, 1, false, true},
        {"another device that did not measure",
         {{"B", {true, TransformAnswer(1, "B", Numbers({1}), 1.0, false)}}},
         1,
         false},
        {"another device's measures", {{"B", {true, TransformAnswer(1, "B", Numbers({1}), 1.0)}}}, 1, false},
        {"a single-frame answer", {{"A", {true, TransformAnswer(2, "A", Numbers({1}), 1.0)}}}, 2, false},
        // The walk stops there, and the answers after it go unread: the run fails.
        {"an empty answer stops the walk", {{"A", {true, ""}}}, 0, false, true},
        {"a device outside the layout stops it", {{"C", {true, measured}}}, 0, false, true},
        {"an answer that is no JSON stops it", {{"A", {true, "[1,"}}}, 0, false, true},
        // Whole numbers past the signed 64-bit range made the reader throw.
        {"an action past 64 bits is no action",
         {{"A", {true, R"({"action_type":18446744073709551615})"}}},
         0,
         false},
        {"an action a whole double past 64 bits",
         {{"A", {true, R"({"action_type":18223287632569419549.01})"}}},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto results = ScanTransformVekVisitor::ReadAssistAnswers(c.answers, assists, "A");
        EXPECT_EQ(results.action, c.action);
        EXPECT_EQ(results.measurement_area.has_value(), c.measures);
        // Area and offset come as a pair: a rejected area also withholds the offset, although the
        // answer carried a valid one.
        EXPECT_EQ(results.y_offset.has_value(), c.measures);
        EXPECT_EQ(results.failure.empty(), !c.refused) << results.failure;
        if (c.measures) {
            EXPECT_EQ(*results.measurement_area, (setting::MeasurementAreaSetting{1, 2, 3, 4, 5, 6, 7, 8}));
            EXPECT_DOUBLE_EQ(*results.y_offset, 2.5);
        }
    }
}

}  // namespace
}  // namespace Quorvane::route
