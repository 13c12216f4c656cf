/*
 * Drives the GSPRINT6502BSI sensor over SPI and keeps the FPGA in step with it. The register
 * interface turns each access into a short frame and holds its mutex from open to close. Above it,
 * the driver changes registers either whole or by read-modify-write. Start-up uploads a fixed
 * setting, then enables the stream and power, and sets the line time last. The stored line time
 * feeds the camera delay, the FPGA's TGes and the HDR timing, so it changes only after the sensor
 * has taken the new value. In the window and drive-mode setters, too, the FPGA is updated after
 * the sensor's own registers.
 */
#include "stripcam/Devices/GSPRINT6502BSI.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {
namespace {

constexpr uint32_t kMaxWidth = 2048;
constexpr uint32_t kMaxHeight = 1152;
constexpr unsigned kColumnStep = 32;
// Added to the requested top, so a window starting at row 0 is written as 4.
constexpr unsigned kFirstRow = 4;
// Also the divisor that turns a line time into a factor: 72 / 72 = 1 and 360 / 72 = 5. A new line
// time should be a multiple of it, since the division drops any remainder.
constexpr unsigned short kShortLine = 72;
constexpr unsigned short kLongLine = 360;

// The recommended setting's direct writes as far as they are known, in the
// order of their address groups.
constexpr std::array<std::pair<unsigned short, unsigned char>, 30> kDirectWrites{{
    {0x0000, 0x00}, {0x0003, 0x04}, {0x0080, 0x44}, {0x0081, 0x00}, {0x00A0, 0x01}, {0x00A1, 0x01},
    {0x00A2, 0x01}, {0x00A3, 0x01}, {0x00B2, 0x80}, {0x00B3, 0x04}, {0x0130, 0x80}, {0x0131, 0x04},
    {0x0140, 0x04}, {0x0191, 0x01}, {0x0192, 0x00}, {0x0213, 0x04}, {0x0215, 0x04}, {0x0217, 0x04},
    {0x0219, 0xCC}, {0x021A, 0x00}, {0x021B, 0xCC}, {0x021C, 0x00}, {0x021D, 0xCC}, {0x021E, 0x00},
    {0x040B, 0x11}, {0x080B, 0x11}, {0x1C00, 0x00}, {0x2001, 0x05}, {0x200C, 0xC3}, {0x2400, 0x0E},
}};

// One memory's load. Bit 0 of select is set while the words go in and cleared afterwards, for
// example 0x31 and then 0x30. Each word uses its low 24 bits.
struct Memory {
    unsigned char select;
    std::vector<uint32_t> words;
};

// The four on-chip memories, loaded through the indirect port in this order.
const std::array<Memory, 4>& Memories() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::array<Memory, 4> memories{{
        {0x01,
         {0x000001, 0x000020, 0x000125, 0x000160, 0x0000F0, 0x000140, 0x000044, 0x000030, 0x0000E4, 0x000140,
          0x000021, 0x000004}},
        {0x31,
         {0x000001, 0x0001F3, 0x00040C, 0x000A00, 0x000504, 0x000940, 0x000408, 0x000404, 0x000C00,
          0x000004}},
        {0x21, {0x000001, 0x010B13, 0x004140, 0x004540, 0x004480, 0x004201, 0x004080,
                0x004800, 0x00600A, 0x028000, 0x004010, 0x00E81A, 0x004400, 0x00C400,
                0x004800, 0x015006, 0x030000, 0x004010, 0x005816, 0x000201}},
        {0x11, {0x000004, 0x00000C, 0x00001E, 0x000028, 0x000016, 0x00002C, 0x00002D, 0x000001}},
    }};
    return memories;
}

struct GainRow {
    unsigned char stage;   // 0x00A0 and 0x00A2, bits 0-3
    unsigned char value;   // 0x040B and 0x080B
    unsigned char fine_c;  // 0x200C, bits 0-5
    unsigned char fine_1;  // 0x2001, bits 0-5
};
// Indexed by gain minus one. Row 1 matches what the direct writes above load, so a fresh upload
// leaves the sensor at gain 1.
constexpr std::array<GainRow, 4> kGainRows{{
    {0x1, 0x11, 0x03, 0x05},
    {0x8, 0x32, 0x05, 0x11},
    {0x9, 0x46, 0x05, 0x12},
    {0xC, 0x50, 0x07, 0x14},
}};

std::shared_ptr<CaptureVideoStream> VideoStream() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetVideoStream();
}

}  // namespace

// ---- register interface -------------------------------------------------------

