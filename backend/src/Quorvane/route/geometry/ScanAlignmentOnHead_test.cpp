// A flat alignment on the simulated head: a plate tilted across the belt is
// measured, the levelling transform is stored for the sensor, and the
// profiles that come out afterwards are level. Runs in a process of its own
// (the camera library stays loaded for the life of a process).

#include "Quorvane/camera/DynLib.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/geometry/ScanAlignmentControl.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/HeadRigTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "common/testing/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace Quorvane::route {
namespace {

constexpr double kPlateTiltDegrees = 5.0;
// Wider than the field of view: every column sees the plate, none the belt.
constexpr const char* kTiltedPlateSceneJson = R"({"speed_mm_per_s": 100, "noise_px": 0, "parts": [
    {"type": "plate", "x": -60, "width": 120, "y": 0, "length": 100000, "height": 20, "tilt_deg": 5}]})";
constexpr std::uint32_t kAlignHeadModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
// The line is found to a fraction of a pixel: the angle to a hundredth of
// the tilt, a level profile to a few tenths of a millimetre over its 80 mm;
// left tilted, it spans 7 mm.
constexpr double kAngleTolerance = 0.05;
constexpr double kLevelSpread = 0.3;
constexpr double kTiltedSpread = 5.0;

// Triggers one frame and waits (60 s at most) for its profile, in millimetres.
std::shared_ptr<scan::ProfileData> SingleFrameProfile(ReConstructionLightLineModule& recon) {
    recon.GetRunTimeMat().profile.reset();  // what comes is the new frame's
    recon.SingleFrameVek();
    recon.IsSingleFrame() = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recon.IsSingleFrame() && std::chrono::steady_clock::now() < deadline) {
        recon.VekCaptureLogic();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool came = !recon.IsSingleFrame();
    recon.IsSingleFrame() = false;
    const auto& taken = recon.GetRunTimeMat().profile;
    if (!came || !taken) {
        return nullptr;
    }
    auto profile = std::make_shared<scan::ProfileData>(*taken);
    if (profile->profile_data_z32.empty() && !profile->DecodeData32()) {
        return nullptr;
    }
    return profile;
}

// The height range of a profile's measured points, and how many there are.
std::pair<double, std::size_t> ZSpread(const scan::ProfileData& profile) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::size_t points = 0;
    for (const double z : profile.profile_data_z32) {
        if (std::isfinite(z) && z != scan::InvalidValue) {
            low = std::min(low, z);
            high = std::max(high, z);
            ++points;
        }
    }
    return {points == 0 ? 0.0 : high - low, points};
}

TEST(ScanAlignmentOnHead, AFlatAlignmentOfATiltedPlateStoresItsAngleAndLevelsTheProfiles) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    testing::RouteTestHub hub;
    Quorvane::testing::CoreHeadRig rig(testing::HeadSceneOptions(kTiltedPlateSceneJson));
    ReConstructionLightLineModule& recon = rig.Recon();
    auto& settings = setting::CoreSettingManager::Instance();
    testing::RecordHeadAsOwnSensor();
    {
        auto lock = settings.Lock();
        settings.SensorTransformationTable["S1"] = setting::SensorTransformationSetting{};
        // A stationary flat target, its result taken over.
        settings.Alignment.alignmentType = 0;
        settings.Alignment.stationaryTargetKey = 0;
        settings.Alignment.requestCode = 1;
    }
    rig.Start();

    // Before the alignment the head sees the plate tilted.
    {
        const auto profile = SingleFrameProfile(recon);
        ASSERT_TRUE(profile) << "no profile came before the alignment";
        const auto [spread, points] = ZSpread(*profile);
        ASSERT_GT(points, 500u) << "the plate fills the field of view";
        EXPECT_GT(spread, kTiltedSpread);
    }

    // The control's visitor on a sensor without assists, the request already
    // in the settings.
    ScanAlignmentVekVisitor visitor(EModuleTyp_ReConstruction);
    visitor.control_id = "ALIGN-ON-HEAD";
    visitor.resume = true;
    testing::WalkVisitor(visitor, kAlignHeadModules);
    const auto message = hub.Next(testing::HubMessage::Notify, [](const testing::HubMessage& m) {
        return m.notify && m.notify->GetNotifyName() == ScanAlignmentControl::scan_alignment_vek_notify_name_;
    });
    ASSERT_TRUE(message);
    const auto done = std::dynamic_pointer_cast<ScanAlignmentVekNotify>(message->notify);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->error_text, "");
    EXPECT_TRUE(visitor.success);

    setting::SensorTransformationSetting stored{};
    {
        auto lock = settings.Lock();
        stored = settings.SensorTransformationTable.at("S1");
        EXPECT_TRUE(settings.Alignment.aligned);
        EXPECT_EQ(settings.Alignment.requestCode, 0);
    }
    // The stored y angle turns the plate back: the tilt, against its sense.
    EXPECT_NEAR(stored[4], -kPlateTiltDegrees, kAngleTolerance);

    // Output 1 shows the alignment state: each reply sets its line on the
    // head, read back from the head's output word.
    DynLib library(STRIPCAM_LIBRARY_DIR, "stripcam");
    ASSERT_TRUE(library.Load()) << library.DynlibError();
    using ReadOutput = unsigned int (*)(unsigned int);
    const auto outEvent = reinterpret_cast<ReadOutput>(library.GetSymbol("GetOutEvent"));
    const auto outMode = reinterpret_cast<ReadOutput>(library.GetSymbol("GetOutMode"));
    ASSERT_TRUE(outEvent != nullptr && outMode != nullptr);
    for (const bool aligned : {false, true}) {
        {
            auto lock = settings.Lock();
            settings.DigitalOutputTable = {
                {0, testing::DigitalOutputFor(true, setting::DigitalOutputSetting::kAlignmentStateEvent)}};
            settings.Alignment.aligned = aligned;
        }
        SendScanAlignmentResultToFrontend reply("REPLY-ON-HEAD", error::ErrorMsg{});
        testing::WalkVisitor(reply, kAlignHeadModules);
        EXPECT_EQ(outEvent(0), aligned ? 0u : 3u) << aligned;
        EXPECT_EQ(outMode(0), aligned ? 1u : 0u) << aligned;
    }
    library.Release();  // the head's own handle keeps it loaded
    {
        auto lock = settings.Lock();
        settings.DigitalOutputTable.clear();
    }

    // The alignment leaves the head taking single frames: a few more, each
    // a profile through the new transform.
    double widest = 0.0;
    for (int shot = 0; shot < 5; ++shot) {
        const auto profile = SingleFrameProfile(recon);
        ASSERT_TRUE(profile) << "no profile came after the alignment";
        const auto [spread, points] = ZSpread(*profile);
        ASSERT_GT(points, 500u) << "the plate fills the field of view";
        widest = std::max(widest, spread);
    }
    rig.Stop();
    EXPECT_LT(widest, kLevelSpread) << "the profiles after the alignment are not level";
}

}  // namespace
}  // namespace Quorvane::route
