// Tool editing commands against recording models: the job document applied
// whole before anything is refreshed, the extra signals of removal and of a
// parameter change, and the catalogue of tool kinds.

#include "command/ToolEditCommands.h"

#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using ToolEvents = std::vector<std::string>;

// Takes a Json::Value rather than a string so a test can put text, an object or a number under the
// key. A string such as kJob travels as JSON text inside the JSON reply, with its quotes escaped.
std::string EditReply(const Json::Value& jobText) {
    Json::Value reply(Json::objectValue);
    reply["job_serialize_string"] = jobText;
    return utility::JsonToStdString(reply);
}

// One nested name is enough to prove that the models received this document parsed, not as text.
const char* kJob = "{\"job_info\": {\"name\": \"Job1\"}}";

class ToolEditSteps : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so nothing recorded leaks between tests.
    // Loops inside one test share the scope and must clear the trace themselves.
    testing::CommandFamilyScope scope_;
};

TEST_F(ToolEditSteps, EachEditRefreshesAfterTheWholeJobApplied) {
    struct EditCase {
        const char* name;
        // A factory rather than an object, because each row runs two commands: one whose document
        // is accepted and one whose document is refused.
        std::function<std::shared_ptr<ToolEditCmd>()> make;
        // Events expected behind the three common ones; an empty list means nothing more may
        // follow.
        ToolEvents after;
    };
    const std::vector<EditCase> cases{
        {"add", [] { return std::make_shared<AddToolCmd>(); }, {}},
        {"duplicate", [] { return std::make_shared<DuplicationToolCmd>(); }, {}},
        {"remove", [] { return std::make_shared<RemoveToolCmd>(); }, {"ReRenderScene", "RemoveToolFinished"}},
        {"rename", [] { return std::make_shared<RenameToolCmd>(); }, {}},
        {"move", [] { return std::make_shared<UpOrDownToolOrderCmd>(); }, {}},
        {"parameter", [] { return std::make_shared<UpdateToolParameter>(); }, {"ClearToolPrimitives"}},
        {"feature", [] { return std::make_shared<UpdateToolOutputFeature>(); }, {}},
        {"block data", [] { return std::make_shared<UpdateToolOutputBlockData>(); }, {}},
    };
    for (const EditCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The trace is shared by all rows; without clearing it, the events of the row before would
        // be compared too.
        scope_.models.trace->Clear();
        // Set again for each row, since the refused half of the previous row leaves it false.
        scope_.models.accept_job_document = true;
        const auto command = row.make();
        testing::AnswerCommand(*command, EditReply(kJob));
        // The job document comes first because the refreshes read the new job. For "remove" the
        // full list is these three, then ReRenderScene and RemoveToolFinished.
        ToolEvents expected{"job document", "RefreshToolOutputFromJob", "UpdateToolOutputInfo"};
        expected.insert(expected.end(), row.after.begin(), row.after.end());
        // Compares whole lists, so a surplus, missing or reordered event fails as well.
        EXPECT_EQ(scope_.Events(), expected);
        EXPECT_EQ(scope_.models.job_document["job_info"]["name"], "Job1");
        EXPECT_EQ(command->GetLastStep(), FINISHED);

        // A document the project could not apply whole refreshes nothing.
        scope_.models.trace->Clear();
        scope_.models.accept_job_document = false;
        const auto refused = row.make();
        testing::AnswerCommand(*refused, EditReply(kJob));
        // The document is still offered, hence the one event, but neither the common refreshes nor
        // the signals of AfterRefresh follow. The command ends as FINISHED all the same.
        EXPECT_EQ(scope_.Events(), ToolEvents{"job document"});
        EXPECT_EQ(refused->GetLastStep(), FINISHED);
    }
}

TEST_F(ToolEditSteps, UnreadableResultsLeaveTheProjectAlone) {
    // Here the job is a nested object instead of text. It must be refused although its content
    // looks like a job.
    Json::Value objectJob(Json::objectValue);
    objectJob["job_info"] = Json::objectValue;
    // In order: a reply that is no JSON, one without the key, a job that is no text, a job text
    // that does not parse, and a number.
    for (const std::string& reply : {std::string("not json"), std::string("{}"), EditReply(objectJob),
                                     EditReply("{broken"), EditReply(3)}) {
        SCOPED_TRACE(reply);
        scope_.models.trace->Clear();
        // Its accepted run has the longest event list together with signals of its own, so a
        // refresh that slipped through would show.
        RemoveToolCmd command;
        testing::AnswerCommand(command, reply);
        EXPECT_TRUE(scope_.Events().empty());
        EXPECT_EQ(command.GetLastStep(), FINISHED);
        // With no job read the GUI step is not even asked for, unlike a refused document, which is
        // offered to the project first.
        EXPECT_FALSE(command.IsNeedUpdateUI());
    }
}

