#include "Quorvane/camera/LocalCameraSDK.h"

#include "Quorvane/camera/DynLib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Quorvane {
namespace {

// The recording stand-in library, opened a second time to read its log.
class RecordingLibrary {
public:
    RecordingLibrary() : library_(RECORDING_LIBRARY_DIR, "camera_recording") {
        // EXPECT rather than ASSERT, because the ASSERT macros return from the enclosing function
        // and do not compile in a constructor.
        EXPECT_TRUE(library_.Load()) << library_.DynlibError();
        log_ = reinterpret_cast<const char* (*)()>(library_.GetSymbol("RecordingLog"));
        clear_ = reinterpret_cast<void (*)()>(library_.GetSymbol("RecordingClear"));
        answer_ =
            reinterpret_cast<void (*)(const char*, long long)>(library_.GetSymbol("RecordingSetAnswer"));
        // The log lives in the library, not in this object, so entries left by an earlier user of
        // the same loaded instance are dropped here.
        clear_();
    }
    std::string Log() const { return log_(); }
    void Clear() const { clear_(); }
    void Answer(const char* name, long long value) const { answer_(name, value); }

private:
    DynLib library_;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*answer_)(const char*, long long) = nullptr;
};

class LocalCameraSDKTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test calls through
        // unbound functions.
        ASSERT_TRUE(camera_.InitCameraSDK());
        // Drops whatever binding itself logged; a test then sees only its own calls.
        library_.Clear();
    }
    // Declared before camera_, so it is built first and destroyed last, and this handle stays open
    // for the camera's whole life.
    RecordingLibrary library_;
    LocalCameraSDK camera_{RECORDING_LIBRARY_DIR, "camera_recording"};
};

TEST_F(LocalCameraSDKTest, OperationsReachTheirLibraryFunctions) {
    struct Case {
        const char* name;
        std::function<void(CameraSDK&)> call;
        std::string log;
    };
    // The expected text holds the library calls in order with their arguments. A delay of 5 must
    // switch the delay on before setting it, and 0x100000007 keeps its low 32 bits, 7, while the
    // output delay passes 0x100000000 on whole as 4294967296.
    const Case cases[] = {
        {"delay off", [](CameraSDK& c) { c.SetTriDelay(0); }, "SetDelayEn(0);SetTriDelay(0);"},
        {"delay on", [](CameraSDK& c) { c.SetTriDelay(5); }, "SetDelayEn(1);SetTriDelay(5);"},
        {"delay cut to 32 bits", [](CameraSDK& c) { c.SetTriDelay(0x100000007ull); },
         "SetDelayEn(1);SetTriDelay(7);"},
        {"led on", [](CameraSDK& c) { c.UpdateLedState(true); }, "LedControl(5);"},
        {"led off", [](CameraSDK& c) { c.UpdateLedState(false); }, "LedControl(7);"},
        {"trigger space", [](CameraSDK& c) { c.SetTriggerSpace(0x200000003ull); }, "SetTriSpacing(3);"},
        {"trace distance", [](CameraSDK& c) { c.SetTraceReverseDistance(9); }, "SetReverseDistance(9);"},
        {"measuring range", [](CameraSDK& c) { c.SetMeasuringRange(10, 20, 1.5, 2.5); },
         "SetMeasuringRange(10,20);"},
        {"roi", [](CameraSDK& c) { c.SetROIValues(1, 2, 640, 480); }, "SetROI1(1,2,640,480);"},
        {"output delay keeps 64 bits", [](CameraSDK& c) { c.SetOutDelay(1, 0x100000000ull); },
         "SetOutDelay(1,4294967296);"},
        {"sampling", [](CameraSDK& c) { c.SetFpgaSampleParam(1, 2, 3, 4, 5); },
         "SetSampleLightLineParam(1,2,3,4,5);"},
        {"scan strategy", [](CameraSDK& c) { c.SetScanStrategy(3); }, "SetStripDataMode(3);"},
        {"collect", [](CameraSDK& c) { c.ChangeCollectModel(CameraSDK::ImageCollect); },
         "SetCollectMode(1);"},
        {"exposure", [](CameraSDK& c) { c.SetExposureTime(2, 300); }, "SetExposureTime(2,300);"},
        {"master", [](CameraSDK& c) { c.SetMasterState(true); }, "SetMasterState(1);"},
        {"soft trigger", [](CameraSDK& c) { c.VekSoftTrigger(); }, "TricontrolSWTrigger();"},
        {"handler", [](CameraSDK& c) { c.RegisterEventHandler(CameraSDK::Strip, nullptr); },
         "RegisterEventHandler(1,null);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library_.Clear();
        c.call(camera_);
        // Comparing the whole log for equality also catches a surplus call or a wrong order.
        EXPECT_EQ(library_.Log(), c.log);
    }
}

TEST_F(LocalCameraSDKTest, AnswersAreConverted) {
    // Width sits in the high 16 bits and height in the low 16: 0x05A0 is 1440 and 0x0438 is 1080.
    library_.Answer("GetCmosMaxDrive", 0x05A00438);
    EXPECT_EQ(camera_.GetCmosMaxImageSize(), std::make_pair(1440, 1080));
    library_.Answer("GetDriveMode", 0x111);
    EXPECT_EQ(camera_.GetDriveMode(), CameraSDK::SubSampled);
    // All 32 bits set must come back as 4294967295, not as a sign-extended -1.
    library_.Answer("GetXtrigLostSta", 0xFFFFFFFFll);
    EXPECT_EQ(camera_.GetTriggerDrop(), 0xFFFFFFFFull);
    // A negative answer turns into false here, not into an exception.
    library_.Answer("SetDriveMode", -1);
    EXPECT_FALSE(camera_.SetDriveMode(CameraSDK::FullResolution));
    library_.Answer("GetLibVersion", 41915);
    EXPECT_EQ(camera_.GetLibVersion("Q2205"), 41915);
}

TEST_F(LocalCameraSDKTest, ExternalTriggerAnswers) {
    library_.Answer("SetExtTriggerState", -2);  // the watcher already runs
    EXPECT_NO_THROW(camera_.SetExtTriggerState(1));
    // Unlike -2 above, -1 has to raise, and the text must carry both the failing binding and the
    // return code.
    library_.Answer("SetExtTriggerState", -1);
    try {
        camera_.SetExtTriggerState(1);
        // Records a failure when nothing was thrown; without it a silent return would pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("set_ext_trigger_state_ failed return code -1"),
                  std::string::npos);
    }
}

