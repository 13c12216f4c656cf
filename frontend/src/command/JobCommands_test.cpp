// Job commands against recording models: the project text applied, the
// signals of each job type, the saved flag and the errors shown.

#include "command/JobCommands.h"

#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using JobEvents = std::vector<std::string>;

std::string JobReply(const Json::Value& members) {
    return utility::JsonToStdString(members);
}

// project_info is itself JSON held as a string, so the reply is encoded twice and the command has
// to parse it a second time.
Json::Value WithProject() {
    Json::Value reply(Json::objectValue);
    reply["project_info"] = "{\"version\": \"2.6.0.1\"}";
    return reply;
}

// Takes the reply by value and returns the changed copy, so one base reply can serve several
// cases. The error code is 7 for every level, which shows that the level alone decides whether an
// error counts.
Json::Value WithError(Json::Value reply, int level, const char* text) {
    reply["error"]["error_level"] = level;
    reply["error"]["error_code"] = 7;
    reply["error"]["error_msg"] = text;
    return reply;
}

// Only the hub signals and the saved flag, in order.
JobEvents Signals(const JobEvents& events) {
    JobEvents kept;
    for (const std::string& event : events) {
        if (event != "project image" && event != "RefreshFromJob") {
            kept.push_back(event);
        }
    }
    return kept;
}

class JobSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored in the order c, a, b with show indexes 3, 1, 2, so an expected list of a b c
        // shows that the command sorts by show index. Tool a has state 2, which lets a test see
        // whether states are kept or reset.
        scope_.models.tools = {
            {"c", "", "G3", "x", 3, 1}, {"a", "", "G1", "", 1, 2}, {"b", "", "G2", "", 2, 0}};
        scope_.models.job_state = 1;
        scope_.models.scan_mode = 1;
    }
    testing::CommandFamilyScope scope_;
};

// Types 0, 2 and 4 run the full refresh after marking the project unsaved, type 1 runs it without
// the mark, type 5 clears the tool selection instead of refreshing, and type 6 touches neither
// tools nor images. Value 3 has no row because JobType does not define it.
TEST_F(JobSteps, JobManageSignalsByJobType) {
    const JobEvents refresh{"UpdateAllToolList a b c",
                            "ClearImageData",
                            "ClearProfileData",
                            "ClearToolPrimitives",
                            "ClearPointCloudData",
                            "UpdateToolOutputInfo",
                            "NotifyActiveToolRuntimeGuid '' true",
                            "CurrentJobChanged"};
    const JobEvents tail{"ShowToolPrimitives true", "UpdateProfileShowControlInfo", "SensorParamChanged"};
    // The first list comes by value and is extended as a copy, so refresh and tail stay intact for
    // the following rows.
    auto join = [](JobEvents a, const JobEvents& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct TypeCase {
        std::uint32_t type;
        JobEvents expected;
        bool saved_after;
    };
    // The project is marked unsaved before anything is emitted: listeners
    // of SensorParamChanged read the saved flag.
    const std::vector<TypeCase> cases{
        {0, join({"unsaved"}, join(refresh, tail)), false},
        {1, join(refresh, tail), true},
        {2, join({"unsaved"}, join(refresh, tail)), false},
        {4, join({"unsaved"}, join(refresh, tail)), false},
        {5, join({"unsaved"}, join({"UnSelectCurrentTool"}, tail)), false},
        {6, {"unsaved", "SensorParamChanged"}, false},
    };
    for (const TypeCase& row : cases) {
        SCOPED_TRACE(row.type);
        // Starts from true, so a false afterwards can only come from this command.
        scope_.models.saved = true;
        scope_.models.trace->Clear();
        JobManageCmd command;
        command.SetJobType(row.type);
        testing::AnswerCommand(command, JobReply(WithProject()));
        EXPECT_EQ(Signals(scope_.Events()), row.expected);
        EXPECT_EQ(scope_.models.saved, row.saved_after);
        EXPECT_EQ(command.GetLastStep(), FINISHED);
        EXPECT_FALSE(command.IsNeedUpdateUI());
    }
}

TEST_F(JobSteps, ToolListKeepsStatesOnlyForSwitchAndManage) {
    // Catches the list itself, since the trace records the tool names but not their states.
    QVector<ToolInfo> received;
    auto& hub = ui::UISignalsAndSlots::Instance();
    // A direct connection runs the lambda inside the emit, so received is filled when
    // AnswerCommand returns.
    const auto connection = QObject::connect(
        &hub, &ui::UISignalsAndSlots::UpdateAllToolList, &hub,
        [&received](const QVector<ToolInfo>& tools) { received = tools; }, Qt::DirectConnection);
    auto stateOf = [&received](std::size_t i) { return received.at(static_cast<int>(i)).state; };

    SwitchJobCmd switched;
    testing::AnswerCommand(switched, JobReply(WithProject()));
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[0].show_index, 1u);
    EXPECT_EQ(received[2].show_index, 3u);
    EXPECT_TRUE(received[2].text.empty());
    // Tool a comes first after sorting and keeps its stored state 2.
    EXPECT_EQ(stateOf(0), 2);

    DeleteJobCmd deleted;
    testing::AnswerCommand(deleted, JobReply(WithProject()));
    EXPECT_EQ(stateOf(0), 0);
    ImportJobCmd imported;
    testing::AnswerCommand(imported, JobReply(WithProject()));
    EXPECT_EQ(stateOf(0), 0);
    // The hub is a shared instance that outlives this test, while the lambda refers to the local
    // received.
    QObject::disconnect(connection);
}

