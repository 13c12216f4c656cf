// Main and assist sensors end to end: a main sensor and two assist sensors as
// three backends, each on its own simulated head and data folder, in the
// test's private network namespace, with the desktop program's side of the
// transport and an SDK client of the main sensor.

#include "SdkSoftControlAndDataReciveClient.h"
#include "Vek/VekLayoutTestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

namespace {

using namespace Quorvane::testing;
using namespace std::chrono_literals;

// One plate along the whole belt under every head: 10 mm over X -20..20 of
// the head, the belt elsewhere; both reflect 30 % of the light, so a short
// exposure dims the line toward the head's threshold.
constexpr const char* kLayoutScene = R"({"noise_px": 0.02, "reflectance": 0.3, "parts": [
    {"type": "plate", "x": -20, "width": 40, "y": 0, "length": 600, "height": 10}]})";

bool FinishedJobSync(const Json::Value& announcement) {
    return announcement["job_sync_finish"].asBool();
}

// Both assists are in the main sensor's announcement, recognised in the handshake.
void ExpectAssistsConnected(const Json::Value& announcement) {
    std::vector<std::string> connected;
    for (const Json::Value& assist : announcement["assist_sensor"]) {
        if (assist["connected_state"].asBool()) {
            connected.push_back(assist["device_id"].asString());
        }
    }
    std::sort(connected.begin(), connected.end());
    EXPECT_EQ(connected, (std::vector<std::string>{"00000001", "00000002"}))
        << Quorvane::utility::JsonToStdString(announcement);
}

// Every wait of the main sensor's handshake and job synchronisation ends
// either with the answers it waits for or with this error.
constexpr const char* kWaitTimedOut = "in time, going on without";

class VekLayoutTest : public ::testing::Test {
protected:
    VekLayout layout{kLayoutScene};
};

TEST_F(VekLayoutTest, AllSensorsWalkThePhasesAndTheMainFinishesJobSyncWithBothAssists) {
    AnnouncementWatch announcements(VekLayout::kMainId);
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();

    // The assists answer the job's settings from their job synchronisation:
    // by the time the main sensor announces its own as finished, every
    // sensor has brought its network up and started its job-synchronisation
    // workers, and none of the main sensor's waits ended without them.
    for (LayoutSensor* sensor : layout.Sensors()) {
        SCOPED_TRACE(sensor->DeviceId());
        EXPECT_NE(sensor->LogLine(VekLayout::kNetworkStarted), "") << sensor->Log();
        EXPECT_NE(sensor->Output().find(VekLayout::kJobSyncWorkers), std::string::npos) << sensor->Output();
    }
    EXPECT_EQ(layout.Main().LogLine(kWaitTimedOut), "") << layout.Main().Log();

    const auto finished = announcements.WaitFor(FinishedJobSync);
    ASSERT_TRUE(finished) << layout.Logs();
    ExpectAssistsConnected(*finished);
}

// The handshake waits for a late assist without a time-out: the main sensor
// goes on only once the late one has answered, and announces no finished job
// synchronisation before.
TEST_F(VekLayoutTest, AnAssistStarted20sLateStillJoins) {
    AnnouncementWatch announcements(VekLayout::kMainId);
    layout.Main().Start();
    layout.Assist(0).Start();
    // Both in the handshake from their network's start on.
    ASSERT_TRUE(layout.Assist(0).WaitForLogLine(VekLayout::kNetworkStarted)) << layout.Logs();
    ASSERT_TRUE(layout.Main().WaitForLogLine(VekLayout::kNetworkStarted)) << layout.Logs();
    std::this_thread::sleep_for(20s);  // the late assist's delay, not a wait for an event
    const std::vector<Json::Value> whileWaiting = announcements.Records();
    // Still in the handshake: no job synchronisation started without the late one.
    EXPECT_EQ(layout.Main().Output().find(VekLayout::kJobSyncWorkers), std::string::npos)
        << layout.Main().Output();
    layout.Assist(1).Start();

    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    EXPECT_EQ(layout.Main().LogLine(kWaitTimedOut), "") << layout.Main().Log();

    const auto finished = announcements.WaitFor(FinishedJobSync);
    ASSERT_TRUE(finished) << layout.Logs();
    ExpectAssistsConnected(*finished);
    EXPECT_FALSE(whileWaiting.empty()) << "the main sensor announces itself while it waits";
    for (const Json::Value& announcement : whileWaiting) {
        EXPECT_FALSE(FinishedJobSync(announcement)) << Quorvane::utility::JsonToStdString(announcement);
    }
}

