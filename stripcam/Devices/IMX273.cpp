#include "stripcam/Devices/IMX273.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <utility>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {
namespace {

constexpr uint32_t kFullWidth = 1456;
constexpr uint32_t kFullHeight = 1088;
constexpr uint32_t kHalfWidth = 728;
constexpr uint32_t kHalfHeight = 544;
constexpr int kCropCount = 4;

// Registers of crop index i: line low, size low; the high register follows each.
constexpr std::array<unsigned short, kCropCount> kLineRegister{0x3310, 0x3312, 0x3318, 0x331A};
constexpr std::array<unsigned short, kCropCount> kSizeRegister{0x3314, 0x3316, 0x331C, 0x331E};
constexpr std::array<unsigned char, kCropCount> kHighMask{0x1F, 0x0F, 0x1F, 0x0F};
constexpr std::array<int, kCropCount> kCloseMask{14, 13, 11, 7};

constexpr std::array<std::pair<unsigned short, unsigned char>, 37> kStartUpTable{{
    {0x300B, 0x01}, {0x300C, 0x02}, {0x3016, 0x02}, {0x308A, 0x0B}, {0x308C, 0x08}, {0x30AA, 0x00},
    {0x30AE, 0x01}, {0x3165, 0x00}, {0x3169, 0x10}, {0x316A, 0x02}, {0x3182, 0x01}, {0x31C8, 0xF3},
    {0x31D0, 0xF4}, {0x3212, 0x08}, {0x321A, 0x00}, {0x3226, 0x02}, {0x3254, 0x00}, {0x3758, 0xA3},
    {0x3759, 0x00}, {0x375A, 0x85}, {0x375B, 0x00}, {0x3832, 0xF5}, {0x3833, 0x00}, {0x38A2, 0xF6},
    {0x38A3, 0x00}, {0x3A00, 0x80}, {0x3D48, 0xA3}, {0x3D49, 0x00}, {0x3D4A, 0x85}, {0x3D4B, 0x00},
    {0x400E, 0x58}, {0x4014, 0x1C}, {0x4041, 0x2A}, {0x40A2, 0x06}, {0x40C1, 0xF6}, {0x40C7, 0x0F},
    {0x40C8, 0x00},
}};

std::shared_ptr<CaptureVideoStream> VideoStream() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetVideoStream();
}

bool CropModeAllowed(ReadoutDriveMode mode) {
    return mode == 0 || mode == 17;
}

}  // namespace

IMX273::IMX273() : CmosSensor(CmosSensorModel::IMX273, {kFullWidth, kFullHeight}) {}

bool IMX273::WriteOrReport(unsigned short reg, unsigned char value, const char* message) {
    return i2c_.WriteOrReport(reg, value, message);
}

bool IMX273::WriteSplit(unsigned short low, unsigned value, unsigned char high_mask, const char* form) {
    char message[64];
    snprintf(message, sizeof(message), form, low);
    if (!WriteOrReport(low, static_cast<unsigned char>(value & 0xFF), message)) {
        return false;
    }
    const unsigned short high = static_cast<unsigned short>(low + 1);
    snprintf(message, sizeof(message), form, high);
    return i2c_.ModifyOrReport(high, static_cast<unsigned char>(~high_mask),
                               static_cast<unsigned char>((value >> 8) & high_mask), message);
}

void IMX273::PulseC(FpgaLogic& fpga) {
    usleep(2000);
    usleep(1500);
    fpga.SetCmosTimingControl(0, 0);
    usleep(100);
    fpga.SetCmosTimingControl(0, 1);
    usleep(2000);
    fpga.SetCmosTimingControl(1, 1);
}

int IMX273::SetCropSize(int index, int value) {
    if (index < 0 || index >= kCropCount) {
        puts("SetCropSize invalid parameter");
        return -2;
    }
    return WriteSplit(kSizeRegister[index], static_cast<unsigned>(value), kHighMask[index],
                      "0x%04X write SetCropSize Abnormal communication")
               ? 0
               : -1;
}

