// Camera-setting forwards and capture configuration of the reconstruction
// module, observed at a camera library that records what reaches it.

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/recon/ReconTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane {
namespace {

using Module = ReConstructionLightLineModule;

// Stands in for the camera library and records the values that arrive at the end of the forwarding
// chain. Calls it does not override keep the behaviour of NonCameraSDK.
class RecordingCameraSDK : public NonCameraSDK {
public:
    void SetTriSource(ETriggerSource source) override { trigger_source = static_cast<int>(source); }
    void SetTraceMode(ETraceMode mode) override { trace_mode = static_cast<int>(mode); }
    void SetTriDelayStandard(ETriDelayStandard standard) override {
        delay_standard = static_cast<int>(standard);
    }
    void ResetTriggerDrop() override { ++trigger_drop_resets; }
    void SetScanStrategy(std::int32_t strategy) override { scan_strategy = strategy; }
    void SetFpgaContinuous(EFpgaContinuousMode mode) override { fpga_continuous = static_cast<int>(mode); }
    void SetContinuousFlag(bool on) override { continuous = on; }
    // The light spot arrives through three separate setters. Each replaces its own slot and keeps
    // the other two, so their order does not matter.
    void SetRisThresholdValue(std::uint32_t value) override { spot = {value, spot[1], spot[2]}; }
    void SetStripWidthMax(std::uint32_t value) override { spot = {spot[0], value, spot[2]}; }
    void SetStripWidthMin(std::uint32_t value) override { spot = {spot[0], spot[1], value}; }
    void SetExposureNum(std::uint32_t count) override { exposure_count = static_cast<int>(count); }
    // Counts every call, even one that repeats the current mode, so a test can tell a skipped call
    // from a repeated one.
    bool SetDriveMode(EImageMode mode) override {
        drive_mode = mode;
        ++drive_mode_changes;
        return true;
    }
    EImageMode GetDriveMode() override { return drive_mode; }
    // Keeps the whole sequence, not just the last value, so a test can also show that no state was
    // sent.
    void SetExtTriggerState(std::uint32_t state) override { ext_trigger_states.push_back(state); }

    // The value -1 means that no call has arrived, which keeps it apart from a forwarded 0.
    int trigger_source = -1, trace_mode = -1, delay_standard = -1, trigger_drop_resets = 0;
    int scan_strategy = -1, fpga_continuous = -1, exposure_count = -1;
    bool continuous = false;
    EImageMode drive_mode = FullResolution;
    int drive_mode_changes = 0;
    std::vector<std::uint32_t> ext_trigger_states;
    std::vector<std::uint32_t> spot{0, 0, 0};  // threshold, maximum width, minimum width
};

using testing::SingleSensor;

// Brings up the camera modules, the event manager and the reconstruction module for one test and
// takes them down again. The camera and the parameter folder are members, so they exist before the
// constructor body runs and outlive the module's shutdown in the destructor.
class FacadeModules {
public:
    explicit FacadeModules(const std::string& serial = "Q2205-tx48-arm_rebuild")
        : camera_(serial), folder_(testing::DefaultHeadGeometry().ExparamText()) {
        sdk_ = std::make_shared<RecordingCameraSDK>();
        // Installed before the module starts, so that camera calls made during start-up reach the
        // recorder too.
        camera_.Camera().UseCamera(sdk_);
        // The event manager may already be running, so it is started only when needed. The
        // destructor shuts it down if it is running, whoever started it.
        if (!event::EventManager::IsStartedUp()) {
            event::EventManager::StartUp();
        }
        Module::StartUp(SingleSensor());
        Module::Instance().BeginMainLoop();
    }
    ~FacadeModules() {
        // The reverse of the start-up order: the main loop ends before the module is shut down.
        Module::Instance().EndMainLoop();
        Module::ShutDown();
        if (event::EventManager::IsStartedUp()) {
            event::EventManager::ShutDown();
        }
    }
    Module& module() { return Module::Instance(); }
    RecordingCameraSDK& sdk() { return *sdk_; }

private:
    testing::CameraModules camera_;
    testing::ExparamFolder folder_;
    std::shared_ptr<RecordingCameraSDK> sdk_;
};

// Each input has bits above the low 8, and those must vanish: 258 is 0x102 and gives 2, 0x101
// gives 1, 0x200 gives 0.
TEST(ReConstructionLightLineModuleFacade, EnumerationForwardsKeepTheLowEightBits) {
    FacadeModules modules;
    Module& module = modules.module();
    module.SetTriSource(258);
    EXPECT_EQ(modules.sdk().trigger_source, 2);
    module.SetTraceModel(0x101);
    EXPECT_EQ(modules.sdk().trace_mode, 1);
    module.SetTriDelayStandard(0x200);
    EXPECT_EQ(modules.sdk().delay_standard, 0);
    // The names differ, the effect is the trigger-drop reset.
    module.RestTriggerLost();
    EXPECT_EQ(modules.sdk().trigger_drop_resets, 1);
}

TEST(ReConstructionLightLineModuleFacade, ScanSolutionOnlyChangesTheStoredStep) {
    FacadeModules modules;
    modules.module().SetScanSolution(0.02);
    EXPECT_DOUBLE_EQ(scan::ReConstructionLightLineManager::Instance().scan_solution_, 0.02);
}

TEST(ReConstructionLightLineModuleFacade, ModulesNotStartedAreReportedBeforeAnythingIsForwarded) {
    // Starts just the module, without the fixture, so the camera and reconstruction managers
    // behind the forwards are absent.
    Module::StartUp(SingleSensor());
    Module& module = Module::Instance();
    const std::string notStarted = "Trying to access a module but it hasn't been started up yet.";
    // Turns the outcome into text. A call that does not throw yields "no error", so the comparison
    // fails with a readable message instead of passing unnoticed.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { module.SetTriSource(2); }), notStarted);
    EXPECT_EQ(message([&] { module.RestTriggerLost(); }), notStarted);
    EXPECT_EQ(message([&] { module.SetSampleMethod(1); }), notStarted);
    EXPECT_EQ(message([&] { module.SetScanSolution(0.02); }), notStarted);
    EXPECT_EQ(message([&] { module.SetReversed(true); }), notStarted);
    // EXPECT does not leave the test on failure, so this shutdown is reached even after a mismatch
    // and the next test can start the module again.
    Module::ShutDown();
}

// Follows each selection through SetScanAdvanceMaterial to both ends. For 6, reconstruction gets 1
// (6 - 5) and so does the camera; 4 and 8 stay apart in reconstruction but share camera value 3.
TEST(ReConstructionLightLineModuleCapture, SpotSelectionReachesReconstructionAndCamera) {
    struct Case {
        int selection;
        int reconstruction;  // strategy the reconstruction manager gets
        int camera;          // scan strategy value the camera gets
        bool continuity;
        int fpgaContinuous;
    };
    const Case cases[] = {
        {0, 0, 0, false, 0}, {1, 1, 1, false, 0}, {2, 2, 2, false, 0},
        {3, 3, 3, true, 0},  {4, 4, 3, true, 0},  {6, 1, 1, false, 0},
        {7, 2, 2, false, 0}, {8, 8, 3, true, 0},  {9, 9, 3, false, 2},
    };
    // One fixture serves all the cases, so a flag that one case sets must be cleared by the next.
    // Going from 8 to 9 shows this: continuity drops to false while the FPGA mode changes to 2.
    FacadeModules modules;
    for (const Case& c : cases) {
        // The first value, 1, is a nonzero kind, so the caller's light spot is used: threshold 20,
        // maximum width 100 and, from the last position, minimum width 5.
        modules.module().SetScanAdvanceMaterial({1, 20, 100, c.selection, 1, 1.0, 1, 1, 5});
        EXPECT_EQ(scan::ReConstructionLightLineManager::Instance().GetScanStrategy(), c.reconstruction)
            << c.selection;
        EXPECT_EQ(modules.sdk().scan_strategy, c.camera) << c.selection;
        EXPECT_EQ(modules.sdk().continuous, c.continuity) << c.selection;
        EXPECT_EQ(modules.sdk().fpga_continuous, c.fpgaContinuous) << c.selection;
        EXPECT_EQ(modules.sdk().spot, (std::vector<std::uint32_t>{20, 100, 5})) << c.selection;
    }
}

TEST(ReConstructionLightLineModuleCapture, DiffuseMaterialTakesTheSeriesLightSpot) {
    FacadeModules modules;
    // Kind 0 with the same 20, 100 and 5 as above; none of them may reach the camera.
    modules.module().SetScanAdvanceMaterial({0, 20, 100, 0, 1, 1.0, 1, 1, 5});
    // The series-22 default: minimum width 1, maximum width 128, threshold 10.
    EXPECT_EQ(modules.sdk().spot, (std::vector<std::uint32_t>{10, 128, 1}));
}

TEST(ReConstructionLightLineModuleCapture, EmptyExposureListLeavesTheCameraAlone) {
    FacadeModules modules;
    modules.module().SetExposureTime({});
    // Still the initial -1, so the exposure call did not reach the library, neither when the
    // module started nor for the empty list.
    EXPECT_EQ(modules.sdk().exposure_count, -1);
    modules.module().SetExposureTime({100, 200});
    EXPECT_EQ(modules.sdk().exposure_count, 2);
}

TEST(ReConstructionLightLineModuleCapture, FullImageModeTwiceChangesNothingTheSecondTime) {
    FacadeModules modules;
    EXPECT_TRUE(modules.module().ResetCameraFullImageMode(true));
    EXPECT_EQ(modules.sdk().drive_mode, CameraSDK::SubSampled);
    // Taken after the first switch, so changes made during start-up do not affect the comparison.
    const int changes = modules.sdk().drive_mode_changes;
    // False reports that the camera was already sub-sampled. The unchanged count then proves that
    // no second call was sent.
    EXPECT_FALSE(modules.module().ResetCameraFullImageMode(true));
    EXPECT_EQ(modules.sdk().drive_mode_changes, changes);
    EXPECT_EQ(modules.sdk().drive_mode, CameraSDK::SubSampled);
}

// While the external signal is being debugged the camera's trigger state is
// left to the debugging; the point-cloud trigger still listens to the input.
TEST(ReConstructionLightLineModuleCapture, PointCloudTriggerUnderSignalDebugOnlyListens) {
    FacadeModules modules;
    modules.module().SetExternalSignalDebug(1);
    // Switching debugging on has itself sent a state to the camera; it is dropped so that the next
    // check sees just what the point-cloud trigger sends.
    modules.sdk().ext_trigger_states.clear();
    modules.module().SetPointCloudExternalTrigger(1);
    EXPECT_TRUE(modules.sdk().ext_trigger_states.empty());

    CamearManager& camera = CamearManager::Instance();
    // Plays the part of the input changing level. The state has to come out of the queue, which
    // shows that the listener was registered although no trigger state was sent.
    camera.ExecuteExtTriggerStateCallback(true);
    bool level = false;
    ASSERT_TRUE(camera.PopExtTriggerState(level));
    EXPECT_TRUE(level);

    // Debugging goes off first, while the point-cloud trigger is still on, so this call sends no
    // state. Switching the trigger off then sends 0, which is why exactly one entry is expected.
    // In the opposite order the single 0 would come from the debug call.
    modules.module().SetExternalSignalDebug(0);
    modules.module().SetPointCloudExternalTrigger(0);
    EXPECT_EQ(modules.sdk().ext_trigger_states, std::vector<std::uint32_t>{0});
    // With the listener gone, a further change of level must leave the queue empty.
    camera.ExecuteExtTriggerStateCallback(true);
    EXPECT_FALSE(camera.PopExtTriggerState(level));
}

}  // namespace
}  // namespace Quorvane