bool GSPRINT6502BSIInterface::OpenDevice() {
    return spi_.Open(path_) && spi_.SetOpt(mode_, lsb_first_, bits_per_word_, max_speed_);
}

void GSPRINT6502BSIInterface::CloseDevice() {
    spi_.Close();
}

// Bit 15 of the address marks a write, so it is cleared here. Reading 0x2501 sends 0x25, 0x01,
// 0x00, and the register value arrives while the third byte is clocked out, hence rx[2].
std::optional<unsigned char> GSPRINT6502BSIInterface::Read(const unsigned short& address) {
    const uint8_t tx[3] = {static_cast<uint8_t>((address >> 8) & 0x7F), static_cast<uint8_t>(address & 0xFF),
                           0};
    uint8_t rx[3] = {};
    std::lock_guard<std::mutex> guard(mutex_);
    const bool ok = OpenDevice() && spi_.DoMsg(tx, rx, 3);
    CloseDevice();
    if (!ok) {
        return std::nullopt;
    }
    return rx[2];
}

bool GSPRINT6502BSIInterface::Write(const unsigned short& address, const unsigned char& value) {
    return BatchWrite(std::vector<RegisterWrite>{{address, value}});
}

// The lock covers the whole list, so no other access gets in between its frames. Writes sent
// before a failure stay in the sensor. An empty list just opens and closes the device.
bool GSPRINT6502BSIInterface::BatchWrite(const std::vector<RegisterWrite>& writes) {
    std::lock_guard<std::mutex> guard(mutex_);
    bool ok = OpenDevice();
    for (size_t i = 0; ok && i < writes.size(); ++i) {
        // With the write bit set, 0x50 for register 0x040B goes out as 0x84, 0x0B, 0x50.
        const uint8_t tx[3] = {static_cast<uint8_t>(0x80 | (writes[i].first >> 8)),
                               static_cast<uint8_t>(writes[i].first & 0xFF), writes[i].second};
        ok = spi_.DoWrite(tx, 3);
    }
    CloseDevice();
    return ok;
}

// The start address is sent once, followed by the data bytes, in contrast to the list form, which
// repeats the address in each frame.
bool GSPRINT6502BSIInterface::BatchWrite(const unsigned short& start,
                                         const std::vector<unsigned char>& data) {
    std::vector<uint8_t> frame{static_cast<uint8_t>(0x80 | (start >> 8)), static_cast<uint8_t>(start & 0xFF)};
    frame.insert(frame.end(), data.begin(), data.end());
    std::lock_guard<std::mutex> guard(mutex_);
    const bool ok = OpenDevice() && spi_.DoWrite(frame.data(), static_cast<uint32_t>(frame.size()));
    CloseDevice();
    return ok;
}

// ---- driver ---------------------------------------------------------------------

GSPRINT6502BSI::GSPRINT6502BSI() : CmosSensor(CmosSensorModel::GSPRINT6502BSI, {kMaxWidth, kMaxHeight}) {
    // The first value is the product of the other two: 2048 * 640 = 1310720.
    SetStripGeometry(1310720, 2048, 640);
}

// `keep` masks the bits that survive, and `bits` should lie outside it, because old bits are ORed
// in. With 0xFF in the register, keep 0xF0 and bits 0x08 give 0xF8.
bool GSPRINT6502BSI::Modify(unsigned short address, unsigned char keep, unsigned char bits) {
    const std::optional<unsigned char> old = spi_.Read(address);
    if (!old) {
        printf("GSPRINT6502BSI read 0x%04X failed\n", address);
        return false;
    }
    return spi_.Write(address, static_cast<unsigned char>((*old & keep) | bits));
}

// Writes a 16-bit value low byte first into two neighbouring registers: 1104 = 0x0450 puts 0x50 at
// `low` and 0x04 at `low` + 1.
bool GSPRINT6502BSI::WritePair(unsigned short low, unsigned value) {
    return spi_.BatchWrite(
        {{low, static_cast<unsigned char>(value & 0xFF)},
         {static_cast<unsigned short>(low + 1), static_cast<unsigned char>((value >> 8) & 0xFF)}});
}

// Full height with the short line gives ((1152 + 4) / 2 + 10) * 1 = 588, and the long line gives
// 588 * 5 = 2940.
uint32_t GSPRINT6502BSI::GetCameraDelay() {
    return ((GetRoiHeight() + 4) / 2 + 10) * (line_time_ / kShortLine);
}