int IMX273::GetCropSize(int index) {
    if (index < 0 || index >= kCropCount) {
        puts("GetCropSize invalid parameter");
        return -2;
    }
    unsigned char low = 0;
    unsigned char high = 0;
    if (!i2c_.TryRead(kSizeRegister[index], low) || !i2c_.TryRead(kSizeRegister[index] + 1, high)) {
        return -1;
    }
    return ((high & kHighMask[index]) << 8) | low;
}

int IMX273::ROIOpen(int bits) {
    return i2c_.ModifyOrReport(0x3300, 0xFF, static_cast<unsigned char>(bits & 0x0F),
                               "0x3300 write roi init Abnormal communication")
               ? 0
               : -1;
}

int IMX273::ROIClose(int mask) {
    return i2c_.ModifyOrReport(0x3300, static_cast<unsigned char>(mask & 0xFF), 0,
                               "0x3300 write roi init Abnormal communication")
               ? 0
               : -1;
}

int IMX273::SetCropLine(unsigned close, unsigned index, unsigned value) {
    if (!CropModeAllowed(GetReadoutDriveMode())) {
        puts("drive mode error");
        return -3;
    }
    if (close > 1 || index >= kCropCount) {
        puts("SetCropLine line invalid parameter");
        return -2;
    }
    if (close == 1) {
        if (ROIClose(kCloseMask[index]) < 0) {
            puts("line close Abnormal communication");
            return -1;
        }
        return 0;
    }
    if (ROIOpen(1 << index) < 0) {
        puts("line init Abnormal communication");
        return -1;
    }
    return WriteSplit(kLineRegister[index], value, kHighMask[index],
                      "0x%04X write SetCropLine Abnormal communication")
               ? 0
               : -1;
}

int IMX273::CheckROIInit(int index) {
    unsigned char enabled = 0;
    if (!i2c_.TryRead(0x3300, enabled)) {
        return -1;
    }
    if (index < 0 || index >= kCropCount || (enabled & (1 << index)) != 0) {
        puts("this line init ");
        return 0;
    }
    puts("this line not init ");
    return 1;
}

int IMX273::GetCropLine(int index) {
    if (index < 0 || index >= kCropCount) {
        puts("GetCropLine line invalid parameter");
        return -3;
    }
    if (CheckROIInit(index) != 0) {
        puts("line is not init");
        return -1;
    }
    unsigned char low = 0;
    unsigned char high = 0;
    if (!i2c_.TryRead(kLineRegister[index], low) || !i2c_.TryRead(kLineRegister[index] + 1, high)) {
        return -1;
    }
    return ((high & kHighMask[index]) << 8) | low;
}

int IMX273::OpenFullCrop() {
    if (SetCropLine(0, 0, 0) < 0) {
        puts("init error SetCropLine 1");
        return -1;
    }
    // As the start-up always did, the remaining crop settings are not checked.
    SetCropSize(0, kFullWidth);
    SetCropLine(0, 1, 0);
    SetCropSize(1, kFullHeight);
    return 0;
}

bool IMX273::WriteLineLength(unsigned lines, const char* form) {
    char message[64];
    snprintf(message, sizeof(message), form, 0x3010);
    if (!WriteOrReport(0x3010, static_cast<unsigned char>(lines & 0xFF), message)) {
        return false;
    }
    snprintf(message, sizeof(message), form, 0x3011);
    return WriteOrReport(0x3011, static_cast<unsigned char>((lines >> 8) & 0xFF), message);
}

