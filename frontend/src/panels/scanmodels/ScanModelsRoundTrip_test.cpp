// The scan models against the real backend on the simulated head: the
// current job's scan settings from the sensor's project, then edits sent as
// commands whose answers rewrite the models on the GUI thread.

#include "command/CommandModels.h"
#include "command/CommandTestSupport.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scanmodels/MeasurementAreaModel.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scanmodels/SensorTransformationParameterModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"
#include "shell/LogicModule.h"
#include "shell/LogicStartUpDesc.h"
#include "shell/MetaTypes.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::scan {
namespace {

using namespace std::chrono_literals;
using G = ScanCommonGuid;
using command::CommandObjectType::FINISHED;

// The project image's part the filters' answers ask for: a current job
// (the project image itself is not built here).
class ProjectWithCurrentJob : public command::IProjectImage {
public:
    void SetSaved(bool /*saved*/) override {}
    bool HasCurrentJob() override { return true; }
    bool ApplyProfileShowControl(const Json::Value& /*value*/) override { return true; }
    bool ConvertFromJsonValue(const Json::Value& /*value*/) override { return false; }
    std::vector<command::CommandObjectType::ToolInfo> GetToolList() override { return {}; }
    std::string GetActiveDeviceId() override { return {}; }
    void NotifyDeviceList() override {}
};

class ScanModelsWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        auto made = made_;
        command::CommandFactory::SetTestFamilies([made](command::CommandFactory& factory) {
            testing::RegisterTestFamilies(factory);
            testing::RegisterScanModelCommands(factory, made);
        });
        ASSERT_TRUE(vek_.WaitForAnnouncement(120s, true)) << vek_.Log();
        modules_->Start<ui::UISignalsAndSlots>();
        auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
        desc->partition_id = "00000000";
        desc->sensor_address = "127.0.0.1";
        desc->device_id = "00000000";
        desc->is_master = true;
        // The router outlives the logic thread that hands it commands.
        modules_->Start<ui::UICmdRouter>();
        modules_->Start<logic::LogicModule>(std::shared_ptr<logic::StartUpDesc>(desc));
        logic::LogicModule::Instance().SetConnectionProperties({}, {}, false, false);
        // A request goes out only to a service the node has heard of.
        ASSERT_TRUE(
            testing::WaitFor([] { return logic::LogicModule::Instance().GetConnectState() == 1; }, 60s))
            << vek_.Log();
        modules_->Start<ScanParameterManager>();
        command::CommandModels::SetProject(std::make_shared<ProjectWithCurrentJob>());
        router_timer_ = std::make_unique<QTimer>();
        QObject::connect(router_timer_.get(), &QTimer::timeout, [] {
            if (ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed()) {
                ui::UICmdRouter::Instance().ProcessCommands();
            }
        });
        router_timer_->start(10);
        auto& hub = ui::UISignalsAndSlots::Instance();
        // The filters' answers name them in the filter signal.
        const auto record = [this](const QString& guid) {
            updates_.push_back({guid.toStdString(), QThread::currentThread() == qApp->thread()});
        };
        QObject::connect(&hub, &ui::UISignalsAndSlots::UpdateScanSetting, &hub, record);
        QObject::connect(&hub, &ui::UISignalsAndSlots::UpdataFilterDataSetting, &hub, record);
    }
    void TearDown() override {
        router_timer_.reset();
        command::CommandModels::SetProject(nullptr);
        modules_.reset();
        command::CommandFactory::SetTestFamilies(nullptr);
    }

    // Loads the current job's scan settings: the job the sensor names current
    // in its answer to the project request, its scan settings from the
    // project file the sensor started with.
    void LoadProject() {
        auto request = std::dynamic_pointer_cast<testing::TestRequestCommand>(
            command::CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid));
        ASSERT_NE(request, nullptr);
        request->extra_keys["language_info"] = 38;
        command::CommandManager::Instance().SendCommand(request, command::CommandManager::kLogicRoute);
        ASSERT_TRUE(testing::WaitFor([&] { return request->GetLastStep() == FINISHED; }, 60s)) << vek_.Log();
        ASSERT_FALSE(request->IsFailed()) << request->GetFailureText();
        Json::Value jobs;
        ASSERT_TRUE(utility::ParseJsonText(request->project_info, jobs));
        const std::string job = jobs["cur_job"]["job"]["guid"].asString();
        ASSERT_FALSE(job.empty()) << request->project_info;

        const Json::Value scanSetting = testing::ShippedScanSetting(job);
        ASSERT_TRUE(scanSetting.isObject()) << "the sensor's current job is not in its project";
        ScanParameterManager::Instance().SetCurrentJobGuidSource([job] { return job; });
        ASSERT_TRUE(ScanParameterManager::Instance().ConvertJsonToSettingParameter(scanSetting));
        ScanParameterManager::Instance().UpdateAllParameterToSetting();
    }

    template <class T>
    std::shared_ptr<T> Model(const std::string& guid) {
        return std::dynamic_pointer_cast<T>(
            ScanParameterManager::Instance().GetParameterModelByGuid(guid, ""));
    }

    // One edit the way a panel makes it: asks, writes, sends; then waits for
    // the answer to report the model on the GUI thread. An edit while the
    // command is pending is refused. scramble spoils the fields after the
    // send, so only the answer can put the sensor's values back.
    void Edit(ScanParameterModel& model, const std::function<void()>& write,
              const std::function<void()>& scramble) {
        ASSERT_TRUE(testing::WaitFor([&] { return model.CanSendToBackend(); }, 60s));
        updates_.clear();
        const std::size_t before = made_->Size();
        write();
        ASSERT_TRUE(model.SendModelToBackend({}));
        ASSERT_EQ(made_->Size(), before + 1);
        const auto command = made_->All().back();
        EXPECT_FALSE(model.CanSendToBackend()) << "the edit's command is pending";
        scramble();
        ASSERT_TRUE(testing::WaitFor([&] { return command->GetLastStep() == FINISHED; }, 60s)) << vek_.Log();
        EXPECT_FALSE(command->IsFailed()) << command->GetFailureText() << vek_.Log();
        ASSERT_TRUE(testing::WaitFor(
            [&] {
                for (const auto& [guid, onGuiThread] : updates_) {
                    if (guid == model.GetGuid()) {
                        return true;
                    }
                }
                return false;
            },
            30s))
            << "no UpdateScanSetting (or UpdataFilterDataSetting) for " << model.GetGuid();
        for (const auto& [guid, onGuiThread] : updates_) {
            EXPECT_TRUE(onGuiThread) << guid;
        }
    }

    // True once the log panel shows the failure of a command of that GUID.
    static bool LogsFailureOf(const testing::HubRecorder& recorder, const std::string& commandGuid) {
        const QString guid = QString::fromStdString(commandGuid);
        return testing::WaitFor(
            [&] {
                for (const auto& [level, text] : recorder.LogLines()) {
                    if (text.contains(guid) && text.contains("failed:")) {
                        return true;
                    }
                }
                return false;
            },
            30s);
    }

    testing::DesktopVek vek_;
    std::shared_ptr<testing::MadeCommands> made_ = std::make_shared<testing::MadeCommands>();
    std::vector<std::pair<std::string, bool>> updates_;
    std::unique_ptr<testing::ModuleScope> modules_ = std::make_unique<testing::ModuleScope>();
    std::unique_ptr<QTimer> router_timer_;
};

