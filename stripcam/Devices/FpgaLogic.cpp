#include "stripcam/Devices/FpgaLogic.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Log.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/function/fpga.h"

namespace QuorvaneSDK {
namespace {

constexpr uint32_t kTicksPerMicrosecond = 50;
constexpr uint32_t kReadFailed = 0xFFFFFFFFu;
constexpr uint64_t kReadFailed64 = std::numeric_limits<uint64_t>::max();

constexpr uint32_t FieldMask(unsigned lsb, unsigned width) {
    return (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << lsb;
}

bool FitsWidth(uint64_t value, unsigned width) {
    return width >= 64 || value < (uint64_t{1} << width);
}

bool RefuseOutOfRange(const char* name, uint64_t value) {
    printf("%s value out of range: %llu\n", name, static_cast<unsigned long long>(value));
    return false;
}

}  // namespace

std::optional<uint32_t> MicrosecondsToTicks(uint64_t microseconds) {
    if (microseconds > std::numeric_limits<uint32_t>::max() / kTicksPerMicrosecond) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(microseconds * kTicksPerMicrosecond);
}

FpgaLogic::FpgaLogic() {
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    if (!series) {
        return;  // the device manager builds devices only with a series logic
    }
    const FpgaRegister& reg = series->GetFpgaRegister();
    const uint32_t image = reg.GetImageBaseAddress();
    const uint32_t rebuild = reg.GetRebuildBaseAddress();
    blocks_ =
        Blocks{image + FpgaRegister::kExposureOffset,         image + FpgaRegister::kTriggerOffset,
               image + FpgaRegister::kImageRouteOffset,       image + FpgaRegister::kOutputOffset,
               image + FpgaRegister::kStripRouteOffset,       rebuild + FpgaRegister::kStripMemoryOffset,
               rebuild + FpgaRegister::kStripThresholdOffset, rebuild + FpgaRegister::kCallbackLostOffset,
               rebuild + FpgaRegister::kImageFilterOffset,    rebuild + FpgaRegister::kRebuildOffset,
               rebuild + FpgaRegister::kStripSelectorOffset};
}

// ---- helpers ---------------------------------------------------------------

bool FpgaLogic::SetField(uint32_t block, uint32_t word, unsigned lsb, unsigned width, uint32_t value) {
    const uint32_t mask = FieldMask(lsb, width);
    return fpga::Modify(block, word, ~mask, (value << lsb) & mask);
}

bool FpgaLogic::OrField(uint32_t block, uint32_t word, unsigned lsb, unsigned width, uint32_t value,
                        const char* name) {
    if (!FitsWidth(value, width)) {
        return RefuseOutOfRange(name, value);
    }
    return fpga::Modify(block, word, ~FieldMask(lsb, width), value << lsb);
}

uint32_t FpgaLogic::GetField(uint32_t block, uint32_t word, unsigned lsb, unsigned width) {
    const std::optional<uint32_t> value = fpga::Read(block, word);
    if (!value) {
        return kReadFailed;
    }
    return (*value & FieldMask(lsb, width)) >> lsb;
}

int FpgaLogic::SetFilterField(uint32_t word, unsigned lsb, unsigned width, uint32_t value, const char* name) {
    return OrField(blocks_.image_filter, word, lsb, width, value, name) ? 0 : -1;
}

bool FpgaLogic::Pulse(uint32_t block, uint32_t word, uint32_t bit, uint32_t also_clear) {
    const std::optional<uint32_t> r = fpga::Read(block, word);
    if (!r) {
        return false;
    }
    const bool raised = fpga::Write(block, word, *r | bit);
    usleep(1);
    const bool lowered = fpga::Write(block, word, *r & ~bit & ~also_clear);
    return raised && lowered;
}

bool FpgaLogic::WriteChecked(uint32_t block, uint32_t word, uint32_t value, const char* message) {
    if (!fpga::Write(block, word, value)) {
        puts(message);
        return false;
    }
    return true;
}

bool FpgaLogic::ValidChannel(DigitalOutputChannel channel, const char* message) {
    if (channel > 1) {
        puts(message);
        return false;
    }
    return true;
}

// ---- exposure block --------------------------------------------------------

bool FpgaLogic::SetTRow(uint32_t value) {
    log_trace_function();
    return SetField(blocks_.exposure, 11, 5, 27, value);
}

bool FpgaLogic::SetTGes(uint32_t value) {
    log_trace_function();
    return OrField(blocks_.exposure, 11, 0, 5, value, "SetTGes");
}

bool FpgaLogic25::SetTRow(uint32_t value) {
    log_trace_function();
    return SetField(GetBlocks().exposure, 11, 16, 16, value);
}

bool FpgaLogic25::SetTGes(uint32_t value) {
    log_trace_function();
    return OrField(GetBlocks().exposure, 11, 0, 16, value, "SetTGes");
}

bool FpgaLogic::SetCmosSensorWorkMode(CameraSensorMode mode) {
    log_trace_function();
    return fpga::Write(blocks_.exposure, 0, mode | 2u);
}

bool FpgaLogic::CameraReset() {
    log_trace_function();
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    const bool e2v = sensor && sensor->GetModel() == CmosSensorModel::E2vFlash4k;
    const bool gsprint = sensor && sensor->GetModel() == CmosSensorModel::GSPRINT6502BSI;
    SystemInterface& system = System();
    if (e2v) {
        system.Settle(std::chrono::seconds(5));
    }
    const std::optional<uint32_t> r = fpga::Read(blocks_.exposure, 0);
    if (!r) {
        return false;
    }
    constexpr auto kResetEdge = std::chrono::milliseconds(50);
    bool ok = fpga::Write(blocks_.exposure, 0, *r | 1u);
    system.Settle(kResetEdge);
    if (!gsprint) {
        ok = fpga::Write(blocks_.exposure, 0, *r & ~1u) && ok;
        system.Settle(kResetEdge);
        ok = fpga::Write(blocks_.exposure, 0, (*r & ~1u) | 1u) && ok;
        system.Settle(kResetEdge);
    }
    return ok;
}

bool FpgaLogic::SetExpTime(ExposureIndex index, uint32_t time, float unit) {
    log_trace_function();
    if (index > 4) {
        return RefuseOutOfRange("SetExpTime index", index);
    }
    if (!std::isfinite(unit) || unit <= 0.0f) {
        printf("SetExpTime invalid time unit %f\n", static_cast<double>(unit));
        return false;
    }
    const float units = std::ceil(static_cast<float>(time) / unit);
    if (!std::isfinite(units) || units > 4294967040.0f) {  // largest float below 2^32
        return RefuseOutOfRange("SetExpTime", time);
    }
    {
        std::lock_guard<std::mutex> guard(exposure_time_mutex_);
        exposure_times_[index] = time;
    }
    return fpga::Write(blocks_.exposure, index + 1, static_cast<uint32_t>(units));
}

uint32_t FpgaLogic::GetExpTime(ExposureIndex index) {
    log_trace_function();
    std::lock_guard<std::mutex> guard(exposure_time_mutex_);
    const auto entry = exposure_times_.find(index);
    return entry == exposure_times_.end() ? 0 : entry->second;
}

bool FpgaLogic::SetExposureNum(uint32_t count) {
    log_trace_function();
    if (count < 1 || count > 5) {
        return false;
    }
    return SetField(blocks_.exposure, 6, 0, 3, count);
}

bool FpgaLogic::SetExpNum(uint32_t count) {
    log_trace_function();
    if (count < 1 || count > 5) {
        return false;
    }
    if (collect_mode_ == 0) {
        return fpga::Write(blocks_.exposure, 6, (count & 7u) | 8u);
    }
    return SetField(blocks_.exposure, 6, 0, 3, count);
}

uint32_t FpgaLogic::GetExpNum() {
    log_trace_function();
    return GetField(blocks_.exposure, 6, 0, 3);
}

bool FpgaLogic::SetExposureNumDelta(uint32_t delta) {
    log_trace_function();
    return SetField(blocks_.exposure, 6, 3, 29, delta);
}

bool FpgaLogic::SetExpDelay() {
    log_trace_function();
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    if (!sensor) {
        puts("SetExpDelay no CMOS sensor");
        return false;
    }
    return fpga::Write(blocks_.exposure, 7, sensor->GetCameraDelay());
}

uint32_t FpgaLogic::GetExpDelay() {
    log_trace_function();
    return GetField(blocks_.exposure, 7, 0, 12);
}

uint32_t FpgaLogic::GetXtrigLostSta() {
    log_trace_function();
    return fpga::Read(blocks_.exposure, 8).value_or(kReadFailed);
}

bool FpgaLogic::SetCmosTimingControl(STATE a, STATE b) {
    log_trace_function();
    return fpga::Write(blocks_.exposure, 9, a | (b << 2));
}

bool FpgaLogic::TriggerLostReset() {
    log_trace_function();
    return Pulse(blocks_.exposure, 10, 1u);
}

bool FpgaLogic::SetLaserMode(LaserMode mode) {
    log_trace_function();
    // Bits above the laser mode are written as 0.
    return fpga::Modify(blocks_.exposure, 10, 1u, (mode & 1u) << 1);
}

uint32_t FpgaLogic::GetLaserMode() {
    log_trace_function();
    return GetField(blocks_.exposure, 10, 1, 1);
}

bool FpgaLogic::SetLaserOffsetTime(uint32_t microseconds) {
    log_trace_function();
    const std::optional<uint32_t> ticks = MicrosecondsToTicks(microseconds);
    if (!ticks) {
        return RefuseOutOfRange("SetLaserOffsetTime", microseconds);
    }
    return fpga::Write(blocks_.exposure, 12, *ticks);
}

uint32_t FpgaLogic::GetFPGASeries() {
    log_trace_function();
    return GetField(blocks_.exposure, 15, 16, 16);
}

uint32_t FpgaLogic::GetFPGAVersion() {
    log_trace_function();
    return GetField(blocks_.exposure, 15, 0, 16);
}

int FpgaLogic::SetHDREnable(uint32_t value) {
    if (value > 1) {
        RefuseOutOfRange("SetHDREnable", value);
        return -1;
    }
    return fpga::Modify(blocks_.exposure, 16, ~1u, value) ? 0 : -1;
}

uint32_t FpgaLogic::GetHDREnable() {
    return GetField(blocks_.exposure, 16, 0, 1);
}

int FpgaLogic::SetHDRParam(double r1, double r2, double) {
    uint32_t time = 0;
    {
        std::lock_guard<std::mutex> guard(exposure_time_mutex_);
        time = exposure_times_[0];
    }
    const double ticks = static_cast<double>(time) * kTicksPerMicrosecond;
    const double k1 = std::trunc(ticks * r1);
    const double k2 = std::trunc(ticks * r2);
    // A knee that is no 32-bit tick count has no register value at all.
    if (!std::isfinite(k1) || !std::isfinite(k2) || k1 < 0 || k2 < 0 || k1 >= 4294967296.0 ||
        k2 >= 4294967296.0) {
        printf("SetHDRParam ratios out of range: %f %f\n", r1, r2);
        return -1;
    }
    const uint32_t total = time * kTicksPerMicrosecond;
    const uint32_t knee1 = static_cast<uint32_t>(k1);
    const uint32_t knee2 = static_cast<uint32_t>(k2);
    if (!fpga::Modify(blocks_.exposure, 16, 1u, knee1 << 1)) {
        return -1;
    }
    bool ok = fpga::Write(blocks_.exposure, 17, knee2);
    ok = fpga::Write(blocks_.exposure, 18, total - knee1 - knee2) && ok;
    ok = fpga::Write(blocks_.exposure, 19, 50) && ok;
    ok = fpga::Write(blocks_.exposure, 20, total - 100) && ok;
    return ok ? 0 : -1;
}

uint32_t FpgaLogic::GetCmosMaxDrive() {
    log_trace_function();
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    if (!sensor) {
        return kReadFailed;
    }
    return (sensor->GetMaxWidth() << 16) | sensor->GetMaxHeight();
}

// ---- trigger block ---------------------------------------------------------

bool FpgaLogic::SetCamTriPolarity(uint32_t value) {
    log_trace_function();
    return SetField(blocks_.trigger, 0, 0, 1, value);
}

bool FpgaLogic::SetCamResPolarity(uint32_t value) {
    log_trace_function();
    return SetField(blocks_.trigger, 0, 1, 1, value);
}

bool FpgaLogic::SetLasTriPolarity(uint32_t value) {
    log_trace_function();
    return SetField(blocks_.trigger, 0, 2, 1, value);
}

bool FpgaLogic::SetExtTriPolarity(uint32_t value) {
    log_trace_function();
    return SetField(blocks_.trigger, 0, 3, 1, value);
}

bool FpgaLogic::SetOutPolarity(DigitalOutputChannel channel, uint32_t value) {
    log_trace_function();
    if (!ValidChannel(channel, "SetOutPolarity invalid parameter!")) {
        return false;
    }
    return SetField(blocks_.trigger, 0, 4 + channel, 1, value);
}

uint32_t FpgaLogic::GetPolarity() {
    log_trace_function();
    return GetField(blocks_.trigger, 0, 0, 6);
}

bool FpgaLogic::SetTriMode(TriggerMode mode) {
    log_trace_function();
    return SetField(blocks_.trigger, 1, 0, 2, mode);
}

uint32_t FpgaLogic::GetTriMode() {
    log_trace_function();
    return GetField(blocks_.trigger, 1, 0, 2);
}

bool FpgaLogic::SetDoorControlEn(STATE state) {
    log_trace_function();
    const uint32_t mode = GetTriMode();
    if (mode > 1) {
        puts("SetDoorControlEn TriMode invalid parameter!");
        return false;
    }
    return SetField(blocks_.trigger, 1, 2, 1, state);
}

uint32_t FpgaLogic::GetDoorControlEn() {
    log_trace_function();
    const uint32_t mode = GetTriMode();
    if (mode > 1) {
        puts("GetDoorControlEn TriMode invalid parameter!");
        return kReadFailed;
    }
    return GetField(blocks_.trigger, 1, 2, 1);
}

bool FpgaLogic::ControlSoftwareTrigger() {
    log_trace_function();
    return Pulse(blocks_.trigger, 1, 1u << 3);
}

bool FpgaLogic::SetDelayEn(STATE state) {
    log_trace_function();
    return SetField(blocks_.trigger, 1, 4, 1, state);
}

uint32_t FpgaLogic::GetDelayEn() {
    log_trace_function();
    return GetField(blocks_.trigger, 1, 4, 1);
}

bool FpgaLogic::SetTriDelayStandard(TriggerMode standard) {
    log_trace_function();
    return SetField(blocks_.trigger, 1, 5, 1, standard);
}

uint32_t FpgaLogic::GetTriDelayStandard() {
    log_trace_function();
    return GetField(blocks_.trigger, 1, 5, 1);
}

bool FpgaLogic::SetGlobalControl(STATE state) {
    log_trace_function();
    return SetField(blocks_.trigger, 1, 6, 1, state);
}

uint32_t FpgaLogic::GetGlobalControl() {
    log_trace_function();
    return GetField(blocks_.trigger, 1, 6, 1);
}

bool FpgaLogic::SetTriSpacing(uint32_t spacing) {
    log_trace_function();
    const std::optional<uint32_t> mode = fpga::Read(blocks_.trigger, 1);
    if (!mode) {
        return false;
    }
    if ((*mode & 3u) == 1u) {
        return fpga::Write(blocks_.trigger, 2, spacing);
    }
    const std::optional<uint32_t> ticks = MicrosecondsToTicks(std::max(spacing, 2u));
    if (!ticks) {
        return RefuseOutOfRange("SetTriSpacing", spacing);
    }
    return fpga::Write(blocks_.trigger, 2, *ticks);
}

uint32_t FpgaLogic::GetTriSpacing() {
    log_trace_function();
    return fpga::Read(blocks_.trigger, 2).value_or(kReadFailed);
}

uint64_t FpgaLogic::GetTimerCounter() {
    log_trace_function();
    return fpga::Read64(blocks_.trigger, 3, 4).value_or(kReadFailed64);
}

uint64_t FpgaLogic::GetXtrigStart() {
    log_trace_function();
    return fpga::Read64(blocks_.trigger, 5, 6).value_or(kReadFailed64);
}

uint64_t FpgaLogic::GetEncoderCounter() {
    log_trace_function();
    return fpga::Read64(blocks_.trigger, 7, 8).value_or(kReadFailed64);
}

uint32_t FpgaLogic::GetEncoderFreq() {
    log_trace_function();
    return fpga::Read(blocks_.trigger, 9).value_or(kReadFailed);
}

bool FpgaLogic::SetMasterConctrolID(uint32_t id) {
    log_trace_function();
    // Keeps the master state; bits 5-31 are written as 0.
    return fpga::Modify(blocks_.trigger, 10, 0x10u, id & 0xFu);
}

uint32_t FpgaLogic::GetMasterConctrolID() {
    log_trace_function();
    return GetField(blocks_.trigger, 10, 0, 4);
}

bool FpgaLogic::SetMasterState(STATE state) {
    log_trace_function();
    return fpga::Modify(blocks_.trigger, 10, 0xFu, (state & 1u) << 4);
}

uint32_t FpgaLogic::GetMasterState() {
    log_trace_function();
    return GetField(blocks_.trigger, 10, 4, 1);
}

bool FpgaLogic::LoadImageFilter() {
    // The filter takes its three words on a rising edge of bit 16 of word 13.
    const std::optional<uint32_t> word = fpga::Read(blocks_.trigger, 13);
    if (!word) {
        return false;
    }
    const uint32_t threshold = *word & 0xFFFFu;
    bool ok = fpga::Write(blocks_.trigger, 13, threshold);
    usleep(1000);
    ok = fpga::Write(blocks_.trigger, 13, threshold | 0x10000u) && ok;
    return ok;
}

bool FpgaLogic::SetImageFilterSize(unsigned short width, unsigned short height) {
    if (!WriteChecked(blocks_.trigger, 11, width,
                      "SetImageFilterSize fpga_write_addr IMG_FILTER_WIDTH error") ||
        !WriteChecked(blocks_.trigger, 12, height,
                      "SetImageFilterSize fpga_write_addr IMG_FILTER_HEIGHT error")) {
        return false;
    }
    return LoadImageFilter();
}

bool FpgaLogic::SetImageFilterThrs(unsigned short value) {
    if (!WriteChecked(blocks_.trigger, 13, value,
                      "SetImageFilterThrs fpga_write_addr IMG_FILTER_THRS error")) {
        return false;
    }
    return LoadImageFilter();
}

bool FpgaLogic::IntSignalOper() {
    log_trace_function();
    const bool master_cleared = fpga::Write(blocks_.trigger, 10, 0);
    const bool trigger_cleared = fpga::Write(blocks_.trigger, 1, 0);
    return master_cleared && trigger_cleared;
}

// ---- output block ----------------------------------------------------------

bool FpgaLogic::SetOutWidth(DigitalOutputChannel channel, uint32_t width) {
    log_trace_function();
    if (!ValidChannel(channel, "SetOutWidth invalid parameter!")) {
        return false;
    }
    return SetField(blocks_.output, channel, 0, 21, width);
}

uint32_t FpgaLogic::GetOutWidth(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "GetOutWidth invalid parameter!")) {
        return kReadFailed;
    }
    return GetField(blocks_.output, channel, 0, 21);
}

