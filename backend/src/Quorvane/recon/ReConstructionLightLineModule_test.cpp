/*
 * Drives the reconstruction module through its public calls and reads the outcome from the queues,
 * counters and flags it shares with the camera side. The packet tests put hand-made line points on
 * parsed_light_line_queue_, run FixedUpdate or VekCaptureLogic on the test's own thread, and look
 * at sync_frame_queue_ or, for an assist sensor, at profile_ser_queue_. The last test feeds the
 * same path from a simulated head and compares the measured heights with the scene. The module and
 * the event manager are process-wide singletons, so they are started after the camera modules and
 * the parameter folder exist and are shut down before those go.
 */
#include "Quorvane/recon/ReConstructionLightLineModule.h"

#include "Quorvane/camera/AssistSensorSerThread.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"
#include "common/series/SeriesModelTable.h"
#include "common/testing/OwnProcessTest.h"
#include "stripcam/Simulation/SimScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace Quorvane {
namespace {

using Module = ReConstructionLightLineModule;

using testing::SingleSensor;

// The modules the reconstruction reaches, and the module itself around one test.
class ReconModules {
public:
    // The member order matters: the camera modules come first, then the folder with the parameter
    // file, and Module::StartUp runs last in the body, when both exist. A test calls BeginMainLoop
    // itself, because some of them check what that call changes.
    ReconModules(const std::string& serial, const std::string& exparam,
                 const SensorLayoutInfoType& layout = SingleSensor())
        : camera_(serial), folder_(exparam) {
        camera_.Camera().UseCamera(std::make_shared<NonCameraSDK>());
        // The event manager is one per process and may be running already, so it is started just
        // when it is not.
        if (!event::EventManager::IsStartedUp()) {
            event::EventManager::StartUp();
        }
        Module::StartUp(layout);
    }
    // Takes things down in reverse: the module, the event manager, then folder_ and camera_
    // through their own destructors. Both checks let a test shut a singleton down itself without a
    // second ShutDown here.
    ~ReconModules() {
        if (Module::IsStartedUp()) {
            Module::ShutDown();
        }
        if (event::EventManager::IsStartedUp()) {
            event::EventManager::ShutDown();
        }
    }
    Module& module() { return Module::Instance(); }
    testing::CameraModules& camera() { return camera_; }

private:
    testing::CameraModules camera_;
    testing::ExparamFolder folder_;
};

// Builds a packet holding one frame whose three numbers all follow from the frame number, so a
// test can recognise it later: frame 7 carries 7, 70 and 7. The points are moved in, so a caller
// that needs them again passes a copy.
std::shared_ptr<scan::ImgParsedLightLinePacket> Packet(std::uint64_t frame, std::vector<scan::ImgLightPoint> points) {
    auto packet = std::make_shared<scan::ImgParsedLightLinePacket>();
    packet->first = true;
    packet->second.first = 1;
    packet->second.second.emplace_back(frame, frame * 10, static_cast<std::int64_t>(frame), std::move(points));
    return packet;
}

// One flat frame through an assist's capture: the text its service thread
// packs for the main sensor, or none within 5 s.
std::shared_ptr<std::string> PackOneFrame(ReconModules& modules, const geometry::SensorGeometry& geometry) {
    FrameMemoryManager& memory = modules.camera().Memory();
    // A flat surface at height 10 across 2048 columns gives the frame plenty of valid points.
    memory.parsed_light_line_queue_->enqueue(Packet(7, testing::LinePoints(
                                                           geometry, [](double) { return 10.0; }, 2048)));
    // The caller must have run BeginMainLoop with an assist layout, since the service thread that
    // fills the queue is started there. No play state is requested by the callers: the assist
    // packs its frame without one.
    modules.module().VekCaptureLogic();
    std::shared_ptr<std::string> packed;
    // On a timeout the pointer stays null, which the callers catch with ASSERT_TRUE before they
    // read the text.
    memory.profile_ser_queue_->wait_dequeue_timed(packed, std::chrono::seconds(5));
    return packed;
}

// Built by hand instead of with ReconModules, because that class writes a parameter file every
// time and this case needs the folder without one.
TEST(ReConstructionLightLineModule, MissingParameterFileLeavesTheReconstructionIdle) {
    testing::CameraModules camera("Q2205-tx48-arm_rebuild");
    camera.Camera().UseCamera(std::make_shared<NonCameraSDK>());
    testing::ExparamFolder folder("", false);
    Module::StartUp(SingleSensor());
    Module& module = Module::Instance();
    module.BeginMainLoop();
    EXPECT_FALSE(module.IsReconstructionReady());
    EXPECT_FALSE(scan::ReConstructionLightLineManager::IsStartedUp());
    camera.Memory().parsed_light_line_queue_->enqueue(Packet(1, {{10, 100, 0, 0}}));
    // Live play and a scan mode are set so that the zero trigger count below comes from the
    // missing reconstruction and not from an idle play state.
    module.SetRequestedPlayState(true, false, false, 0);
    module.SetScanMode(1);
    module.FixedUpdate();
    EXPECT_EQ(camera.Statistics().profile_reconstruction_trigger.load(), 0u);
    module.EndMainLoop();
    Module::ShutDown();
    if (event::EventManager::IsStartedUp()) {
        event::EventManager::ShutDown();
    }
}

// Follows three packets through the play states. Idle and playback leave all 3 queued, the single
// frame takes 1, and live takes the other 2, so the measure trigger ends at 1 + 2 = 3.
TEST(ReConstructionLightLineModule, PlayStateDecidesWhatAFrameDoes) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    ReconModules modules("Q2205-tx48-arm_rebuild", geometry.ExparamText());
    Module& module = modules.module();
    module.BeginMainLoop();
    ASSERT_TRUE(module.IsReconstructionReady());
    module.SetScanMode(1);
    FrameMemoryManager& memory = modules.camera().Memory();
    const auto points = testing::LinePoints(geometry, [](double) { return 10.0; }, 2048);
    for (std::uint64_t frame = 1; frame <= 3; ++frame) {
        memory.parsed_light_line_queue_->enqueue(Packet(frame, points));
    }
    // Neither live nor playback nor a single frame: idle, packets stay.
    module.VekCaptureLogic();
    EXPECT_TRUE(module.GetRunTimeMat().idle);
    EXPECT_EQ(memory.parsed_light_line_queue_->size_approx(), 3u);
    // Playback only: nothing taken, nothing published.
    module.SetRequestedPlayState(false, false, true, 0);
    module.VekCaptureLogic();
    EXPECT_EQ(memory.parsed_light_line_queue_->size_approx(), 3u);
    // A single frame: one packet, published as a copy, then the request is gone.
    module.SetRequestedPlayState(false, false, false, 0);
    // IsSingleFrame hands out a reference, so the request is set by assignment. The module clears
    // it after one frame, which the next check relies on.
    module.IsSingleFrame() = true;
    module.VekCaptureLogic();
    EXPECT_FALSE(module.IsSingleFrame());
    std::shared_ptr<MatchedProfileType> frame;
    ASSERT_TRUE(memory.sync_frame_queue_->try_dequeue(frame));
    // Frame 1 was queued first, so getting it back shows that packets are taken in order.
    EXPECT_EQ(std::get<0>(frame->first), 1u);
    // Compares addresses, not contents: the consumer must not share the profile object that the
    // module keeps in its run-time state.
    EXPECT_NE(std::get<2>(frame->second.at("S1")), module.GetRunTimeMat().profile);
    // Live: the rest is reconstructed and published.
    module.SetRequestedPlayState(true, false, false, 0);
    // One FixedUpdate has to drain both waiting packets, not one packet per call.
    module.FixedUpdate();
    EXPECT_EQ(memory.parsed_light_line_queue_->size_approx(), 0u);
    std::size_t published = 0;
    while (memory.sync_frame_queue_->try_dequeue(frame)) {
        ++published;
        const auto& profile = *std::get<2>(frame->second.at("S1"));
        EXPECT_TRUE(profile.uniform_sampling);
        EXPECT_FALSE(profile.profile_data_z.empty());
    }
    EXPECT_EQ(published, 2u);
    EXPECT_EQ(modules.camera().Statistics().profile_measure_trigger.load(), 3u);
    module.EndMainLoop();
}

