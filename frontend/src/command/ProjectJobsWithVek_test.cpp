// Project, jobs, tool editing and the live publications against the real
// backend on the simulated head, in a private network namespace: the logic
// module carries every request and publication, the router runs the GUI
// steps, recording models stand behind the interfaces.

#include "command/JobCommands.h"
#include "command/ProjectCommands.h"
#include "command/RecordingCommandModels.h"
#include "command/ScanPublicationDecoder.h"
#include "command/StatusCommands.h"
#include "command/ToolEditCommands.h"
#include "command/ToolsStatusInfo.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"
#include "shell/SensorAnnouncement.h"
#include "shell/UICmdRouter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Quorvane::command {
namespace {

using namespace std::chrono_literals;
using namespace CommandObjectType;

// Tools of a job document: objects with a run-time GUID and a show name.
void CollectTools(const Json::Value& value, std::vector<const Json::Value*>& tools) {
    if (value.isObject()) {
        if (value["run_time_guid"].isString() && value.isMember("show_name_identify") &&
            value.isMember("output_parameters")) {
            tools.push_back(&value);
            return;
        }
        for (const std::string& key : value.getMemberNames()) {
            CollectTools(value[key], tools);
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            CollectTools(element, tools);
        }
    }
}

std::vector<std::string> ToolRunTimeGuids(const Json::Value& document) {
    std::vector<const Json::Value*> tools;
    CollectTools(document, tools);
    std::vector<std::string> guids;
    for (const Json::Value* tool : tools) {
        guids.push_back((*tool)["run_time_guid"].asString());
    }
    return guids;
}

class ProjectJobsWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        CommandFactory::SetTestFamilies(nullptr);
        const auto announcement = vek_.WaitForAnnouncement(120s, true);
        ASSERT_TRUE(announcement) << vek_.Log();
        const std::string text = utility::JsonToStdString(*announcement);
        const auto sensor = ui::ReadSensorAnnouncement(text.data(), text.size(), "127.0.0.1");
        ASSERT_TRUE(sensor);
        auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
        desc->partition_id = sensor->group_id.empty() ? sensor->device_id : sensor->group_id;
        desc->sensor_address = sensor->address;
        desc->device_id = sensor->device_id;
        desc->is_master = sensor->is_main;
        device_id_ = sensor->device_id;
        scope_ = std::make_unique<testing::CommandFamilyScope>();
        scope_->models.create_unknown = true;
        scope_->models.scan_active_device_id = device_id_;
        // Bundles and batches run only with a loaded job, as after the program's project request.
        CommandModels::SetCurrentJobLoaded(true);
        auto& hub = ui::UISignalsAndSlots::Instance();
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateSystemRealTimeInfo, &hub,
            [this](const SystemRealTimeInfo&) { ++system_infos_; }, Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateTrackStatisRealTimeInfo, &hub,
            [this](const staticstics::TrackStaticsObject& object) {
                std::lock_guard<std::mutex> lock(mutex_);
                tracks_.push_back(object.info);
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateProfileData, &hub,
            [this](std::shared_ptr<FrameProfileDataInfo> frame) {
                std::lock_guard<std::mutex> lock(mutex_);
                frames_.push_back(frame);
            },
            Qt::DirectConnection));
        logic::LogicModule::StartUp(std::shared_ptr<logic::StartUpDesc>(desc));
        ui::UICmdRouter::StartUp();
        ASSERT_TRUE(
            testing::WaitFor([] { return logic::LogicModule::Instance().GetConnectState() == 1; }, 60s))
            << vek_.Log();
    }
    void TearDown() override {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
        if (ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed()) {
            ui::UICmdRouter::ShutDown();
        }
        if (logic::LogicModule::IsStartedUp() && !logic::LogicModule::IsDestroyed()) {
            logic::LogicModule::ShutDown();
        }
        scope_.reset();
        CommandModels::SetCurrentJobLoaded(false);
    }

    bool Run(const std::shared_ptr<VekCommand>& command) {
        if (!CommandManager::Instance().CheckChannelIdle(command->GetNetType(), true, "")) {
            ADD_FAILURE() << "the channel is busy before " << command->GetName();
            return false;
        }
        CommandManager::Instance().SendCommand(command, CommandManager::kLogicRoute);
        const bool finished = testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return command->GetLastStep() == FINISHED;
            },
            90s);
        EXPECT_FALSE(command->IsFailed()) << command->GetName() << ": " << command->GetFailureText();
        return finished;
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    bool Has(const std::string& event) const {
        const auto events = scope_->Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::string CurrentJob() const { return scope_->models.project_image["default_job_guid"].asString(); }
    bool ManageJob(std::uint32_t type, const std::string& info) {
        auto manage = Make<JobManageCmd>(JobManageCmd::kGuid);
        manage->SetJobType(type);
        manage->SetJobInfo(info);
        return Run(manage);
    }
    std::vector<std::string> EditTool(const std::shared_ptr<ToolEditCmd>& command) {
        scope_->models.trace->Clear();
        EXPECT_TRUE(Run(command)) << vek_.Log();
        EXPECT_TRUE(Has("RefreshToolOutputFromJob")) << command->GetName();
        return ToolRunTimeGuids(scope_->models.job_document);
    }
    // Pumps the router until the condition holds.
    bool Pump(const std::function<bool()>& condition) {
        return testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return condition();
            },
            90s);
    }

    testing::DesktopVek vek_;
    std::string device_id_;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
    std::vector<QMetaObject::Connection> connections_;
    std::atomic<int> system_infos_{0};
    std::mutex mutex_;
    std::vector<std::shared_ptr<staticstics::TraceStatusInfo>> tracks_;
    std::vector<std::shared_ptr<FrameProfileDataInfo>> frames_;
};