bool FpgaLogic::SetOutEvent(DigitalOutputChannel channel, DigitalOutputEvent event) {
    log_trace_function();
    if (!ValidChannel(channel, "SetOutEvent invalid parameter!")) {
        return false;
    }
    return SetField(blocks_.output, channel, 21, 2, event);
}

uint32_t FpgaLogic::GetOutEvent(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "GetOutEvent invalid parameter!")) {
        return kReadFailed;
    }
    return GetField(blocks_.output, channel, 21, 2);
}

bool FpgaLogic::SetOutMode(DigitalOutputChannel channel, DigitalOutputMode mode) {
    log_trace_function();
    if (!ValidChannel(channel, "SetOutMode invalid parameter!")) {
        return false;
    }
    return SetField(blocks_.output, channel, 23, 1, mode);
}

uint32_t FpgaLogic::GetOutMode(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "GetOutMode invalid parameter!")) {
        return kReadFailed;
    }
    return GetField(blocks_.output, channel, 23, 1);
}

bool FpgaLogic::SetOutDelayEn(DigitalOutputChannel channel, STATE state) {
    log_trace_function();
    if (!ValidChannel(channel, "SetOutDelayEn invalid parameter!")) {
        return false;
    }
    if (GetOutMode(channel) != 0) {
        puts(channel == 0 ? "SetOut1DelayEn error , mode error!" : "SetOut2DelayEn error , mode error!");
        return false;
    }
    return SetField(blocks_.output, channel, 24, 1, state);
}