TEST_F(LocalCameraSDKTest, HardwareStartFailureIsAnswerNotError) {
    library_.Answer("RegisterHardwareInit", -1);
    EXPECT_FALSE(camera_.RegisterHardwareInit());
    library_.Answer("RegisterHardwareInit", 0);
    EXPECT_TRUE(camera_.RegisterHardwareInit());
}

TEST(LocalCameraSDK, EveryFunctionIsRequired) {
    // Built outside the fixture, whose SetUp demands a successful bind. One absent symbol must
    // fail the whole initialisation and be named in the message.
    LocalCameraSDK camera(RECORDING_LIBRARY_DIR, "camera_recording_partial");
    try {
        camera.InitCameraSDK();
        ADD_FAILURE() << "bound a library without GetOutDelay";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("GetSymbol \"GetOutDelay\"  failed!"), std::string::npos)
            << error.what();
    }
}

TEST(LocalCameraSDK, MissingLibraryRaisesTheLoaderText) {
    // No library name is given, so the loader text shows the default one with its platform prefix
    // and suffix.
    LocalCameraSDK camera("/nonexistent-folder/");
    try {
        camera.InitCameraSDK();
        ADD_FAILURE() << "bound a missing library";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("libstripcam.so"), std::string::npos) << error.what();
    }
}

TEST(DynLib, LoadsOnceAndUnloads) {
    DynLib library(RECORDING_LIBRARY_DIR, "camera_recording");
    // Before Load a symbol lookup gives null and Unload gives false, so neither needs a loaded
    // library.
    EXPECT_EQ(library.GetSymbol("OpenLaser"), nullptr);
    EXPECT_FALSE(library.Unload());
    EXPECT_TRUE(library.Load());
    // A second Load on a loaded handle reports false but leaves it loaded, as the next two checks
    // show.
    EXPECT_FALSE(library.Load());
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_NE(library.GetSymbol("OpenLaser"), nullptr);
    EXPECT_EQ(library.GetSymbol("NoSuchFunction"), nullptr);
    EXPECT_TRUE(library.Unload());
    EXPECT_FALSE(library.IsLoaded());
}

}  // namespace
}  // namespace Quorvane
