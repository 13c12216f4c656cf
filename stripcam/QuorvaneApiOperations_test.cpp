// The exported operations with logic of their own, each scenario in a fresh
// process after the start-up of a simulated head.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "stripcam/Devices/E2vFlash4k.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/QuorvaneApi.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::FreshChecks;
using Testing::Head;

const std::string kDefaultModel(Quorvane::series::kDefaultSimulatedModel);

bool StartHead(const std::string& model) {
    GetLibVersion(model.c_str());
    return RegisterHardwareInit() == 0;
}

RunnableObjectManager* Runnables() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance();
}

double SecondsOf(int (*operation)(unsigned int), unsigned int argument) {
    const auto begin = std::chrono::steady_clock::now();
    operation(argument);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

TEST(QuorvaneApiOperations, GlobalControlDrainsAndMarksStaleFrames) {
    EXPECT_IN_FRESH_PROCESS([] {
        FreshChecks checks;
        if (!StartHead(kDefaultModel)) {
            return 2;
        }
        auto video = Runnables()->GetVideoStream();
        auto strip = Runnables()->GetStripStream();
        FRESH_CHECK(checks, SetGlobalControl(1) == 0 && GetGlobalControl() == 1);
        FRESH_CHECK(checks, SecondsOf(&SetGlobalControl, 0) >= 0.99);  // frames on their way are let through
        const uint64_t threshold = video->GetStaleFrameThreshold();
        FRESH_CHECK(checks, threshold > 0 && threshold <= GetTimerCounter());
        FRESH_CHECK(checks, SecondsOf(&SetGlobalControl, 0) < 0.9);  // a second stop does not wait out the second-long drain
        FRESH_CHECK(checks, SetMasterState(1) == 0 && video->GetMasterFlag() && strip->GetMasterFlag());
        FRESH_CHECK(checks, SetGlobalControl(0) == 0 && video->GetStaleFrameThreshold() == 0);
        FRESH_CHECK(checks, SetGlobalControl(2) == 0 && GetGlobalControl() == 0);
        return checks.Result();
    });
}

TEST(QuorvaneApiOperations, AcquisitionAndStripSettings) {
    EXPECT_IN_FRESH_PROCESS([] {
        FreshChecks checks;
        if (!StartHead(kDefaultModel)) {
            return 2;
        }
        FRESH_CHECK(checks, SetCollectMode(0) == 0 && GetCollectMode() == 0);
        FRESH_CHECK(checks, SetCollectMode(2) == -1 && GetCollectMode() == 0);
        FRESH_CHECK(checks,
                    SetRisThresholdValue(101) == 0 && GetRisThresholdValue() == 50);  // coefficient 0.5
        FRESH_CHECK(checks, SetRisThresholdValue(0xFFFFFFFFu) == 0 && GetRisThresholdValue() == 255);
        FRESH_CHECK(checks, SetStripWidthMin(0) == 0 && GetStripWidthMin() == 1);
        FRESH_CHECK(checks, SetStripWriteMemMode(1) == 0);
        FRESH_CHECK(checks, SetExposureTime(6, 100) == -1 && SetExposureTime(0, 100) == -1);
        // The self test's frame may still be on its way; it would number itself after the reset.
        Head().Acquisition().AwaitPass();
        Head().Fpga().SetFrameNumber(41);
        FRESH_CHECK(checks, ResetFrameID() == 0 && Head().Fpga().FrameNumber() == 0);
        FRESH_CHECK(checks, ResetStripReleaseNum() == 0 && GetStripReleaseNum() == 0);
        FRESH_CHECK(checks, QV4l2Buf(99) == -1);
        const uint32_t filter = CurrentFpgaLogic()->GetBlocks().image_filter;
        SetEnhanceGain(5);
        FRESH_CHECK(checks, ((Head().Fpga().Peek(filter, 8) >> 21) & 7) == 5);
        SetEnhanceGain(9);  // three bits: refused, nothing changes
        FRESH_CHECK(checks, ((Head().Fpga().Peek(filter, 8) >> 21) & 7) == 5);
        FRESH_CHECK(checks, SetHDRParam(1, 10) == 0 && SetSensingMode(1) == 0);  // not an e2v head: no effect
        return checks.Result();
    });
}

TEST(QuorvaneApiOperations, SensorWindowAndTemperature) {
    EXPECT_IN_FRESH_PROCESS([] {
        FreshChecks checks;
        if (!StartHead(kDefaultModel)) {
            return 2;
        }
        FRESH_CHECK(checks, GetImageWidth() == 2048 && GetImageHeight() == 1536);
        FRESH_CHECK(checks, GetCmosMaxDrive() == ((2064u << 16) | 1544u));
        FRESH_CHECK(checks, SetROI1(8, 4, 1024, 512) == 0 && GetImageWidth() == 1024);
        auto chip = Head().I2cBus(0).Chip(0x10);
        // A left edge beyond the window registers: its high bits are dropped.
        FRESH_CHECK(checks, SetROI1(0x2008, 4, 1024, 512) == 0 && GetImageWidth() == 1024);
        FRESH_CHECK(checks, chip->Register(0x3310) == 0x08 && (chip->Register(0x3311) & 0x1F) == 0);
        FRESH_CHECK(checks, SetDriveMode(5) == -1 && GetDriveMode() == 0);
        chip->SetRegister(0x301E, 0);
        chip->SetRegister(0x301F, 0);
        FRESH_CHECK(checks, GetSensorTemp() == -1);  // a zero reading
        chip->SetRegister(0x301E, 0x40);
        FRESH_CHECK(checks, GetSensorTemp() == 0);
        Head().I2cBus(0).SetFailing(true);
        FRESH_CHECK(checks, GetSensorTemp() == -1);  // no reading at all
        Head().I2cBus(0).SetFailing(false);
        return checks.Result();
    });
}

// A sensor read out reversed delivers its array mirrored: the crop window the
// backend sets for a reversed read-out (its place mirrored in the 2064 x 1544
// array) shows the same part of the image as the plain window unreversed.
TEST(QuorvaneApiOperations, AReversedReadoutShowsItsCropWindowMirrored) {
    EXPECT_IN_FRESH_PROCESS([] {
        FreshChecks checks;
        if (!StartHead(kDefaultModel)) {
            return 2;
        }
        struct Case {
            unsigned direction;  // bit 0 rows, bit 1 columns reversed
            unsigned left;
            unsigned top;
        };
        // 1808 x 948 pixels at (112, 24) of the array, or at its mirrored place.
        const Case cases[] = {{0, 112, 24}, {1, 112, 572}, {2, 144, 24}, {3, 144, 572}};
        for (const Case& c : cases) {
            FRESH_CHECK(checks, SetReverseMode(c.direction) == 0);
            FRESH_CHECK(checks, SetROI1(c.left, c.top, 1808, 948) == 0);
            const Simulation::RenderWindow window = Head().Acquisition().Window();
            // A window the backend sets lies at its place in the array.
            FRESH_CHECK(checks, window.width == 1808 && window.height == 948);
            FRESH_CHECK(checks, window.left == 112.0 && window.top == 24.0);
        }
        // The start-up window, (8, 4) of the array and its own mirror image,
        // is the frame the head's geometry is calibrated in.
        FRESH_CHECK(checks, SetROI1(8, 4, 2048, 1536) == 0);
        const Simulation::RenderWindow full = Head().Acquisition().Window();
        FRESH_CHECK(checks, full.left == 0.0 && full.top == 0.0 && full.width == 2048);
        return checks.Result();
    });
}

TEST(QuorvaneApiOperations, E2vHeadTimesItsOwnExposureInHdrSensing) {
    EXPECT_IN_FRESH_PROCESS([] {
        FreshChecks checks;
        if (!StartHead("Q2501-SIM")) {
            return 2;
        }
        // The sensor's five seconds after power-up and the reset edges are
        // asked for, and the simulated head has settled at once.
        FRESH_CHECK(checks, Head().System().SettledTime() >= std::chrono::milliseconds(5150));
        auto e2v = std::dynamic_pointer_cast<E2vFlash4k>(CurrentCmosSensor());
        const uint32_t exposure = CurrentFpgaLogic()->GetBlocks().exposure;
        FRESH_CHECK(checks, e2v != nullptr);
        FRESH_CHECK(checks, SetExposureTime(1, 500) == 0 && Head().Fpga().Peek(exposure, 1) == 7500);
        FRESH_CHECK(checks, SetSensingMode(1) == 0 && e2v && e2v->IsHdrSensing());
        FRESH_CHECK(checks, SetHDRParam(1, 10) == 0 && Head().E2v().Register(0, 0x097) == 583);
        FRESH_CHECK(checks, SetExposureTime(1, 500) == 0);
        FRESH_CHECK(checks, Head().Fpga().Peek(exposure, 1) == 15);  // ceil(1 / unit)
        FRESH_CHECK(checks, Head().E2v().Register(0, 0x097) ==
                                static_cast<uint16_t>(std::trunc((500 - 0.714) / (10 * 0.017)) - 1));
        FRESH_CHECK(checks, GetSensorTemp() == -1);  // the driver reads no temperature
        // Image mode shortens the horizontal blanking, strip mode restores it.
        FRESH_CHECK(checks, SetCollectMode(0) == 0 && e2v && e2v->GetHorizontalBlanking() == 1);
        FRESH_CHECK(checks, SetCollectMode(1) == 0 && e2v && e2v->GetHorizontalBlanking() == 256);
        return checks.Result();
    });
}

}  // namespace
}  // namespace QuorvaneSDK
