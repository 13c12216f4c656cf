// A C host that loads the built library by path, as the backend does by
// name, and drives it through its exported functions only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/series/SeriesModelTable.h"

namespace {

// Loads the built library with dlopen and checks, on a simulated head, that its C interface
// returns the expected statuses and leaves the expected bits in the FPGA words. The fixture sets
// the platform variable and fills a table of function pointers; a test body runs only if the load
// and each lookup succeeded. The main test goes in order through the version call with a model
// name, the event handlers, the hardware start and then the settings. It reads registers back
// through fpga_read_addr, which takes one of these block addresses and a word index.
constexpr uint32_t kExposureBlock = 0x43C00000;  // series 22 runs on the Zynq
constexpr uint32_t kTriggerBlock = 0x43C10000;
constexpr uint32_t kOutputBlock = 0x43C30000;

std::atomic<int> g_strip_calls{0};
std::atomic<int> g_image_calls{0};
void OnStrip(unsigned int, unsigned int, void*) {
    ++g_strip_calls;
}
void OnImage(unsigned int, unsigned int, void*) {
    ++g_image_calls;
}
void OnPulse(unsigned int) {}
void OnDa() {}

// The library's exported functions, resolved one by one by name.
struct Library {
    void* handle = nullptr;
    int (*GetLibVersion)(const char*) = nullptr;
    int (*RegisterHardwareInit)() = nullptr;
    void (*RegisterEventHandler)(int, void*) = nullptr;
    int (*SetExposureNum)(unsigned) = nullptr;
    unsigned (*GetExposureNum)() = nullptr;
    int (*SetExposureTime)(unsigned, unsigned) = nullptr;
    int (*SetTriMode)(unsigned) = nullptr;
    int (*SetTriSpacing)(unsigned) = nullptr;
    unsigned (*GetTriSpacing)() = nullptr;
    int (*SetTriDelayStandard)(unsigned) = nullptr;
    int (*SetTriDelay)(unsigned) = nullptr;
    unsigned (*GetTriDelay)() = nullptr;
    int (*OpenLaser)() = nullptr;
    int (*CloseLaser)() = nullptr;
    int (*SetLaserPower)(float) = nullptr;
    int (*SetLaserMode)(unsigned) = nullptr;
    unsigned (*GetDigitalPOTResolution)() = nullptr;
    uint32_t (*fpga_read_addr)(uint32_t, uint32_t) = nullptr;

    // The cast takes its target type from the member passed in, so the compiler cannot check that
    // signature against the library; a changed export must be changed here by hand. A missing name
    // is a non-fatal failure, so one run lists all missing exports.
    template <class F>
    void Resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(handle, name));
        if (function == nullptr) {
            ADD_FAILURE() << "missing export " << name;
        }
    }

    // RTLD_NOW binds the library's undefined functions at load, so a missing dependency shows up
    // here through dlerror and not in the middle of a test.
    bool Load() {
        handle = dlopen(STRIPCAM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return false;
        }
        Resolve(GetLibVersion, "GetLibVersion");
        Resolve(RegisterHardwareInit, "RegisterHardwareInit");
        Resolve(RegisterEventHandler, "RegisterEventHandler");
        Resolve(SetExposureNum, "SetExposureNum");
        Resolve(GetExposureNum, "GetExposureNum");
        Resolve(SetExposureTime, "SetExposureTime");
        Resolve(SetTriMode, "SetTriMode");
        Resolve(SetTriSpacing, "SetTriSpacing");
        Resolve(GetTriSpacing, "GetTriSpacing");
        Resolve(SetTriDelayStandard, "SetTriDelayStandard");
        Resolve(SetTriDelay, "SetTriDelay");
        Resolve(GetTriDelay, "GetTriDelay");
        Resolve(OpenLaser, "OpenLaser");
        Resolve(CloseLaser, "CloseLaser");
        Resolve(SetLaserPower, "SetLaserPower");
        Resolve(SetLaserMode, "SetLaserMode");
        Resolve(GetDigitalPOTResolution, "GetDigitalPOTResolution");
        Resolve(fpga_read_addr, "fpga_read_addr");
        return !::testing::Test::HasFailure();
    }
};

