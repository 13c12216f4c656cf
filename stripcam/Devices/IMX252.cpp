#include "stripcam/Devices/IMX252.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SingletonHolder.h"
#include "stripcam/function/fpga.h"

namespace QuorvaneSDK {
namespace {

using RegisterValue = std::pair<unsigned short, unsigned char>;

// The start-up register set as far as it is known; the sensor keeps its
// power-on values for every other register.
constexpr std::array<RegisterValue, 8> kStartUpTable{{
    {0x300B, 0x01},
    {0x300C, 0x02},
    {0x3016, 0x02},
    {0x301B, 0x00},
    {0x3023, 0x00},
    {0x409A, 0xB5},
    {0x409C, 0x19},
    {0x409E, 0x54},
}};

constexpr int kSelfTestAttempts = 22;

std::shared_ptr<CaptureVideoStream> VideoStream() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetVideoStream();
}

}  // namespace

IMX252::IMX252() : CmosSensor(CmosSensorModel::IMX252, {2064, 1544}) {}

bool IMX252::WriteOrReport(unsigned short reg, unsigned char value, const char* message) {
    return i2c_.WriteOrReport(reg, value, message);
}

bool IMX252::ModifyOrReport(unsigned short reg, unsigned char keep_mask, unsigned char bits,
                            const char* message) {
    return i2c_.ModifyOrReport(reg, keep_mask, bits, message);
}

void IMX252::PowerUpPulse(FpgaLogic& fpga, useconds_t after_low_us, useconds_t after_high_us) {
    usleep(2000);
    usleep(2500);
    fpga.SetCmosTimingControl(0, 0);
    usleep(after_low_us);
    fpga.SetCmosTimingControl(0, 1);
    usleep(3000);
    fpga.SetCmosTimingControl(1, 1);
    usleep(after_high_us);
}

bool IMX252::Set8ChReg() {
    const bool first = WriteOrReport(0x3005, 0x10, "init error 0x3005");
    const bool second = WriteOrReport(0x301C, 0x10, "init error 0x301C");
    return first && second;
}

bool IMX252::RegisterInitialize(ReadoutDriveMode mode) {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        puts("252 init no FPGA logic");
        return false;
    }
    if (!WriteOrReport(0x3000, 0x00)) {
        return false;
    }
    PowerUpPulse(*fpga, 200, 0);
    fpga->SetTGes(16);
    fpga->SetCmosTimingControl(0, 1);
    usleep(200);
    if (!WriteOrReport(0x3000, 0x01)) {
        return false;
    }
    usleep(2000);
    fpga->SetLasTriPolarity(1);
    if (!WriteOrReport(0x3001, 0xC0)) {
        return false;
    }
    const int variant = variant_mode_value_;
    if (variant == 0) {
        Set8ChReg();
    }
    for (const RegisterValue& entry : kStartUpTable) {
        if (!WriteOrReport(entry.first, entry.second)) {
            return false;
        }
    }

    struct ModeRow {
        unsigned char reg3300, reg3010, reg3011, line_v0_lo, line_v0_hi, reg300d;
        uint32_t trow_v0, width, height;
    };
    ModeRow row{};
    switch (mode) {
        case 0:
            row = {0x03, 0x26, 0x06, 0x36, 0x01, 0x00, 309, 2048, 1536};
            break;
        case 17:
            row = {0x00, 0x2A, 0x03, 0xDA, 0x00, 0x11, 217, 1032, 772};
            break;
        case 34:
            row = {0x00, 0x2A, 0x03, 0x36, 0x01, 0x02, 309, 2064, 772};
            break;
        default:
            puts("252 init drive_mode error!");
            return false;
    }
    if (!WriteOrReport(0x3300, row.reg3300)) {
        return false;
    }
    if (mode == 0) {
        constexpr std::array<unsigned char, 8> kCrop{0x08, 0x00, 0x04, 0x00, 0x00, 0x08, 0x00, 0x06};
        for (unsigned i = 0; i < kCrop.size(); ++i) {
            if (!WriteOrReport(static_cast<unsigned short>(0x3310 + i), kCrop[i])) {
                return false;
            }
        }
    }
    const bool v1 = variant == 1;
    if (!WriteOrReport(0x3010, row.reg3010) || !WriteOrReport(0x3011, row.reg3011) ||
        !WriteOrReport(0x3012, 0x00) || !WriteOrReport(0x3014, v1 ? 0xD9 : row.line_v0_lo) ||
        !WriteOrReport(0x3015, v1 ? 0x00 : row.line_v0_hi) ||
        !WriteOrReport(0x300D, row.reg300d, "252 init error 0x300D")) {
        return false;
    }
    fpga->SetTRow(v1 ? 216 : row.trow_v0);

    SetRoiSize(row.width, row.height);
    fpga->SetExpDelay();
    fpga->SetPLDriveMode(mode);
    fpga->SetImageSize(row.width, row.height);
    StoreReadoutDriveMode(mode);

    const bool standby_left = i2c_.Write(0x3000, 0x00);
    usleep(1000);
    if (!standby_left) {
        puts("init error 0x3000");
        return false;
    }
    PowerUpPulse(*fpga, 200, 0);
    usleep(100000);
    if (!WriteOrReport(0x301D, 0x01)) {
        return false;
    }
    puts("252 init successful");
    return true;
}

