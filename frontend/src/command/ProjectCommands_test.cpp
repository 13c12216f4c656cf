// Project, device and export commands against recording models.

#include "command/ProjectCommands.h"

#include "command/CommandManager.h"
#include "command/CommandTestSupport.h"
#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using ProjectEvents = std::vector<std::string>;

// Wraps the text as a JSON string, the way the sensor nests one document in another: the value is
// escaped here and has to be parsed a second time by the command.
std::string ProjectReply(const std::string& key, const std::string& text) {
    Json::Value reply(Json::objectValue);
    reply[key] = text;
    return utility::JsonToStdString(reply);
}

// Recording models and a hub trace shared by the tests; every test starts from a fresh fixture.
class ProjectSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // Listed as c, a, b on purpose: the expected "a b c" shows that the command sorts the list
        // before it sends it.
        scope_.models.tools = {
            {"c", "", "G3", "", 3, 1}, {"a", "", "G1", "", 1, 0}, {"b", "", "G2", "", 2, 0}};
        scope_.models.active_device_id = "00000001";
        auto& settings = scope_.models.service_settings;
        // The three SDK switches are not all alike and every port and address differs, so most
        // mix-ups of two settings change the recorded events.
        settings = {true, true,          false,           true,          5020, 5021,
                    5022, "192.168.1.1", "255.255.255.0", "192.168.1.10"};
    }
    testing::CommandFamilyScope scope_;
    testing::ModuleScope modules_;
};

TEST_F(ProjectSteps, ProjectArrivesWithEverySignalInOrder) {
    ProjectGetCmd command;
    testing::AnswerCommand(command, ProjectReply("project_info", "{\"version\": \"2.6.0.1\"}"));
    // The whole sequence is compared, so a signal that is added, lost or moved fails here. The
    // image has to come first because the later signals read from the model.
    EXPECT_EQ(
        scope_.Events(),
        (ProjectEvents{"project image", "UpdateAllToolList a b c", "RefreshFromJob", "UpdateDeviceList",
                       "SwitchDeviceByID 00000001", "UpdateProfileShowControlInfo",
                       "UpdataStartupRuningState true", "SdkServerEnableStateNotify 1 0 1 5020 5021 5022",
                       "UpdateNetWorkSetting 192.168.1.1 255.255.255.0 192.168.1.10", "SensorParamChanged"}));
    EXPECT_EQ(scope_.models.project_image["version"], "2.6.0.1");
    EXPECT_TRUE(scope_.models.saved);

    // The trace is shared by all commands of a test and is cleared before each new case.
    scope_.models.trace->Clear();
    scope_.models.has_current_job = false;
    ProjectGetCmd withoutJob;
    testing::AnswerCommand(withoutJob, ProjectReply("project_info", "{}"));
    const ProjectEvents events = scope_.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "RefreshFromJob"), 0);
    // The ten events of the first case less RefreshFromJob, so only the job's refresh depends on a
    // current job.
    EXPECT_EQ(events.size(), 9u);

    scope_.models.trace->Clear();
    ProjectGetCmd unreadable;
    testing::AnswerCommand(unreadable, ProjectReply("project_info", "{broken"));
    // The text is there but does not parse: the image is left alone and only the closing signal
    // goes out.
    EXPECT_EQ(scope_.Events(), ProjectEvents{"SensorParamChanged"});

    scope_.models.trace->Clear();
    ProjectGetCmd empty;
    testing::AnswerCommand(empty, "{}");
    // Without project_info there is no signal at all, yet the command still has to reach FINISHED.
    EXPECT_TRUE(scope_.Events().empty());
    EXPECT_EQ(empty.GetLastStep(), FINISHED);
}

// The receiver hands over the tree it parsed the answer into: the logic
// step reads that tree, once, instead of parsing the text again.
TEST_F(ProjectSteps, LogicStepReadsTheTreeTheReceiverParsed) {
    ProjectGetCmd command;
    // The steps are driven by hand instead of through AnswerCommand, because the test has to
    // supply the reply text and the parsed tree separately.
    command.RunLogic();
    command.AppendStep(NET_REQUEST);
    command.AppendStep(NET_STATUS_REPLY);
    command.AppendStep(NET_RESULT_REPLY);
    auto tree = std::make_shared<Json::Value>(Json::objectValue);
    (*tree)["project_info"] = "{\"version\": \"2.6.0.7\"}";
    // A text that would not parse: only the tree can make the step read.
    command.SetReplyText(std::make_shared<std::string>("{not parsed again"), tree);
    command.RunLogic();
    EXPECT_TRUE(command.ReplyRead());
    EXPECT_EQ(command.GetProjectText(), "{\"version\": \"2.6.0.7\"}");
    // Only the test's own pointer is left, so the command gave up its share of the tree after
    // reading it.
    EXPECT_EQ(tree.use_count(), 1);
    ASSERT_TRUE(command.IsNeedUpdateUI());
    command.UpdateUI();
    EXPECT_EQ(scope_.models.project_image["version"], "2.6.0.7");
    // The unparsable text is still there unchanged, which shows that reading the tree did not
    // replace it.
    EXPECT_EQ(*command.GetReplyText(), "{not parsed again");
}

