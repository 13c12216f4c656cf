// Point-cloud scan on the simulated head in one process: the reconstruction
// hands its profiles to the point-cloud generation module, the core module
// runs the job on each cloud, and the batch of the desktop program carries a
// tool's regenerated cloud and, as the cloud shown, the cloud that tool
// reads from another tool's stream. Runs in a private network namespace, in
// a process of its own (the camera library stays loaded for the life of a
// process).

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/command/PointCloudCmds.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/BatchCmdVekPrivate.h"
#include "Quorvane/modules/BatchTestSupport.h"
#include "Quorvane/modules/CoreHeadRigTestSupport.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/runtime/UUID.h"
#include "common/testing/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;

// Two plates along the whole belt, a row of 0.4 mm a frame.
constexpr const char* kCloudSceneJson = R"({"speed_mm_per_s": 100, "noise_px": 0, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 100000, "height": 10},
    {"type": "plate", "x": 5, "width": 20, "y": 0, "length": 100000, "height": 20}]})";
constexpr double kBeltSpeed = 100.0;
constexpr const char* kToolKind = "0C5E5C1B-0E11-4C9D-9B1B-3F3C2D7A2E10";
constexpr const char* kReGenGuid = "3063955D-EDF9-4BE1-A09A-8DCDD01E327D";

// Offers its copy of each frame's cloud, packed as the core module packs
// clouds, to the other 3-D tools as a stream.
class OfferingTool : public tools::CommonPointCloudTool {
public:
    static constexpr std::uint64_t kStreamTag = 0x10000;

    OfferingTool() : CommonPointCloudTool(kToolKind, utility::UUID::GenerateUUID(), 200) {}

    void InitTool() override {
        CommonPointCloudTool::InitTool();
        auto offer = parameter::ParameterFactory::CreateParameterFromTypeT<parameter::BooleanValueParameter>();
        offer->SetName("Offered Cloud");
        offer->SetTag(kStreamTag);
        offer->Value() = true;
        GetInputParameters()[1] = offer;
    }
    using CommonPointCloudTool::Vek;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
        const auto clouds = GetVekPointCloudData(top, bottom);
        if (!clouds.empty() && clouds.front()) {
            offered_ = std::make_shared<scan::ScanPointCloudMesh>(*clouds.front());
            packed_ = std::make_shared<std::string>();
            event::EventManager::Instance().mesh_serializer_callbacks(offered_.get(), packed_);
        }
        return status;
    }
    void UpdateToolsConfluence() override {
        const std::weak_ptr<Tool> self = weak_from_this();
        tools::ToolParameterShareManager::Instance().RegisterParameter(
            GetRunTimeGuid(), GetShowName(), GetInputParameters().at(1), [this, self](void*, void* out) {
                const auto alive = self.lock();
                auto* result = out == nullptr ? nullptr : *static_cast<tools::PointCloudStreamResult**>(out);
                if (alive && result != nullptr) {
                    result->cloud = offered_;
                    result->packed = packed_;
                }
            });
    }
    std::string OfferedKey() const { return GetInputParameters().at(1)->GetRunTimeGuid(); }
    std::shared_ptr<std::string> Packed() const { return packed_; }
    std::shared_ptr<scan::ScanPointCloudMesh> Offered() const { return offered_; }

private:
    std::shared_ptr<scan::ScanPointCloudMesh> offered_;
    std::shared_ptr<std::string> packed_;
};

// Reads the offered stream and regenerates a copy of the cloud it reads,
// in place of the last run's.
class RegeneratingTool : public tools::CommonPointCloudTool {
public:
    RegeneratingTool() : CommonPointCloudTool(kToolKind, utility::UUID::GenerateUUID(), 200) {}

    using CommonPointCloudTool::Vek;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        ClearRealTimeResource();
        const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
        const auto clouds = GetVekPointCloudData(top, bottom);
        if (!clouds.empty() && clouds.front()) {
            AddReGenPointCloud(tools::ReGenBindToTool, GetRunTimeGuid(),
                               std::make_shared<scan::ScanPointCloudMesh>(*clouds.front()), "regenerated", 1.0F,
                               2.0F, 3.0F, nullptr);
        }
        return status;
    }
    std::shared_ptr<parameter::StringListOneActiveValueParameter> StreamList() const {
        return std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            GetReferenceParameters().at(1));
    }
};

// The regenerated clouds of the point-cloud tools, as the program reads them.
void ReadRegeneratedClouds() {
    command::ReGenPointCloudAccess::Set([](const tools::Tool& tool, command::ReGenPointCloudTable& table) {
        const auto* cloudTool = dynamic_cast<const tools::CommonPointCloudTool*>(&tool);
        if (cloudTool == nullptr) {
            return false;
        }
        for (const auto& [key, info] : cloudTool->GetReGenPointClouds()) {
            table[key].packed = info->packed;
            table[key].name = info->label;
        }
        return true;
    });
}

void Wire(job::Job& job) {
    job.UpdateToolsConfluence();
    job.UpdateToolVekOrder();
}