// The flag must follow the serial in both directions, so one serial of each kind is run.
TEST(ReConstructionLightLineModule, MainLoopMarksTheSeries24Strategy) {
    const std::string exparam = testing::DefaultHeadGeometry().ExparamText();
    const std::pair<const char*, bool> cases[] = {{"Q2205-tx48-arm_rebuild", false}, {"Q2410-arm_rebuild", true}};
    for (const auto& [serial, series24] : cases) {
        // Declared inside the loop so that the first module is shut down before the second serial
        // starts its own.
        ReconModules modules(serial, exparam);
        modules.module().BeginMainLoop();
        EXPECT_EQ(event::EventManager::Instance().series24_flag.load(), series24) << serial;
        modules.module().EndMainLoop();
    }
}

// Compares a main sensor with an assist sensor. The assist layout differs from SingleSensor in its
// leading false, its own name S2 and the last number of its place, while S1 stays the name inside
// that place.
TEST(ReConstructionLightLineModule, AssistSensorPacksItsProfilesOnItsServiceThread) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    const SensorLayoutInfoType assist{false, "S2", {"S1", 0, 0, 1}, {}, {false, false}};
    {
        // The inner block ends the main sensor's modules before the assist ones start, as both use
        // the same singletons.
        ReconModules modules("Q2205-tx48-arm_rebuild", geometry.ExparamText());
        modules.module().BeginMainLoop();
        EXPECT_FALSE(AssistSensorSerThread::IsStarted());  // the main sensor runs none
        modules.module().EndMainLoop();
    }
    ReconModules modules("Q2205-tx48-arm_rebuild", geometry.ExparamText(), assist);
    Module& module = modules.module();
    module.BeginMainLoop();
    ASSERT_TRUE(module.IsReconstructionReady());
    EXPECT_TRUE(AssistSensorSerThread::IsStarted());
    const std::shared_ptr<std::string> packed = PackOneFrame(modules, geometry);
    ASSERT_TRUE(packed);
    EXPECT_FALSE(packed->empty());
    module.EndMainLoop();
    // EndMainLoop has to stop the service thread, or it would outlive the queues it works on.
    EXPECT_FALSE(AssistSensorSerThread::IsStarted());
}