TEST_F(ScanModelsWithVek, EditsTravelToTheSensorAndItsAnswersRewriteTheModels) {
    ASSERT_NO_FATAL_FAILURE(LoadProject());

    auto trigger = Model<TriggerParameterModel>(G::TriggleSourceGuid_);
    ASSERT_TRUE(trigger);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *trigger,
        [&] {
            trigger->trigger_source = 0;
            trigger->frame_rate = 50.0f;
        },
        [&] {
            trigger->frame_rate = -1.0f;
            trigger->trigger_source = 7;
        }));
    EXPECT_FLOAT_EQ(trigger->frame_rate, 50.0f);
    EXPECT_EQ(trigger->trigger_source, 0);

    auto median = Model<FilterParameterModel>(G::FilterMedianXGuid_);
    ASSERT_TRUE(median);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *median, [&] { median->enable = true; }, [&] { median->enable = false; }));
    EXPECT_TRUE(median->enable);

    auto spacing = Model<PointSpacingParamModel>(G::SensorPointSpacing_);
    ASSERT_TRUE(spacing);
    const float chosen = spacing->value_min + (spacing->value_max - spacing->value_min) / 2.0f;
    ASSERT_NO_FATAL_FAILURE(Edit(
        *spacing, [&] { spacing->value = chosen; }, [&] { spacing->value = -1.0f; }));
    EXPECT_NEAR(spacing->value, chosen, 1e-4);

    auto uniform = Model<ScanUniformSpacingParameterModel>(G::ScanUniformSpacingGuid_);
    ASSERT_TRUE(uniform);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *uniform, [&] { uniform->enable = false; }, [&] { uniform->enable = true; }));
    EXPECT_FALSE(uniform->enable);

    auto mode = Model<ScanModelParameterModel>(G::ScanModeGuid_);
    ASSERT_TRUE(mode);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *mode, [&] { mode->scan_mode = 0; }, [&] { mode->scan_mode = 2; }));
    EXPECT_EQ(mode->scan_mode, 0);
}