uint32_t FpgaLogic::GetOutDelayEn(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "GetOutDelayEn invalid parameter!")) {
        return kReadFailed;
    }
    if (GetOutMode(channel) != 0) {
        puts(channel == 0 ? "GetOut1DelayEn error, mode error!" : "GetOut2DelayEn error , mode error!");
        return kReadFailed;
    }
    return GetField(blocks_.output, channel, 24, 1);
}

bool FpgaLogic::DigitalOutputSWTrigger(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "SWTrigger invalid parameter!")) {
        return false;
    }
    return Pulse(blocks_.output, channel, 1u << 25, 1u << 26);
}

bool FpgaLogic::WRFifo(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "WRFifo invalid parameter!")) {
        return false;
    }
    return Pulse(blocks_.output, channel, 1u << 26);
}

bool FpgaLogic::SetDigitalOutputEnState(DigitalOutputChannel channel, STATE state) {
    log_trace_function();
    if (!ValidChannel(channel, "SetDigitalOutputEnState channel error!")) {
        return false;
    }
    return SetField(blocks_.output, channel, 27, 1, state);
}

uint32_t FpgaLogic::GetDigitalOutputEnState(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "GetDigitalOutputEnState channel error!")) {
        return kReadFailed;
    }
    return GetField(blocks_.output, channel, 27, 1);
}