// The place its main sensor forwards goes with every profile an assist hands on.
TEST(ReConstructionLightLineModule, AssistProfilesCarryTheForwardedMatrixPlace) {
    const geometry::SensorGeometry geometry = testing::DefaultHeadGeometry();
    const SensorLayoutInfoType assist{false, "S2", {"S1", 0, 0, 1}, {}, {false, false}};
    ReconModules modules("Q2205-tx48-arm_rebuild", geometry.ExparamText(), assist);
    Module& module = modules.module();
    module.BeginMainLoop();
    ASSERT_TRUE(module.IsReconstructionReady());
    // The place is set before the frame is captured, because it is written into the record when
    // the profile is packed. Row 2 and column 5 differ from each other and from the layout's
    // zeros, so swapped or default values would show.
    module.SetMatrixPlace(2, 5, true);
    EXPECT_TRUE(module.MatrixEditEnabled());
    const std::shared_ptr<std::string> packed = PackOneFrame(modules, geometry);
    ASSERT_TRUE(packed);
    const auto record = SensorFrameProfileData::FastDeserialization(
        packed->data(), static_cast<std::uint32_t>(packed->size()));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sensor_id, "S2");
    EXPECT_EQ(record->row_index, 2u);
    EXPECT_EQ(record->column_index, 5u);
    module.EndMainLoop();
}