// A lost heartbeat restarts the device (on a PC the restart is only logged):
// the main sensor says so once an assist stops, and keeps running.
TEST_F(VekLayoutTest, TheMainReportsAnAssistWhoseHeartbeatStopped) {
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    ASSERT_EQ(layout.Main().LogLine("heartbeat was lost"), "") << layout.Logs();

    layout.Assist(1).Kill();
    ASSERT_TRUE(
        layout.Main().WaitForLogLine("\"reboot\" not run on this platform: a peer's heartbeat was lost"))
        << layout.Logs();
    EXPECT_TRUE(layout.Main().Running());
    EXPECT_TRUE(layout.Assist(0).Running());
}

// Heartbeats flow both ways once the handshake is done: no sensor of a
// healthy layout restarts itself, whenever its logic module's frames run.
TEST_F(VekLayoutTest, AHealthyLayoutRestartsNoSensor) {
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    // Two more announcements of the main sensor, 3 s apart: several heartbeat
    // periods after run time began.
    for (int announcement = 0; announcement < 2; ++announcement) {
        ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    }
    for (LayoutSensor* sensor : layout.Sensors()) {
        EXPECT_EQ(sensor->LogLine("system command \"reboot\""), "") << sensor->DeviceId();
    }
}

// A main sensor whose job leaves both assists out of its matrix hands them a
// job without an entry of theirs: each switches its camera off and answers,
// and the job synchronisation ends without waiting out its time-out.
TEST(VekLayoutOutOfMatrixTest, AssistsLeftOutOfTheMatrixAnswerTheJobSynchronisation) {
    VekLayout layout(kLayoutScene, false);
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    EXPECT_EQ(layout.Main().LogLine(kWaitTimedOut), "") << layout.Logs();
    for (std::size_t assist = 0; assist < 2; ++assist) {
        EXPECT_EQ(layout.Assist(assist).LogLine("refused"), "") << layout.Assist(assist).Log();
    }
}

// A sanitizer's report in one of the layout's processes fails the test that
// ran the layout, whichever process wrote it.
TEST(VekLayoutSanitizerTest, AReportOfAnyProcessFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            VekLayout layout(kLayoutScene);
            std::ofstream(layout.Assist(1).SanitizerLogPrefix() + ".4242")
                << "WARNING: ThreadSanitizer: data race (pid=4242)\n";
        },
        "00000002/stdout.sanitizer.4242:\nWARNING: ThreadSanitizer: data race");
    EXPECT_NONFATAL_FAILURE(
        {
            VekLayout layout(kLayoutScene);
            std::ofstream(layout.Main().SanitizerLogPrefix() + ".17")
                << "ERROR: AddressSanitizer: heap-use-after-free\n";
        },
        "00000000/stdout.sanitizer.17:\nERROR: AddressSanitizer");
}

// Requests of the desktop program and what their answers hold.
constexpr const char* kSwitchDeviceGuid = "8D4CE154-E047-4535-975B-75C737A003E7";
constexpr const char* kExposureGuid = "70189C4C-310C-4336-B97A-84F860D2CEA1";
constexpr const char* kRegionGuid = "B183769F-7D8F-49C4-A6AC-CC234713A50F";
constexpr const char* kExposureModelGuid = "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF";
constexpr const char* kMainAreaModelGuid = "164A1E5B-F4B2-4376-A6B7-36082C8E4B08";
// The main sensor's wait for an assist's answer that ended without it.
constexpr const char* kAssistSilent = "no answer in time from assist sensor";
// An assist refusing a forwarded command.
constexpr const char* kAssistRefused = "not carried out";

