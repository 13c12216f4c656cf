// Project, jobs and tool editing against the real backend on the simulated
// head, in a private network namespace: the logic module carries every
// request, the router runs the GUI steps, recording models stand behind the
// interfaces.

#include "command/JobCommands.h"
#include "command/ProjectCommands.h"
#include "command/RecordingCommandModels.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"
#include "shell/UICmdRouter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <functional>

namespace Quorvane::command {
namespace {

using namespace std::chrono_literals;
using namespace CommandObjectType;

// Tools of a job document: objects with a run-time GUID and a show name.
void CollectTools(const Json::Value& value, std::vector<const Json::Value*>& tools) {
    // Only branches above a tool are searched. The collected pointers refer into the caller's
    // document, so they hold just as long as that document lives unchanged.
    if (value.isObject()) {
        // Three marks are required, because other objects may carry a run-time GUID too. Indexing
        // a const value with a missing key yields null, so isString() is false there and nothing
        // is inserted.
        if (value["run_time_guid"].isString() && value.isMember("show_name_identify") &&
            value.isMember("output_parameters")) {
            tools.push_back(&value);
            return;
        }
        // Member names come back sorted, while arrays keep their own order. Tools listed in one
        // array are therefore collected in the order the job holds them.
        for (const std::string& key : value.getMemberNames()) {
            CollectTools(value[key], tools);
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            CollectTools(element, tools);
        }
    }
}

// Returns copies of the GUIDs, so the result can be compared after a later command has changed the
// document. A document without tools gives an empty vector.
std::vector<std::string> ToolRunTimeGuids(const Json::Value& document) {
    std::vector<const Json::Value*> tools;
    CollectTools(document, tools);
    std::vector<std::string> guids;
    for (const Json::Value* tool : tools) {
        guids.push_back((*tool)["run_time_guid"].asString());
    }
    return guids;
}

// Fixture that starts the backend and the logic module for a test and sends commands one at a
// time. Commands go out through Run; their effects are read back from the recording models in
// scope_.
class ProjectJobsWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs. This call has to
        // give scope_ its object, since the helpers below dereference it unchecked.
        const auto desc = testing::PrepareFamiliesForVek(vek_, device_id_, scope_);
        ASSERT_TRUE(desc) << vek_.Log();
        // Bundles and batches run only with a loaded job, as after the program's project request.
        CommandModels::SetCurrentJobLoaded(true);
        ASSERT_TRUE(testing::StartLogicWithVek(desc)) << vek_.Log();
    }
    void TearDown() override {
        // The logic stops first, while the recording models behind its commands still exist. The
        // loaded flag is static state and would otherwise carry over into the next test of the
        // process.
        testing::StopLogicWithVek();
        scope_.reset();
        CommandModels::SetCurrentJobLoaded(false);
    }