bool FpgaLogic::SetExtTriDelayStandard(DigitalOutputChannel channel, TriggerMode standard) {
    log_trace_function();
    if (standard > 1) {
        puts("SetExtTriDelayStandard mode error!");
        return false;
    }
    if (channel <= 1) {
        return SetField(blocks_.output, channel, 28, 1, standard);
    }
    if (channel == 2) {
        return SetField(blocks_.output, 10, 1, 1, standard);
    }
    puts("SetExtTriDelayStandard channel error!");
    return false;
}

uint32_t FpgaLogic::GetExtTriDelayStandard(DigitalOutputChannel channel) {
    log_trace_function();
    if (channel <= 1) {
        return GetField(blocks_.output, channel, 28, 1);
    }
    if (channel == 2) {
        return GetField(blocks_.output, 10, 1, 1);
    }
    puts("GetExtTriDelayStandard channel error!");
    return kReadFailed;
}

bool FpgaLogic::SetOutDelay(DigitalOutputChannel channel, uint64_t delay) {
    log_trace_function();
    const uint32_t standard = GetExtTriDelayStandard(channel);
    if (!ValidChannel(channel, "SetOutDelay invalid parameter!") || standard > 1) {
        return false;
    }
    if (standard == 0 && delay > std::numeric_limits<uint64_t>::max() / kTicksPerMicrosecond) {
        return RefuseOutOfRange("SetOutDelay", delay);
    }
    const uint64_t value = standard == 1 ? delay : delay * kTicksPerMicrosecond;
    const uint32_t low_word = channel == 0 ? 2 : 4;
    const bool low = fpga::Write(blocks_.output, low_word, static_cast<uint32_t>(value));
    const bool high = fpga::Write(blocks_.output, low_word + 1, static_cast<uint32_t>(value >> 32));
    return low && high;
}