Json::Value SwitchDeviceRequest(const std::string& device, const std::string& runTimeGuid) {
    Json::Value request = DesktopCommand(kSwitchDeviceGuid, 15, "SwitchActiveDeviceCmd", runTimeGuid);
    request["device_id"] = device;
    return request;
}

// The active device's exposure model with a new single exposure time (µs).
Json::Value ExposureRequest(Json::Value model, int exposure, const std::string& runTimeGuid) {
    GroupEntry(GroupEntry(model["value"], 1), 0)["value"] = exposure;
    Json::Value request = DesktopCommand(kExposureGuid, 20, "ScanExposureCmd", runTimeGuid);
    request["exposure_param_serialize_string"] = Quorvane::utility::JsonToStdString(model);
    return request;
}

// The active device's camera window, in its own coordinates (mm).
Json::Value RegionRequest(double xStart, double width, double zStart, double range,
                          const std::string& runTimeGuid) {
    Json::Value request = DesktopCommand(kRegionGuid, 33, "ScanROICmd", runTimeGuid);
    constexpr int kEditedRegion = 3;
    request["roi_operation_type"] = kEditedRegion;
    request["roi_values"]["x_start_cur_value"] = xStart;
    request["roi_values"]["x_field_view_cur_value"] = width;
    request["roi_values"]["z_start_cur_value"] = zStart;
    request["roi_values"]["measurement_range_cur_value"] = range;
    return request;
}

// A model of an answer's "ret_param_serialize_string"; null when it has none.
Json::Value AnsweredModel(const Json::Value& answer, const std::string& guid) {
    auto [ok, result] = Quorvane::utility::StdStringToJson(answer["ret_param_serialize_string"].asString());
    if (ok && result) {
        for (const Json::Value& model : (*result)["models"]) {
            if (model["guid"].asString() == guid) {
                return model;
            }
        }
    }
    return Json::Value();
}

class VekLayoutAtRunTimeTest : public VekLayoutTest {
protected:
    void SetUp() override {
        layout.StartAll();
        ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    }
    // The request's answer, which must come without an error.
    Json::Value Carry(const Json::Value& request) {
        const auto answer = desktop.Ask(request);
        if (!answer) {
            ADD_FAILURE() << "no answer to " << request["name"].asString() << "\n" << layout.Logs();
            return Json::Value();
        }
        EXPECT_EQ((*answer)["error"]["error_code"].asInt(), 0)
            << request["name"].asString() << ": " << (*answer)["error"]["error_msg"].asString() << "\n"
            << layout.Logs();
        carried.push_back(request["run_time_guid"].asString());
        return *answer;
    }
    // Every request was answered once, and no assist stayed silent or refused.
    void ExpectOneAnswerEachAndNoAssistLeftOut() {
        for (const std::string& runTimeGuid : carried) {
            EXPECT_EQ(desktop.AnswerCount(runTimeGuid), 1u) << runTimeGuid;
        }
        EXPECT_EQ(layout.Main().LogLine(kAssistSilent), "") << layout.Main().Log();
        for (std::size_t assist = 0; assist < 2; ++assist) {
            EXPECT_EQ(layout.Assist(assist).LogLine(kAssistRefused), "") << layout.Assist(assist).Log();
        }
    }

    DesktopPeer desktop{VekLayout::kMainId};
    std::vector<std::string> carried;
};