    // The result says whether the command reached FINISHED, not whether it succeeded. A test that
    // expects a refusal passes mustSucceed as false and checks IsFailed() itself; otherwise a
    // failed command still returns true but marks the test as failed.
    bool Run(const std::shared_ptr<VekCommand>& command, bool mustSucceed = true) {
        if (!CommandManager::Instance().CheckChannelIdle(command->GetNetType(), true, "")) {
            ADD_FAILURE() << "the channel is busy before " << command->GetName();
            return false;
        }
        CommandManager::Instance().SendCommand(command, CommandManager::kLogicRoute);
        const bool finished = testing::WaitFor(
            [&] {
                // The router has to be pumped inside the wait, since the GUI steps run on this
                // thread. Merely sleeping until FINISHED would leave those steps undone and run
                // into the 90 second limit.
                ui::UICmdRouter::Instance().ProcessCommands();
                return command->GetLastStep() == FINISHED;
            },
            90s);
        if (mustSucceed) {
            EXPECT_FALSE(command->IsFailed()) << command->GetName() << ": " << command->GetFailureText();
        }
        return finished;
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        // The cast gives null when the GUID creates a command of another type than T.
        return std::dynamic_pointer_cast<T>(CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    // Looks through everything recorded since the trace was last cleared. To tie an event to one
    // command, clear the trace before running it.
    bool Has(const std::string& event) const {
        const auto events = scope_->Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // The current job of the project image.
    std::string CurrentJob() const {
        // A missing member on this path reads as null, and null converts to an empty string. An
        // empty result therefore means that the image names no current job.
        return scope_->models.project_image["cur_job"]["job"]["guid"].asString();
    }
    // The meaning of info depends on the type: a name for kCreate and kRename, a job GUID for
    // kSwitch. A rename gets no GUID, so the test makes the intended job current beforehand.
    bool ManageJob(std::uint32_t type, const std::string& info) {
        auto manage = Make<JobManageCmd>(JobManageCmd::kGuid);
        manage->SetJobType(type);
        manage->SetJobInfo(info);
        return Run(manage);
    }
    // The job list of the project image as (index, guid), in index order.
    std::vector<std::pair<std::int64_t, std::string>> JobOrder() const {
        std::vector<std::pair<std::int64_t, std::string>> order;
        for (const Json::Value& row : scope_->models.project_image["jobs"]["job_list"]) {
            order.emplace_back(row["index"].asInt64(), row["guid"].asString());
        }
        // Pairs compare by their first part, so the index decides and the GUID only breaks ties.
        std::sort(order.begin(), order.end());
        return order;
    }
    std::vector<std::string> EditTool(const std::shared_ptr<ToolEditCmd>& command) {
        // Clearing here makes the refresh checked below belong to this command and not to an
        // earlier edit.
        scope_->models.trace->Clear();
        EXPECT_TRUE(Run(command)) << vek_.Log();
        EXPECT_TRUE(Has("RefreshToolOutputFromJob")) << command->GetName();
        return ToolRunTimeGuids(scope_->models.job_document);
    }
    testing::DesktopVek vek_;
    std::string device_id_;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
};

TEST_F(ProjectJobsWithVek, ProjectJobsAndToolsRoundTrip) {
    auto project = Make<ProjectGetCmd>(ProjectGetCmd::kGuid);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(Run(project)) << vek_.Log();
    // Checked before any lookup, because jsoncpp refuses a member lookup by name on a value that
    // is neither an object nor null.
    ASSERT_TRUE(scope_->models.project_image.isObject()) << project->GetProjectText();
    const std::string firstJob = CurrentJob();
    ASSERT_FALSE(firstJob.empty()) << project->GetProjectText();
    for (const char* event : {"UpdateDeviceList", "SensorParamChanged", "RefreshFromJob"}) {
        EXPECT_TRUE(Has(event)) << event;
    }
    // Create, switch back, rename: each reply's project lands in the image.
    ASSERT_TRUE(ManageJob(JobManageCmd::kCreate, "EndToEndJob")) << vek_.Log();
    const std::string created = CurrentJob();
    ASSERT_FALSE(created.empty()) << utility::JsonToStdString(scope_->models.project_image);
    EXPECT_NE(created, firstJob);
    EXPECT_FALSE(scope_->models.saved);
    // A job reply carries the whole project: jobs, tools, devices, the SDK
    // service on its ports and the network record.
    const Json::Value& image = scope_->models.project_image;
    for (const char* key : {"jobs", "tools", "devices", "ip_address", "mask_address", "gateway_address"}) {
        EXPECT_TRUE(image.isMember(key)) << key;
    }
    // Both image and ports refer into the live project image, so they are read before the next
    // ManageJob can replace its content.
    const Json::Value& ports = image["sdk_server_state"]["data_opt_setting"];
    EXPECT_EQ(ports["sdk_server_ctrl_port"], 10061) << utility::JsonToStdString(image["sdk_server_state"]);
    EXPECT_EQ(ports["sdk_server_data_port"], 10062);
    EXPECT_EQ(ports["sdk_server_notify_port"], 10063);
    ASSERT_TRUE(ManageJob(JobManageCmd::kSwitch, firstJob)) << vek_.Log();
    EXPECT_EQ(CurrentJob(), firstJob);
    // Leaves the created job current, which is the one the rename is meant for.
    ASSERT_TRUE(ManageJob(JobManageCmd::kSwitch, created)) << vek_.Log();
    ASSERT_TRUE(ManageJob(JobManageCmd::kRename, "RenamedJob")) << vek_.Log();
    EXPECT_NE(utility::JsonToStdString(scope_->models.project_image).find("RenamedJob"), std::string::npos);

    // A move of the current job (type 6) is no operation of the sensor: it
    // fails with the sensor's "Job operation failure!", whatever the index,
    // and every job keeps its index.
    const auto before = JobOrder();
    ASSERT_EQ(before.size(), 2u) << utility::JsonToStdString(scope_->models.project_image["jobs"]);
    ASSERT_EQ(before.front().second, firstJob);
    ASSERT_TRUE(ManageJob(JobManageCmd::kSwitch, firstJob)) << vek_.Log();
    // An index no job holds: if the last job has index 1, this is 11. The second attempt below
    // uses the last job's own index instead, so a free and an occupied target are both covered.
    const std::int64_t behind = before.back().first + 10;
    auto moveJob = Make<JobManageCmd>(JobManageCmd::kGuid);
    moveJob->SetJobType(JobManageCmd::kMove);
    moveJob->SetJobIndex(static_cast<std::int32_t>(behind));
    ASSERT_TRUE(Run(moveJob, false)) << vek_.Log();
    EXPECT_TRUE(moveJob->IsFailed());
    EXPECT_EQ(moveJob->GetFailureText(), "Job operation failure!");
    EXPECT_EQ(JobOrder(), before);
    EXPECT_EQ(CurrentJob(), firstJob);
    auto clash = Make<JobManageCmd>(JobManageCmd::kGuid);
    clash->SetJobType(JobManageCmd::kMove);
    clash->SetJobIndex(static_cast<std::int32_t>(before.back().first));
    ASSERT_TRUE(Run(clash, false)) << vek_.Log();
    EXPECT_TRUE(clash->IsFailed());
    EXPECT_EQ(clash->GetFailureText(), "Job operation failure!");
    EXPECT_EQ(JobOrder(), before);

    // Saving adds one record and marks the project saved.
    auto firstSave = Make<SaveCurrentJobCmd>(SaveCurrentJobCmd::kGuid);
    firstSave->SetSaveFlag(true);
    firstSave->SetTimestamp(1765000000000);
    ASSERT_TRUE(Run(firstSave)) << vek_.Log();
    EXPECT_TRUE(scope_->models.saved);
    // Reset by hand, so the check after the second save proves that this save set the flag again.
    scope_->models.saved = false;
    auto secondSave = Make<SaveCurrentJobCmd>(SaveCurrentJobCmd::kGuid);
    secondSave->SetSaveFlag(true);
    secondSave->SetTimestamp(1765000001000);
    ASSERT_TRUE(Run(secondSave)) << vek_.Log();
    // Compared with the first save's count rather than a fixed number, so records that existed
    // earlier do not matter.
    EXPECT_EQ(secondSave->GetProjectRecords().size(), firstSave->GetProjectRecords().size() + 1);
    EXPECT_TRUE(scope_->models.saved);

    scope_->models.trace->Clear();
    auto exported = Make<ExportJobCmd>(ExportJobCmd::kGuid);
    ASSERT_TRUE(Run(exported)) << vek_.Log();
    EXPECT_FALSE(exported->GetJobString().empty());

    // The project's tool catalogue names the kinds a tool can be added from.
    const Json::Value catalogue = scope_->models.project_image["tools"];
    // The catalogue was copied by value, so the tool edits that follow cannot change it.
    const std::vector<std::string> kinds = testing::ToolKindGuids(catalogue);
    ASSERT_FALSE(kinds.empty()) << utility::JsonToStdString(catalogue).substr(0, 2000);

    // Two tools, so the second can move up past the first.
    std::vector<std::string> afterFirst;
    std::vector<std::string> afterAdd;
    // The first pass leaves afterFirst empty and afterAdd with one GUID; the second moves that one
    // into afterFirst and stores both in afterAdd.
    for (int i = 0; i < 2; ++i) {
        auto add = Make<AddToolCmd>(AddToolCmd::kGuid);
        add->SetToolKindGuid(kinds.front());
        afterFirst = afterAdd;
        afterAdd = EditTool(add);
    }
    ASSERT_EQ(afterAdd.size(), 2u) << utility::JsonToStdString(scope_->models.job_document);
    ASSERT_EQ(afterFirst.size(), 1u);
    // Finds the newer tool wherever it was inserted. With A added first, both [A, B] and [B, A]
    // give B.
    const std::string tool = afterAdd[0] == afterFirst[0] ? afterAdd[1] : afterAdd[0];

    auto rename = Make<RenameToolCmd>(RenameToolCmd::kGuid);
    rename->SetToolRunTimeGuid(tool);
    rename->SetNewName("EndToEndTool");
    const std::vector<std::string> afterRename = EditTool(rename);
    // A rename must keep the run-time GUID, as the later commands still address the tool by it.
    EXPECT_NE(std::find(afterRename.begin(), afterRename.end(), tool), afterRename.end());
    EXPECT_NE(utility::JsonToStdString(scope_->models.job_document).find("EndToEndTool"), std::string::npos);

    // The new tool sits at one end of the two; it moves towards the other.
    auto move = Make<UpOrDownToolOrderCmd>(UpOrDownToolOrderCmd::kGuid);
    move->SetToolRunTimeGuid(tool);
    scope_->models.trace->Clear();
    // Upwards is tried first and may be refused when the tool is already on top, hence mustSucceed
    // is false. The retry uses a fresh command with SetUp(false) and must succeed.
    ASSERT_TRUE(Run(move, false)) << vek_.Log();
    if (move->IsFailed()) {
        move = Make<UpOrDownToolOrderCmd>(UpOrDownToolOrderCmd::kGuid);
        move->SetToolRunTimeGuid(tool);
        move->SetUp(false);
        scope_->models.trace->Clear();
        ASSERT_TRUE(Run(move)) << vek_.Log();
    }
    EXPECT_TRUE(Has("RefreshToolOutputFromJob"));
    const std::vector<std::string> afterMove = ToolRunTimeGuids(scope_->models.job_document);
    // The same count with the tool still present shows that the move did not drop it.
    EXPECT_EQ(afterMove.size(), afterRename.size());
    EXPECT_NE(std::find(afterMove.begin(), afterMove.end(), tool), afterMove.end());

    auto remove = Make<RemoveToolCmd>(RemoveToolCmd::kGuid);
    remove->SetToolRunTimeGuid(tool);
    const std::vector<std::string> afterRemove = EditTool(remove);
    EXPECT_EQ(std::find(afterRemove.begin(), afterRemove.end(), tool), afterRemove.end());
    EXPECT_EQ(afterRemove.size() + 1, afterMove.size());
    // EditTool cleared the trace just before the removal and nothing has run since, so this event
    // comes from the removal.
    EXPECT_TRUE(Has("RemoveToolFinished"));
}

}  // namespace
}  // namespace Quorvane::command