bool IMX273::RegisterInitialize(ReadoutDriveMode mode) {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        puts("273 init no FPGA logic");
        return false;
    }
    if (!WriteOrReport(0x3000, 0x00)) {
        return false;
    }
    PulseC(*fpga);
    fpga->SetTGes(20);
    fpga->SetCmosTimingControl(0, 1);
    usleep(100);
    if (!WriteOrReport(0x3000, 0x01)) {
        return false;
    }
    usleep(1000);
    fpga->SetLasTriPolarity(1);
    for (const auto& [reg, value] : kStartUpTable) {
        if (!WriteOrReport(reg, value)) {
            return false;
        }
    }
    uint32_t width = kFullWidth;
    uint32_t height = kFullHeight;
    if (mode == 0) {
        if (OpenFullCrop() < 0) {
            return false;
        }
        if (!WriteOrReport(0x3010, 0x6A) || !WriteOrReport(0x3011, 0x04) || !WriteOrReport(0x3012, 0x00) ||
            !WriteOrReport(0x3014, 0xEE) || !WriteOrReport(0x3015, 0x00)) {
            return false;
        }
        fpga->SetTRow(237);
    } else {
        for (unsigned short reg = 0x3310; reg <= 0x3317; ++reg) {
            if (!WriteOrReport(reg, 0x00)) {
                return false;
            }
        }
        if (!WriteOrReport(0x3300, 0x00) || !WriteOrReport(0x3010, 0x4A) || !WriteOrReport(0x3011, 0x02) ||
            !WriteOrReport(0x3012, 0x00) || !WriteOrReport(0x3014, 0xDA) || !WriteOrReport(0x3015, 0x00)) {
            return false;
        }
        fpga->SetTRow(mode == 34 ? 237 : 217);
        width = kHalfWidth;
        height = kHalfHeight;
    }
    SetRoiSize(width, height);
    fpga->SetExpDelay();
    fpga->SetPLDriveMode(mode);
    fpga->SetImageSize(width, height);
    StoreReadoutDriveMode(mode);
    if (!WriteOrReport(0x300D, static_cast<unsigned char>(mode & 0xFF)) || !WriteOrReport(0x3000, 0x00)) {
        return false;
    }
    PulseC(*fpga);
    usleep(100000);
    if (!WriteOrReport(0x301D, 0x01)) {
        return false;
    }
    puts("273 init successful");
    return true;
}

bool IMX273::SetReadoutDriveModeImpl(ReadoutDriveMode mode) {
    if (mode != 0 && mode != 17 && mode != 34) {
        puts("SetDriveMode invalid parameter");
        return false;
    }
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        return false;
    }
    fpga->SetCmosTimingControl(0, 1);
    usleep(100);
    if (!WriteOrReport(0x3000, 0x01, "Fail to enter standby mode")) {
        return false;
    }
    const char* drive_mode_form = "0x%04X write SetDriveMode Abnormal communication";
    char message[64];
    auto write = [&](unsigned short reg, unsigned char value) {
        snprintf(message, sizeof(message), drive_mode_form, reg);
        return WriteOrReport(reg, value, message);
    };
    if (mode == 0) {
        if (!WriteOrReport(0x300D, 0x00, "0x300D write SetDriveMode Abnormal communication")) {
            return false;
        }
        if (OpenFullCrop() < 0) {
            return false;
        }
        if (!WriteOrReport(0x3010, 0x6A, "init error 0x3010") ||
            !WriteOrReport(0x3011, 0x04, "init error 0x3011") ||
            !WriteOrReport(0x3012, 0x00, "init error 0x3012") || !write(0x3014, 0xEE) ||
            !write(0x3015, 0x00) || !WriteOrReport(0x3000, 0x00, "Failed to exit standby mode")) {
            return false;
        }
        PulseC(*fpga);
        fpga->SetTRow(237);
    } else {
        for (unsigned short reg = 0x3310; reg <= 0x3317; ++reg) {
            if (!write(reg, 0x00)) {
                return false;
            }
        }
        snprintf(message, sizeof(message), drive_mode_form, 0x3012);
        if (!write(0x3300, 0x00) || !write(0x300D, mode == 17 ? 0x11 : 0x22) || !write(0x3010, 0x4A) ||
            !write(0x3011, 0x02) || !i2c_.ModifyOrReport(0x3012, 0xF0, 0x00, message) ||
            !write(0x3014, 0xDA) || !write(0x3015, 0x00) ||
            !WriteOrReport(0x3000, 0x00, "Failed to exit standby mode")) {
            return false;
        }
        PulseC(*fpga);
        if (mode == 34) {
            SetRoiSize(kHalfWidth, kHalfHeight);
        }
        fpga->SetTRow(217);
    }
    fpga->SetImageSize(GetRoiWidth(), GetRoiHeight());
    fpga->SetExpDelay();
    fpga->SetPLDriveMode(mode);
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    usleep(100000);
    return true;
}