// The desktop program edits one sensor at a time, the active one: made active
// in turn, each assist takes a new exposure and a narrower camera window
// (X -20..20, Z -10..30 of its own), and the main sensor answers each request
// once, after both assists answered. The layout's measurement area, which
// spans what every sensor measures placed by its transform (each head's whole
// area X -40..40 until its window narrows it, the assists 100 mm to either
// side), narrows with each window.
TEST_F(VekLayoutAtRunTimeTest, AnExposureAndARegionChangeReachBothAssists) {
    struct Case {
        std::size_t assist;
        double area_x_min;
        double area_x_max;
    };
    const Case cases[] = {{0, -120.0, 140.0}, {1, -120.0, 120.0}};
    for (const Case& c : cases) {
        const std::string device = layout.Assist(c.assist).DeviceId();
        SCOPED_TRACE(device);
        const Json::Value switched = Carry(SwitchDeviceRequest(device, "switch-" + device));
        EXPECT_EQ(switched["device_id"].asString(), device);
        const Json::Value exposureModel = AnsweredModel(switched, kExposureModelGuid);
        ASSERT_FALSE(exposureModel.isNull()) << Quorvane::utility::JsonToStdString(switched);

        Carry(ExposureRequest(exposureModel, 150, "exposure-" + device));

        const Json::Value region = Carry(RegionRequest(-20.0, 40.0, -10.0, 40.0, "region-" + device));
        Json::Value mainArea = AnsweredModel(region, kMainAreaModelGuid);
        ASSERT_FALSE(mainArea.isNull()) << Quorvane::utility::JsonToStdString(region);
        const Json::Value corners = GroupEntry(mainArea["value"], 1)["value"];
        EXPECT_NEAR(corners[0].asDouble(), c.area_x_min, 1e-3) << Quorvane::utility::JsonToStdString(corners);
        EXPECT_NEAR(corners[2].asDouble(), c.area_x_max, 1e-3) << Quorvane::utility::JsonToStdString(corners);
    }
    ExpectOneAnswerEachAndNoAssistLeftOut();
    for (LayoutSensor* sensor : layout.Sensors()) {
        EXPECT_TRUE(sensor->Running()) << sensor->DeviceId();
    }
}

// The main sensor's SDK data port (its heartbeat side) in the test layout.
constexpr std::uint32_t kMainSdkDataPort = 10062;

// Counts the points of a profile near `x` (within `reach`) at the height `z`,
// or at any height.
std::size_t PointsAt(const SdkProfile& profile, double x, double reach, std::optional<double> z) {
    return static_cast<std::size_t>(
        std::count_if(profile.points.begin(), profile.points.end(), [&](const auto& point) {
            return std::abs(point.first - x) < reach && (!z || std::abs(point.second - *z) < 0.5);
        }));
}

// Reads profiles until `wanted` in a row satisfy `condition`; false when the
// limit passes first.
bool SeenInARow(SdkProfileClient& client, std::size_t wanted,
                const std::function<bool(const SdkProfile&)>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kLayoutEventLimit;
    std::size_t inARow = 0;
    while (inARow < wanted && std::chrono::steady_clock::now() < deadline) {
        for (const SdkProfile& profile : client.Read(1, 5s)) {
            inARow = condition(profile) ? inARow + 1 : 0;
        }
    }
    return inARow >= wanted;
}

// The merged profile spans the layout's measurement area: every head's
// whole area (X -40..40 of its own, no window applied) placed by its
// transform, the assists 100 mm to either side, so X -140..140, on a grid of
// the profile's X step (the merge's count: floor(extent / step) + 1), and each
// head's line fills its part. The main sensor's plate (X -20..20, 10 mm high)
// lies where it is.
TEST_F(VekLayoutAtRunTimeTest, MergedProfilesOfTheThreeHeadsReachAnSdkClient) {
    SdkProfileClient client(layout.Main(), kMainSdkDataPort);
    ASSERT_TRUE(client.Connected()) << layout.Main().Log();
    const std::vector<SdkProfile> profiles = client.Read(10);
    ASSERT_GE(profiles.size(), 10u) << layout.Logs();
    for (const SdkProfile& profile : profiles) {
        EXPECT_TRUE(profile.uniform);
        EXPECT_NEAR(profile.x_begin, -140.0, 1e-3);
        ASSERT_GT(profile.x_step, 0.0);
        EXPECT_EQ(profile.count, static_cast<std::size_t>(std::floor(280.0 / profile.x_step)) + 1);
        for (double part : {-100.0, 0.0, 100.0}) {
            EXPECT_GT(PointsAt(profile, part, 45.0, std::nullopt), 1000u) << "the part around X " << part;
        }
        EXPECT_GT(PointsAt(profile, 0.0, 15.0, 10.0), 100u) << "the main sensor's plate";
    }
}