// A name is unique within a callback type, and the first registration wins. The refused one would
// add 100, so a count of exactly 1 shows that it neither replaced the first nor ran beside it.
TEST(ReConstructionLightLineModule, NamedCallbacksAreKeptOnce) {
    ReconModules modules("Q2205-tx48-arm_rebuild", testing::DefaultHeadGeometry().ExparamText());
    Module& module = modules.module();
    int calls = 0;
    EXPECT_TRUE(module.RegisterUpdateCallback(Module::PreUpdateCallback, "A", [&calls] { ++calls; }));
    EXPECT_FALSE(module.RegisterUpdateCallback(Module::PreUpdateCallback, "A", [&calls] { calls += 100; }));
    // A type value made by a cast is accepted as well, and PreUpdate still runs just the callback
    // registered as "A".
    EXPECT_TRUE(module.RegisterUpdateCallback(static_cast<Module::ECallbackType>(7), "B", [] {}));
    module.PreUpdate();
    EXPECT_EQ(calls, 1);
    module.UnReigsterUpdateCallback(Module::PreUpdateCallback, "A");
    module.PreUpdate();
    EXPECT_EQ(calls, 1);
}

// --- End to end: simulated head, camera manager, parse threads, reconstruction ---

using QuorvaneSDK::Simulation::ScenePart;
using QuorvaneSDK::Simulation::SimScene;

// Writes a scene as the JSON text that SimScene::FromJson reads. One field, feature, goes out as
// step_at, groove_width and diameter, which saves a branch per kind. Numbers pass through
// std::to_string and so keep six decimals, and a kind missing from the table makes at() throw.
std::string SceneJson(const SimScene& scene) {
    static const std::map<ScenePart::Kind, const char*> kinds{{ScenePart::Kind::kPlate, "plate"},
                                                              {ScenePart::Kind::kStep, "step"},
                                                              {ScenePart::Kind::kGroove, "groove"},
                                                              {ScenePart::Kind::kHole, "hole"},
                                                              {ScenePart::Kind::kCylinder, "cylinder"}};
    std::string json = "{\"speed_mm_per_s\": 400, \"noise_px\": 0, \"parts\": [";
    for (std::size_t i = 0; i < scene.parts.size(); ++i) {
        const ScenePart& p = scene.parts[i];
        json += (i ? "," : "") + std::string("{\"type\": \"") + kinds.at(p.kind) + "\", \"x\": " +
                std::to_string(p.x) + ", \"width\": " + std::to_string(p.width) + ", \"y\": " + std::to_string(p.y) +
                ", \"length\": " + std::to_string(p.length) + ", \"height\": " + std::to_string(p.height) +
                ", \"step_height\": " + std::to_string(p.second_height) + ", \"step_at\": " +
                std::to_string(p.feature) + ", \"groove_width\": " + std::to_string(p.feature) +
                ", \"depth\": " + std::to_string(p.depth) + ", \"diameter\": " + std::to_string(p.feature) + "}";
    }
    return json + "]}";
}