// The drive mode passed in is ignored. FPGA logic is required here, while the setters below skip
// their FPGA part when there is none.
bool GSPRINT6502BSI::RegisterInitialize(ReadoutDriveMode) {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        puts("GSPRINT6502BSI init no FPGA logic");
        return false;
    }
    fpga->SetTGes((line_time_ / kShortLine) * 4u);
    fpga->SetLasTriPolarity(1);
    fpga->SetCamTriPolarity(1);
    fpga->SetTRow(143);
    // The line time must follow the reset, because the upload writes 0x44 and 0x00 to 0x0080 and
    // 0x0081, the registers that hold it.
    if (!Reset() || !SetLineTime(false)) {
        puts("GSPRINT6502BSI init failed");
        return false;
    }
    puts("GSPRINT6502BSI init successful");
    return true;
}

bool GSPRINT6502BSI::Reset() {
    // The order matters: the upload writes 0x0000, 0x2400 and 0x1C00 with their enable bits clear,
    // so enabling stream or power before it would be undone. The first failure skips the remaining
    // steps.
    const bool ok = StreamEn(false) && ConfigUpload() && StreamEn(true) && PmuUpDownCtrl(true);
    InternalSerClkEn(true);
    // Raises the two control values one at a time, the second first, with a pause after each step
    // but the last. It runs even if the register steps failed, and the result reflects those steps
    // alone.
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetCmosTimingControl(0, 0);
        usleep(10000);
        fpga->SetCmosTimingControl(0, 1);
        usleep(2000);
        fpga->SetCmosTimingControl(1, 1);
    }
    return ok;
}

bool GSPRINT6502BSI::StreamEn(bool on) {
    // Bit 0 of 0x0000 and bit 4 of 0x2400 switch together. After the upload's 0x0E, enabling
    // leaves 0x1E in 0x2400. The wait below is taken on failure as well.
    const bool ok = Modify(0x0000, 0xFE, on ? 0x01 : 0x00) && Modify(0x2400, 0xEF, on ? 0x10 : 0x00);
    usleep(10000);
    return ok;
}

bool GSPRINT6502BSI::PmuUpDownCtrl(bool on) {
    const bool ok = Modify(0x1C00, 0xFE, on ? 0x01 : 0x00);
    usleep(100000);
    return ok;
}

bool GSPRINT6502BSI::ConfigUpload() {
    const bool ok = RecommandedRegisterSetting();
    usleep(10000);
    return ok;
}

// Collects everything into one list so that the upload is a single locked operation: 30 direct
// writes, 4 framing writes for each of the 4 memories, and 3 for each of the 50 words, 196 frames
// in all.
bool GSPRINT6502BSI::RecommandedRegisterSetting() {
    std::vector<GSPRINT6502BSIInterface::RegisterWrite> writes(kDirectWrites.begin(), kDirectWrites.end());
    for (const Memory& memory : Memories()) {
        writes.push_back({0x1800, memory.select});
        writes.push_back({0x1801, 0});
        writes.push_back({0x1802, 0});
        // No index is sent with a word after the two zero writes above, so the words must keep
        // their order. 0x010B13 goes out as 0x01, 0x0B, 0x13.
        for (uint32_t word : memory.words) {
            writes.push_back({0x1812, static_cast<unsigned char>((word >> 16) & 0xFF)});
            writes.push_back({0x1811, static_cast<unsigned char>((word >> 8) & 0xFF)});
            writes.push_back({0x1810, static_cast<unsigned char>(word & 0xFF)});
        }
        writes.push_back({0x1800, static_cast<unsigned char>(memory.select & 0xFE)});
    }
    return spi_.BatchWrite(writes);
}

bool GSPRINT6502BSI::SetLineTime(bool short_line) {
    log_debug(" -------------- %d ", short_line ? 1 : 0);
    const unsigned short line = short_line ? kShortLine : kLongLine;
    spi_.Read(0x0080);  // read before the write, as the sensor expects; the value is not used
    // 360 = 0x0168 is split into 0x68 and, in the low six bits of 0x0081, 0x01. The short 72 =
    // 0x48 fits in the first register, so those bits become 0.
    if (!spi_.Write(0x0080, static_cast<unsigned char>(line & 0xFF)) ||
        !Modify(0x0081, 0xC0, short_line ? 0x00 : 0x01)) {
        return false;
    }
    line_time_ = line;
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetTGes((line / kShortLine) * 4u);
    }
    return true;
}