// A main sensor and one assist 70 mm along X (its job transform), both with
// the whole area X -40..40 of their own: the merged grid spans exactly the
// union of the two areas placed by their offsets, X -40..40 and 30..110, so
// X -40..110: it begins at -40 and holds floor(150 / step) + 1 points. Each
// head's plate (X -20..20 of its own, 10 mm high) lies at its place: the
// main's around 0, the assist's around 70.
// The camera's own effect in the merged profile: a window of X -20..20 leaves
// assist 00000001's part (X -140..-60) empty outside -120..-80, and its plate
// stays at its height, as the camera's window and the reconstruction agree.
TEST_F(VekLayoutAtRunTimeTest, TheAssistsCameraTakesItsRegion) {
    SdkProfileClient client(layout.Main(), kMainSdkDataPort);
    ASSERT_TRUE(client.Connected()) << layout.Main().Log();

    Carry(SwitchDeviceRequest("00000001", "switch-1"));
    Carry(RegionRequest(-20.0, 40.0, -10.0, 40.0, "region-1"));
    EXPECT_TRUE(SeenInARow(client, 5, [](const SdkProfile& profile) {
        return PointsAt(profile, -100.0, 15.0, 10.0) > 100 && PointsAt(profile, -135.0, 14.0, 0.0) == 0 &&
               PointsAt(profile, -65.0, 14.0, 0.0) == 0;
    })) << layout.Logs();
    ExpectOneAnswerEachAndNoAssistLeftOut();
}

// An SDK client's region on the main sensor is the system's: the assist
// sensors take part in it, the layout's measurement area still spans every
// head (the merged profile keeps its width) and only the main sensor's own
// part narrows to the window (X -20..20, Z -10..30 of its own).
TEST_F(VekLayoutAtRunTimeTest, AnSdkRegionOnTheMainSensorKeepsTheSystemsMeasurementArea) {
    SdkProfileClient profiles(layout.Main(), kMainSdkDataPort);
    ASSERT_TRUE(profiles.Connected()) << layout.Main().Log();
    using Client = velnor::SdkSoftControlAndDataReciveClient;
    Client client("127.0.0.1", velnor::ConvertToPhysical, 10061, kMainSdkDataPort, 10063);
    ASSERT_TRUE(client.init_client());
    ASSERT_TRUE(client.wait_cients_connect_to_server(60).first) << layout.Main().Log();
    ASSERT_TRUE(client.SetScanRoi(3, 40.0, 40.0, -20.0, -10.0));
    EXPECT_EQ(client.wait_cmd_vek_result(Client::ScanRoi, 60'000'000), Client::ECmdResult::Succeeded)
        << layout.Logs();
    EXPECT_TRUE(SeenInARow(profiles, 5, [](const SdkProfile& profile) {
        return std::abs(profile.x_begin + 140.0) < 1e-3 && PointsAt(profile, 0.0, 15.0, 10.0) > 100 &&
               PointsAt(profile, -35.0, 10.0, 0.0) == 0 && PointsAt(profile, 35.0, 10.0, 0.0) == 0 &&
               PointsAt(profile, -100.0, 45.0, std::nullopt) > 1000 &&
               PointsAt(profile, 100.0, 45.0, std::nullopt) > 1000;
    })) << layout.Logs();
    client.unit_client();
    EXPECT_EQ(layout.Main().LogLine(kAssistSilent), "") << layout.Main().Log();
}