bool IMX252::SetReadoutDriveModeImpl(ReadoutDriveMode mode) {
    if (mode != 0 && mode != 17 && mode != 34) {
        puts("SetDriveMode invalid parameter");
        return false;
    }
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        return false;
    }
    const bool v1 = variant_mode_value_ == 1;
    usleep(100);
    fpga->SetCmosTimingControl(0, 1);
    usleep(1000);
    if (mode == 0) {
        if (!WriteOrReport(0x3000, 0x01, "Fail to enter standby mode") ||
            !WriteOrReport(0x300D, 0x00, "0x300D write SetDriveMode Abnormal communication") ||
            !WriteOrReport(0x3300, 0x03, "init error 0x3300")) {
            return false;
        }
        SetROI(8, 4, 2048, 1536);
        if (!WriteOrReport(0x3014, v1 ? 0xD9 : 0x36, "init error 0x3014") ||
            !WriteOrReport(0x3015, v1 ? 0x00 : 0x01, "init error 0x3015")) {
            return false;
        }
    } else {
        if (!WriteOrReport(0x300A, 0x01, "Fail to stop master mode")) {
            return false;
        }
        usleep(1000);
        if (!WriteOrReport(0x3000, 0x01, "Fail to enter standby mode") ||
            !WriteOrReport(0x3300, 0x03, "init error 0x3300")) {
            return false;
        }
        SetROI(8, 4, 2048, 768);
        if (!WriteOrReport(0x3014, v1 ? 0xD9 : 0x36, "init error 0x3014") ||
            !WriteOrReport(0x3015, v1 ? 0x00 : 0x01, "init error 0x3015") ||
            !WriteOrReport(0x300D, 0x02, "252 init error 0x300D")) {
            return false;
        }
    }
    if (!WriteOrReport(0x3000, 0x00, "Failed to exit standby mode")) {
        return false;
    }
    PowerUpPulse(*fpga, 1000, 1000);
    fpga->SetTRow(v1 ? 216 : 309);
    fpga->SetPLDriveMode(mode == 0 ? 0 : 34);
    usleep(100000);
    return true;
}

bool IMX252::WriteCropWindow(unsigned left, unsigned top, unsigned width, unsigned height) {
    struct Field {
        unsigned short reg;
        unsigned value;
        unsigned char high_mask;
    };
    const std::array<Field, 4> fields{
        {{0x3310, left, 0x1F}, {0x3312, top, 0x0F}, {0x3314, width, 0x1F}, {0x3316, height, 0x0F}}};
    char message[32];
    for (const Field& field : fields) {
        snprintf(message, sizeof(message), "set roi error 0x%04X", field.reg);
        if (!WriteOrReport(field.reg, static_cast<unsigned char>(field.value & 0xFF), message)) {
            return false;
        }
        const unsigned short high = static_cast<unsigned short>(field.reg + 1);
        snprintf(message, sizeof(message), "set roi error 0x%04X", high);
        const unsigned char bits = static_cast<unsigned char>((field.value >> 8) & field.high_mask);
        if (!ModifyOrReport(high, static_cast<unsigned char>(~field.high_mask), bits, message)) {
            return false;
        }
    }
    return true;
}

