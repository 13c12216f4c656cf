#include "stripcam/Devices/GMAX2509.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SeriesLogic/SeriesLogic23.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {
namespace {

constexpr useconds_t kAfterTransferUs = 10;
constexpr uint32_t kMaxWidth = 4200;
constexpr unsigned kColumnStep = 28;
constexpr unsigned kMinimumWidth = 560;
constexpr unsigned kFirstRow = 4;
constexpr unsigned short kLineTimeUnit = 152;

// The start-up table; the entries marked here with 0 and listed in
// FilledIn are taken from the driver's settings.
enum : uint8_t { kFilled = 0 };
constexpr std::array<std::pair<uint8_t, uint8_t>, 98> kStartUpTable{{
    {0x00, 0x05},    {0x01, 0x0C},    {0x03, 0x00},    {0x06, 0x01},    {0x09, 0x00},    {0x10, 0x00},
    {0x11, 0x00},    {0x12, kFilled}, {0x13, 0x04},    {0x15, kFilled}, {0x16, kFilled}, {0x55, 0x00},
    {0x57, 0x01},    {0x58, 0x06},    {0x60, 0x54},    {0x61, 0x52},    {0x62, 0x84},    {0x63, 0x15},
    {0x64, 0x13},    {0x69, 0xFF},    {0x6A, 0xFF},    {0x6B, 0xFF},    {0x6C, 0xFF},    {0x6D, 0xFF},
    {0x6E, 0xFF},    {0x6F, 0xFF},    {0x70, 0xFF},    {0x71, 0xFF},    {0x72, 0xFF},    {0x74, 0x08},
    {0x76, 0x00},    {0x77, 0x0C},    {0x79, 0x00},    {0x7A, 0x51},    {0x7B, 0x44},    {0x7C, 0x23},
    {0x7D, 0x12},    {0x7E, 0xC4},    {0x7F, 0x20},    {0x81, 0x24},    {0x82, 0x08},    {0x83, 0x34},
    {0x84, 0x60},    {0x85, 0x43},    {0x86, 0x0F},    {0x87, 0x2A},    {0x88, 0xB8},    {0x89, 0xC0},
    {0x8A, 0x08},    {0x8B, 0x24},    {0x8C, 0x15},    {0x8D, 0xB8},    {0x8E, 0x50},    {0x8F, 0x04},
    {0x90, 0x24},    {0x91, 0x2E},    {0x92, 0x00},    {0x94, 0xC3},    {0x96, 0x2C},    {0x97, 0xDC},
    {0x98, 0x11},    {0x99, 0x80},    {0x9A, 0x08},    {0x9B, 0xFF},    {0x9C, 0xFF},    {0x9E, 0x00},
    {0x9F, 0x06},    {0xA0, kFilled}, {0xA1, kFilled}, {0xA2, 0x1B},    {0xA3, 0x1B},    {0xAC, 0x14},
    {0xAD, 0xBC},    {0xAE, 0x40},    {0xAF, 0x44},    {0xB0, 0x24},    {0xB5, kFilled}, {0xB6, kFilled},
    {0xC7, kFilled}, {0xC8, kFilled}, {0xCD, 0x20},    {0xCE, kFilled}, {0xD2, kFilled}, {0xD7, kFilled},
    {0xD8, kFilled}, {0xDA, 0x06},    {0xDC, 0xFC},    {0xDD, 0xF0},    {0xEE, 0xCA},    {0xEF, 0xF2},
    {0xF1, 0xAA},    {0xF2, 0xD6},    {0xF5, 0xA2},    {0xF6, 0xA2},    {0xF9, 0x9A},    {0xFA, 0x9A},
    {0xFB, 0x9A},    {0xFC, 0x6A},
}};

std::shared_ptr<CaptureVideoStream> VideoStream() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetVideoStream();
}

}  // namespace

// ---- register interface -------------------------------------------------------

bool GMAX2509SpiInterface::Transfer(const uint8_t* tx, uint8_t* rx) {
    std::lock_guard<std::mutex> guard(mutex_);
    bool ok = spi_.Open(path_) && spi_.SetOpt(mode_, lsb_first_, bits_per_word_, max_speed_);
    if (ok) {
        ok = rx != nullptr ? spi_.DoMsg(tx, rx, 3) : spi_.DoWrite(tx, 3);
    }
    spi_.Close();
    usleep(kAfterTransferUs);
    return ok;
}

std::optional<unsigned char> GMAX2509SpiInterface::Read(unsigned char address) {
    const uint8_t tx[3] = {static_cast<uint8_t>(address >> 1), static_cast<uint8_t>((address << 7) & 0xFF),
                           0};
    uint8_t rx[3] = {};
    if (!Transfer(tx, rx)) {
        return std::nullopt;
    }
    // The sensor answers one bit later than a write carries its value.
    return static_cast<unsigned char>(((rx[1] << 2) | (rx[2] >> 6)) & 0xFF);
}

