/*
 * Drives the tool-editing commands the way a client does: a JSON request goes through the command
 * factory, the core steps run in order, and the reply and the job are checked. The fixture starts
 * the modules and the factory for each test, and its helpers build requests, run commands and add
 * test tools. The tests cover order and links between tools, silent refusals, partly applied
 * parameter lists, the commands that only carry data, and the reply while FrontendProject runs.
 */
#include "Quorvane/project/ToolEditCmds.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/DefaultJob.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/StatusStaticsCmds.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::job {
namespace {

using tools::testing::RawValueOf;
using tools::testing::TestTool;

// These repeat the literals in RegisterProjectCmds instead of sharing them, so a GUID changed by
// mistake there makes the requests fail here.
constexpr const char* kAdd = "6124235B-1777-46D0-8B3C-7158A8E48926";
constexpr const char* kDuplicate = "78F9F7FE-ACF7-42C0-BE87-6A218103D850";
constexpr const char* kRemove = "8F9911BC-1BA5-49A6-98CA-E48F9E298E8A";
constexpr const char* kRename = "71277508-391A-4B99-B524-7DB3E1FE4915";
constexpr const char* kMove = "86F28DD3-6D49-4840-A074-0C97DCFEDDC0";
constexpr const char* kParameter = "9114511D-7FB2-4076-9519-3284229B8499";
constexpr const char* kStatus = "45818BBA-A308-48C6-B1C7-4DBCA213773A";

class ToolEditCmdsTest : public ::testing::Test {
protected:
    // The modules_ member is built before SetUp runs, so the job manager can be asked for its
    // default job here. On the way out TearDown stops the factory first, then job_ is released
    // before modules_, in reverse order of declaration.
    void SetUp() override {
        command::CommandFactory::StartUp();
        RegisterProjectCmds(command::CommandFactory::Instance());
        job_ = JobManager::Instance().GetDefaultJob();
        ASSERT_NE(job_, nullptr);
    }
    void TearDown() override { command::CommandFactory::ShutDown(); }

    // A request as the desktop program sends it, read by the factory.
    template <class T>
    std::shared_ptr<T> Read(const char* guid, const Json::Value& keys, bool refused = false) {
        auto& factory = command::CommandFactory::Instance();
        Json::Value request;
        // The qualified call bypasses the override and writes just the common fields, so the
        // request does not start out with reply fields such as job_serialize_string. The keys of
        // the test are laid over it afterwards and win over equal names.
        factory.CreateCommandByGuid(guid)->Command::ConvertToJsonValue(request);
        request["run_time_guid"] = "request-1";
        for (const auto& key : keys.getMemberNames()) {
            request[key] = keys[key];
        }
        const auto reading = factory.ReadCommandFromJson(request);
        // With refused set, a null command is the expected result and the function returns null.
        // Null also comes back when the GUID creates a command of a type other than T, so callers
        // check the pointer.
        EXPECT_EQ(reading.command == nullptr, refused) << reading.reason;
        return std::dynamic_pointer_cast<T>(reading.command);
    }
    // What the tool-modify control has the core module do.
    static Json::Value Run(command::VekCommand& cmd) {
        cmd.VekInCoreModulePre();
        cmd.VekInCoreModulePost();
        // Has to come after both steps: they return at once when core_work_pending is false, and
        // after this call it is.
        cmd.FinishCoreVek();
        Json::Value reply;
        EXPECT_TRUE(cmd.ConvertToJsonValue(reply));
        return reply;
    }
    std::shared_ptr<TestTool> Add() {
        Json::Value request;
        request["add_tool_guid"] = TestTool::kGuid;
        auto cmd = Read<AddToolCmd>(kAdd, request);
        EXPECT_NE(cmd, nullptr);
        // Counted before the run because the new tool is found by its index. Indexes start at 1
        // and a new tool takes the next one, so in a job of two tools the added one is the entry
        // with index 3.
        const auto before = job_->GetTools().size();
        Run(*cmd);
        EXPECT_EQ(job_->GetTools().size(), before + 1);
        EXPECT_EQ(cmd->error.error_code, 0);
        std::shared_ptr<tools::Tool> added;
        for (const auto& entry : job_->GetTools()) {
            if (entry.second.first == before + 1) {
                added = entry.second.second;
            }
        }
        return std::dynamic_pointer_cast<TestTool>(added);
    }
    std::vector<std::shared_ptr<tools::Tool>> RunSequence() const { return job_->GetRunSequence(); }