bool IMX252::SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) {
    if (variant_mode_value_ == 0 && (left < 8 || top < 4)) {
        printf("IMX252::SetROIImpl error left:%d, top:%d\n", left, top);
    }
    puts("entern setroi");
    if (!WriteCropWindow(left, top, width, height)) {
        return false;
    }
    const unsigned lines = height + 38;
    if (!WriteOrReport(0x3010, static_cast<unsigned char>(lines & 0xFF), "set roi error 0x3010") ||
        !WriteOrReport(0x3011, static_cast<unsigned char>((lines >> 8) & 0xFF), "set roi error 0x3011")) {
        return false;
    }
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        if (processor_rebuild_) {
            fpga->SetStripSelectorImgWidth(static_cast<unsigned short>(GetRoiWidth() & 0xFFFF));
        }
        fpga->SetImageSize(width, height);
        fpga->SetExpDelay();
    }
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    usleep(100000);
    return true;
}

bool IMX252::SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) {
    if (direction > 3) {
        puts("SetReverseMode invalid parameter");
        return false;
    }
    return ModifyOrReport(0x300E, 0xFC, static_cast<unsigned char>(direction),
                          "0x300E read SetReverseMode Abnormal communication");
}

bool IMX252::SetGain(unsigned gain) {
    return i2c_.SetGain(gain);
}

CmosSensor::TemperatureReading IMX252::GetSensorTemp() {
    return i2c_.ReadTemperature();
}

uint32_t IMX252::GetSensorVer(unsigned kind) {
    uint32_t version = 0;
    return i2c_.ReadVersion(kind, version) ? version : static_cast<uint32_t>(-2);
}

float IMX252::GetExposureTimeUnit() {
    return GetReadoutDriveMode() == 17 ? 2.9360270500183105f : 4.175084114074707f;
}

uint32_t IMX252::TransferMaxFrameValue() {
    const ReadoutDriveMode mode = GetReadoutDriveMode();
    const bool v1 = variant_mode_value_ == 1;
    if (mode == 0 || mode == 34) {
        return v1 ? 14231053u : 20325901u;
    }
    if (mode == 17) {
        return v1 ? 14231053u : 14296589u;
    }
    puts("IMX252::TransferMaxFrameValue()");
    return 0xFFFFFFFFu;
}

int IMX252::PostReset() {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        return -1;
    }
    const uint32_t exposure = fpga->GetBlocks().exposure;
    usleep(200);
    fpga::Write(exposure, 9, 4);
    usleep(1000);
    if (!i2c_.Write(0x3000, 0x01)) {
        puts("Fail to enter standby mode");
        return -1;
    }
    usleep(1000);
    if (!i2c_.Write(0x3000, 0x00)) {
        puts("Failed to exit standby mode");
        return -1;
    }
    usleep(2500);
    fpga::Write(exposure, 9, 0);
    usleep(1000);
    fpga::Write(exposure, 9, 4);
    usleep(3000);
    fpga::Write(exposure, 9, 5);
    usleep(100000);
    return 0;
}

bool IMX252::PowerOnSelfTest() {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    RunnableObjectManager* runnables = Foundation::SingletonHolder<RunnableObjectManager>::Instance();
    std::shared_ptr<CaptureVideoStream> video = runnables->GetVideoStream();
    std::shared_ptr<CaptureStripStream> strip = runnables->GetStripStream();
    if (!fpga) {
        return false;
    }
    // Shared with the callback, which may still run on the video thread after we return.
    auto image_seen = std::make_shared<std::atomic<bool>>(false);
    video->RegisterCmos252SelfTestSuccessfullyCallback([image_seen] { image_seen->store(true); });
    fpga->SetExpTime(0, 100, GetExposureTimeUnit());
    fpga->SetGlobalControl(1);
    bool passed = false;
    for (int attempt = 1; attempt <= kSelfTestAttempts; ++attempt) {
        usleep(10);
        fpga->ControlSoftwareTrigger();
        usleep(10000);
        if (image_seen->load()) {
            fpga->SetGlobalControl(0);
            usleep(1000);
            fpga->ResetFrameID();
            strip->StripBufClear();
            video->VideoBufClear();
            strip->ResetStripReleaseCount();
            puts("PowerOnSelfTest252 successful");
            passed = true;
            break;
        }
        if (PostReset() < 0) {
            puts("PowerOnSelfTest252 POSTreset252 error");
            break;
        }
        if (attempt == kSelfTestAttempts) {
            printf("PowerOnSelfTest252 POSTreset252 error,reset count is %d\n", kSelfTestAttempts - 1);
            break;
        }
        puts("PowerOnSelfTest252 POSTreset252 successful");
    }
    video->RegisterCmos252SelfTestSuccessfullyCallback(nullptr);
    return passed;
}

}  // namespace QuorvaneSDK
