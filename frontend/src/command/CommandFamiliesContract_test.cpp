// Every registered family class against its file in command/contract/: the
// request a factory-made command writes equals the file's request key for
// key, and the class reads the file's reply without a complaint.

#include "command/CommandFactory.h"
#include "command/CommandTestSupport.h"
#include "command/JobCommands.h"
#include "command/OutputProtocolCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/RecordingCommandModels.h"
#include "command/ScanSettingCommands.h"
#include "command/SystemLayoutCommands.h"
#include "command/SystemSettingCommands.h"
#include "command/ToolEditCommands.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <map>
#include <set>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;

// Gives the null value when the file cannot be opened. Reading members of a null value yields null
// again and empty strings, so a missing file shows up later as a failed comparison, not as a crash
// here.
Json::Value ReadContract(const std::string& guid) {
    // The file name is the class GUID plus ".json", the same rule by which the test turns a file
    // name back into a GUID.
    QFile file(QDir(QUORVANE_DESKTOP_CONTRACT_DIR).filePath(QString::fromStdString(guid + ".json")));
    Json::Value value;
    if (file.open(QIODevice::ReadOnly)) {
        utility::ParseJsonFileText(file.readAll().toStdString(), value);
    }
    return value;
}

// The members a sender fills before it sends, where the defaults are not what the contract shows.
using Fill = std::function<void(VekCommand&, const Json::Value& request)>;

// Builds the fill for classes whose one text parameter is set through ParameterTextCommand; only
// the request key differs between them. The returned function keeps the pointer, not a copy of the
// text, so pass a string literal or something else that lives as long as the table.
Fill Text(const char* key) {
    return [key](VekCommand& command, const Json::Value& request) {
        // The cast to a reference throws std::bad_cast when the class does not derive from
        // ParameterTextCommand, so a wrong table entry fails the test instead of being passed
        // over.
        dynamic_cast<ParameterTextCommand&>(command).SetParameterText(request[key].asString());
    };
}

// Fills by class GUID, built on the first call and shared afterwards. A class without an entry is
// sent with its defaults plus the run-time GUIDs the test sets. If two entries have the same GUID,
// only the first is kept, so look for an existing one before adding.
const std::map<std::string, Fill>& Fills() {
    static const std::map<std::string, Fill> fills{
        {ModifyScanSettingCmd::kGuid, Text("parameter_serialize_string")},
        {FilterDataCmd::kGuid, Text("parameter_serialize_string")},
        {ScanExposureCmd::kGuid, Text("exposure_param_serialize_string")},
        {ScanPartMatchingCmd::kGuid, Text("part_matching_param_serialize_string")},
        {ScanTriggerSourceCmd::kGuid, Text("parameter_serialize_string")},
        {ScanAlignmentCmd::kGuid, Text("parameter_serialize_string")},
        {ScanPointCloudGenCmd::kGuid, Text("parameter_serialize_string")},
        {ScanPartDetectionCmd::kGuid, Text("parameter_serialize_string")},
        {ScanHDRCmd::kGuid, Text("hdr_param_serialize_string")},
        {LaserSetupCmd::kGuid, Text("laser_param_serialize_string")},
        {PlayStateCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<PlayStateCmd&>(command).SetPlayState(request["play_state_str"].asString());
         }},
        {RemovePlayRecordDataCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             // Goes through PlayStateCmd, so RemovePlayRecordDataCmd has to stay derived from it
             // for this cast to succeed.
             dynamic_cast<PlayStateCmd&>(command).SetPlayState(request["play_state_str"].asString());
         }},
        {JobStateCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<JobStateCmd&>(command).SetJobState(request["job_state_str"].asString());
         }},
        {ScanModelCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<ScanModelCmd&>(command).SetScanModel(request["scan_model_str"].asString());
         }},
        {MatrixEditCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<MatrixEditCmd&>(command).SetParameterText(
                 request["parameter_serialize_string"].asString());
         }},
        {SystemLayoutCmd::kGuid,
         [](VekCommand& command, const Json::Value&) {
             // The layout is not read from the request but written out here, so a change of the
             // contract file's layout has to be repeated in these arguments.
             dynamic_cast<SystemLayoutCmd&>(command).SetLayout({"00000000"}, false, "");
         }},
        {SwitchActiveDeviceCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<SwitchActiveDeviceCmd&>(command).SetDeviceId(request["device_id"].asString());
         }},
        {NotifyJobActiveToolRunTimeGuidCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<NotifyJobActiveToolRunTimeGuidCmd&>(command).SetActiveToolRunTimeGuid(
                 request["active_tool_run_time_guid"].asString());
         }},
        {DeleteJobCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<DeleteJobCmd&>(command).SetJobInfo(request["job_guid"].asString());
         }},
        {SwitchJobCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<SwitchJobCmd&>(command).SetJobInfo(request["job_guid"].asString());
         }},
        {ImportJobCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<ImportJobCmd&>(command).SetJobString(request["job_string"].asString());
         }},
        {JobManageCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             // Two members come from the request, and the type is a number: a missing job_type
             // would read as 0 and a missing job_info as an empty text.
             auto& manage = dynamic_cast<JobManageCmd&>(command);
             manage.SetJobInfo(request["job_info"].asString());
             manage.SetJobType(request["job_type"].asUInt());
         }},
        {SaveCurrentJobCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             auto& save = dynamic_cast<SaveCurrentJobCmd&>(command);
             // The flag is fixed to true and only the timestamp follows the file.
             save.SetSaveFlag(true);
             // Read as 64 bits, because asUInt throws for a number above 4294967295.
             save.SetTimestamp(request["timestamp"].asUInt64());
         }},
        {AddToolCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<AddToolCmd&>(command).SetToolKindGuid(request["add_tool_guid"].asString());
         }},
        {RenameToolCmd::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<RenameToolCmd&>(command).SetNewName(request["tool_new_name"].asString());
         }},
        {UpdateToolParameter::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<UpdateToolParameter&>(command).SetParameterText(
                 request["parameter_serialize_string"].asString());
         }},
        {UpdateToolOutputFeature::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             dynamic_cast<UpdateToolOutputFeature&>(command).SetFeatureRunTimeGuid(
                 request["feature_run_time_guid"].asString());
         }},
        {UpdateToolOutputBlockData::kGuid,
         [](VekCommand& command, const Json::Value& request) {
             // Both the block's run-time GUID and its name are needed, since the request is
             // compared as a whole.
             auto& block = dynamic_cast<UpdateToolOutputBlockData&>(command);
             block.SetBlockDataRunTimeGuid(request["block_data_run_time_guid"].asString());
             block.SetBlockDataName(request["block_data_name"].asString());
         }},
        {MainSensorToAssistCmd::kGuid,
         [](VekCommand& command, const Json::Value&) {
             // A fixed chain of one entry, independent of the request argument. It must describe
             // the same chain as the contract file, or the comparison of the two texts fails.
             dynamic_cast<MainSensorToAssistCmd&>(command).SetChain("G", {{"S1", false, {0, 1, 0}}}, 0);
         }},
    };
    return fills;
}