uint64_t FpgaLogic::GetOutDelay(DigitalOutputChannel channel) {
    log_trace_function();
    if (!ValidChannel(channel, "GetOutDelay invalid parameter!")) {
        return kReadFailed64;
    }
    const uint32_t low_word = channel == 0 ? 2 : 4;
    const std::optional<uint64_t> value = fpga::Read64(blocks_.output, low_word, low_word + 1);
    const uint32_t standard = GetExtTriDelayStandard(channel);
    if (!value || standard > 1) {
        return kReadFailed64;
    }
    return standard == 1 ? *value : *value / kTicksPerMicrosecond;
}

bool FpgaLogic::SetReverseMode(ReverseMode mode) {
    log_trace_function();
    return SetField(blocks_.output, 7, 0, 2, mode);
}

uint32_t FpgaLogic::GetReverseMode() {
    log_trace_function();
    return GetField(blocks_.output, 7, 0, 2);
}

bool FpgaLogic::SetReverseDistance(uint32_t distance) {
    log_trace_function();
    if (GetReverseMode() != 2) {
        puts("SetReverseDistance ReverseMode invalid parameter!");
        return false;
    }
    return SetField(blocks_.output, 7, 2, 10, distance);
}

std::pair<bool, uint32_t> FpgaLogic::GetReverseDistance() {
    log_trace_function();
    if (GetReverseMode() != 2) {
        puts("GetReverseDistance ReverseMode invalid parameter!");
        return {false, 0};
    }
    const uint32_t distance = GetField(blocks_.output, 7, 2, 10);
    return {distance != kReadFailed, distance};
}