bool GMAX2509SpiInterface::Write(unsigned char address, unsigned char value) {
    const uint8_t tx[3] = {static_cast<uint8_t>(0x80 | (address >> 1)),
                           static_cast<uint8_t>(((address << 7) | (value >> 1)) & 0xFF),
                           static_cast<uint8_t>((value & 1) << 7)};
    return Transfer(tx, nullptr);
}

// ---- driver ---------------------------------------------------------------------

GMAX2509::GMAX2509(std::shared_ptr<SeriesLogic23> series)
    : CmosSensor(CmosSensorModel::GMAX2509, {kMaxWidth, 1024}), series_(std::move(series)) {
    if (!series_) {
        series_ = std::dynamic_pointer_cast<SeriesLogic23>(SeriesLogicFactory::GetSeriesLogicInstance());
    }
    if (series_) {
        SetMaxSize(series_->GetSensorWidth(), series_->GetSensorHeight());
        SetRoiSize(series_->GetSensorWidth(), series_->GetSensorHeight());
    }
    SetStripGeometry(1310720, 2048, 640);
}

uint32_t GMAX2509::DefaultDriveMode() const {
    return series_ ? series_->GetDefaultCmosReadoutDriveMode() : 0;
}

uint32_t GMAX2509::SubsamplingPLDriveMode() const {
    return series_ ? series_->GetSubsamplingPLDriveMode() : 17;
}

bool GMAX2509::Modify(unsigned char address, unsigned char keep, unsigned char bits) {
    const std::optional<unsigned char> old = spi_.Read(address);
    if (!old) {
        printf("GMAX2509 read 0x%02X failed\n", address);
        return false;
    }
    return spi_.Write(address, static_cast<unsigned char>((*old & keep) | bits));
}

uint32_t GMAX2509::GetCameraDelay() {
    return (GetRoiHeight() + 21) * (line_time_ / kLineTimeUnit);
}

bool GMAX2509::RegisterInitialize(ReadoutDriveMode mode) {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        puts("2509 init no FPGA logic");
        return false;
    }
    fpga->SetTGes((line_time_ / kLineTimeUnit) * 8u);
    fpga->SetLasTriPolarity(1);
    fpga->SetCamTriPolarity(1);
    if (!Modify(0x00, 0xFD, 0x00) || !Modify(0xD0, 0x0F, 0x40)) {
        return false;
    }
    const uint32_t height = GetRoiHeight();
    const uint8_t gain = static_cast<uint8_t>(gain_setting_ & 0xFF);
    const uint8_t timing_low = static_cast<uint8_t>((timing_word_ & 0x3F) << 2);
    const uint8_t timing_high = static_cast<uint8_t>((timing_word_ >> 6) & 0xFF);
    for (const auto& [address, fixed] : kStartUpTable) {
        uint8_t value = fixed;
        switch (address) {
            case 0x12:
                value = DefaultDriveMode() == 17 ? 1 : 0;
                break;
            case 0x15:
                value = static_cast<uint8_t>(height & 0xFF);
                break;
            case 0x16:
                value = static_cast<uint8_t>((height >> 8) & 0xFF);
                break;
            case 0xA0:
                value = line_time_low_;
                break;
            case 0xA1:
                value = line_time_high_;
                break;
            case 0xB5:
                value = static_cast<uint8_t>(gain | 0x40);
                break;
            case 0xB6:
                value = gain;
                break;
            case 0xC7:
                value = static_cast<uint8_t>(timing_low | 3);
                break;
            case 0xC8:
                value = timing_high;
                break;
            case 0xCE:
                value = pll_div_register_;
                break;
            case 0xD2:
                value = pll_mult_register_;
                break;
            case 0xD7:
                value = timing_low;
                break;
            case 0xD8:
                value = timing_high;
                break;
            default:
                break;
        }
        if (!spi_.Write(address, value)) {
            printf("2509 init write 0x%02X failed\n", address);
            return false;
        }
    }
    fpga->SetTRow(151);
    fpga->SetImageReadoutParam(0, GetRoiWidth(), 0);
    usleep(1500);
    if (!Modify(0xD0, 0x0F, 0x00)) {
        return false;
    }
    usleep(6500);
    if (!Modify(0x00, 0xFF, 0x02)) {
        return false;
    }
    fpga->SetExpDelay();
    fpga->SetPLDriveMode(mode);
    fpga->SetImageSize(GetRoiWidth(), GetRoiHeight());
    fpga->SetImageFilterSize(static_cast<unsigned short>(GetRoiWidth()),
                             static_cast<unsigned short>(GetRoiHeight()));
    usleep(1500);
    fpga->SetCmosTimingControl(0, 0);
    usleep(10000);
    fpga->SetCmosTimingControl(0, 1);
    usleep(2000);
    fpga->SetCmosTimingControl(1, 1);
    usleep(10000);
    puts("2509 init successful");
    return true;
}

bool GMAX2509::ResetAndInitialize() {
    const bool ok = ResetAndReapplySettings(gain_setting_);
    if (!ok) {
        puts("GMAX2509::ResetAndInitialize() error.");
    }
    return ok;
}