TEST(CoreCloudDataFlow, AToolsRegeneratedCloudAndItsStreamReachTheDesktopBatch) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    Quorvane::testing::CoreHeadRig::Options options;
    options.scene_json = kCloudSceneJson;
    options.sdk_server = false;
    options.point_clouds = true;
    Quorvane::testing::CoreHeadRig rig(options);
    Quorvane::testing::RecordingHub hub;
    if (!command::CommandFactory::IsStartedUp()) {
        command::CommandFactory::StartUp();
    }
    command::CmdUtility::RegisterAllCmd();
    ReadRegeneratedClouds();

    // The measuring job: the offering tool, then the shown tool reading its stream.
    auto job = job::JobManager::Instance().GetDefaultJob();
    ASSERT_TRUE(job);
    auto offering = std::make_shared<OfferingTool>();
    auto regenerating = std::make_shared<RegeneratingTool>();
    for (const std::shared_ptr<tools::Tool>& tool : {std::shared_ptr<tools::Tool>(offering),
                                                     std::shared_ptr<tools::Tool>(regenerating)}) {
        tool->InitTool();
        tool->CacheParamers();
        ASSERT_TRUE(job->AppendTool(tool));
        tool->UpdateParams();
        Wire(*job);
    }
    ASSERT_TRUE(regenerating->StreamList()->ActiveListItemByKey(offering->OfferedKey()));
    Wire(*job);
    ASSERT_TRUE(regenerating->IsReferenceDataSource());
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        settings.JobState = 1;
        settings.ActiveTool = regenerating->GetRunTimeGuid();
    }
    settings.UpdateSettings(scan::ScanCommonGuid::ActiveToolGuid_);

    // A desktop program that fetched the project, the measuring batch of point-cloud scan.
    utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{true, "S1", {"S1", 0, 0, 0}, {}, {false, false}});
    auto& batch = utility::Module<BatchCmdModule>::Instance();
    batch.BeginMainLoop();
    batch.SetFrontendConnected(true);
    batch.SetProjectFetched(true);
    batch.SetJobState(1);
    batch.SetScanModel(2);
    batch.DirtyUpdate();

    rig.Start();
    ASSERT_TRUE(rig.StartPointClouds(kBeltSpeed, 20.0)) << "no profile of the head";
    CoreModule& core = rig.Core();
    std::size_t batches = 0, regenerated = 0, streamed = 0;
    auto at = batch.LastBatchTime();
    std::uint64_t counted = core.GetRunTimeMat().processed_cloud_count;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while ((regenerated < 2 || streamed < 2) && std::chrono::steady_clock::now() < deadline) {
        rig.Recon().FixedUpdate();
        PointCloudGenModule::Instance().FixedUpdate();
        core.FixedUpdate();
        if (core.GetRunTimeMat().processed_cloud_count == counted) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        counted = core.GetRunTimeMat().processed_cloud_count;
        // A batch cycle now, walked through the modules on this thread.
        batch.StartCycle(at += 1s);
        auto message = hub.Next(Quorvane::testing::RecordedHubMessage::Visitor, 10s);
        ASSERT_TRUE(message) << "no batch cycle after a measured cloud";
        Quorvane::testing::WalkVisitor(*message->visitor);
        message.reset();
        hub.Settle();
        while (auto pack = hub.Next(Quorvane::testing::RecordedHubMessage::PubPack, 0s)) {
            const auto decoded = Quorvane::testing::DecodePackBatch(pack->text);
            ASSERT_TRUE(decoded.whole);
            ++batches;
            const auto packed = offering->Packed();
            ASSERT_TRUE(packed && !packed->empty());
            for (const std::string& buffer : decoded.buffers) {
                // The shown cloud is the offered stream's, as packed for it.
                streamed += buffer == *packed ? 1 : 0;
                // The regenerated cloud goes with its label and its packed bytes.
                if (buffer.find(kReGenGuid) != std::string::npos) {
                    ++regenerated;
                    EXPECT_NE(buffer.find("regenerated"), std::string::npos);
                    const auto& kept = regenerating->GetReGenPointClouds();
                    ASSERT_EQ(kept.size(), 1u);
                    ASSERT_TRUE(kept.begin()->second->packed);
                    EXPECT_FALSE(kept.begin()->second->packed->empty());
                    EXPECT_NE(buffer.find(*kept.begin()->second->packed), std::string::npos);
                }
            }
        }
    }
    batch.EndMainLoop();
    utility::Module<BatchCmdModule>::ShutDown();
    command::ReGenPointCloudAccess::Set({});
    EXPECT_GE(regenerated, 2u) << batches << " batches";
    EXPECT_GE(streamed, 2u) << batches << " batches";
    // What went out is the head's cloud: both plates at their heights.
    const auto cloud = offering->Offered();
    ASSERT_TRUE(cloud);
    std::size_t low = 0, high = 0;
    for (std::int32_t row = 0; row < cloud->height_; ++row) {
        for (std::int32_t column = 0; column < cloud->width_; ++column) {
            double z = 0.0;
            if (cloud->GetPoint(column, row, z)) {
                low += std::fabs(z - 10.0) < 0.2 ? 1 : 0;
                high += std::fabs(z - 20.0) < 0.2 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(low, static_cast<std::size_t>(cloud->height_) * 100) << "the 10 mm plate in every row";
    EXPECT_GT(high, static_cast<std::size_t>(cloud->height_) * 100) << "the 20 mm plate in every row";
}

}  // namespace