// The timing comes from the line time at the moment of the call, and SetLineTime does not refresh
// it. When both change, set the line time first.
bool GSPRINT6502BSI::SetHdr(bool on) {
    if (!Modify(0x0003, 0xFC, on ? 0x01 : 0x00)) {
        return false;
    }
    const unsigned line = line_time_;
    // The pair holds line * 4, low byte first; line >> 6 equals (line * 4) >> 8. For 360 this is
    // 1440 = 0x05A0, so 0xA0 and 5. Switching off restores the uploaded values.
    const unsigned char pair_low = on ? static_cast<unsigned char>((line * 4) & 0xFF) : 0xCC;
    const unsigned char pair_high = on ? static_cast<unsigned char>(line >> 6) : 0x00;
    const unsigned char step = on ? 6 : 4;
    return spi_.BatchWrite({{0x0191, static_cast<unsigned char>(on ? 3 : 1)},
                            {0x0192, static_cast<unsigned char>(on ? 20 : 0)},
                            {0x0213, step},
                            {0x0215, step},
                            {0x0217, step},
                            {0x0219, pair_low},
                            {0x021A, pair_high},
                            {0x021B, pair_low},
                            {0x021C, pair_high},
                            {0x021D, pair_low},
                            {0x021E, pair_high}});
}

bool GSPRINT6502BSI::SetGain(unsigned gain) {
    // Gain 0 counts as 1 and anything above 4 as 4, so `row` - 1 stays within the table.
    const uint32_t row = gain == 0 ? 1 : std::min(gain, 4u);
    const GainRow& values = kGainRows[row - 1];
    const bool ok = Modify(0x00A0, 0xF0, values.stage) && Modify(0x00A2, 0xF0, values.stage) &&
                    spi_.Write(0x040B, values.value) && spi_.Write(0x080B, values.value) &&
                    Modify(0x200C, 0xC0, values.fine_c) && Modify(0x2001, 0xC0, values.fine_1);
    // Remembered after all six writes succeed, so a failed change keeps the previous index.
    if (ok) {
        gain_index_ = row;
    }
    return ok;
}

// Both bytes must be read for a valid result: 0x12 high and 0x34 low give 0x1234.
CmosSensor::TemperatureReading GSPRINT6502BSI::GetSensorTemp() {
    const std::optional<unsigned char> high = spi_.Read(0x2501);
    const std::optional<unsigned char> low = spi_.Read(0x2500);
    if (!high || !low) {
        return {};
    }
    return {(static_cast<uint32_t>(*high) << 8) | *low, true};
}

bool GSPRINT6502BSI::SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) {
    log_debug("ROI left, top, width, height: %d, %d, %d, %d ", left, top, width, height);
    // The rows are not checked: the registers take them as given.
    if (uint64_t{left} + width > kMaxWidth || height % 2 != 0 || left % kColumnStep != 0 ||
        width % kColumnStep != 0) {
        log_error("ROI Limit: left, top, width, height: %d, %d, %d, %d ", left, top, width, height);
        return false;
    }
    if (GetReadoutDriveMode() != 0) {
        log_error("ROI read_out_drive_mode error");
        return false;
    }
    log_debug("ROI OK");
    // The height goes into two register pairs, 0x0130 and 0x00B2, which must agree.
    if (!WritePair(0x0130, height) || !WritePair(0x0140, top + kFirstRow) || !WritePair(0x00B2, height)) {
        return false;
    }
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetImageReadoutParam(left, width, 0);
        fpga->SetImageSize(width, height);
        fpga->SetImageFilterSize(static_cast<unsigned short>(width), static_cast<unsigned short>(height));
        fpga->SetStripSelectorImgWidth(static_cast<unsigned short>(width));
        fpga->SetISPHeight(height);
        fpga->SetExpDelay();
    }
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    return true;
}

bool GSPRINT6502BSI::SetReadoutDriveModeImpl(ReadoutDriveMode mode) {
    if (mode != 0 && mode != 17) {
        puts("SetDriveMode invalid parameter");
        return false;
    }
    // Mode 17 sets its bits in three registers and mode 0 clears the same ones, so switching back
    // needs no upload.
    const bool halved = mode == 17;
    if (!Modify(0x0110, 0xFE, halved ? 0x01 : 0x00) || !spi_.Write(0x0111, halved ? 1 : 0) ||
        !Modify(0x0196, 0xFC, halved ? 0x03 : 0x00)) {
        return false;
    }
    // In mode 17 the window is refused (logged) and stays as it was.
    SetROIImpl(0, 0, GetRoiWidth(), GetRoiHeight());
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetPLDriveMode(mode);
    }
    return true;
}

bool GSPRINT6502BSI::ResetAndInitialize() {
    // An upload puts the gain registers back to row 1, so the last gain that was fully applied is
    // handed over here.
    const bool ok = ResetAndReapplySettings(gain_index_);
    if (!ok) {
        puts("GSPRINT6502BSI::ResetAndInitialize() error.");
    }
    return ok;
}

}  // namespace QuorvaneSDK