// An exposure too short for its line to reach the head's threshold empties
// assist 00000002's part (X 60..140), while the main sensor's part stays.
TEST_F(VekLayoutAtRunTimeTest, TheAssistsCameraTakesItsExposure) {
    SdkProfileClient client(layout.Main(), kMainSdkDataPort);
    ASSERT_TRUE(client.Connected()) << layout.Main().Log();

    const Json::Value switched = Carry(SwitchDeviceRequest("00000002", "switch-2"));
    Carry(ExposureRequest(AnsweredModel(switched, kExposureModelGuid), 5, "exposure-2"));
    EXPECT_TRUE(SeenInARow(client, 5, [](const SdkProfile& profile) {
        return PointsAt(profile, 100.0, 50.0, 10.0) == 0 && PointsAt(profile, 100.0, 50.0, 0.0) == 0 &&
               PointsAt(profile, 0.0, 15.0, 10.0) > 100;
    })) << layout.Logs();
    ExpectOneAnswerEachAndNoAssistLeftOut();
}

// A lost assist restarts the main sensor; on a PC, where the restart is only
// logged, the main sensor asks for it again at each heartbeat check while the
// assist stays silent.
TEST_F(VekLayoutAtRunTimeTest, TheMainAsksForTheRestartAgainWhileAnAssistIsLost) {
    constexpr const char* kRestart = "\"reboot\" not run on this platform: a peer's heartbeat was lost";
    layout.Assist(1).Kill();
    ASSERT_TRUE(layout.Main().WaitForLogLine(kRestart)) << layout.Main().Log();
    const auto requests = [&] {
        const std::string log = layout.Main().Log();
        std::size_t count = 0;
        for (std::size_t at = log.find(kRestart); at != std::string::npos; at = log.find(kRestart, at + 1)) {
            ++count;
        }
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (requests() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(requests(), 2u) << layout.Main().Log();
    EXPECT_TRUE(layout.Main().Running());
}

constexpr const char* kJobManageGuid = "3CF8395E-4AB1-4F94-9BE0-751A82AE61E1";
constexpr const char* kMatrixEditRequestGuid = "83FC654B-1719-4441-B0F4-611C1422C8C0";
// The shipped project's only job.
constexpr const char* kShippedJobGuid = "833ce077-76c9-4c0f-a7dd-24b030380334";

Json::Value JobRequest(int jobType, const std::string& jobInfo, const std::string& runTimeGuid) {
    Json::Value request = DesktopCommand(kJobManageGuid, 30, "JobManageCmd", runTimeGuid);
    request["job_type"] = jobType;
    request["job_info"] = jobInfo;
    request["import_name"] = "";
    return request;
}

// The current job's name in a job answer's project.
std::string CurrentJobName(const Json::Value& answer) {
    auto [ok, project] = Quorvane::utility::StdStringToJson(answer["project_info"].asString());
    return ok && project ? (*project)["cur_job"]["job"]["show_name"].asString() : std::string();
}

// The job's settings go to both assists, whose answers the main sensor
// waits for (a bounded wait that ends with an error naming the silent ones):
// one answer without an error means both took them.
TEST_F(VekLayoutAtRunTimeTest, AJobCreationReachesBothAssists) {
    const Json::Value created = Carry(JobRequest(0, "Line A", "job-create"));
    EXPECT_EQ(CurrentJobName(created), "Line A");
    ExpectOneAnswerEachAndNoAssistLeftOut();
}

TEST_F(VekLayoutAtRunTimeTest, AJobSwitchReachesBothAssists) {
    Carry(JobRequest(0, "Line A", "job-create"));
    const Json::Value switched = Carry(JobRequest(1, kShippedJobGuid, "job-switch"));
    EXPECT_EQ(CurrentJobName(switched), "New job");
    ExpectOneAnswerEachAndNoAssistLeftOut();
}

// Assist 00000002 mounted the other way round: a matrix edit of the main
// sensor's job.
TEST_F(VekLayoutAtRunTimeTest, AMatrixEditReachesBothAssists) {
    Json::Value project = ReadJsonFile(layout.Main().Root() + "/Data/Vek/Project.json");
    Json::Value matrix =
        StoredModel(project["job"]["jobs"][0]["scan_setting"]["list"], LayoutFolders::kMatrixEditGuid);
    Json::Value& cells = GroupEntry(matrix["value"], 2)["group"];
    bool found = false;
    for (Json::Value& cell : cells) {
        if (GroupEntry(cell["value"], 0)["value"].asString() == "00000002") {
            GroupEntry(GroupEntry(cell["value"], 1), 3)["value"] = true;  // reversed
            found = true;
        }
    }
    ASSERT_TRUE(found);
    Json::Value request = DesktopCommand(kMatrixEditRequestGuid, 2, "MatrixEditCmd", "matrix-edit");
    request["parameter_serialize_string"] = Quorvane::utility::JsonToStdString(matrix);
    Carry(request);
    ExpectOneAnswerEachAndNoAssistLeftOut();
}

// A main sensor and one assist 70 mm along X (its job transform), both with
// the whole area X -40..40 of their own: the merged grid spans exactly the
// union of the two areas placed by their offsets, X -40..40 and 30..110, so
// X -40..110: it begins at -40 and holds floor(150 / step) + 1 points. Each
// head's plate (X -20..20 of its own, 10 mm high) lies at its place: the
// main's around 0, the assist's around 70. A new job, whose windows are no
// more applied than the first one's, keeps the grid.
TEST(VekLayoutMainAndAssistTest, TheMergedGridSpansTheUnionOfBothAreas) {
    VekLayout layout(kLayoutScene, true, {{"00000001", 1, 70.0, 10161}});
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    SdkProfileClient client(layout.Main(), kMainSdkDataPort);
    ASSERT_TRUE(client.Connected()) << layout.Main().Log();
    const auto spansTheUnion = [](const SdkProfile& profile) {
        return profile.uniform && std::abs(profile.x_begin + 40.0) < 1e-3 && profile.x_step > 0.0 &&
               profile.count == static_cast<std::size_t>(std::floor(150.0 / profile.x_step)) + 1 &&
               PointsAt(profile, 0.0, 15.0, 10.0) > 100 && PointsAt(profile, 70.0, 15.0, 10.0) > 100;
    };
    const std::vector<SdkProfile> profiles = client.Read(10);
    ASSERT_GE(profiles.size(), 10u) << layout.Logs();
    for (const SdkProfile& profile : profiles) {
        EXPECT_NEAR(profile.x_begin, -40.0, 1e-3);
        ASSERT_GT(profile.x_step, 0.0);
        EXPECT_EQ(profile.count, static_cast<std::size_t>(std::floor(150.0 / profile.x_step)) + 1);
        EXPECT_TRUE(spansTheUnion(profile)) << "the heads' plates at 0 and 70";
    }

    DesktopPeer desktop{VekLayout::kMainId};
    const auto created = desktop.Ask(JobRequest(0, "Line A", "job-create"));
    ASSERT_TRUE(created) << layout.Logs();
    EXPECT_EQ((*created)["error"]["error_code"].asInt(), 0) << (*created)["error"]["error_msg"].asString();
    EXPECT_TRUE(SeenInARow(client, 5, spansTheUnion)) << layout.Logs();

    // Back to the shipped job: its areas come from its own store, and the merge follows them.
    const auto switched = desktop.Ask(JobRequest(1, kShippedJobGuid, "job-switch"));
    ASSERT_TRUE(switched) << layout.Logs();
    EXPECT_EQ((*switched)["error"]["error_code"].asInt(), 0) << (*switched)["error"]["error_msg"].asString();
    EXPECT_TRUE(SeenInARow(client, 5, spansTheUnion)) << layout.Logs();
}

}  // namespace