class QuorvaneApiHost : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the load, so that code running while the library loads already sees it; the
        // last argument replaces a value inherited from the shell.
        setenv("STRIPCAM_PLATFORM", "sim", 1);
        ASSERT_TRUE(lib.Load());
    }
    Library lib;
};

TEST_F(QuorvaneApiHost, StartsTheDefaultSimulatedHeadAndDrivesItsSettings) {
    const std::string model(Quorvane::series::kDefaultSimulatedModel);
    ASSERT_EQ(lib.GetLibVersion(model.c_str()), 41915);
    // The backend's order: strip, image, pulse, DA.
    lib.RegisterEventHandler(1, reinterpret_cast<void*>(&OnStrip));
    // The number alone tells the library which signature the untyped pointer has: 0 is the image
    // handler, 1 the strip handler, 2 the pulse and 3 the DA handler.
    lib.RegisterEventHandler(0, reinterpret_cast<void*>(&OnImage));
    lib.RegisterEventHandler(2, reinterpret_cast<void*>(&OnPulse));
    lib.RegisterEventHandler(3, reinterpret_cast<void*>(&OnDa));
    ASSERT_EQ(lib.RegisterHardwareInit(), 0);

    // Exposure count and time land in exposure block words 6 and 1.
    EXPECT_EQ(lib.SetExposureNum(3), 0);
    EXPECT_EQ(lib.GetExposureNum(), 3u);
    // The mask keeps the low three bits, since only those are compared with the count.
    EXPECT_EQ(lib.fpga_read_addr(kExposureBlock, 6) & 7u, 3u);
    EXPECT_EQ(lib.SetExposureNum(6), -1);
    EXPECT_EQ(lib.SetExposureTime(1, 500), 0);
    EXPECT_EQ(lib.fpga_read_addr(kExposureBlock, 1), 120u);  // ceil(500 / 4.175...)

    // Trigger: free-running spacing in microseconds becomes 20 ns ticks.
    EXPECT_EQ(lib.SetTriMode(0), 0);
    EXPECT_EQ(lib.fpga_read_addr(kTriggerBlock, 1) & 3u, 0u);
    EXPECT_EQ(lib.SetTriSpacing(100), 0);
    // The getter answers in ticks, not in the microseconds that were set: 100 us / 20 ns = 5000.
    EXPECT_EQ(lib.GetTriSpacing(), 5000u);
    EXPECT_EQ(lib.SetTriDelayStandard(0), 0);
    EXPECT_EQ(lib.SetTriDelay(7), 0);
    // With standard 0, a delay of 7 is stored as 350 ticks of 20 ns, which is 7 us. Unlike the
    // spacing, its getter converts back and returns 7.
    EXPECT_EQ(lib.fpga_read_addr(kOutputBlock, 8), 350u);
    EXPECT_EQ(lib.GetTriDelay(), 7u);

    // Laser: mode bit, power and the two GPIO lines.
    EXPECT_EQ(lib.SetLaserMode(1), 0);
    EXPECT_EQ(lib.fpga_read_addr(kExposureBlock, 10), 2u);
    EXPECT_EQ(lib.GetDigitalPOTResolution(), 1024u);
    EXPECT_EQ(lib.SetLaserPower(50.0f), 0);
    EXPECT_EQ(lib.SetLaserPower(150.0f), 0);  // the potentiometer stops at its top step
    // The two ends differ: a power above 100 is accepted, a negative one is refused.
    EXPECT_EQ(lib.SetLaserPower(-1.0f), -1);
    EXPECT_EQ(lib.OpenLaser(), 0);
    EXPECT_EQ(lib.CloseLaser(), 0);
}

TEST_F(QuorvaneApiHost, HardwareInitWithoutSeriesLogicFails) {
    EXPECT_NE(lib.RegisterHardwareInit(), 0);
    // The version comes back even for an unknown model, so only the failing hardware start tells
    // the host that no series matched.
    EXPECT_EQ(lib.GetLibVersion("X99-unknown"), 41915);
    EXPECT_NE(lib.RegisterHardwareInit(), 0);
}

}  // namespace
