// The FPGA's stream routes, strip extraction, image pipeline and rebuild
// blocks: the second half of FpgaLogic.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/function/fpga.h"

namespace QuorvaneSDK {
namespace {

// The uint32_t getters return this when a read fails. A register that really holds all ones looks
// the same, so code that must tell the two apart needs the optional returned by fpga::Read.
constexpr uint32_t kReadFailed = 0xFFFFFFFFu;
// Written to every route word that is not in use. A used word gets 0 or 1 instead, and word 0 of
// the block takes kRouteCommit once the route words are in place.
constexpr uint32_t kRouteOff = 0x80000000u;
constexpr uint32_t kRouteCommit = 2;
constexpr uint32_t kFirstRouteWord = 16;
constexpr uint32_t kLastRouteWord = 31;

// Record values 0 to 18 go to the word of the same number, but 19 and 20 go to words 28 and 29,
// because words 19 to 27 belong to the range, offset, drive, sampling and memory setters below.
struct RebuildField {
    uint32_t word;
    unsigned width;  // two's-complement field width
};

// Value i of the rebuild record goes to word kRebuildFields[i].word.
constexpr std::array<RebuildField, 21> kRebuildFields{{
    {0, 23},  {1, 23},  {2, 23},  {3, 23},  {4, 23},  {5, 23},  {6, 23},
    {7, 23},  {8, 23},  {9, 29},  {10, 29}, {11, 26}, {12, 29}, {13, 29},
    {14, 26}, {15, 29}, {16, 29}, {17, 26}, {18, 18}, {28, 18}, {29, 18},
}};

// Non-negative values keep width - 1 bits, negative ones width bits, so a
// negative value keeps its sign bit within the field.
uint32_t SignedFieldBits(int32_t value, unsigned width) {
    // With width 23, -1 becomes 0x7FFFFF, while the positive 0x400000 is cut by the 22-bit mask to
    // 0 and cannot be mistaken for a negative number. The width must stay between 1 and 31, since
    // shifting by 32 is undefined.
    const uint32_t mask = value < 0 ? (1u << width) - 1u : (1u << (width - 1)) - 1u;
    return static_cast<uint32_t>(value) & mask;
}

// SetPLDriveMode puts this code in word 21 from bit 25 up. Modes other than 1, 16 and 17 share
// code 0.
uint32_t PLDriveCode(ReadoutDriveMode mode) {
    switch (mode) {
        case 1:
            return 1;
        case 16:
            return 2;
        case 17:
            return 3;
        default:
            return 0;
    }
}

// Reads 21 consecutive values without a bound of its own, so the caller must pass a complete
// record.
void PrintRebuildRecord(const int32_t* values) {
    std::string line = "SetStripRebuildValue";
    for (size_t i = 0; i < kRebuildFields.size(); ++i) {
        line += ' ' + std::to_string(values[i]);
    }
    printf("%s\n", line.c_str());
}

// Without a sensor the result is empty, and an empty optional compares unequal to every model. The
// width conversions then take their unscaled branch.
std::optional<CmosSensorModel> CurrentSensorModel() {
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    if (!sensor) {
        return std::nullopt;
    }
    return sensor->GetModel();
}

}  // namespace

// ---- acquisition mode ------------------------------------------------------

bool FpgaLogic::EnableCollectModeSignal() {
    log_trace_function();
    const uint32_t image_route = blocks_.image_route;
    const uint32_t strip_route = blocks_.strip_route;
    // The image routes are written and committed before the strip routes are touched. Any failure
    // returns at once, with the earlier writes left in place and collect_mode_ unchanged.
    for (uint32_t word = kFirstRouteWord; word <= kLastRouteWord; ++word) {
        // Word 17 is the one image route left on, the same state SetCollectMode(1) gives words 16
        // and 17.
        const uint32_t route = word == kFirstRouteWord + 1 ? 0 : kRouteOff;
        if (!WriteChecked(image_route, word, route, "SetEnableSignal error")) {
            return false;
        }
    }
    if (!WriteChecked(blocks_.image_filter, 0, 1, "SetCollectMode error") ||
        !WriteChecked(image_route, 0, kRouteCommit, "SetEnableSignal error") ||
        !WriteChecked(strip_route, kFirstRouteWord, 1, "SetCollectMode error")) {
        return false;
    }
    for (uint32_t word = kFirstRouteWord + 1; word <= kLastRouteWord; ++word) {
        if (!WriteChecked(strip_route, word, kRouteOff, "SetEnableSignal error")) {
            return false;
        }
    }
    if (!WriteChecked(strip_route, 0, kRouteCommit, "SetEnableSignal error")) {
        return false;
    }
    // Recorded last, after both blocks have accepted their commit. Unlike SetCollectMode, this
    // path leaves the exposure-number delta as it is.
    collect_mode_ = 1;
    return true;
}

bool FpgaLogic::SetCollectMode(CollectMode mode) {
    log_trace_function();
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();  // held for the switch, as the drivers expect
    // Checked before the first register write, because the mode itself is written to the filter
    // and strip route words.
    if (mode > 1) {
        puts("SetCollectMode error mode error");
        return false;
    }
    const bool strip = mode == 1;
    const uint32_t image_route = blocks_.image_route;
    // Image words 16 and 17 swap roles: image mode gives 0 and kRouteOff, strip mode gives
    // kRouteOff and 0. The new routes are committed further down, after the exposure word has been
    // updated.
    if (!WriteChecked(image_route, 16, strip ? kRouteOff : 0, "SetCollectMode error") ||
        !WriteChecked(image_route, 17, strip ? 0 : kRouteOff, "SetCollectMode error") ||
        !WriteChecked(blocks_.image_filter, 0, mode, "SetCollectMode error") ||
        !WriteChecked(blocks_.strip_route, 16, mode, "SetCollectMode error")) {
        return false;
    }
    // The low three bits of this word hold the exposure count, which must survive the switch. A
    // failed read ends the call, so its error value cannot become the base of the write.
    const std::optional<uint32_t> exposure_count = fpga::Read(blocks_.exposure, 6);
    if (!exposure_count) {
        puts("SetCollectMode error");
        return false;
    }
    // Exposure-number delta 6000 for strips, 1 for images.
    const uint32_t delta_bits = strip ? 0xBB80u : 0x8u;
    // The delta starts at bit 3: 6000 << 3 is 0xBB80 and 1 << 3 is 0x8. With a count of 3 the word
    // becomes 0xBB83 for strips and 0xB for images; everything above bit 2 is replaced.
    if (!WriteChecked(blocks_.exposure, 6, (*exposure_count & 7u) | delta_bits, "SetCollectMode error")) {
        return false;
    }
    collect_mode_ = mode;
    if (!WriteChecked(image_route, 0, kRouteCommit, "SetCollectMode error") ||
        !WriteChecked(blocks_.strip_route, 0, kRouteCommit, "SetEnableSignal error")) {
        return false;
    }
    // Callers get control back at least a millisecond after the commits. A failed switch returns
    // without this wait.
    usleep(1000);
    return true;
}

// Writes just the filter's mode word. The routes, the exposure delta and the value GetCollectMode
// returns stay as they were, and the mode is not range-checked.
bool FpgaLogic::SetCollectMode2(CollectMode mode) {
    return fpga::Write(blocks_.image_filter, 0, mode);
}

uint64_t FpgaLogic::GetStripDelay() {
    log_trace_function();
    const std::optional<uint32_t> word = fpga::Read(blocks_.image_route, 2);
    if (!word) {
        puts("GetStripDelay error");
        return 0;
    }
    return static_cast<uint64_t>(*word) << 32;
}

// ---- strip extraction ------------------------------------------------------

bool FpgaLogic::SetRisThresholdValue(uint32_t value) {
    log_trace_function();
    return WriteChecked(blocks_.strip_threshold, 0, std::min(value, 255u), "SetRisThresholdValue error");
}

uint32_t FpgaLogic::GetRisThresholdValue() {
    log_trace_function();
    return fpga::Read(blocks_.strip_threshold, 0).value_or(kReadFailed);
}

// Clamped into 1 to 128 without a message, so 0 is stored as 1. The limit in word 2 is not
// consulted.
bool FpgaLogic::SetStripWidthMin(uint32_t value) {
    log_trace_function();
    return WriteChecked(blocks_.strip_threshold, 1, std::clamp(value, 1u, 128u), "SetStripWidthMin error");
}

uint32_t FpgaLogic::GetStripWidthMin() {
    log_trace_function();
    return fpga::Read(blocks_.strip_threshold, 1).value_or(kReadFailed);
}

bool FpgaLogic::SetStripWidthMax(uint32_t value) {
    log_trace_function();
    return WriteChecked(blocks_.strip_threshold, 2, std::clamp(value, 1u, 128u), "SetStripWidthMax error");
}

uint32_t FpgaLogic::GetStripWidthMax() {
    log_trace_function();
    return fpga::Read(blocks_.strip_threshold, 2).value_or(kReadFailed);
}

// For the GMAX2509, each 28 pixels of width count as 32 in the register. A width of 2800 gives 100
// * 32 = 3200; 2810 gives 3200 too, because the division drops the remainder.
uint32_t FpgaLogic::StripImageWidthFor(uint32_t width) {
    return CurrentSensorModel() == CmosSensorModel::GMAX2509 ? (width / 28) * 32 : width;
}

// Converts pixels to the readout step of the sensor: 28, 64 or 32 pixels. A width of 4096 becomes
// 64 on the E2vFlash4k and 128 on the GSPRINT6502BSI. Other models give 0, and so does a missing
// sensor, which is treated as an IMX273.
uint32_t FpgaLogic::ReadoutUnits(uint32_t value) {
    switch (CurrentSensorModel().value_or(CmosSensorModel::IMX273)) {
        case CmosSensorModel::GMAX2509:
            return value / 28;
        case CmosSensorModel::E2vFlash4k:
            return value >> 6;
        case CmosSensorModel::GSPRINT6502BSI:
            return value >> 5;
        default:
            return 0;
    }
}

// The height is written only after the width has been accepted, so a failure on the second write
// leaves the new width beside the old height.
bool FpgaLogic::SetImageSize(uint32_t width, uint32_t height) {
    log_trace_function();
    return WriteChecked(blocks_.strip_threshold, 3, StripImageWidthFor(width),
                        "SetImageSize fpga_write_addr STRIP_IMAGE_WIDTH error") &&
           WriteChecked(blocks_.strip_threshold, 4, height,
                        "SetImageSize fpga_write_addr STRIP_IMAGE_HEIGHT error");
}

uint32_t FpgaLogic::GetImageWidth() {
    log_trace_function();
    const std::optional<uint32_t> word = fpga::Read(blocks_.strip_threshold, 3);
    // Returned before the conversion below, which would scale the error value into an
    // ordinary-looking width.
    if (!word) {
        return kReadFailed;
    }
    // Undoes StripImageWidthFor: 3200 reads back as 2800. A width that was not a multiple of 28
    // comes back rounded down.
    return CurrentSensorModel() == CmosSensorModel::GMAX2509 ? (*word / 32) * 28 : *word;
}

uint32_t FpgaLogic::GetImageHeight() {
    log_trace_function();
    return fpga::Read(blocks_.strip_threshold, 4).value_or(kReadFailed);
}

// A negative threshold is stored as its 32-bit two's complement, so -1 becomes 0xFFFFFFFF.
bool FpgaLogic::SetBaseThreshold(int value) {
    return WriteChecked(blocks_.strip_threshold, 5, static_cast<uint32_t>(value),
                        "SetBaseThreshold fpga_write_addr BASE_THRESHOLD error");
}

// The width goes in as given, without the 28-to-32 scaling SetImageSize applies.
bool FpgaLogic::SetStripSelectorImgWidth(unsigned short width) {
    log_trace_function();
    return WriteChecked(blocks_.strip_selector, 4, width,
                        "SetStripSelectorImgWidth fpga_write_addr STRIP_SELECTOR_IMAGE_WIDTH error");
}

bool FpgaLogic::SetStripDataMode(StripSelectMode mode) {
    log_trace_function();
    return fpga::Write(blocks_.image_filter, 1, mode);
}

uint32_t FpgaLogic::GetStripDataMode() {
    log_trace_function();
    return ReadStripDataMode().value_or(kReadFailed);
}

// The form to use when failure matters: an empty result cannot be confused with a register value,
// as kReadFailed in GetStripDataMode can.
std::optional<uint32_t> FpgaLogic::ReadStripDataMode() {
    return fpga::Read(blocks_.image_filter, 1);
}

uint32_t FpgaLogic::GetCallbackLostNum() {
    log_trace_function();
    return fpga::Read(blocks_.callback_lost, 3).value_or(kReadFailed);
}

// Raises and lowers word 2 to clear the count in word 3. The lowering write is attempted even if
// the raising one failed, so the reset is not left high on purpose; either failure gives -1.
int FpgaLogic::ResetCallbackLostNum() {
    log_trace_function();
    const bool raised = fpga::Write(blocks_.callback_lost, 2, 1);
    usleep(1);
    const bool lowered = fpga::Write(blocks_.callback_lost, 2, 0);
    usleep(1);
    return raised && lowered ? 0 : -1;
}

// ---- image pipeline --------------------------------------------------------

bool FpgaLogic::ResetFrameID() {
    log_trace_function();
    const bool raised = fpga::Write(blocks_.image_filter, 2, 1);
    usleep(1);
    const bool lowered = fpga::Write(blocks_.image_filter, 2, 0);
    usleep(1);
    return raised && lowered;
}

// All three writes are attempted and the results combined afterwards, so false can mean a partly
// updated setup. Mode 17 puts 2 in the low two bits of word 5, any other mode puts 1.
bool FpgaLogic::SetImageReadoutParam(uint32_t start, uint32_t width, ReadoutDriveMode mode) {
    log_trace_function();
    const bool start_written = fpga::Write(blocks_.image_filter, 3, ReadoutUnits(start));
    // Replaces the whole of word 4, including bits 8 to 31 where SetISPHeight keeps its value. The
    // height therefore has to be set after the readout parameters.
    const bool width_written = fpga::Write(blocks_.image_filter, 4, ReadoutUnits(width));
    // Keeps the binning, hot-pixel and flipping bits; bits 8-31 are written as 0.
    const bool mode_written = fpga::Modify(blocks_.image_filter, 5, 0xFCu, mode == 17 ? 2u : 1u);
    return start_written && width_written && mode_written;
}

// Shares word 4 with the readout width, whose low byte is kept: 0x123 over 0xAB gives 0x123AB.
// Only the low 24 bits of the height are used.
int FpgaLogic::SetISPHeight(uint32_t height) {
    return SetField(blocks_.image_filter, 4, 8, 24, height) ? 0 : -1;
}

// The readout-mode word keeps only its low byte: bits 8-31 are written as 0.
int FpgaLogic::SetReadoutModeBit(unsigned bit, uint32_t value, const char* name) {
    // A larger value would shift into the next flag; 2 at bit 2 would set bit 3.
    if (value > 1) {
        printf("%s value out of range: %u\n", name, value);
        return -1;
    }
    // With bit 2 and value 1, the word 0xFFFFFF01 is masked by 0xFB to 0x01 and ends as 0x05.
    return fpga::Modify(blocks_.image_filter, 5, 0xFFu & ~(1u << bit), value << bit) ? 0 : -1;
}

int FpgaLogic::SetBinEnable(uint32_t value) {
    return SetReadoutModeBit(2, value, "SetBinEnable");
}

int FpgaLogic::SetHotpixelEnable(uint32_t value) {
    return SetReadoutModeBit(3, value, "SetHotpixelEnable");
}

int FpgaLogic::SetImgFlippingEnable(uint32_t value) {
    return SetReadoutModeBit(4, value, "SetImgFlippingEnable");
}

int FpgaLogic::SetObOffset(uint32_t value) {
    return fpga::Write(blocks_.image_filter, 6, value) ? 0 : -1;
}

// Takes the low byte of word 7 and keeps bits 8 to 15, where SetBriThresMin starts. Bits 16 to 31
// are written as 0, so 0x00FF1200 with 0xAB becomes 0x12AB.
int FpgaLogic::SetBriThresMax(uint32_t value) {
    if (value > 0xFF) {
        printf("SetBriThresMax value out of range: %u\n", value);
        return -1;
    }
    return fpga::Modify(blocks_.image_filter, 7, 0xFF00u, value) ? 0 : -1;
}

int FpgaLogic::SetBriThresMin(uint32_t value) {
    return SetField(blocks_.image_filter, 7, 8, 24, value) ? 0 : -1;
}

// Word 8 is shared by five setters: enable in bit 0, maximum in bits 1 to 8, minimum in 9 to 16,
// number in 17 to 20 and gain in 21 to 23. A new field must not overlap these.
int FpgaLogic::SetEnhanceEnable(uint32_t value) {
    return SetFilterField(8, 0, 1, value, "SetEnhanceEnable");
}

int FpgaLogic::SetEnhanceThresMax(uint32_t value) {
    return SetFilterField(8, 1, 8, value, "SetEnhanceThresMax");
}

int FpgaLogic::SetEnhanceThresMin(uint32_t value) {
    return SetFilterField(8, 9, 8, value, "SetEnhanceThresMin");
}

int FpgaLogic::SetEnhanceThresNum(uint32_t value) {
    return SetFilterField(8, 17, 4, value, "SetEnhanceThresNum");
}

int FpgaLogic::SetEnhanceGain(uint32_t value) {
    return SetFilterField(8, 21, 3, value, "SetEnhanceGain");
}

int FpgaLogic::SetMedianFilterEnable(uint32_t value) {
    return SetFilterField(9, 0, 1, value, "SetMedianFilterEnable");
}

// Word 10 follows the layout of word 8 up to bit 20; the strategy then takes two bits, 21 and 22,
// so 3 is its largest value.
int FpgaLogic::SetErosionFilterEnable(uint32_t value) {
    return SetFilterField(10, 0, 1, value, "SetErosionFilterEnable");
}

int FpgaLogic::SetErosionThresMax(uint32_t value) {
    return SetFilterField(10, 1, 8, value, "SetErosionThresMax");
}

int FpgaLogic::SetErosionThresMin(uint32_t value) {
    return SetFilterField(10, 9, 8, value, "SetErosionThresMin");
}

int FpgaLogic::SetErosionThresNum(uint32_t value) {
    return SetFilterField(10, 17, 4, value, "SetErosionThresNum");
}

int FpgaLogic::SetErosionFilterStrategy(uint32_t value) {
    return SetFilterField(10, 21, 2, value, "SetErosionFilterStrategy");
}

int FpgaLogic::SetFpgaContinuous(uint32_t value) {
    return fpga::Write(blocks_.image_filter, 11, value) ? 0 : -1;
}

// ---- rebuild and strip memory ----------------------------------------------

bool FpgaLogic::SetStripRebuildValue(void* record) {
    log_trace_function();
    if (record == nullptr) {
        puts("SetStripRebuildValue null record");
        return false;
    }
    int32_t* values = static_cast<int32_t*>(record);
    PrintRebuildRecord(values);
    bool ok = true;
    for (size_t i = 0; i < kRebuildFields.size(); ++i) {
        const uint32_t bits = SignedFieldBits(values[i], kRebuildFields[i].width);
        // The caller sees the masked bits: -1 in value 0 comes back as 8388607. Refill the record
        // before another call, because that number would now count as positive and lose its top
        // bit.
        values[i] = static_cast<int32_t>(bits);
        // The write stands before ok so that it runs even after an earlier failure; the other way
        // round, && would skip the remaining words.
        ok = fpga::Write(blocks_.rebuild, kRebuildFields[i].word, bits) && ok;
    }
    PrintRebuildRecord(values);
    return ok;
}

// Each limit keeps its low 26 bits, so 0x4000001 is stored as 1. The upper limit is written even
// when the lower one fails.
bool FpgaLogic::SetMeasuringRange(uint32_t lower, uint32_t upper) {
    log_trace_function();
    constexpr uint32_t kRangeBits = 0x3FFFFFFu;
    const bool low = fpga::Write(blocks_.rebuild, 19, lower & kRangeBits);
    const bool high = fpga::Write(blocks_.rebuild, 20, upper & kRangeBits);
    return low && high;
}

// Word 21 holds x in bits 0 to 11, y in bits 12 to 24 and the drive code above them. Offsets 0x234
// and 0x345 give 0x345234 below the code.
bool FpgaLogic::SetRoiOffset(uint32_t x, uint32_t y) {
    log_trace_function();
    // The high bits of both offsets are dropped; the PL drive code is kept.
    return fpga::Modify(blocks_.rebuild, 21, 0xFE000000u, (x & 0xFFFu) | ((y << 12) & 0x1FFF000u));
}

// Code 2 for mode 16 turns 0x01234567 into 0x05234567. After a switch to mode 17 the offset has to
// be set again with SetRoiOffset.
bool FpgaLogic::SetPLDriveMode(ReadoutDriveMode mode) {
    log_trace_function();
    // Mode 17 also clears the ROI offset.
    const uint32_t keep = mode == 17 ? 0u : 0x1FFFFFFu;
    return fpga::Modify(blocks_.rebuild, 21, keep, PLDriveCode(mode) << 25);
}

// Word 25 is skipped because SetStripWriteMemMode owns it. The chain stops at the first failure
// and leaves the words already written.
bool FpgaLogic::SetSampleLightLineParam(int start_x, int step_x, int count_x, int step2, int count2) {
    log_trace_function();
    const uint32_t rebuild = blocks_.rebuild;
    return WriteChecked(rebuild, 22, static_cast<uint32_t>(start_x),
                        "SetSampleLightLineParam fpga_write_addr RECONSTRUCTION_START_X error") &&
           WriteChecked(rebuild, 23, static_cast<uint32_t>(step_x),
                        "SetSampleLightLineParam fpga_write_addr RECONSTRUCTION_STEP_X error") &&
           WriteChecked(rebuild, 24, static_cast<uint32_t>(count_x),
                        "SetSampleLightLineParam fpga_write_addr RECONSTRUCTION_CNT_X error") &&
           WriteChecked(rebuild, 26, static_cast<uint32_t>(step2),
                        "SetSampleLightLineParam fpga_write_addr RECONSTRUCTION_STEP_X error") &&
           WriteChecked(rebuild, 27, static_cast<uint32_t>(count2),
                        "SetSampleLightLineParam fpga_write_addr RECONSTRUCTION_CNT_X error");
}

// The strip memory and rebuild blocks each hold a copy of the mode. If the first write fails, the
// second is not tried.
bool FpgaLogic::SetStripWriteMemMode(SampleStrategy mode) {
    log_trace_function();
    const char* message = "SetStripWriteMemMode fpga_write_addr STRIP_WRIMEM_STRATEGY_WIDTH error";
    return WriteChecked(blocks_.strip_memory, 16, mode, message) &&
           WriteChecked(blocks_.rebuild, 25, mode, message);
}

// The continuous flag outranks the intensity flag: both set gives 2, intensity alone 1, neither 0.
// Both writes are attempted so the two blocks get the same code where possible.
int FpgaLogic::WriteIntensityCode() {
    const uint32_t code = continuous_flag_ ? 2 : (intensity_flag_ ? 1 : 0);
    const bool memory = fpga::Write(blocks_.strip_memory, 18, code);
    const bool rebuild = fpga::Write(blocks_.rebuild, 30, code);
    return memory && rebuild ? 0 : -1;
}

int FpgaLogic::SetBrFlag(uint32_t value) {
    log_trace_function();
    // The flag is stored even while the continuous flag hides it, so clearing that one later
    // brings back code 1. It also stays stored if the register writes fail.
    intensity_flag_ = value != 0;
    return WriteIntensityCode();
}

int FpgaLogic::SetContinuousFlag(uint32_t value) {
    log_trace_function();
    continuous_flag_ = value != 0;
    return WriteIntensityCode();
}

}  // namespace QuorvaneSDK