TEST_F(ProjectSteps, InterruptedRegionEditInstallsTheBusyHandler) {
    // The handler is installed only while the manager is running; without this line the command
    // would skip it.
    modules_.Start<CommandManager>();
    scope_.models.roi_operation_type = 1;
    ProjectGetCmd command;
    testing::AnswerCommand(command, ProjectReply("project_info", "{}"));
    // Removes the project's own signals, so that what follows comes from the handler alone.
    scope_.models.trace->Clear();
    auto& manager = CommandManager::Instance();
    // Another editor's change runs the handler first and is itself refused.
    EXPECT_FALSE(manager.CheckChannelIdle(NET_WRITE, true, "9E9865B5-3303-4B69-AD0D-22645655231D"));
    EXPECT_EQ(scope_.Events(), (ProjectEvents{"roi operation type 3", "send active area"}));
    // The refusal held for one request: the next one passes although it names no GUID.
    EXPECT_TRUE(manager.CheckChannelIdle(NET_WRITE, true, std::string()));

    // The region command itself passes without the handler.
    ProjectGetCmd again;
    // The handler has already run once, so a second project reply installs it again before the
    // exempt GUID is tried.
    testing::AnswerCommand(again, ProjectReply("project_info", "{}"));
    scope_.models.trace->Clear();
    EXPECT_TRUE(manager.CheckChannelIdle(NET_WRITE, true, "B183769F-7D8F-49C4-A6AC-CC234713A50F"));
    EXPECT_TRUE(scope_.Events().empty());
}

TEST_F(ProjectSteps, SwitchingTheDeviceAnnouncesItsModelsBeforeTheWalk) {
    const std::vector<std::string> models{"M1", "M2", "M3", "M4", "M5"};
    // M1 to M5 are only announced, whereas W1 is also a scan model that the walk can convert; the
    // different names keep the two groups apart in the trace.
    scope_.models.active_device_models = models;
    scope_.models.AddScanModel("W1");
    Json::Value reply(Json::objectValue);
    reply["device_id"] = "00000002";
    reply["ret_param_serialize_string"] =
        "{\"models\": [{\"guid\": \"W1\", \"value\": 1}], \"profile_show_control\": {\"show\": true}}";
    SwitchActiveDeviceCmd command;
    command.SetDeviceId("00000002");
    testing::AnswerCommand(command, utility::JsonToStdString(reply));
    ProjectEvents expected{"active device 00000002", "SwitchDeviceByID 00000002"};
    for (const std::string& guid : models) {
        expected.push_back("UpdateScanSetting " + guid);
    }
    // The walk's events come after the whole announcement: W1 is converted and updated, then the
    // profile control is applied, and the parameter change is marked last.
    for (const char* tail : {"convert W1", "update W1", "UpdateScanSetting W1", "profile show control",
                             "UpdateProfileShowControlInfo", "unsaved", "SensorParamChanged"}) {
        expected.push_back(tail);
    }
    EXPECT_EQ(scope_.Events(), expected);
    EXPECT_EQ(scope_.models.scan_active_device_id, "00000002");

    // A model list that is no text: the device is switched, the walk left out.
    scope_.models.trace->Clear();
    SwitchActiveDeviceCmd noList;
    testing::AnswerCommand(noList, "{\"device_id\": \"00000003\", \"ret_param_serialize_string\": 1}");
    ProjectEvents switched;
    for (const std::string& event : scope_.Events()) {
        // rfind with position 0 is a prefix test; log messages are left out because their wording
        // is not part of this check.
        if (event.rfind("LogMsg", 0) != 0) {
            switched.push_back(event);
        }
    }
    ProjectEvents expectedSwitch{"active device 00000003", "SwitchDeviceByID 00000003"};
    for (const std::string& guid : models) {
        expectedSwitch.push_back("UpdateScanSetting " + guid);
    }
    EXPECT_EQ(switched, expectedSwitch);
    EXPECT_EQ(scope_.models.scan_active_device_id, "00000003");
    // Puts the id back to a known value, so that each refused reply below can be seen to leave it
    // unchanged.
    scope_.models.scan_active_device_id = "00000002";

    // No keys at all, a model list without a device id, and a device id that is a number: none of
    // them may switch the device.
    for (const std::string& bad : {std::string("{}"), ProjectReply("ret_param_serialize_string", "{}"),
                                   std::string("{\"device_id\": 2}")}) {
        SCOPED_TRACE(bad);
        scope_.models.trace->Clear();
        SwitchActiveDeviceCmd refused;
        testing::AnswerCommand(refused, bad);
        for (const std::string& event : scope_.Events()) {
            // Log messages are allowed here, any other event is a failure.
            EXPECT_EQ(event.rfind("LogMsg", 0), 0u) << event;
        }
        EXPECT_EQ(scope_.models.scan_active_device_id, "00000002");
    }
}