// Starts the factory anew for each test; modules_ holds it for the length of the test.
class FamilyContract : public ::testing::Test {
protected:
    void SetUp() override { modules_.Start<CommandFactory>(); }

    testing::ModuleScope modules_;
};

// Works in two directions. The loop goes from files to classes and compares both request and
// reply; the check at the end goes from the known classes to the files, which catches what the
// loop skips without a word.
TEST_F(FamilyContract, EveryFamilyClassWritesItsContractRequestAndReadsItsReply) {
    const QStringList files = QDir(QUORVANE_DESKTOP_CONTRACT_DIR).entryList({"*.json"}, QDir::Files);
    // GUIDs that had both a file and a class the factory could build.
    std::set<std::string> checked;
    for (const QString& file : files) {
        // The name without its last extension, so "X.json" gives the GUID "X".
        const std::string guid = QFileInfo(file).completeBaseName().toStdString();
        const auto command = CommandFactory::Instance().CreateCommandByGuid(guid);
        if (!command) {
            continue;  // a class another family owns, not built here
        }
        SCOPED_TRACE(guid);
        checked.insert(guid);
        const Json::Value contract = ReadContract(guid);
        const Json::Value& request = contract["request"];
        // The run-time GUID is taken over from the file, as a value of the test's own would never
        // equal the one in the contract.
        command->SetRunTimeGuid(request["run_time_guid"].asString());
        // Runs before the conversion below, so that the written request already holds the filled
        // members.
        if (const auto fill = Fills().find(guid); fill != Fills().end()) {
            fill->second(*command, request);
        }
        // The pointer cast gives null for a command that is no tool edit, which skips the block. A
        // tool edit whose contract has no such member keeps its default.
        if (auto* tool = dynamic_cast<ToolEditCmd*>(command.get());
            tool && request.isMember("tool_run_time_guid")) {
            tool->SetToolRunTimeGuid(request["tool_run_time_guid"].asString());
        }
        Json::Value written(Json::objectValue);
        // An assertion that ends the whole test: after a failed conversion the remaining files are
        // not visited, while the expectations below let the loop go on.
        ASSERT_TRUE(command->ConvertToJsonValue(written));
        // Compared as text: a number read from the file and one written unsigned differ only in type.
        EXPECT_EQ(utility::JsonToStdString(written), utility::JsonToStdString(request));
        // Reading commands travel on the parallel channel.
        const std::set<std::string> reading{ProjectGetCmd::kGuid, CurrentJobGetCmd::kGuid,
                                            ExportJobCmd::kGuid, ToolListCmd::kGuid};
        // The four GUIDs above must be on NET_READ and every other checked class on NET_WRITE. A
        // new reading command has to be added to that set.
        EXPECT_EQ(command->GetNetType(), reading.count(guid) != 0 ? NET_READ : NET_WRITE);

        testing::CommandFamilyScope scope;
        // The reply is turned back into text, so the command parses it itself instead of being
        // handed a ready value.
        testing::AnswerCommand(*command, utility::JsonToStdString(contract["reply"]));
        EXPECT_EQ(command->GetLastStep(), FINISHED);
        EXPECT_FALSE(command->IsFailed()) << command->GetFailureText();
        for (const std::string& event : scope.Events()) {
            // rfind with position 0 matches only at the start, so this is a prefix test: an event
            // that begins with "LogMsg" gives 0 and fails, one that has it further on passes.
            EXPECT_EQ(event.rfind("LogMsg", 0), std::string::npos) << event;
        }
    }
    // Every class of the families has its file.
    for (const char* guid : testing::FamilyCommandGuids()) {
        // A count of 0 means that the directory has no file for the GUID or that the factory gave
        // no command for it, the case the loop passes over.
        EXPECT_EQ(checked.count(guid), 1u) << guid << " has no contract file or is not registered";
    }
}

}  // namespace
}  // namespace Quorvane::command