TEST_F(JobSteps, ProjectAnsweringRequestsCarryTheirJobText) {
    DeleteJobCmd deleted;
    deleted.SetJobInfo("J1");
    SwitchJobCmd switched;
    switched.SetJobInfo("J2");
    ImportJobCmd imported;
    imported.SetJobString("{}");
    // Shared by two requests: the switch overwrites job_guid J1 with J2. Import gets a fresh
    // object, so the check that job_info is absent looks at its own keys alone.
    Json::Value written(Json::objectValue);
    ASSERT_TRUE(deleted.ConvertToJsonValue(written));
    EXPECT_EQ(written["job_guid"], "J1");
    ASSERT_TRUE(switched.ConvertToJsonValue(written));
    EXPECT_EQ(written["job_guid"], "J2");
    Json::Value importWritten(Json::objectValue);
    ASSERT_TRUE(imported.ConvertToJsonValue(importWritten));
    EXPECT_EQ(importWritten["job_string"], "{}");
    EXPECT_FALSE(importWritten.isMember("job_info"));
    for (const VekCommand* command :
         {static_cast<const VekCommand*>(&deleted), static_cast<const VekCommand*>(&switched),
          static_cast<const VekCommand*>(&imported)}) {
        EXPECT_EQ(command->GetGroup(), 5);
        EXPECT_EQ(command->GetNetType(), NET_WRITE);
    }
}

TEST_F(JobSteps, NoCurrentJobSkipsTheMappingRefresh) {
    scope_.models.has_current_job = false;
    SwitchJobCmd command;
    testing::AnswerCommand(command, JobReply(WithProject()));
    const JobEvents events = scope_.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "RefreshFromJob"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "UpdateAllToolList a b c"), 1);
}

TEST_F(JobSteps, JobManageShowsErrorsAlsoWithoutAProject) {
    struct ErrorCase {
        Json::Value reply;
        JobEvents expected;
    };
    Json::Value noProject(Json::objectValue);
    // A string that is not JSON, so no project can be applied and the saved flag has to stay true
    // even for kCreate.
    noProject["project_info"] = "not json";
    // Level 0 counts as no error: the text "fine" is not shown although the error object is there.
    const std::vector<ErrorCase> cases{
        {WithError(noProject, 2, "no such job"), {"ShowLogMessage 2 no such job"}},
        {WithError(Json::Value(Json::objectValue), 1, "refused"), {"ShowLogMessage 1 refused"}},
        {WithError(noProject, 0, "fine"), {}},
        {noProject, {}},
    };
    for (const ErrorCase& row : cases) {
        scope_.models.trace->Clear();
        scope_.models.saved = true;
        JobManageCmd command;
        command.SetJobType(JobManageCmd::kCreate);
        testing::AnswerCommand(command, JobReply(row.reply));
        EXPECT_EQ(Signals(scope_.Events()), row.expected);
        EXPECT_TRUE(scope_.models.saved);
        EXPECT_EQ(command.GetLastStep(), FINISHED);
    }
    // Applied with an error: the refresh and then the error.
    scope_.models.trace->Clear();
    JobManageCmd command;
    command.SetJobType(JobManageCmd::kMove);
    testing::AnswerCommand(command, JobReply(WithError(WithProject(), 3, "moved badly")));
    EXPECT_EQ(Signals(scope_.Events()),
              (JobEvents{"unsaved", "SensorParamChanged", "ShowLogMessage 3 moved badly"}));
}