// Checks the whole path against known heights: start the head, collect profiles over two belt
// laps, shut everything down, then compare each point on a flat surface with the scene.
TEST(ReConstructionLightLineModule, SimulatedHeadProfilesGiveTheSceneHeights) {
    if (testing::RanInItsOwnProcess()) {
        return;  // the started library stays for the life of the process
    }
    const std::string serial(series::kDefaultSimulatedModel);
    testing::TestFolder sceneFolder;
    const std::string scenePath = sceneFolder / "scene.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // another program opens it.
    std::ofstream(scenePath) << SceneJson(SimScene::Default());
    // The expected heights come from the same text the head receives, including its rounding to
    // six decimals, and not from the default scene in memory.
    const SimScene scene = SimScene::FromJson(SceneJson(SimScene::Default()));
    ::setenv("STRIPCAM_SCENE", scenePath.c_str(), 1);

    testing::CameraModules camera(serial);
    testing::ExparamFolder folder("", false);
    // Valid once ExparamFolder has set the working directory. The folder starts without a file,
    // and the command below fills it.
    const std::string exparamPath = utility::filesystem::GetWorkingDirectory() + "/Data/Vek/exparam.txt";
    // The parameter file as the simulator writes it for its head.
    const std::string command = std::string(STRIPCAM_WRITE_EXPARAM) + " --model " + serial + " --scene " +
                                scenePath + " " + exparamPath;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream written(exparamPath);
    const std::string exparam((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // Geometry is read from the very file the module loads, so the error bound below belongs to
    // the simulated head in use.
    const auto geometry = geometry::SensorGeometry::FromExparamText(exparam);
    ASSERT_TRUE(geometry);

    CamearManager& manager = camera.Camera();
    CamearManager::SetCameraLibraryFolder(STRIPCAM_LIBRARY_DIR);
    APPSettingManager::Instance().device_type_ = APPSettingManager::kSensor;
    ASSERT_TRUE(manager.InitCamearManager());
    ASSERT_TRUE(manager.InitGeneralSetting(serial.c_str(), 50.0f, true, -1));
    CameraUtility::InitCameraSpecialParameter(static_cast<std::int32_t>(manager.TransferMaxFrameValue()));
    if (!event::EventManager::IsStartedUp()) {
        event::EventManager::StartUp();
    }
    Module::StartUp(SingleSensor());
    Module& module = Module::Instance();
    module.BeginMainLoop();
    ASSERT_TRUE(module.IsReconstructionReady());
    // Copied now because the bound is worked out after Module::ShutDown. It is available from here
    // on, since IsReconstructionReady has just been confirmed.
    const double zResolution = scan::ReConstructionLightLineManager::Instance().GetReconstruction()->z_resolution_;
    module.SetScanMode(1);
    module.ImgLightLineParseThreadControlLogic();
    // The trigger and exposure changes are grouped between the Begin and End calls, and capture is
    // enabled after they are complete and live play is requested.
    module.BeginCameraBatchSetting();
    module.SetExposureTime({100});
    module.SetTriSource(CameraSDK::TimeTrigger);
    module.SetTriggerSpace(4000);
    module.ChangeCameraCaptureModel();
    module.EndCameraBatchSetting(true);
    module.SetRequestedPlayState(true, false, false, 0);
    module.EnableCameraGlobalControl();

    FrameMemoryManager& memory = camera.Memory();
    std::vector<std::pair<std::int64_t, std::shared_ptr<scan::ProfileData>>> profiles;
    // Starting at -1 keeps a first position of zero or more from counting as a lap.
    double lastBelt = -1.0;
    int laps = 0;
    // Generous: two laps of the belt take seconds of the head's clock, more on a busy host.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // A lap is counted when the belt position falls: 0, 200, 390, 5 gives one lap at the 5.
    // Capture can begin in the middle of a lap, so two falls are needed to be sure that one whole
    // lap lies between them.
    while (std::chrono::steady_clock::now() < deadline && laps < 2) {
        module.FixedUpdate();
        std::shared_ptr<MatchedProfileType> frame;
        while (memory.sync_frame_queue_->try_dequeue(frame)) {
            const std::int64_t encoder = std::get<2>(frame->first);
            const double belt = scene.BeltPosition(encoder);
            laps += belt < lastBelt ? 1 : 0;
            lastBelt = belt;
            // Keeps a separate profile object, so the later checks need nothing from the queue
            // after the shutdown.
            profiles.emplace_back(encoder, std::make_shared<scan::ProfileData>(*std::get<2>(frame->second.at("S1"))));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    module.DisableCameraGlobalControl();
    module.EndMainLoop();
    Module::ShutDown();
    event::EventManager::ShutDown();
    ::unsetenv("STRIPCAM_SCENE");
    // Checked before the profile count, so that a head that sent nothing is told apart from a
    // reconstruction that published nothing.
    ASSERT_GT(camera.Statistics().profile_call_back_trigger.load(), 0u)
        << "the simulated camera library delivered no line-centre buffers in line-centre collection (collect "
           "mode 0)";
    ASSERT_GT(profiles.size(), 100u);

    // Bound: rows arrive in steps of 1/64 pixel, the profile carries Z codes
    // of zResolution, and the 16 x 16 affine cells stand for the exact camera
    // model to within a few micrometres.
    double steepest = 0.0;
    const auto& area = geometry->GetMeasuringArea();
    for (double x = area.x_min; x <= area.x_max; x += 2.0) {
        for (double z = 0.0; z <= 25.0; z += 1.0) {
            const auto pixel = geometry->ToPixel({x, z});
            // Height change for one row further down at the same column. Points the camera cannot
            // map are skipped, and the largest change in the area sets the bound.
            const auto below = pixel ? geometry->ToPlane({pixel->u, pixel->v + 1.0}) : std::nullopt;
            if (below) {
                steepest = std::max(steepest, std::fabs(below->z - z));
            }
        }
    }
    // For example, a steepest change of 0.064 mm per row and a Z step of 0.002 mm give 0.001 +
    // 0.001 + 0.005 = 0.007 mm.
    const double bound = steepest / 64.0 + zResolution / 2.0 + 0.005;
    std::map<double, std::size_t> checkedPerLevel;
    std::size_t outside = 0, checked = 0;
    double worst = 0.0;
    for (const auto& [encoder, stored] : profiles) {
        // Decoding works on a local copy, so the decoded arrays of one profile are released before
        // the next is decoded.
        scan::ProfileData profile = *stored;
        ASSERT_TRUE(profile.DecodeData32());
        const double y = scene.BeltPosition(encoder);
        for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
            const double z = profile.profile_data_z32[i];
            // Values this large mark a column without a point, so they must not enter the error
            // figures.
            if (z > 999999999.0) {
                continue;
            }
            const double x = profile.profile_data_x32[i];
            const double truth = scene.HeightAt(x, y);
            // Away from edges only: the same height 1 mm around in x and y.
            bool flat = true;
            for (const auto& [dx, dy] : {std::pair{-1.0, 0.0}, {1.0, 0.0}, {0.0, -1.0}, {0.0, 1.0}}) {
                flat = flat && scene.HeightAt(x + dx, y + dy) == truth;
            }
            // Points at height zero and positions beyond 330 are not scored either.
            if (!flat || truth == 0.0 || y > 330.0) {
                continue;
            }
            ++checked;
            ++checkedPerLevel[truth];
            worst = std::max(worst, std::fabs(z - truth));
            outside += std::fabs(z - truth) > bound ? 1 : 0;
        }
    }
    RecordProperty("bound_mm", std::to_string(bound));
    RecordProperty("worst_mm", std::to_string(worst));
    std::cout << "height bound " << bound << " mm, worst " << worst << " mm over " << checked << " points\n";
    // Plate 10, step 5 and 20, groove 15 and 7.
    for (const double level : {10.0, 5.0, 20.0, 15.0, 7.0}) {
        // A level that was not met is created here with a count of 0 and fails, so an empty
        // comparison cannot pass. The keys are the exact heights the scene returns.
        EXPECT_GT(checkedPerLevel[level], 100u) << level;
    }
    EXPECT_EQ(outside, 0u) << "worst " << worst << " mm, bound " << bound << " mm";
}

}  // namespace
}  // namespace Quorvane
