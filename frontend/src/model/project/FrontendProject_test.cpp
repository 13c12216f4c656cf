// The project image read from the backend's project and job-update JSON:
// what each step takes, what a failed step drops or keeps, and that nothing
// a wrongly typed member holds leaves the image half changed.

#include "model/project/FrontendProject.h"

#include "Quorvane/parameter/SettingsFile.h"
#include "command/CommandModels.h"
#include "command/DesktopPrimitiveReader.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/PrimitiveTestSupport.h"
#include "common/utility/JsonText.h"
#include "model/global/GlobalParameterManager.h"
#include "model/project/Job.h"
#include "model/project/ProfileShowControlInfo.h"
#include "model/project/ProjectLists.h"
#include "model/project/ToolsInteractivePrimitives.h"
#include "model/tools/Tool.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

namespace Quorvane {
namespace {

// Takes the scan setting of the first job in the default project file, so the test project carries
// real scan parameters. The error text is not looked at: while project is still null, the lookup
// below creates the missing members and returns null.
Json::Value ShippedScanSetting() {
    Json::Value project;
    std::string error;
    setting::ReadSettingsFile(std::string(QUORVANE_DEFAULT_DATA_DIR) + "/Data/Vek/Project.json", project,
                              error);
    return project["job"]["jobs"][0]["scan_setting"];
}

// One entry of the tool list. ProjectJson also turns it into a job-list entry by removing
// show_index and state and adding index, so a member added here lands in both lists.
Json::Value ToolInfoJson(const std::string& guid, const std::string& name, std::uint32_t showIndex) {
    Json::Value tool(Json::objectValue);
    tool["name"] = name;
    tool["description"] = "";
    tool["enable"] = true;
    tool["guid"] = guid;
    tool["show_index"] = showIndex;
    tool["state"] = 0;
    return tool;
}

// One element of a handle list. The tool's GUID stands both on the element and inside its batch;
// the batch names no "primitives" list, so it reads as a batch without handles.
Json::Value HandlesOf(const std::string& toolGuid) {
    Json::Value element(Json::objectValue);
    element["tool_run_time_guid"] = toolGuid;
    element["primitives"]["version"] = "0.0.0";
    element["primitives"]["tool_run_time_guid"] = toolGuid;
    return element;
}

// The smallest job document that reads. Tests make it fail by giving type or guid a value of the
// wrong type.
Json::Value JobJson(const std::string& guid) {
    Json::Value job(Json::objectValue);
    job["guid"] = guid;
    job["show_name"] = "Job " + guid;
    job["show_name_identify"] = "";
    job["type"] = 0;
    job["tools"] = Json::Value(Json::arrayValue);
    return job;
}

// One element of the execution order; the image keeps it as a map entry from run-time GUID to
// position, so ("R2", 1) becomes {"R2", 1}.
Json::Value VekOrder(const std::string& guid, std::uint32_t order) {
    Json::Value element(Json::objectValue);
    element["run_time_guid"] = guid;
    element["vek_order"] = order;
    return element;
}

// A project as the backend writes it, with one job, two tools, one device.
Json::Value ProjectJson() {
    // Each call builds a new document, so a test can damage its copy without touching the next
    // one. Members are created on the way: operator[] and append turn a null value into an object
    // or an array.
    Json::Value project(Json::objectValue);
    project["version"] = "1.2.0";
    project["custom_info"] = "line 3";
    // A job entry differs from a tool entry only in these members, so it starts as one.
    Json::Value job = ToolInfoJson("J1", "Job 1", 0);
    job.removeMember("show_index");
    job.removeMember("state");
    job["index"] = 0;
    project["jobs"]["job_list"].append(job);
    project["tools"]["tool_list"].append(ToolInfoJson("T1", "Height", 1));
    project["tools"]["tool_list"].append(ToolInfoJson("T2", "Width", 0));
    // The current job has the GUID of the one entry in the job list, as the image's two views of
    // that job are expected to agree.
    project["cur_job"]["job"] = JobJson("J1");
    project["cur_job"]["scan_setting"] = ShippedScanSetting();
    // Null counts as no handles here, while the protocol list in the next line has to be an array:
    // a null there fails the whole read.
    project["cur_job"]["interactive_primitive"] = Json::Value();
    project["cur_job"]["output_protocol"] = Json::Value(Json::arrayValue);
    project["project_setting"] = Json::Value(Json::objectValue);
    project["active_device_id"] = "00000000";
    project["is_save_job"] = true;
    project["project_record"].append(Json::Int64(1700000000));
    project["project_record"].append(Json::Int64(1700000100));
    project["runing_start_up"] = true;
    // The active index holds the value of a saved state, here the second entry of project_record,
    // and not its position in the list.
    project["active_pro_record_index"] = Json::Int64(1700000100);
    project["ip_address"] = "192.168.1.10";
    project["mask_address"] = "255.255.255.0";
    project["gateway_address"] = "192.168.1.1";
    project["profile_show_control"]["com_profile_show_control"]["top_enable"] = false;
    project["profile_show_control"]["all_sensor_profile_show_control"] = Json::Value(Json::arrayValue);
    Json::Value device(Json::objectValue);
    device["device_id"] = "00000000";
    device["is_main_sensor"] = true;
    project["devices"]["device_list"].append(device);
    // A reference into project, so the writes below land in the document. The ports sit one level
    // deeper, in data_opt_setting, and differ from the image's defaults 60001 to 60003, so a port
    // that was not read shows up as a wrong number.
    Json::Value& sdk = project["sdk_server_state"];
    sdk["enable_sdk_server"] = true;
    sdk["data_opt_setting"]["enable_scan_data"] = true;
    sdk["data_opt_setting"]["enable_measure_block_data"] = false;
    sdk["data_opt_setting"]["sdk_server_ctrl_port"] = 10061;
    sdk["data_opt_setting"]["sdk_server_data_port"] = 10062;
    sdk["data_opt_setting"]["sdk_server_notify_port"] = 10063;
    project["tools_vek_order"].append(VekOrder("R1", 0));
    project["tools_vek_order"].append(VekOrder("R2", 1));
    return project;
}

// A job update names its parts differently from a project: the job is "job_info" and the handles
// have their own spelling. Its run-time GUID R9 does not occur in ProjectJson, so what an update
// replaced can be told from what it left.
Json::Value JobUpdateJson(const std::string& jobGuid) {
    Json::Value update(Json::objectValue);
    update["job_info"] = JobJson(jobGuid);
    update["interactinve_primitives"].append(HandlesOf("R9"));
    update["output_protocol"] = Json::Value(Json::arrayValue);
    update["tools_vek_order"].append(VekOrder("R9", 0));
    return update;
}

// Reads a recorded document of the sensor. The check does not stop the test: a file that does not
// read is reported here with its error text, and the caller goes on with whatever value is left.
Json::Value ReadModelContract(const std::string& name) {
    Json::Value value;
    std::string error;
    setting::ReadSettingsFile(std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/" + name, value, error);
    EXPECT_TRUE(value.isObject()) << name << ": " << error;
    return value;
}

// Every test gets a newly started image with its defaults. The signal hub starts before the image
// and stops after it, so it exists for as long as the image may send signals.
class FrontendProjectImage : public ::testing::Test {
protected:
    void SetUp() override {
        ui::UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
    }
    void TearDown() override {
        FrontendProject::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }
    FrontendProject& Image() { return FrontendProject::Instance(); }
    // Passes the result on unchecked, since many tests expect false.
    bool Read(const Json::Value& project) { return Image().ConvertFromJsonValue(project); }
};

// Checks a member from each part of the document, mostly with values that differ from the image's
// defaults, so a step that was left out would show.
TEST_F(FrontendProjectImage, AProjectFillsEveryPart) {
    ASSERT_TRUE(Read(ProjectJson()));
    FrontendProject& image = Image();
    EXPECT_EQ(image.CurrentJob().GetGuid(), "J1");
    EXPECT_EQ(image.version, "1.2.0");
    EXPECT_EQ(image.custom_info, "line 3");
    EXPECT_EQ(image.GetActiveDeviceId(), "00000000");
    // One device is not a multi-sensor setup; a second entry in the device list makes it one.
    EXPECT_FALSE(image.GetDeviceList()->is_multi_sensor);
    ASSERT_EQ(image.GetToolList()->tools.size(), 2u);
    EXPECT_EQ(image.GetToolList()->tools.at("T1")->name, "Height");
    ASSERT_EQ(image.GetJobList()->jobs.size(), 1u);
    EXPECT_TRUE(image.runing_start_up);
    EXPECT_TRUE(image.enable_sdk_server);
    EXPECT_TRUE(image.enable_scan_data);
    EXPECT_FALSE(image.enable_measure_block_data);
    EXPECT_EQ(image.sdk_server_ctrl_port, 10061u);
    EXPECT_EQ(image.sdk_server_data_port, 10062u);
    EXPECT_EQ(image.sdk_server_notify_port, 10063u);
    EXPECT_EQ(image.ip_address, "192.168.1.10");
    EXPECT_EQ(image.mask_address, "255.255.255.0");
    EXPECT_EQ(image.gateway_address, "192.168.1.1");
    EXPECT_EQ(image.project_record, (std::vector<std::int64_t>{1700000000, 1700000100}));
    EXPECT_EQ(image.active_pro_record_index, 1700000100);
    EXPECT_EQ(image.tools_vek_order, (std::unordered_map<std::string, std::uint32_t>{{"R1", 0}, {"R2", 1}}));
    EXPECT_TRUE(image.GetInteractivePrimitives()->batches.empty());
    EXPECT_TRUE(image.GetProfileShowControlInfo()->sensors.empty());
}

// A required member missing, or a setting of the wrong type: false, nothing changed.
TEST_F(FrontendProjectImage, AnIncompleteOrMistypedProjectChangesNothing) {
    // The good read gives the image known values; the checks in the loop compare against these and
    // not against the defaults.
    ASSERT_TRUE(Read(ProjectJson()));
    const std::vector<std::pair<std::string, std::function<void(Json::Value&)>>> cases = {
        {"no profile_show_control", [](Json::Value& p) { p.removeMember("profile_show_control"); }},
        {"no version", [](Json::Value& p) { p.removeMember("version"); }},
        {"no jobs", [](Json::Value& p) { p.removeMember("jobs"); }},
        {"no scan_setting", [](Json::Value& p) { p["cur_job"].removeMember("scan_setting"); }},
        {"no gateway_address", [](Json::Value& p) { p.removeMember("gateway_address"); }},
        {"cur_job no object", [](Json::Value& p) { p["cur_job"] = 3; }},
        {"version a number", [](Json::Value& p) { p["version"] = 7; }},
        {"ip address a number", [](Json::Value& p) { p["ip_address"] = 7; }},
        {"a port beyond 32 bits",
         [](Json::Value& p) {
             // 1 << 33 is 8589934592, above the largest 32-bit value 4294967295. Cut down to 32
             // bits it would become 0, so the read has to refuse the number instead of converting
             // it.
             p["sdk_server_state"]["data_opt_setting"]["sdk_server_data_port"] = Json::UInt64(1) << 33;
         }},
        {"a saved state no number", [](Json::Value& p) { p["project_record"][1] = "x"; }},
        {"is_save_job a text", [](Json::Value& p) { p["is_save_job"] = "yes"; }},
    };
    // Each case starts from a whole document, so the one change is the only reason for the
    // failure.
    for (const auto& [name, change] : cases) {
        Json::Value project = ProjectJson();
        change(project);
        // Two valid changes travel with the broken member. A read that stored members one by one
        // would leave "changed" or "11111111" behind; only a read that checks everything before it
        // stores anything passes.
        project["custom_info"] = "changed";
        project["active_device_id"] = "11111111";
        EXPECT_FALSE(Read(project)) << name;
        EXPECT_EQ(Image().custom_info, "line 3") << name;
        EXPECT_EQ(Image().active_device_id, "00000000") << name;
        EXPECT_EQ(Image().version, "1.2.0") << name;
        EXPECT_EQ(Image().sdk_server_data_port, 10062u) << name;
        EXPECT_EQ(Image().CurrentJob().GetGuid(), "J1") << name;
    }
}

// Absent members do not all behave alike: custom_info and project_record keep their last value,
// the execution order becomes empty, and the SDK ports and switches fall back to 0 and false.
TEST_F(FrontendProjectImage, OptionalMembersKeepOrEmptyAsTheyShould) {
    ASSERT_TRUE(Read(ProjectJson()));
    Json::Value project = ProjectJson();
    project.removeMember("custom_info");
    project.removeMember("project_record");
    // The index is taken even when the list of saved states is absent, so the two are read
    // independently of each other.
    project["active_pro_record_index"] = Json::Int64(5);
    project.removeMember("tools_vek_order");
    // Ports placed directly in the SDK state are not seen.
    Json::Value& sdk = project["sdk_server_state"];
    // Without data_opt_setting the ports read as 0. That is neither the previous 10061 nor the
    // default 60001, so the result shows that the members were written and not skipped.
    sdk.removeMember("data_opt_setting");
    sdk["sdk_server_ctrl_port"] = 10061;
    ASSERT_TRUE(Read(project));
    EXPECT_EQ(Image().custom_info, "line 3");
    EXPECT_EQ(Image().project_record, (std::vector<std::int64_t>{1700000000, 1700000100}));
    EXPECT_EQ(Image().active_pro_record_index, 5);
    EXPECT_TRUE(Image().tools_vek_order.empty());
    EXPECT_EQ(Image().sdk_server_ctrl_port, 0u);
    EXPECT_EQ(Image().sdk_server_notify_port, 0u);
    EXPECT_FALSE(Image().enable_scan_data);

    // This assignment replaces the tree that sdk refers into, so sdk must not be used from here
    // on.
    project = ProjectJson();
    // A project_record that is no array counts as absent and keeps the old list, while an array
    // with a wrongly typed element fails the whole read.
    project["project_record"] = "none";
    // A new number, so that the kept list can be told from a read that did nothing at all.
    project["active_pro_record_index"] = Json::Int64(6);
    ASSERT_TRUE(Read(project));
    EXPECT_EQ(Image().project_record, (std::vector<std::int64_t>{1700000000, 1700000100}));
    EXPECT_EQ(Image().active_pro_record_index, 6);
}

// A bad entry costs only itself: the list is still there and the read succeeds. Of four entries T1
// lacks a member, T3 is mistyped and the second T2 replaces the first, which leaves one.
TEST_F(FrontendProjectImage, ListsSkipBadEntriesAndKeepTheLaterTwin) {
    Json::Value project = ProjectJson();
    project["tools"]["tool_list"][0].removeMember("state");
    project["tools"]["tool_list"].append(ToolInfoJson("T2", "Width again", 4));
    project["tools"]["tool_list"].append(ToolInfoJson("T3", "Mistyped", 0));
    // Index 3 is T3: the document starts with T1 and T2, and the second T2 was appended before it.
    // An unsigned show_index cannot hold -1.
    project["tools"]["tool_list"][3]["show_index"] = -1;
    ASSERT_TRUE(Read(project));
    const auto& tools = Image().GetToolList()->tools;
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools.at("T2")->name, "Width again");
    EXPECT_EQ(tools.at("T2")->show_index, 4u);
}

// An absent and a null device_list both give an empty list, not a missing one, and the read
// succeeds. This differs from the job list, whose absence inside "jobs" fails the read.
TEST_F(FrontendProjectImage, DevicesWithoutAListHaveNoMainSensor) {
    for (const Json::Value& devices : {Json::Value(Json::objectValue), [] {
                                           Json::Value nullList(Json::objectValue);
                                           nullList["device_list"] = Json::Value();
                                           return nullList;
                                       }()}) {
        Json::Value project = ProjectJson();
        project["devices"] = devices;
        ASSERT_TRUE(Read(project));
        ASSERT_NE(Image().GetDeviceList(), nullptr);
        EXPECT_TRUE(Image().GetDeviceList()->devices.empty());
        EXPECT_FALSE(Image().GetDeviceList()->is_multi_sensor);
        // The document still says active_device_id "00000000", but GetActiveDeviceId looks for a
        // main sensor among the devices and finds none.
        EXPECT_EQ(Image().GetActiveDeviceId(), "");
    }
    // With a second device that is not the main sensor the list counts as multi-sensor, and the
    // active device is still the one marked main.
    Json::Value project = ProjectJson();
    Json::Value assist(Json::objectValue);
    assist["device_id"] = "00000001";
    assist["is_main_sensor"] = false;
    project["devices"]["device_list"].append(assist);
    ASSERT_TRUE(Read(project));
    EXPECT_TRUE(Image().GetDeviceList()->is_multi_sensor);
    EXPECT_EQ(Image().GetActiveDeviceId(), "00000000");
}

// Once the settings have passed their check they stay, even if a later part fails. False therefore
// does not mean an unchanged image: here the address and the start-up flag are new while the job
// list is gone.
TEST_F(FrontendProjectImage, AFailedListIsDroppedAndTheEarlierStepsStay) {
    ASSERT_TRUE(Read(ProjectJson()));
    Json::Value project = ProjectJson();
    // An object without job_list passes the check for required members and fails only when the
    // list itself is read.
    project["jobs"] = Json::Value(Json::objectValue);
    project["ip_address"] = "10.0.0.5";
    project["runing_start_up"] = false;
    EXPECT_FALSE(Read(project));
    EXPECT_EQ(Image().GetJobList(), nullptr);
    EXPECT_EQ(Image().ip_address, "10.0.0.5");
    EXPECT_FALSE(Image().runing_start_up);
    EXPECT_EQ(Image().GetToolList()->tools.size(), 2u);

    project = ProjectJson();
    project["cur_job"]["job"]["type"] = "zero";
    EXPECT_FALSE(Read(project));
    EXPECT_EQ(Image().GetCurrentJob(), nullptr);
    // CurrentJob() returns a reference also when there is no job, so callers get an empty GUID and
    // no tools and need no null check; GetCurrentJob() is the one that tells the difference.
    EXPECT_EQ(Image().CurrentJob().GetGuid(), "");
    EXPECT_TRUE(Image().CurrentJob().GetTools().empty());
}

// The project request reads the current job on its logic thread; the GUI
// step takes that job as it is, and a job that did not read there fails the
// read as a job read here would.
TEST_F(FrontendProjectImage, AJobReadAheadIsTakenAsItIs) {
    // The image as the command layer sees it, registered when the image started up. Its prepare
    // and convert pair must give the same result as reading the document directly.
    const auto facing = command::CommandModels::Project();
    ASSERT_NE(facing, nullptr);
    const Json::Value project = ProjectJson();
    std::shared_ptr<command::IPreparedJob> prepared;
    // The prepare step runs on another thread, as it touches no image state. The join comes before
    // prepared is read, so the plain pointer needs no lock.
    std::thread([&] { prepared = facing->PrepareCurrentJob(project); }).join();
    ASSERT_TRUE(facing->ConvertWithPreparedJob(project, prepared));
    EXPECT_EQ(Image().CurrentJob().GetGuid(), "J1");

    auto job = FrontendProject::ReadCurrentJob(project);
    ASSERT_NE(job, nullptr);
    // Kept as a raw pointer because the move below empties job. Equal addresses afterwards prove
    // that the image took this very object and neither copied it nor read the document again.
    const job::Job* readAhead = job.get();
    ASSERT_TRUE(Image().ConvertWithReadJob(project, std::move(job), true));
    EXPECT_EQ(Image().GetCurrentJob().get(), readAhead);

    // Only the job is broken and the address is valid, so the two effects can be seen apart: no
    // current job, but the new address.
    Json::Value broken = ProjectJson();
    broken["cur_job"]["job"]["type"] = "zero";
    broken["ip_address"] = "10.0.0.5";
    EXPECT_EQ(FrontendProject::ReadCurrentJob(broken), nullptr);
    // The false flag tells the image that the job was tried and did not read, so it takes the
    // failure path without a job object.
    EXPECT_FALSE(Image().ConvertWithReadJob(broken, nullptr, false));
    EXPECT_EQ(Image().GetCurrentJob(), nullptr);
    EXPECT_EQ(Image().ip_address, "10.0.0.5");

    // A tool edit's job update likewise; a failed read-ahead keeps the job.
    const Json::Value update = JobUpdateJson("J2");
    std::shared_ptr<command::IPreparedJob> preparedUpdate;
    std::thread([&] { preparedUpdate = facing->PrepareJobUpdate(update); }).join();
    ASSERT_TRUE(facing->UpdateJobWithPreparedJob(update, preparedUpdate));
    EXPECT_EQ(Image().CurrentJob().GetGuid(), "J2");
    // The document is built twice with the same GUID: the job read ahead and the rest of the
    // update must come from equal content, as only the job is taken from the earlier read.
    auto updated = FrontendProject::ReadUpdatedJob(JobUpdateJson("J3"));
    ASSERT_NE(updated, nullptr);
    const job::Job* updatedAhead = updated.get();
    ASSERT_TRUE(Image().UpdateJobWithReadJob(JobUpdateJson("J3"), std::move(updated), true));
    EXPECT_EQ(Image().GetCurrentJob().get(), updatedAhead);
    EXPECT_FALSE(Image().UpdateJobWithReadJob(JobUpdateJson("J4"), nullptr, false));
    EXPECT_EQ(Image().GetCurrentJob(), nullptr);
}

// A read replaces the whole set of batches and does not merge: A and B, then A alone, leaves one
// batch.
TEST_F(FrontendProjectImage, HandlesAreReplacedPerToolAndABadElementLeavesItsToolWithoutHandles) {
    Json::Value project = ProjectJson();
    project["cur_job"]["interactive_primitive"].append(HandlesOf("A"));
    project["cur_job"]["interactive_primitive"].append(HandlesOf("B"));
    ASSERT_TRUE(Read(project));
    EXPECT_EQ(Image().GetInteractivePrimitives()->batches.size(), 2u);
    project["cur_job"]["interactive_primitive"] = Json::Value(Json::arrayValue);
    project["cur_job"]["interactive_primitive"].append(HandlesOf("A"));
    ASSERT_TRUE(Read(project));
    ASSERT_EQ(Image().GetInteractivePrimitives()->batches.size(), 1u);
    EXPECT_EQ(Image().GetInteractivePrimitives()->batches.count("A"), 1u);

    // The batch of C is stored before it reads; its handles do not read, so it holds none.
    project["cur_job"]["interactive_primitive"].append(HandlesOf("C"));
    // Element 1 is C. Its outer members are valid and only the list inside the batch is a text, so
    // the failure comes after the tool's GUID is known.
    project["cur_job"]["interactive_primitive"][1]["primitives"]["primitives"] = "none";
    EXPECT_FALSE(Read(project));
    const auto& batches = Image().GetInteractivePrimitives()->batches;
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches.count("A"), 1u);
    ASSERT_EQ(batches.count("C"), 1u);
    EXPECT_TRUE(batches.at("C")->GetPrimitives().empty());

