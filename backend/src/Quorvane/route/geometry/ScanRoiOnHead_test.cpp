// A new region of interest on the simulated head: the visitor's walk narrows
// the camera window and the reconstruction's measurement area, and the
// profiles that come out afterwards lie inside the region at the scene's
// heights. Runs in a process of its own (the camera library stays loaded for
// the life of a process).

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/HeadRigTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "common/testing/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace Quorvane::route {
namespace {

// A plate wider than the region, under the laser for the whole test.
constexpr const char* kRoiSceneJson = R"({"speed_mm_per_s": 100, "noise_px": 0, "parts": [
    {"type": "plate", "x": -35, "width": 70, "y": 0, "length": 4000, "height": 10}]})";
constexpr std::uint32_t kRoiHeadModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
// A point within this of the region's edge still counts as inside (mm): the
// window is cut on whole camera pixels.
constexpr double kRoiEdge = 0.5;

TEST(ScanRoiOnHead, ANewRegionNarrowsTheCameraWindowAndTheProfilesLieInIt) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    testing::RouteTestHub hub;
    Quorvane::testing::CoreHeadRig rig(testing::HeadSceneOptions(kRoiSceneJson));
    ReConstructionLightLineModule& recon = rig.Recon();
    auto& manager = scan::ReConstructionLightLineManager::Instance();
    const auto fullImage = CamearManager::Instance().GetImageSize();
    testing::RecordHeadAsOwnSensor();
    rig.Start();

    // x from -15 to 15 mm, z from 0 to 30 mm: the plate's top (10 mm) inside.
    RoiRegion region{};
    region[0] = 30.0;
    region[3] = 30.0;
    region[6] = -15.0;
    region[9] = 0.0;
    recon.BeginCameraBatchSetting();
    // A cycle half assembled for the old window.
    recon.GetRunTimeMat().light_line_packet = std::make_shared<scan::ImgParsedLightLinePacket>(
        true, std::make_pair(std::uint64_t{5}, std::vector<scan::ImgLinePointPacket>(2)));
    ScanRoiControlVisitor visitor("HEAD", false, ScanRoiControlVisitor::kApply, region);
    const auto walked = testing::WalkVisitor(visitor, kRoiHeadModules);
    // The frame records half assembled for the old window start afresh.
    const auto& pending = recon.GetRunTimeMat().light_line_packet;
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->first);
    EXPECT_EQ(pending->second.first, 1u);
    EXPECT_TRUE(pending->second.second.empty());
    recon.EndCameraBatchSetting(true);
    EXPECT_EQ(walked.size(), 6u);
    const auto message = hub.Next(testing::HubMessage::Notify, [](const testing::HubMessage& m) {
        return m.notify && m.notify->GetNotifyName() == CommonNotifyName::scan_roi_control_vek_finish_notify_;
    });
    ASSERT_TRUE(message);
    const auto done = std::dynamic_pointer_cast<ScanRoiControlNotify>(message->notify);
    ASSERT_TRUE(done);
    ASSERT_TRUE(done->failure.empty()) << done->failure;
    EXPECT_EQ(done->refusal_code, 0);

    const auto window = CamearManager::Instance().GetImageSize();
    EXPECT_LT(window.first * window.second, fullImage.first * fullImage.second)
        << "the camera window stayed full";
    const auto& area = manager.current_measuring_area_;
    EXPECT_NEAR(area[0], -15.0, kRoiEdge);
    EXPECT_NEAR(area[2], 15.0, kRoiEdge);

    // Frames of the old window may still be on their way right after the switch.
    std::shared_ptr<MatchedProfileType> frame;
    std::size_t profiles = 0, points = 0, inside = 0, onThePlate = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int settling = 20;
    while (std::chrono::steady_clock::now() < deadline && profiles < 50) {
        recon.FixedUpdate();
        while (FrameMemoryManager::Instance().sync_frame_queue_->try_dequeue(frame)) {
            if (settling > 0) {
                --settling;
                continue;
            }
            for (const auto& [sensor, placed] : frame->second) {
                const auto& profile = std::get<2>(placed);
                if (!profile) {
                    continue;
                }
                ++profiles;
                for (std::size_t i = 0;
                     i < profile->profile_data_x32.size() && i < profile->profile_data_z32.size(); ++i) {
                    const double x = profile->profile_data_x32[i];
                    const double z = profile->profile_data_z32[i];
                    // A column without the line holds the no-point mark.
                    if (!std::isfinite(x) || !std::isfinite(z) || std::abs(z) >= scan::InvalidValue) {
                        continue;
                    }
                    ++points;
                    inside += x >= -15.0 - kRoiEdge && x <= 15.0 + kRoiEdge && z >= -kRoiEdge &&
                              z <= 30.0 + kRoiEdge;
                    onThePlate += std::abs(z - 10.0) < kRoiEdge;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    rig.Stop();
    ASSERT_GE(profiles, 50u) << "no profiles came after the region changed";
    EXPECT_GT(points, 1000u) << "the plate was under the laser";
    EXPECT_EQ(inside, points) << inside << " of " << points << " points inside the region";
    // The window the camera reads is the one the reconstruction takes the
    // pixels of: the plate comes out at its height.
    EXPECT_EQ(onThePlate, points) << onThePlate << " of " << points << " points at the plate's height";
}

// Showing the full area while another sensor is the active one, without
// sub-sampling, leaves this camera's window as it was.
TEST(ScanRoiOnHead, ShowingTheFullAreaOfAnotherSensorLeavesTheCameraWindow) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    testing::RouteTestHub hub;
    Quorvane::testing::CoreHeadRig rig(testing::HeadSceneOptions(kRoiSceneJson));
    ReConstructionLightLineModule& recon = rig.Recon();
    testing::RecordHeadAsOwnSensor();
    rig.Start();
    const auto fullImage = CamearManager::Instance().GetImageSize();

    RoiRegion region{};
    region[0] = 30.0;
    region[3] = 30.0;
    region[6] = -15.0;
    region[9] = 0.0;
    recon.BeginCameraBatchSetting();
    ScanRoiControlVisitor narrow("HEAD", false, ScanRoiControlVisitor::kApply, region);
    testing::WalkVisitor(narrow, kRoiHeadModules);
    recon.EndCameraBatchSetting(true);
    const auto narrowed = CamearManager::Instance().GetImageSize();
    ASSERT_LT(narrowed.first * narrowed.second, fullImage.first * fullImage.second);

    setting::CoreSettingManager::Instance().SetActiveDeviceAccess(
        {[] { return std::string("OTHER"); }, [](const std::string&) {}});
    recon.BeginCameraBatchSetting();
    ScanRoiControlVisitor full("HEAD", false, ScanRoiControlVisitor::kFullArea, RoiRegion{});
    testing::WalkVisitor(full, kRoiHeadModules);
    recon.EndCameraBatchSetting(true);
    EXPECT_EQ(CamearManager::Instance().GetImageSize(), narrowed);
    rig.Stop();
}

}  // namespace
}  // namespace Quorvane::route