// The base send's command is one no control of the sensor serves: its error
// answer ends it as failed and reaches the log panel, for each model that
// sends with it.
TEST_F(ScanModelsWithVek, TheModifyScanSettingErrorAnswerReachesTheLog) {
    ASSERT_NO_FATAL_FAILURE(LoadProject());
    std::vector<std::shared_ptr<ScanParameterModel>> models = {
        Model<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_),
        Model<MeasurementAreaModel>(G::MeasurementAreaGuid_),
        Model<MainMeasurementAreaModel>(G::MainMeasurementAreaGuid_),
    };
    for (const auto& area : models) {
        ASSERT_TRUE(area);
        SCOPED_TRACE(area->GetGuid());
        testing::HubRecorder recorder;
        ASSERT_TRUE(testing::WaitFor([&] { return area->CanSendToBackend(); }, 60s));
        ASSERT_TRUE(area->SendModelToBackend({}));
        const auto command = made_->All().back();
        EXPECT_EQ(command->GetGuid(), "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5");
        ASSERT_TRUE(testing::WaitFor([&] { return command->GetLastStep() == FINISHED; }, 60s)) << vek_.Log();
        EXPECT_TRUE(command->IsFailed());
        EXPECT_TRUE(updates_.empty());
        ASSERT_TRUE(LogsFailureOf(recorder, "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5"));
        EXPECT_TRUE(area->CanSendToBackend()) << "the failed command frees the channel";
    }
}

// Light, sensor, region, alignment, detection and HDR edits, each answered
// by the sensor with its models.
TEST_F(ScanModelsWithVek, SensorSettingEditsComeBackFromTheSensor) {
    ASSERT_NO_FATAL_FAILURE(LoadProject());

    auto exposure = Model<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    ASSERT_TRUE(exposure);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *exposure, [&] { exposure->exposure = 2000; }, [&] { exposure->exposure = -1; }));
    EXPECT_EQ(exposure->exposure, 2000);

    auto advanced = Model<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
    ASSERT_TRUE(advanced);
    // Only the custom material takes its own spot values.
    std::int32_t custom = -1;
    for (const auto& [position, key] : advanced->material_keys) {
        if (advanced->material_names[key] == "Custom") {
            custom = position;
        }
    }
    ASSERT_GE(custom, 0);
    const std::int32_t threshold = advanced->spot_threshold == 20 ? 21 : 20;
    ASSERT_NO_FATAL_FAILURE(Edit(
        *advanced,
        [&] {
            advanced->material = custom;
            advanced->spot_threshold = threshold;
        },
        [&] { advanced->spot_threshold = -1; }));
    EXPECT_EQ(advanced->spot_threshold, threshold);
    EXPECT_EQ(advanced->material, custom);

    // The simulated head has no reconstruction: the sensor stores the
    // transform and answers it all the same.
    auto transform = Model<SensorTransformationParameterModel>(G::SensorTransformationGuid_);
    ASSERT_TRUE(transform);
    const float zOffset = transform->axes[2].value + 1.5f;
    ASSERT_NO_FATAL_FAILURE(Edit(
        *transform, [&] { transform->axes[2].value = zOffset; },
        [&] { transform->axes[2].value = -999.0f; }));
    EXPECT_FLOAT_EQ(transform->axes[2].value, zOffset);

    auto active = Model<ActiveAreaModel>(G::ActiveAreaGuid_);
    ASSERT_TRUE(active);
    // The selection is answered; its save needs the head's full measurement
    // area, which the simulated head without reconstruction does not know.
    ASSERT_NO_FATAL_FAILURE(Edit(
        *active, [&] { active->roi_operation_type = 1; }, [&] { active->x_field_view_cur.value = -1.0f; }));
    EXPECT_GE(active->x_field_view_cur.value, 0.0f) << "the sensor's region came back";
    const float fieldOfView = active->x_field_view_cur.value;
    // A save the sensor cannot make is answered without an error, with the
    // sensor's region as it stands.
    ASSERT_NO_FATAL_FAILURE(Edit(
        *active,
        [&] {
            active->roi_operation_type = 3;
            active->x_field_view_cur.value = 20.0f;
            active->measurement_range_cur.value = 20.0f;
        },
        [&] { active->x_field_view_cur.value = -1.0f; }));
    EXPECT_FLOAT_EQ(active->x_field_view_cur.value, fieldOfView);

    auto alignment = Model<AlignmentParameterModel>(G::SensorAlignmentGuid_);
    ASSERT_TRUE(alignment);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *alignment, [&] { alignment->action = 2; }, [&] { alignment->aligned = true; }));
    EXPECT_FALSE(alignment->aligned);

    auto detection = Model<PartDetectionParameterModel>(G::PartDetectionGuid_);
    ASSERT_TRUE(detection);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *detection, [&] { detection->detection_enabled = true; },
        [&] { detection->detection_enabled = false; }));
    EXPECT_TRUE(detection->detection_enabled);

    auto hdr = Model<HDRParameterModel>(G::HDRParameterGuid_);
    ASSERT_TRUE(hdr);
    ASSERT_NO_FATAL_FAILURE(Edit(
        *hdr, [&] { hdr->hdr_enabled = true; }, [&] { hdr->hdr_enabled = false; }));
    EXPECT_TRUE(hdr->hdr_enabled);
}

}  // namespace
}  // namespace Quorvane::scan