    testing::JobModulesScope modules_;
    std::shared_ptr<Job> job_;
};

TEST_F(ToolEditCmdsTest, AddingDuplicatingAndMovingKeepOrderAndLinks) {
    const auto producer = Add();
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(RunSequence().size(), 1U);
    EXPECT_EQ(staticstics::StatusStaticsManager::Instance().GetStatics().size(), 2U) << "tool and output";

    const auto consumer = Add();
    ASSERT_NE(consumer, nullptr);
    producer->OutputValue()->SetTag(0x1);
    job_->UpdateToolsConfluence();
    ASSERT_TRUE(consumer->ChooseXAnchor(producer->OutputValue()->GetRunTimeGuid()));

    // Moving the consumer to the front keeps it after its producer.
    Json::Value move;
    move["tool_run_time_guid"] = consumer->GetRunTimeGuid();
    move["tool_up_move"] = true;
    const auto moveCmd = Read<UpOrDownToolOrderCmd>(kMove, move);
    ASSERT_NE(moveCmd, nullptr);
    const auto moved = Run(*moveCmd);
    // The consumer went from index 2 to index 1, yet the run sequence checked next still starts
    // with the producer: the position in the list and the run order are separate.
    EXPECT_EQ(job_->GetToolIndex(consumer->GetRunTimeGuid()).second, 1U);
    EXPECT_EQ(RunSequence(), (std::vector<std::shared_ptr<tools::Tool>>{producer, consumer}));
    EXPECT_FALSE(moved["job_serialize_string"].asString().empty());

    // The copy of the consumer keeps its link and runs after the producer too.
    Json::Value duplicate;
    duplicate["tool_run_time_guid"] = consumer->GetRunTimeGuid();
    const auto duplicateCmd = Read<DuplicationToolCmd>(kDuplicate, duplicate);
    ASSERT_NE(duplicateCmd, nullptr);
    Run(*duplicateCmd);
    // Producer and consumer hold the indexes 1 and 2, so the copy is found at 3.
    const auto copy = std::dynamic_pointer_cast<TestTool>(job_->GetToolByIndex(3));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetShowNameIdentify(), "test tool Copy");
    EXPECT_NE(copy->GetRunTimeGuid(), consumer->GetRunTimeGuid());
    ASSERT_EQ(RunSequence().size(), 3U);
    EXPECT_EQ(RunSequence().front(), producer);
    // One run of the job has to carry 3.5 from the producer to both the consumer and its copy,
    // which shows that the link was copied along with the tool and that both run after their
    // source.
    producer->SetFixedValue(3.5);
    job_->Vek(tools::Tool::ProfileGroup(), tools::Tool::ProfileGroup());
    EXPECT_EQ(RawValueOf(*copy->OutputValue()), 3.5);
    EXPECT_EQ(RawValueOf(*consumer->OutputValue()), 3.5);

    Json::Value rename;
    rename["tool_run_time_guid"] = copy->GetRunTimeGuid();
    rename["tool_new_name"] = "Height";
    const auto renameCmd = Read<RenameToolCmd>(kRename, rename);
    ASSERT_NE(renameCmd, nullptr);
    Run(*renameCmd);
    EXPECT_EQ(copy->GetShowName(), "Height");
}

TEST_F(ToolEditCmdsTest, RefusedEditsEndSilentlyAndStillDescribeTheJob) {
    const auto first = Add();
    Json::Value unknown;
    // Well-formed but unknown to the tool factory, so the request is read without complaint and
    // the refusal happens later, in Edit. Its reason text is not passed on, hence the error code 0
    // below.
    unknown["add_tool_guid"] = "00000000-0000-0000-0000-000000000000";
    const auto add = Read<AddToolCmd>(kAdd, unknown);
    ASSERT_NE(add, nullptr);
    const auto reply = Run(*add);
    EXPECT_EQ(job_->GetTools().size(), 1U);
    EXPECT_EQ(add->error.error_code, 0);
    EXPECT_EQ(reply["error"]["error_code"].asInt(), 0);
    EXPECT_FALSE(reply["job_serialize_string"].asString().empty());

    Json::Value move;
    move["tool_run_time_guid"] = first->GetRunTimeGuid();
    // A missing key is refused while reading, so there is no command at all, unlike the edits
    // around it that are read and then refused.
    EXPECT_EQ(Read<UpOrDownToolOrderCmd>(kMove, move, true), nullptr) << "without the direction";
    move["tool_up_move"] = true;
    const auto moveCmd = Read<UpOrDownToolOrderCmd>(kMove, move);
    ASSERT_NE(moveCmd, nullptr);
    // The job holds a single tool, which has no neighbour to change places with. Comparing the
    // whole result of GetToolIndex shows that the refused move left its position alone.
    const auto order = job_->GetToolIndex(first->GetRunTimeGuid());
    Run(*moveCmd);
    EXPECT_EQ(moveCmd->error.error_code, 0) << "the first tool cannot move up";
    EXPECT_EQ(job_->GetToolIndex(first->GetRunTimeGuid()), order);

    Json::Value rename;
    rename["tool_run_time_guid"] = "absent";
    rename["tool_new_name"] = "x";
    const auto renameCmd = Read<RenameToolCmd>(kRename, rename);
    Run(*renameCmd);
    EXPECT_EQ(renameCmd->error.error_code, 0);

    // Steps run once: a second run after the core flag is cleared does nothing.
    EXPECT_FALSE(add->core_work_pending);
    // Reset first, so the check afterwards sees only what the second call leaves behind.
    add->error = error::ErrorMsg();
    add->VekInCoreModulePre();
    EXPECT_EQ(add->error.error_code, 0);
}