TEST_F(ProjectJobsWithVek, ProjectJobsAndToolsRoundTrip) {
    auto project = Make<ProjectGetCmd>(ProjectGetCmd::kGuid);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(Run(project)) << vek_.Log();
    ASSERT_TRUE(scope_->models.project_image.isObject()) << project->GetProjectText();
    const std::string firstJob = CurrentJob();
    ASSERT_FALSE(firstJob.empty()) << project->GetProjectText();
    for (const char* event : {"UpdateDeviceList", "SensorParamChanged", "RefreshFromJob"}) {
        EXPECT_TRUE(Has(event)) << event;
    }
    EXPECT_NE(project->GetProjectText().find(device_id_), std::string::npos);

    // Create, switch back, rename: each reply's project lands in the image.
    ASSERT_TRUE(ManageJob(JobManageCmd::kCreate, "EndToEndJob")) << vek_.Log();
    const std::string created = CurrentJob();
    EXPECT_NE(created, firstJob);
    EXPECT_FALSE(scope_->models.saved);
    ASSERT_TRUE(ManageJob(JobManageCmd::kSwitch, firstJob)) << vek_.Log();
    EXPECT_EQ(CurrentJob(), firstJob);
    ASSERT_TRUE(ManageJob(JobManageCmd::kSwitch, created)) << vek_.Log();
    ASSERT_TRUE(ManageJob(JobManageCmd::kRename, "RenamedJob")) << vek_.Log();
    EXPECT_NE(utility::JsonToStdString(scope_->models.project_image).find("RenamedJob"), std::string::npos);

    // Saving adds one record and marks the project saved.
    auto firstSave = Make<SaveCurrentJobCmd>(SaveCurrentJobCmd::kGuid);
    firstSave->SetSaveFlag(true);
    firstSave->SetTimestamp(1765000000000);
    ASSERT_TRUE(Run(firstSave)) << vek_.Log();
    EXPECT_TRUE(scope_->models.saved);
    scope_->models.saved = false;
    auto secondSave = Make<SaveCurrentJobCmd>(SaveCurrentJobCmd::kGuid);
    secondSave->SetSaveFlag(true);
    secondSave->SetTimestamp(1765000001000);
    ASSERT_TRUE(Run(secondSave)) << vek_.Log();
    EXPECT_EQ(secondSave->GetProjectRecords().size(), firstSave->GetProjectRecords().size() + 1);
    EXPECT_TRUE(scope_->models.saved);

    scope_->models.trace->Clear();
    auto exported = Make<ExportJobCmd>(ExportJobCmd::kGuid);
    ASSERT_TRUE(Run(exported)) << vek_.Log();
    EXPECT_FALSE(exported->GetJobString().empty());

    // The tool catalogue names the kinds a tool can be added from.
    std::vector<ToolInfo> kinds;
    auto& hub = ui::UISignalsAndSlots::Instance();
    const auto catalogue = QObject::connect(
        &hub, &ui::UISignalsAndSlots::UpdateAllToolList, &hub,
        [&kinds](const QVector<ToolInfo>& tools) { kinds.assign(tools.begin(), tools.end()); },
        Qt::DirectConnection);
    ASSERT_TRUE(Run(Make<ToolListCmd>(ToolListCmd::kGuid))) << vek_.Log();
    QObject::disconnect(catalogue);
    ASSERT_FALSE(kinds.empty());

    auto add = Make<AddToolCmd>(AddToolCmd::kGuid);
    add->SetToolKindGuid(kinds.front().guid);
    const std::vector<std::string> afterAdd = EditTool(add);
    ASSERT_FALSE(afterAdd.empty()) << utility::JsonToStdString(scope_->models.job_document);
    const std::string tool = afterAdd.back();

    auto rename = Make<RenameToolCmd>(RenameToolCmd::kGuid);
    rename->SetToolRunTimeGuid(tool);
    rename->SetNewName("EndToEndTool");
    const std::vector<std::string> afterRename = EditTool(rename);
    EXPECT_NE(std::find(afterRename.begin(), afterRename.end(), tool), afterRename.end());
    EXPECT_NE(utility::JsonToStdString(scope_->models.job_document).find("EndToEndTool"), std::string::npos);

    auto move = Make<UpOrDownToolOrderCmd>(UpOrDownToolOrderCmd::kGuid);
    move->SetToolRunTimeGuid(tool);
    const std::vector<std::string> afterMove = EditTool(move);
    EXPECT_EQ(afterMove.size(), afterRename.size());
    EXPECT_NE(std::find(afterMove.begin(), afterMove.end(), tool), afterMove.end());

    auto remove = Make<RemoveToolCmd>(RemoveToolCmd::kGuid);
    remove->SetToolRunTimeGuid(tool);
    const std::vector<std::string> afterRemove = EditTool(remove);
    EXPECT_EQ(std::find(afterRemove.begin(), afterRemove.end(), tool), afterRemove.end());
    EXPECT_EQ(afterRemove.size() + 1, afterMove.size());
    EXPECT_TRUE(Has("RemoveToolFinished"));
}

TEST_F(ProjectJobsWithVek, StatusAndCountersArriveAndGrow) {
    ASSERT_TRUE(Pump([this] { return system_infos_ > 0; })) << vek_.Log();
    ASSERT_TRUE(Pump([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tracks_.size() < 2) {
            return false;
        }
        // Counters only grow; some stage has counted more frames by now.
        const auto& first = *tracks_.front();
        const auto& last = *tracks_.back();
        bool grew = false;
        for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount; ++i) {
            EXPECT_GE(last.counters[i], first.counters[i]) << staticstics::TraceStatusInfo::kKeys[i];
            grew = grew || last.counters[i] > first.counters[i];
        }
        return grew;
    })) << vek_.Log();
}

TEST_F(ProjectJobsWithVek, ProfilesArriveWhileTheHeadScans) {
    ASSERT_TRUE(Pump([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& frame : frames_) {
            for (const auto& source : frame->src_profiles) {
                const auto& z = source.profile->z_values;
                if (std::any_of(z.begin(), z.end(), [](float value) { return value != kInvalidPoint; })) {
                    return true;
                }
            }
        }
        return false;
    })) << vek_.Log();
}

}  // namespace
}  // namespace Quorvane::command