TEST_F(ProjectSteps, UploadExportsSafeNamesInNameOrder) {
    Json::Value files(Json::objectValue);
    files["b/data.json"] = "B";
    files["a.txt"] = "A";
    // Four names are to be dropped: an absolute path, a climb in the middle of a path, a drive
    // letter and a climb written with a backslash.
    files["/etc/passwd"] = "X";
    files["c/../../up"] = "X";
    files["C:\\Windows\\x"] = "X";
    files["..\\up"] = "X";
    // Two dots inside a longer part are no parent step, so this file has to be exported.
    files["d..e"] = "D";
    Json::Value reply(Json::objectValue);
    reply["all_data_file_info"] = utility::JsonToStdString(files);
    reply["scan_data_src_str"] = "scan";
    ProjectDataUploadCmd command;
    testing::AnswerCommand(command, utility::JsonToStdString(reply));
    ProjectEvents shown;
    for (const std::string& event : scope_.Events()) {
        if (event.rfind("LogMsg", 0) != 0) {
            shown.push_back(event);
        }
    }
    // Names come out in sorted order, not in the order they were added above, and the scan data
    // and the compression follow the last file.
    EXPECT_EQ(shown,
              (ProjectEvents{"ExportBackendFile a.txt A", "ExportBackendFile b/data.json B",
                             "ExportBackendFile d..e D", "ExportScanDataInfo scan", "CompressExportedFile"}));
    // One log message for each of the four dropped names; the export itself goes on.
    EXPECT_EQ(scope_.Events().size() - shown.size(), 4u);
}

// Data files of any size the answer carries are exported whole: here two of
// 20 MiB and one byte, 41943042 bytes together.
TEST_F(ProjectSteps, LargeDataFilesAreExportedWhole) {
    // 20 * 1048576 + 1 = 20971521 bytes for each file. The odd byte would show a cut at a whole
    // MiB.
    const std::size_t size = (std::size_t{20} << 20) + 1;
    Json::Value large(Json::objectValue);
    large["one"] = std::string(size, 'x');
    large["two"] = std::string(size, 'y');
    Json::Value reply(Json::objectValue);
    reply["all_data_file_info"] = utility::JsonToStdString(large);
    reply["scan_data_src_str"] = "s";
    ProjectDataUploadCmd command;
    testing::AnswerCommand(command, utility::JsonToStdString(reply));
    ProjectEvents shown;
    for (const std::string& event : scope_.Events()) {
        if (event.rfind("LogMsg", 0) != 0) {
            shown.push_back(event);
        }
    }
    // Two files, the scan data and the compression. ASSERT stops the test here, because the lines
    // below index into the list.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "ExportBackendFile one " + std::string(size, 'x'));
    EXPECT_EQ(shown[1], "ExportBackendFile two " + std::string(size, 'y'));
    EXPECT_EQ(shown[2], "ExportScanDataInfo s");
    EXPECT_EQ(shown[3], "CompressExportedFile");
    EXPECT_EQ(command.GetLastStep(), FINISHED);
}

TEST_F(ProjectSteps, UnreadableUploadsExportNothing) {
    Json::Value notText(Json::objectValue);
    notText["one"] = 3;
    // Files given as a string go in as they are, anything else is serialised first. So "[1]"
    // arrives as the text of an array and not as a quoted string.
    auto reply = [](const Json::Value& files, const Json::Value& scan) {
        Json::Value value(Json::objectValue);
        value["all_data_file_info"] = files.isString() ? files : Json::Value(utility::JsonToStdString(files));
        value["scan_data_src_str"] = scan;
        return utility::JsonToStdString(value);
    };
    // In turn: an answer that is no JSON, file content that is a number, scan data that is a
    // number, and a file list that is an array instead of an object.
    for (const std::string& text :
         {std::string("not json"), reply(notText, "s"), reply(Json::Value(Json::objectValue), 3),
          reply(Json::Value("[1]"), "s")}) {
        scope_.models.trace->Clear();
        ProjectDataUploadCmd command;
        testing::AnswerCommand(command, text);
        std::size_t failures = 0;
        for (const std::string& event : scope_.Events()) {
            if (event.rfind("ExportUploadFailed ", 0) == 0) {
                ++failures;
                continue;
            }
            // Besides the failure signal only log messages may appear, so no file, scan data or
            // compression signal slips out.
            EXPECT_EQ(event.rfind("LogMsg", 0), 0u) << event;
        }
        // Exactly one: none would leave the page waiting, and a second would report the same end
        // twice.
        EXPECT_EQ(failures, 1u) << "the export page learns that nothing comes";
        EXPECT_EQ(command.GetLastStep(), FINISHED);
    }
}

}  // namespace
}  // namespace Quorvane::command