TEST_F(ToolEditSteps, RequestsCarryTheirKeysInOrderOfTheEnvelope) {
    struct RequestCase {
        std::shared_ptr<ToolEditCmd> command;
        std::int32_t group;
        std::vector<std::string> keys;
    };
    auto add = std::make_shared<AddToolCmd>();
    add->SetToolKindGuid("K");
    auto rename = std::make_shared<RenameToolCmd>();
    rename->SetNewName("Height 2");
    auto parameter = std::make_shared<UpdateToolParameter>();
    parameter->SetParameterText("{}");
    // Keys that each command writes, whatever it edits. The name and group among them are compared
    // by value below.
    const std::vector<std::string> envelope{"description", "group", "guid", "name", "run_time_guid"};
    // Sorted because JsonCpp returns member names in sorted order; the rows may then list their
    // own keys freely.
    auto with = [&envelope](std::vector<std::string> keys) {
        keys.insert(keys.end(), envelope.begin(), envelope.end());
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // Removal is the one row with group 39. The feature and block data rows set no names or GUIDs
    // of their own, yet expect the keys, so these are written even when empty.
    const std::vector<RequestCase> cases{
        {add, 7, with({"add_tool_guid"})},
        {std::make_shared<DuplicationToolCmd>(), 7, with({"tool_run_time_guid"})},
        {std::make_shared<RemoveToolCmd>(), 39, with({"tool_run_time_guid"})},
        {rename, 7, with({"tool_new_name", "tool_run_time_guid"})},
        {std::make_shared<UpOrDownToolOrderCmd>(), 7, with({"tool_run_time_guid", "tool_up_move"})},
        {parameter, 7, with({"parameter_serialize_string", "tool_run_time_guid"})},
        {std::make_shared<UpdateToolOutputFeature>(), 7,
         with({"feature_active", "feature_run_time_guid", "tool_run_time_guid"})},
        {std::make_shared<UpdateToolOutputBlockData>(), 7,
         with({"block_data_active", "block_data_name", "block_data_run_time_guid", "tool_run_time_guid"})},
    };
    for (const RequestCase& row : cases) {
        SCOPED_TRACE(row.command->GetName());
        // Set on the add command too, whose expected keys lack "tool_run_time_guid": it leaves the
        // key out even when a GUID is present.
        row.command->SetToolRunTimeGuid("r");
        Json::Value written(Json::objectValue);
        ASSERT_TRUE(row.command->ConvertToJsonValue(written));
        EXPECT_EQ(written.getMemberNames(), row.keys);
        EXPECT_EQ(written["group"], row.group);
        EXPECT_EQ(written["name"], row.command->GetName());
        EXPECT_EQ(row.command->GetNetType(), NET_WRITE);
    }
}

TEST_F(ToolEditSteps, RequestDefaults) {
    UpOrDownToolOrderCmd move;
    UpdateToolOutputFeature feature;
    UpdateToolOutputBlockData block;
    // One value serves all three commands; the keys checked differ, so a later request does not
    // hide an earlier one.
    Json::Value written;
    ASSERT_TRUE(move.ConvertToJsonValue(written));
    EXPECT_EQ(written["tool_up_move"], true);
    ASSERT_TRUE(feature.ConvertToJsonValue(written));
    EXPECT_EQ(written["feature_active"], false);
    ASSERT_TRUE(block.ConvertToJsonValue(written));
    EXPECT_EQ(written["block_data_active"], false);
}

TEST_F(ToolEditSteps, CatalogueEndsAtTheFirstEntryWithoutKindOrName) {
    // One entry for each signal, so the size tells how many answers produced a list.
    std::vector<QVector<ToolInfo>> lists;
    auto& hub = ui::UISignalsAndSlots::Instance();
    // The direct connection runs the lambda inside the emit, so the list is stored before the
    // answer returns and no event loop is needed.
    const auto connection = QObject::connect(
        &hub, &ui::UISignalsAndSlots::UpdateAllToolList, &hub,
        [&lists](const QVector<ToolInfo>& tools) { lists.push_back(tools); }, Qt::DirectConnection);
    // A null argument leaves the key out, a string is sent as it stands, and anything else is
    // turned into text first.
    auto answer = [](const Json::Value& list) {
        ToolListCmd command;
        Json::Value reply(Json::objectValue);
        if (!list.isNull()) {
            reply["tool_list_info"] = list.isString() ? list.asString() : utility::JsonToStdString(list);
        }
        testing::AnswerCommand(command, utility::JsonToStdString(reply));
        EXPECT_EQ(command.GetLastStep(), FINISHED);
    };
    Json::Value catalogue(Json::arrayValue);
    Json::Value first(Json::objectValue);
    first["tool_guid"] = "K1";
    first["tool_name"] = "Height";
    first["tool_description"] = "Height of a profile";
    first["state"] = 2;
    Json::Value second(Json::objectValue);
    second["tool_guid"] = "K2";
    second["tool_name"] = "Width";
    Json::Value nameless(Json::objectValue);
    nameless["tool_guid"] = "K3";
    catalogue.append(first);
    catalogue.append(second);
    catalogue.append(nameless);
    // Follows the nameless entry: a reader that skipped that entry instead of stopping would
    // deliver three tools.
    catalogue.append(first);
    answer(catalogue);
    answer(Json::Value(Json::arrayValue));
    answer(Json::Value("not json"));
    answer(Json::Value());
    // A text that parses but holds no array still gives a list, empty for a number.
    answer(Json::Value("5"));
    // The hub outlives this test while the lambda refers to the local list, so a later signal
    // would write into a destroyed vector.
    QObject::disconnect(connection);

    // Five answers give three lists: the catalogue, the empty array and the number. The unparsable
    // text and the missing key send no signal. ASSERT stops the test before the indexing below
    // could run past the end.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_TRUE(lists[2].isEmpty());
    ASSERT_EQ(lists[0].size(), 2);
    EXPECT_EQ(lists[0][0].guid, "K1");
    EXPECT_EQ(lists[0][0].name, "Height");
    EXPECT_EQ(lists[0][0].description, "Height of a profile");
    EXPECT_EQ(lists[0][0].state, 2);
    // Keys absent from the second entry read as zero or empty text.
    EXPECT_EQ(lists[0][1].state, 0);
    EXPECT_EQ(lists[0][1].show_index, 0u);
    EXPECT_TRUE(lists[0][1].text.empty());
    EXPECT_TRUE(lists[1].isEmpty());
}

}  // namespace
}  // namespace Quorvane::command