TEST_F(ToolEditCmdsTest, ParameterUpdatesApplyUpToTheFirstRefusedOne) {
    const auto tool = Add();
    const auto input = tool->GetInputParameters().at(1);
    const auto apply = [&](const Json::Value& parameters) {
        Json::Value request;
        request["tool_run_time_guid"] = tool->GetRunTimeGuid();
        request["parameter_serialize_string"] = utility::JsonToStdString(parameters);
        auto cmd = Read<UpdateToolParameter>(kParameter, request);
        EXPECT_NE(cmd, nullptr);
        Run(*cmd);
        return cmd->error.error_code;
    };
    Json::Value first;
    ASSERT_TRUE(input->ConvertToJsonValue(first));
    // Cleared after the parameter was written to JSON, so a later 12.5 can only have come from the
    // request.
    RawValueOf(*input) = 0.0;
    first["value"] = 12.5;
    Json::Value stranger = first;
    // The same object under a GUID that no parameter of the tool has; it is refused by the lookup,
    // not because of its value.
    stranger["run_time_guid"] = "00000000-0000-0000-0000-000000000001";
    Json::Value third = first;
    // Names the same parameter as the first object. If the list went on after the refusal, 99.0
    // would overwrite 12.5.
    third["value"] = 99.0;
    Json::Value all(Json::arrayValue);
    all.append(first);
    all.append(stranger);
    all.append(third);
    const auto before = job_->GetToolIndex(tool->GetRunTimeGuid());
    EXPECT_EQ(apply(all), 0);
    EXPECT_EQ(RawValueOf(*input), 12.5) << "the first applied, the third not";
    EXPECT_EQ(job_->GetToolIndex(tool->GetRunTimeGuid()), before);

    // A lone object takes the branch for requests that are not arrays, where a refusal returns
    // before the tool is refreshed.
    EXPECT_EQ(apply(stranger), 0);
    EXPECT_EQ(RawValueOf(*input), 12.5);
    // Becomes a quoted JSON string, which parses, so it gets past the text check and is refused
    // for not being an object.
    EXPECT_EQ(apply(Json::Value("not a parameter")), 0);
    EXPECT_EQ(RawValueOf(*input), 12.5);
    // The object that was skipped in the list is accepted on its own, so its place after the
    // refused one was what kept it out.
    third["value"] = 7.0;
    EXPECT_EQ(apply(third), 0);
    EXPECT_EQ(RawValueOf(*input), 7.0);
}

TEST_F(ToolEditCmdsTest, RemoveCarriesDataAndTheStatusReportIsFilledInTheCoreStep) {
    Json::Value remove;
    remove["tool_run_time_guid"] = "tool-1";
    const auto removeCmd = Read<RemoveToolCmd>(kRemove, remove);
    ASSERT_NE(removeCmd, nullptr);
    EXPECT_EQ(removeCmd->tool_run_time_guid, "tool-1");
    Json::Value reply;
    ASSERT_TRUE(removeCmd->ConvertToJsonValue(reply));
    // Nothing has filled the pointer for the description, and the reply still carries the key with
    // an empty text.
    EXPECT_EQ(reply["job_serialize_string"].asString(), "");

    Add();
    auto status = std::dynamic_pointer_cast<staticstics::ParameterStatusStatics>(
        command::CommandFactory::Instance().CreateCommandByGuid(kStatus));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->Discardable());
    EXPECT_EQ(status->group, 8);
    // Called without the pre step: the report is filled by the post step alone. Its tools array
    // has one entry for the one tool added above.
    status->VekInCoreModulePost();
    Json::Value report;
    ASSERT_TRUE(utility::ParseJsonText(status->status_string, report));
    EXPECT_EQ(report["tools"].size(), 1U);
}

TEST_F(ToolEditCmdsTest, WithTheProjectImageRunningTheReplyCarriesTheJobUpdate) {
    // Both are started before the tool is added, and stopped in reverse order. While
    // FrontendProject runs, the description comes from MakeJobUpdateInfo and not from the job's
    // own JSON text.
    outpro::ProtocolManager::StartUp();
    FrontendProject::StartUp();
    const auto tool = Add();
    Json::Value rename;
    rename["tool_run_time_guid"] = tool->GetRunTimeGuid();
    rename["tool_new_name"] = "renamed";
    const auto cmd = Read<RenameToolCmd>(kRename, rename);
    ASSERT_NE(cmd, nullptr);
    // Taken before the shut-down, as a later run would fall back to another source for the
    // description. The reply is a value of its own and stays readable afterwards.
    const Json::Value reply = Run(*cmd);
    FrontendProject::ShutDown();
    outpro::ProtocolManager::ShutDown();
    Json::Value update;
    ASSERT_TRUE(utility::ParseJsonText(reply["job_serialize_string"].asString(), update));
    EXPECT_EQ(update["job_info"]["guid"], Json::Value(job_->GetGuid()));
    ASSERT_EQ(update["tools_vek_order"].size(), 1U);
    EXPECT_EQ(update["tools_vek_order"][0]["run_time_guid"], Json::Value(tool->GetRunTimeGuid()));
}

}  // namespace
}  // namespace Quorvane::job