bool GMAX2509::SetPLL(PllMult mult, PllDiv div) {
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetCmosTimingControl(0, 0);
    }
    const uint8_t divider = static_cast<uint8_t>(((div & 3u) << 6) | 0x30u);
    const uint8_t multiplier = static_cast<uint8_t>(((mult << 2) | 0x80u) & 0xFFu);
    if (!spi_.Write(0xCE, divider) || !spi_.Write(0xD2, multiplier)) {
        return false;
    }
    pll_div_register_ = divider;
    pll_mult_register_ = multiplier;
    return ResetAndInitialize();
}

bool GMAX2509::SetLineTime(unsigned short time) {
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetCmosTimingControl(0, 0);
    }
    const uint8_t low = static_cast<uint8_t>(time & 0xFF);
    const uint8_t high = static_cast<uint8_t>(time >> 8);
    if (!spi_.Write(0xA0, low) || !spi_.Write(0xA1, high)) {
        return false;
    }
    line_time_low_ = low;
    line_time_high_ = high;
    line_time_ = time;
    return ResetAndInitialize();
}

bool GMAX2509::SetGain(unsigned gain) {
    gain_setting_ = gain;
    const unsigned code = gain == 0 ? 1 : std::min(gain, 5u);
    return spi_.Write(0xB5, static_cast<unsigned char>(code | 0x40)) &&
           spi_.Write(0xB6, static_cast<unsigned char>(code));
}

CmosSensor::TemperatureReading GMAX2509::GetSensorTemp() {
    const std::optional<unsigned char> high = spi_.Read(0xC1);
    const std::optional<unsigned char> low = spi_.Read(0xC0);
    if (!high || !low) {
        return {};
    }
    return {(static_cast<uint32_t>(*high) << 8) | *low, true};
}

bool GMAX2509::WriteRowWindow(unsigned first_row, unsigned height) {
    return spi_.Write(0x13, static_cast<unsigned char>(first_row & 0xFF)) &&
           spi_.Write(0x14, static_cast<unsigned char>((first_row >> 8) & 0xFF)) &&
           spi_.Write(0x15, static_cast<unsigned char>(height & 0xFF)) &&
           spi_.Write(0x16, static_cast<unsigned char>((height >> 8) & 0xFF));
}

bool GMAX2509::SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) {
    if (width < kMinimumWidth || left + width > kMaxWidth || width % kColumnStep != 0 ||
        left % kColumnStep != 0 || left + width < left) {
        printf("value fail,width is %d,left is %d\n", width, left);
        return false;
    }
    if (GetReadoutDriveMode() != 0) {
        puts("drive mode error");
        return false;
    }
    if (!WriteRowWindow(top + kFirstRow, height)) {
        return false;
    }
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetImageReadoutParam(left, width, 0);
        fpga->SetImageSize(width, height);
        fpga->SetImageFilterSize(static_cast<unsigned short>(width), static_cast<unsigned short>(height));
        fpga->SetExpDelay();
    }
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    return true;
}

bool GMAX2509::SetReadoutDriveModeImpl(ReadoutDriveMode mode) {
    if (mode != 0 && mode != 17) {
        puts("SetDriveMode invalid parameter");
        return false;
    }
    const bool halved_by_default = DefaultDriveMode() == 17;
    if (halved_by_default) {
        SetRoiSize(GetRoiWidth(), GetMaxHeight());
    }
    const unsigned height = GetRoiHeight();
    if (mode == 0) {
        if (!spi_.Write(0x12, halved_by_default ? 1 : 0) || !WriteRowWindow(kFirstRow, height)) {
            return false;
        }
    } else if (!WriteRowWindow(kFirstRow, height) || !spi_.Write(0x12, 1)) {
        return false;
    }
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetImageReadoutParam(0, GetRoiWidth(), mode);
        fpga->SetImageSize(GetRoiWidth(), GetRoiHeight());
        fpga->SetImageFilterSize(static_cast<unsigned short>(GetRoiWidth()),
                                 static_cast<unsigned short>(GetRoiHeight()));
        fpga->SetExpDelay();
        fpga->SetPLDriveMode(mode == 0 ? 0 : SubsamplingPLDriveMode());
    }
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    usleep(100);
    return true;
}

bool GMAX2509::SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) {
    if (direction > 3) {
        puts("SetReverseMode invalid parameter");
        return false;
    }
    const bool horizontal = direction == 2 || direction == 3;
    const bool vertical = direction == 1 || direction == 3;
    if (!Modify(0x01, 0xEF, horizontal ? 0x10 : 0x00) || !Modify(0xDE, 0xBF, vertical ? 0x00 : 0x40)) {
        return false;
    }
    if (direction == 2) {
        return true;  // the row start stays where it is
    }
    return spi_.Write(0x13, vertical ? 24 : kFirstRow) && spi_.Write(0x14, 0);
}

}  // namespace QuorvaneSDK