bool FpgaLogic::SetTriDelay(uint32_t delay) {
    log_trace_function();
    const uint32_t standard = GetTriDelayStandard();
    if (standard > 1) {
        return false;
    }
    const std::optional<uint32_t> ticks =
        standard == 1 ? std::optional<uint32_t>(delay) : MicrosecondsToTicks(delay);
    if (!ticks) {
        return RefuseOutOfRange("SetTriDelay", delay);
    }
    return fpga::Write(blocks_.output, 8, *ticks);
}

uint32_t FpgaLogic::GetTriDelay() {
    log_trace_function();
    const std::optional<uint32_t> word = fpga::Read(blocks_.output, 8);
    const uint32_t standard = GetTriDelayStandard();
    if (!word || standard > 1) {
        return kReadFailed;
    }
    return standard == 1 ? *word : *word / kTicksPerMicrosecond;
}

bool FpgaLogic::SetExtinWidth(uint32_t value) {
    log_trace_function();
    const uint64_t ticks = static_cast<uint64_t>(value) * 1000 / 20;
    return fpga::Write(blocks_.output, 9, static_cast<uint32_t>(ticks));
}

uint32_t FpgaLogic::GetExtinWidth() {
    log_trace_function();
    return fpga::Read(blocks_.output, 9).value_or(kReadFailed);
}