TEST_F(JobSteps, SaveMarksSavedOnlyWithoutAnError) {
    Json::Value records(Json::objectValue);
    // The cast keeps the record in 64 bits, as 1765000000000 does not fit into 32.
    records["project_record"].append(Json::UInt64(1765000000000));
    records["project_record"].append(Json::UInt64(1765000000500));
    records["active_pro_record_index"] = 1;
    struct SaveCase {
        Json::Value reply;
        bool saved;
        std::string list;
    };
    const std::string list = "UpdateProjectListAndCurrentProject 1765000000000 1765000000500 @1";
    Json::Value unreadable(Json::objectValue);
    // A negative number cannot be read as an unsigned record, so the list is emitted empty with
    // index 0 and the project stays unsaved.
    unreadable["project_record"].append(-1);
    // An empty reply counts as success and marks the project saved; an error of level 2 blocks the
    // mark but still lets the records through.
    const std::vector<SaveCase> cases{
        {records, true, list},
        {WithError(records, 2, "disk full"), false, list},
        {WithError(records, 0, ""), true, list},
        {Json::Value(Json::objectValue), true, "UpdateProjectListAndCurrentProject @0"},
        {unreadable, false, "UpdateProjectListAndCurrentProject @0"},
    };
    for (const SaveCase& row : cases) {
        SCOPED_TRACE(JobReply(row.reply));
        scope_.models.trace->Clear();
        scope_.models.saved = false;
        SaveCurrentJobCmd command;
        // Returning to an earlier record saves as well.
        command.SetSaveFlag(false);
        testing::AnswerCommand(command, JobReply(row.reply));
        EXPECT_EQ(scope_.models.saved, row.saved);
        const JobEvents events = scope_.Events();
        EXPECT_NE(std::find(events.begin(), events.end(), "SensorParamChanged"), events.end());
        EXPECT_NE(std::find(events.begin(), events.end(), row.list), events.end());
    }
}

TEST_F(JobSteps, ExportEmitsTheJobTextWhenThereIsOne) {
    ExportJobCmd command;
    Json::Value reply(Json::objectValue);
    reply["job_string"] = "{\"job_info\": {}}";
    testing::AnswerCommand(command, JobReply(reply));
    EXPECT_EQ(scope_.Events(), JobEvents{"ExportJob {\"job_info\": {}}"});

    scope_.models.trace->Clear();
    ExportJobCmd empty;
    // An empty object has no job_string, so nothing is emitted, not even an empty text.
    testing::AnswerCommand(empty, "{}");
    EXPECT_TRUE(scope_.Events().empty());
}

TEST_F(JobSteps, PublishedPlayStateReachesAKnownGlobalModelOnly) {
    const std::string guid = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
    scope_.models.AddGlobalModel(guid);
    // Keeps the order of a real publication: the step and reply text are set, RunLogic takes the
    // publication, and only then UpdateUI runs. ASSERT_TRUE returns from the function it stands
    // in, so the lambda must return void.
    auto publish = [](const std::string& batch) {
        PlayStateParameterRealTimeCmd command;
        command.AppendStep(NET_SUB);
        Json::Value publication(Json::objectValue);
        publication["output_play_state_batch_info"] = batch;
        command.SetReplyText(std::make_shared<std::string>(utility::JsonToStdString(publication)));
        command.RunLogic();
        ASSERT_TRUE(command.IsNeedUpdateUI());
        command.UpdateUI();
        EXPECT_EQ(command.GetLastStep(), FINISHED);
    };
    // The model converts the published object before it is updated, and the setting signal follows
    // last.
    publish("{\"guid\": \"" + guid + "\", \"value\": 2}");
    EXPECT_EQ(scope_.Events(), (JobEvents{"convert " + guid, "update " + guid, "UpdateScanSetting " + guid}));
    EXPECT_EQ(scope_.models.global_models[guid]->last["value"], 2);

    // An unknown guid, a guid of the wrong type, text that is not JSON and empty text must all end
    // without touching a model.
    for (const std::string& batch : {std::string("{\"guid\": \"0000\"}"), std::string("{\"guid\": 3}"),
                                     std::string("no json"), std::string()}) {
        scope_.models.trace->Clear();
        publish(batch);
        for (const std::string& event : scope_.Events()) {
            // rfind with position 0 tests for a prefix, so only events that begin with unknown or
            // LogMsg are accepted.
            EXPECT_TRUE(event.rfind("unknown", 0) == 0 || event.rfind("LogMsg", 0) == 0) << event;
        }
    }
    scope_.models.has_current_job = false;
    scope_.models.trace->Clear();
    publish("{\"guid\": \"" + guid + "\", \"value\": 3}");
    EXPECT_TRUE(scope_.Events().empty());
}

TEST_F(JobSteps, LogMessageByKind) {
    for (std::uint8_t kind : {0, 1, 2}) {
        LogMsgCmd command(kind);
        EXPECT_TRUE(command.IsNeedUpdateUI());
        EXPECT_FALSE(command.IsNeedRunLogic());
        // No text is set yet, so this first call must emit nothing.
        command.UpdateUI();
        command.SetText(std::make_shared<QString>("socket closed"));
        command.UpdateUI();
    }
    // Three kinds were run but two events came: 0 gives LogMsg, 1 gives FlushSubRecMsg and 2 is
    // passed over silently.
    EXPECT_EQ(scope_.Events(), (JobEvents{"LogMsg socket closed", "FlushSubRecMsg socket closed"}));
}

}  // namespace
}  // namespace Quorvane::command