    // A bad element before a good last one: the read goes on.
    project["cur_job"]["interactive_primitive"].append(HandlesOf("D"));
    // The same bad element no longer fails the read now that a good one follows it; the three
    // batches below are A, the empty C and D.
    ASSERT_TRUE(Read(project));
    ASSERT_EQ(Image().GetInteractivePrimitives()->batches.size(), 3u);
    EXPECT_EQ(Image().GetInteractivePrimitives()->batches.count("D"), 1u);
    EXPECT_NE(Image().GetToolList(), nullptr);
}

// The switches are read first through a project and then directly on the same object, which the
// image goes on sharing.
TEST_F(FrontendProjectImage, ProfileSwitchesReadWholeOrNotAtAll) {
    Json::Value project = ProjectJson();
    // A reference into project, so what is added here is part of the document read below; later
    // copies are taken from it to start again from good values.
    Json::Value& show = project["profile_show_control"];
    show["com_profile_show_control"]["top_enable"] = true;
    show["com_profile_show_control"]["top_and_bottom_show"] = true;
    Json::Value sensor(Json::objectValue);
    sensor["device_id"] = "00000000";
    sensor["info"]["device_id"] = "00000000";
    sensor["info"]["row_index"] = 1;
    sensor["info"]["col_index"] = 2;
    sensor["info"]["show_"] = true;
    show["all_sensor_profile_show_control"].append(sensor);
    ASSERT_TRUE(Read(project));
    auto switches = Image().GetProfileShowControlInfo();
    EXPECT_TRUE(switches->combined->top_enable);
    EXPECT_TRUE(switches->combined->top_and_bottom_show);
    EXPECT_FALSE(switches->combined->bottom_show);
    ASSERT_EQ(switches->sensors.count("00000000"), 1u);
    EXPECT_EQ(switches->sensors.at("00000000")->col_index, 2u);
    EXPECT_TRUE(switches->sensors.at("00000000")->show);

    // The command layer's later switches: a bad sensor entry keeps the record read before.
    Json::Value later = show;
    // The earlier value is 1, so a record that was emptied or partly overwritten before the
    // failure would show below.
    later["all_sensor_profile_show_control"][0]["info"]["row_index"] = "first";
    EXPECT_FALSE(switches->ConvertFromJsonValue(later));
    EXPECT_EQ(switches->sensors.at("00000000")->row_index, 1u);
    later.removeMember("com_profile_show_control");
    EXPECT_FALSE(switches->ConvertFromJsonValue(later));
    // An empty record lacks both members: false, the switches as they were.
    EXPECT_FALSE(switches->ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_TRUE(switches->combined->top_enable);
    EXPECT_EQ(switches->sensors.size(), 1u);
    later = show;
    // A null sensor list is valid and means none, so the earlier sensor is removed; an absent list
    // fails and changes nothing.
    later["all_sensor_profile_show_control"] = Json::Value();
    EXPECT_TRUE(switches->ConvertFromJsonValue(later));
    EXPECT_TRUE(switches->sensors.empty());

    // A sensor without "info", or with null switches, reads them as 0, false and "".
    later = show;
    // Null combined switches succeed and reset every switch: top_enable was true until here and is
    // false afterwards.
    later["com_profile_show_control"] = Json::Value();
    later["all_sensor_profile_show_control"][0].removeMember("info");
    Json::Value nullInfo(Json::objectValue);
    nullInfo["device_id"] = "00000001";
    nullInfo["info"] = Json::Value();
    later["all_sensor_profile_show_control"].append(nullInfo);
    ASSERT_TRUE(switches->ConvertFromJsonValue(later));
    EXPECT_FALSE(switches->combined->top_enable);
    ASSERT_EQ(switches->sensors.size(), 2u);
    for (const char* id : {"00000000", "00000001"}) {
        const auto& sensor = *switches->sensors.at(id);
        // The map key comes from the entry's own device_id and the record's field from "info".
        // Without "info" the record is found under its key, yet its device_id is empty.
        EXPECT_EQ(sensor.device_id, "") << id;
        EXPECT_EQ(sensor.row_index, 0u) << id;
        EXPECT_EQ(sensor.col_index, 0u) << id;
        EXPECT_FALSE(sensor.show) << id;
    }
}

// The protocol read fails on a list that is not there: the project read stops
// before the tool list, which stays as it was.
TEST_F(FrontendProjectImage, AProjectWithoutAProtocolListFailsBeforeTheTools) {
    ASSERT_TRUE(Read(ProjectJson()));
    for (const bool absent : {false, true}) {
        Json::Value project = ProjectJson();
        if (absent) {
            project["cur_job"].removeMember("output_protocol");
        } else {
            project["cur_job"]["output_protocol"] = Json::Value();
        }
        // T4 serves as a probe: it is in the new document only, so finding it in the image would
        // mean that the tool list was read after all.
        project["tools"]["tool_list"].append(ToolInfoJson("T4", "Depth", 0));
        EXPECT_FALSE(Read(project)) << absent;
        EXPECT_EQ(Image().GetToolList()->tools.count("T4"), 0u) << absent;
        EXPECT_EQ(Image().CurrentJob().GetGuid(), "J1") << absent;
    }
}

TEST_F(FrontendProjectImage, AJobUpdateReplacesTheJobOnlyWhenItReadsWhole) {
    ASSERT_TRUE(Read(ProjectJson()));
    // Counts the signal that announces a changed job; one update has to send it once, whatever
    // number of parts it replaces.
    QSignalSpy changed(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::SensorParamChanged);
    ASSERT_TRUE(Image().UpdateJobFromJson(JobUpdateJson("J2")));
    EXPECT_EQ(Image().CurrentJob().GetGuid(), "J2");
    // The project set the flag to true, so false comes from the update: the edited job is not
    // saved yet.
    EXPECT_FALSE(Image().is_save_job);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Image().GetInteractivePrimitives()->batches.count("R9"), 1u);
    // R1 and R2 of the project are gone, so the update's order replaces the old one and is not
    // added to it.
    EXPECT_EQ(Image().tools_vek_order, (std::unordered_map<std::string, std::uint32_t>{{"R9", 0}}));
    // The project's spelling of the handles is not the update's.
    Json::Value projectSpelling = JobUpdateJson("J3");
    // The handles are moved to the key that a project uses. The update does not look there, takes
    // them as absent, still succeeds and leaves no batches.
    projectSpelling["interactive_primitive"] = projectSpelling["interactinve_primitives"];
    projectSpelling.removeMember("interactinve_primitives");
    ASSERT_TRUE(Image().UpdateJobFromJson(projectSpelling));
    EXPECT_TRUE(Image().GetInteractivePrimitives()->batches.empty());

    // A failed job, handle or protocol read leaves no current job, the flag
    // and no signal; the execution order is read only after them, absent
    // members as "" and 0.
    const std::vector<std::pair<std::string, std::function<void(Json::Value&)>>> failures = {
        {"no object", [](Json::Value& u) { u = Json::Value("job"); }},
        {"no job", [](Json::Value& u) { u.removeMember("job_info"); }},
        {"job guid a number", [](Json::Value& u) { u["job_info"]["guid"] = 4; }},
        {"handles no array", [](Json::Value& u) { u["interactinve_primitives"] = "x"; }},
        {"protocols no list", [](Json::Value& u) { u["output_protocol"] = 3; }},
        {"protocols null", [](Json::Value& u) { u["output_protocol"] = Json::Value(); }},
        {"protocols absent", [](Json::Value& u) { u.removeMember("output_protocol"); }},
    };
    for (const auto& [name, change] : failures) {
        // A good update first, so that each failure starts with a current job, handles and an
        // order in place.
        ASSERT_TRUE(Image().UpdateJobFromJson(JobUpdateJson("J3")));
        Json::Value update = JobUpdateJson("J4");
        change(update);
        // The good update above sent a signal and cleared the flag. Both are set back here, so the
        // checks below see only what the failing update does.
        changed.clear();
        Image().is_save_job = true;
        EXPECT_FALSE(Image().UpdateJobFromJson(update)) << name;
        EXPECT_EQ(Image().GetCurrentJob(), nullptr) << name;
        EXPECT_TRUE(Image().is_save_job) << name;
        EXPECT_EQ(changed.count(), 0) << name;
    }
    Json::Value noGuid = JobUpdateJson("J5");
    noGuid["tools_vek_order"][0].removeMember("run_time_guid");
    ASSERT_TRUE(Image().UpdateJobFromJson(noGuid));
    EXPECT_EQ(Image().CurrentJob().GetGuid(), "J5");
    // The order member was present with 0 and only the GUID was missing, so the entry is kept
    // under the empty string and not skipped.
    EXPECT_EQ(Image().tools_vek_order, (std::unordered_map<std::string, std::uint32_t>{{"", 0}}));
    Json::Value noOrder = JobUpdateJson("J6");
    noOrder.removeMember("tools_vek_order");
    ASSERT_TRUE(Image().UpdateJobFromJson(noOrder));
    EXPECT_TRUE(Image().tools_vek_order.empty());
}

// The type GUIDs of a job document's tools, sorted.
std::vector<std::string> DocumentToolKinds(const Json::Value& tools) {
    // Keeps repeated kinds, so a kind used twice has to be found twice. The values are const, so a
    // tool without a GUID adds an empty string and shows as a difference.
    std::vector<std::string> kinds;
    for (const Json::Value& tool : tools) {
        kinds.push_back(tool["value"]["guid"].asString());
    }
    // Document order and the order of the image's tool map need not agree, so both sides are
    // sorted before they are compared.
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// The counterpart of DocumentToolKinds: the map is keyed by run-time GUID, which names one tool of
// a job, while the compared GUID names its kind.
std::vector<std::string> ImageToolKinds(const job::Job& job) {
    std::vector<std::string> kinds;
    for (const auto& [runTimeGuid, entry] : job.GetTools()) {
        kinds.push_back(entry.second->GetGuid());
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// The sensor's own project image and job update (a job with one tool of each
// profile kind, with their handles) read whole.
TEST_F(FrontendProjectImage, TheSensorsProjectAndJobUpdateReadWhole) {
    const Json::Value project = ReadModelContract("project_image.json");
    ASSERT_TRUE(Read(project));
    FrontendProject& image = Image();
    EXPECT_EQ(image.CurrentJob().GetGuid(), project["cur_job"]["job"]["guid"].asString());
    const Json::Value& tools = project["cur_job"]["job"]["tools"];
    // Makes sure that the document really holds many tools; with an empty list the comparisons
    // below would pass without testing anything.
    ASSERT_GT(tools.size(), 30u);
    // Equal lists mean that no tool was dropped, for example because its kind could not be
    // created.
    EXPECT_EQ(ImageToolKinds(image.CurrentJob()), DocumentToolKinds(tools));
    EXPECT_EQ(image.tools_vek_order.size(), tools.size());
    for (const auto& [runTimeGuid, entry] : image.CurrentJob().GetTools()) {
        EXPECT_FALSE(entry.second->GetInputParameters().empty()) << entry.second->GetGuid();
        EXPECT_EQ(image.tools_vek_order.count(runTimeGuid), 1u) << entry.second->GetGuid();
    }
    EXPECT_FALSE(image.GetToolList()->tools.empty());
    EXPECT_EQ(image.GetJobList()->jobs.count(image.CurrentJob().GetGuid()), 1u);
    EXPECT_EQ(image.GetActiveDeviceId(), "00000000");
    EXPECT_EQ(image.sdk_server_ctrl_port, 10061u);
    EXPECT_EQ(image.sdk_server_notify_port, 10063u);
    const Json::Value& handles = project["cur_job"]["interactive_primitive"];
    ASSERT_FALSE(handles.empty());
    // Batches are stored by tool GUID, so equal counts also mean that no two elements of the
    // document name the same tool.
    EXPECT_EQ(image.GetInteractivePrimitives()->batches.size(), handles.size());
    for (const Json::Value& handle : handles) {
        const std::string tool = handle["tool_run_time_guid"].asString();
        ASSERT_EQ(image.GetInteractivePrimitives()->batches.count(tool), 1u) << tool;
        // The number of handles is compared too, because a batch is stored before it is read: its
        // presence alone does not prove that its handles were read.
        EXPECT_EQ(image.GetInteractivePrimitives()->batches.at(tool)->GetPrimitives().size(),
                  handle["primitives"]["primitives"].size())
            << tool;
    }
    const auto switches = image.GetProfileShowControlInfo();
    EXPECT_TRUE(switches->combined->top_enable);
    EXPECT_EQ(switches->sensors.count("00000000"), 1u);
    // The scan setting does not stay in the image but goes to the scan parameter manager, so that
    // is where the first model of the list is looked up.
    EXPECT_NE(scan::ScanParameterManager::Instance().GetParameterModelByGuid(
                  project["cur_job"]["scan_setting"]["list"][0]["guid"].asString(), ""),
              nullptr);

    // Applied on top of the project just read, as in a running program, so tools and handles of
    // the old job must not remain.
    const Json::Value update = ReadModelContract("job_update.json");
    ASSERT_TRUE(image.UpdateJobFromJson(update));
    EXPECT_EQ(image.CurrentJob().GetGuid(), update["job_info"]["guid"].asString());
    EXPECT_EQ(ImageToolKinds(image.CurrentJob()), DocumentToolKinds(update["job_info"]["tools"]));
    EXPECT_EQ(image.GetInteractivePrimitives()->batches.size(), update["interactinve_primitives"].size());
}

// A display batch of every primitive kind, as the sensor writes it, reads
// whole through the program's own reader: each primitive writes back the
// fields the sensor sent.
TEST_F(FrontendProjectImage, TheSensorsDisplayBatchOfEveryKindReadsWithEqualFields) {
    const Json::Value sent = ReadModelContract("display_batch.json");
    const auto batch = command::DesktopPrimitiveReader::ReadBatch(sent);
    ASSERT_TRUE(batch);
    // Stops the test on a difference, since the loop below uses one index for both lists.
    ASSERT_EQ(batch->GetPrimitives().size(), sent["primitives"].size());
    EXPECT_EQ(batch->GetPrimitives().size(), 31u);
    EXPECT_EQ(batch->GetToolRunTimeGuid(), sent["tool_run_time_guid"].asString());
    for (Json::ArrayIndex i = 0; i < sent["primitives"].size(); ++i) {
        Json::Value written;
        // Writing the primitive back is the test: a field that the reader ignored or changed
        // differs from the one sent.
        ASSERT_TRUE(batch->GetPrimitives()[i]->ConvertToJsonValue(written));
        Json::Value expected = sent["primitives"][i];
        // The program takes the area's sampling step as a float.
        if (expected.isMember("sample_resolution")) {
            // The expected value goes through the same narrowing. A step of 0.1 becomes about
            // 0.10000000149 as a float, which does not equal the double 0.1 in the document.
            expected["sample_resolution"] = static_cast<double>(expected["sample_resolution"].asFloat());
        }
        EXPECT_TRUE(primitive::testing::SameJson(written, expected))
            << utility::JsonToStdString(written) << "\n"
            << utility::JsonToStdString(expected);
    }
}

// The image owns the run of the modules it starts, so stopping it must stop them too; otherwise
// the next start would meet modules that still hold old parameters.
TEST_F(FrontendProjectImage, ShutDownStopsTheModulesItStarted) {
    FrontendProject::ShutDown();
    EXPECT_FALSE(scan::ScanParameterManager::IsStartedUp());
    EXPECT_FALSE(GlobalParameterManager::IsStartedUp());
    // Started again also for TearDown, which shuts the image down once more.
    FrontendProject::StartUp();
    EXPECT_TRUE(scan::ScanParameterManager::IsStartedUp());
    EXPECT_EQ(Image().GetCurrentJob(), nullptr);
    EXPECT_TRUE(Image().is_save_job);
    EXPECT_EQ(Image().sdk_server_ctrl_port, 60001u);
}

}  // namespace
}  // namespace Quorvane