bool IMX273::SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) {
    const ReadoutDriveMode mode = GetReadoutDriveMode();
    if (!CropModeAllowed(mode)) {
        puts("drive mode error");
        return false;
    }
    puts("entern setroi!");
    const uint64_t max_width = mode == 0 ? kFullWidth : kHalfWidth;
    const uint64_t max_height = mode == 0 ? kFullHeight : kHalfHeight;
    if (uint64_t{left} + width > max_width) {
        printf("IMX273::SetROIImpl error! left:%d, width:%d\n", left, width);
        return false;
    }
    if (uint64_t{top} + height > max_height) {
        printf("IMX273::SetROIImpl error! top:%d, height:%d\n", top, height);
        return false;
    }
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    const char* form = "0x%04X write SetDriveMode Abnormal communication";
    if (height == 0) {
        // Cropping off: the whole image.
        char message[64];
        snprintf(message, sizeof(message), form, 0x3012);
        if (SetCropLine(1, 0, 0) < 0 || SetCropLine(1, 1, 0) < 0) {
            puts("SetCropLine invalid parameter");
            return false;
        }
        if (!WriteLineLength(0x46A, form) || !i2c_.ModifyOrReport(0x3012, 0xF0, 0x00, message)) {
            return false;
        }
        if (fpga) {
            fpga->SetImageSize(width, 0);
            fpga->SetExpDelay();
        }
        VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
        return true;
    }
    auto line = [&](unsigned index, unsigned value) {
        const bool ok = SetCropLine(0, index, value) >= 0;
        if (!ok) {
            puts("SetCropLine invalid parameter");
        }
        return ok;
    };
    auto size = [&](int index, unsigned value) {
        const bool ok = SetCropSize(index, static_cast<int>(value)) >= 0;
        if (!ok) {
            puts("SetCropSize invalid parameter");
        }
        return ok;
    };
    if (!line(0, left) || !size(0, width) || !line(1, top) || !size(1, height)) {
        return false;
    }
    if (!WriteLineLength(height + 42, form)) {
        return false;
    }
    if (fpga) {
        fpga->SetImageSize(width, height);
        fpga->SetExpDelay();
    }
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    puts("OpenROI1 successful !");
    return true;
}

bool IMX273::SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) {
    if (direction > 3) {
        puts("SetReverseMode invalid parameter");
        return false;
    }
    return i2c_.ModifyOrReport(0x300E, 0xFC, static_cast<unsigned char>(direction),
                               "0x300E read SetReverseMode Abnormal communication");
}

bool IMX273::SetGain(unsigned gain) {
    return i2c_.SetGain(gain);
}

CmosSensor::TemperatureReading IMX273::GetSensorTemp() {
    return i2c_.ReadTemperature();
}

uint32_t IMX273::GetSensorVer(unsigned kind) {
    uint32_t version = 0;
    return i2c_.ReadVersion(kind, version) ? version : static_cast<uint32_t>(-3);
}

float IMX273::GetExposureTimeUnit() {
    return GetReadoutDriveMode() == 0 ? 3.2053871154785156f : 2.9360270500183105f;
}

uint32_t IMX273::TransferMaxFrameValue() {
    const ReadoutDriveMode mode = GetReadoutDriveMode();
    if (mode == 0 || mode == 34) {
        return 15608337u;
    }
    if (mode == 17) {
        return 14297617u;
    }
    puts("IMX273::TransferMaxFrameValue() ");
    return 10769u;
}

}  // namespace QuorvaneSDK