bool FpgaLogic::DaIrqCtrl(STATE state) {
    log_trace_function();
    if (state > 1) {
        return RefuseOutOfRange("DaIrqCtrl", state);
    }
    return fpga::Modify(blocks_.output, 10, 0xFFFEu, state);
}

bool FpgaLogic::ExternalTriggerIrqCtrl(STATE state) {
    log_trace_function();
    if (state > 1) {
        return RefuseOutOfRange("ExternalTriggerIrqCtrl", state);
    }
    return fpga::Modify(blocks_.output, 10, 0xFFFBu, state << 2);
}

bool FpgaLogic::SetDAOutputDelay(uint32_t delay) {
    log_trace_function();
    const uint32_t standard = GetExtTriDelayStandard(2);
    if (standard > 1) {
        return false;
    }
    const std::optional<uint32_t> ticks =
        standard == 1 ? std::optional<uint32_t>(delay) : MicrosecondsToTicks(delay);
    if (!ticks) {
        return RefuseOutOfRange("SetDAOutputDelay", delay);
    }
    return fpga::Write(blocks_.output, 11, *ticks);
}

uint32_t FpgaLogic::GetDAOutputDelay() {
    log_trace_function();
    const std::optional<uint32_t> word = fpga::Read(blocks_.output, 11);
    const uint32_t standard = GetExtTriDelayStandard(2);
    if (!word || standard > 1) {
        return kReadFailed;
    }
    return standard == 1 ? *word : *word / kTicksPerMicrosecond;
}

uint32_t FpgaLogic::GetOutLostSta(DigitalOutputChannel channel) {
    log_trace_function();
    if (channel > 1) {
        puts("GetOutLostSta invalid parameter!");
        return 0;
    }
    return fpga::Read(blocks_.output, 12 + channel).value_or(kReadFailed);
}

uint32_t FpgaLogic::GetCommVerifyErrorSta() {
    log_trace_function();
    return fpga::Read(blocks_.output, 14).value_or(kReadFailed);
}

uint32_t FpgaLogic::GetExternalTriggerLevel() {
    log_trace_function();
    return GetField(blocks_.output, 15, 0, 1);
}

}  // namespace QuorvaneSDK
