/*
 * Drives the sensor over SPI: E2vSpiInterface forms the single messages, and E2vFlash4k builds
 * start-up, region, gain, exposure and sensing mode from them. Registers lie on pages, and the
 * selected page stays in force between messages; single writes count on page 0, so the batch
 * helpers go back to it. Start-up sets clocks, loads registers and control memories, applies the
 * final configuration and training, then sets the FPGA's timing. hdr_sensing_ selects between two
 * sets of values, and SetSensingMode repeats the loads after changing it. Changes of geometry and
 * blanking are passed on to the FPGA logic.
 */
#include "stripcam/Devices/E2vFlash4k.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {
namespace {

constexpr uint32_t kMaxWidth = 4096;
constexpr uint32_t kMaxHeight = 1080;
// These polls do not sleep, so the limit counts SPI reads and not time.
constexpr int kStatusReads = 10000;  // update polls read back to back
constexpr int kStatusPolls = 1000;   // start-up polls wait 1 ms between reads
constexpr unsigned char kSequencerPage = 11;

using Addresses = std::vector<unsigned short>;
using Values = std::map<unsigned short, unsigned short>;

// Both ends of a range are included: {0x03D, 0x040} gives four addresses. The counter is wider
// than an address, so the loop would also end for a range that reaches 0xFFFF.
Addresses Ranges(std::initializer_list<std::pair<unsigned short, unsigned short>> ranges) {
    Addresses addresses;
    for (const auto& [first, last] : ranges) {
        for (unsigned a = first; a <= last; ++a) {
            addresses.push_back(static_cast<unsigned short>(a));
        }
    }
    return addresses;
}

// The register set's addresses per page, in writing order.
const Addresses& Page0Addresses() {
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid.
    static const Addresses addresses = Ranges(
        {{0x020, 0x035}, {0x03D, 0x040}, {0x05F, 0x060}, {0x074, 0x08A}, {0x097, 0x098}, {0x09A, 0x0A6},
         {0x0A8, 0x0A9}, {0x0AC, 0x0BF}, {0x120, 0x120}, {0x122, 0x12F}, {0x135, 0x135}, {0x14F, 0x152},
         {0x160, 0x163}, {0x180, 0x183}, {0x190, 0x198}, {0x1B0, 0x1D7}, {0x1D9, 0x1D9}, {0x1E0, 0x1ED},
         {0x201, 0x24D}, {0x340, 0x38B}, {0x3A0, 0x3A7}});
    return addresses;
}

const Addresses& Page1Addresses() {
    static const Addresses addresses = Ranges(
        {{0x038, 0x038}, {0x050, 0x054}, {0x121, 0x121}, {0x130, 0x134}, {0x136, 0x136}, {0x146, 0x146}});
    return addresses;
}

const Addresses& Page2Addresses() {
    static const Addresses addresses = Ranges({{0x036, 0x037},
                                               {0x039, 0x03C},
                                               {0x050, 0x054},
                                               {0x121, 0x121},
                                               {0x130, 0x134},
                                               {0x136, 0x147},
                                               {0x14D, 0x14D}});
    return addresses;
}

const Addresses& Page6Addresses() {
    static const Addresses addresses = Ranges({{0x038, 0x038},
                                               {0x050, 0x054},
                                               {0x121, 0x121},
                                               {0x130, 0x134},
                                               {0x136, 0x136},
                                               {0x146, 0x146},
                                               {0x14D, 0x14D}});
    return addresses;
}

// Page-0 values as far as they are known; the sensor keeps the others.
Values Page0Values(bool hdr) {
    // Values shared by both sensing modes; the rows below add those that depend on the mode. For
    // example, 0x1C4 gets 0x500 in normal and 0x700 in HDR sensing.
    Values values{{0x021, 0x7F},   {0x022, 0x7F}, {0x025, 0x86},   {0x035, 0x3F}, {0x09F, 0x80},
                  {0x0A0, 0x80},   {0x0A1, 0x80}, {0x0A2, 0x80},   {0x0A3, 0x80}, {0x0A4, 0x80},
                  {0x122, 0x3530}, {0x123, 5},    {0x127, 0x4D53}, {0x128, 5},    {0x182, 0x16},
                  {0x194, 1},      {0x195, 0x195}};
    // The rows in which the two sensing modes differ: (address, normal, HDR).
    static constexpr std::array<std::array<unsigned short, 3>, 28> kDiffering{{
        {0x020, 0x1, 0x5},       {0x074, 0x180, 0x0},     {0x076, 0x18F, 0x1},   {0x078, 0x31, 0x3F},
        {0x07A, 0x10, 0x1D},     {0x07E, 0x1D, 0x9},      {0x080, 0x1, 0x8},     {0x082, 0x9, 0x0},
        {0x084, 0x4, 0x0},       {0x086, 0x31, 0x0},      {0x088, 0xD, 0x5},     {0x08A, 0x18F, 0x1},
        {0x098, 0x0, 0x18},      {0x09B, 0x4, 0x0},       {0x0A8, 0xFE, 0xF8},   {0x0B3, 0xC, 0x3F},
        {0x0B4, 0x3E3, 0x380},   {0x163, 0x2, 0x18},      {0x1C4, 0x500, 0x700}, {0x1C6, 0x100, 0x300},
        {0x1C7, 0x3FF, 0x3EF},   {0x1C8, 0x3FF, 0x0},     {0x1C9, 0x0, 0x3EF},   {0x1CB, 0x0, 0x3C68},
        {0x1D2, 0x4F24, 0x7F24}, {0x1D4, 0x7E00, 0x1000}, {0x1D5, 0x7, 0x1FF},   {0x1E2, 0x0, 0x1FFC},
    }};
    for (const auto& row : kDiffering) {
        values[row[0]] = hdr ? row[2] : row[1];
    }
    return values;
}

// A slice page: every address of the page, 0 unless given.
std::vector<unsigned short> SlicePage(const Addresses& addresses, const Values& given) {
    // The result has one value per address in the same order, which is what BatchWriteRegister
    // requires. An address without a given value is written as 0 here, whereas LoadRegisters
    // leaves such addresses of page 0 unwritten.
    std::vector<unsigned short> values;
    for (unsigned short address : addresses) {
        const auto entry = given.find(address);
        values.push_back(entry == given.end() ? 0 : entry->second);
    }
    return values;
}

// Shared by pages 2 and 3, which differ in the three parameters. The addresses 0x136 to 0x147 are
// not given, so LoadRegisters writes 0 there, and LvdsTraining later fills 0x136 to 0x146.
Values MiddleSlice(unsigned short pattern, unsigned short lanes, unsigned short mode) {
    return {{0x051, pattern}, {0x052, lanes},  {0x053, pattern}, {0x054, mode},   {0x121, 2},   {0x130, 0x0A},
            {0x131, 0x5555},  {0x132, 0x5555}, {0x133, 0x5555},  {0x134, 0x5555}, {0x14D, 0xFF}};
}

// The page-11 sequencer table of a sensing mode.
std::vector<unsigned short> SequencerTable(bool hdr) {
    std::vector<unsigned short> words(256, 0x1210);
    // Replaces the odd words from 1 to 175, 88 of the 256. The even words and everything from 176
    // on keep 0x1210 in both modes.
    for (size_t i = 1; i < 176; i += 2) {
        words[i] = hdr ? 0x3011 : 0x9011;
    }
    return words;
}

// The start of the sequencer's second table (0x200 on), the same in both modes.
constexpr std::array<unsigned short, 8> kSequencerTail{0x0000, 0x9061, 0x0000, 0x9061,
                                                       0x0786, 0x078B, 0x0786, 0x078B};

std::shared_ptr<CaptureVideoStream> VideoStream() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetVideoStream();
}

}  // namespace

// ---- register interface -------------------------------------------------------

E2vSpiInterface::E2vSpiInterface() {
    // Results are not examined here: every transfer reports its own failure.
    spi_.Open(path_);
    spi_.SetOpt(mode_, lsb_first_, bits_per_word_, max_speed_);
}

E2vSpiInterface::~E2vSpiInterface() {
    spi_.Close();
}

bool E2vSpiInterface::Transfer(const uint8_t* tx, uint8_t* rx, uint32_t length) {
    // Held for one message. The sensor keeps the page chosen by Wpage between messages, so a
    // sequence on one page depends on no other Wpage coming in between.
    std::lock_guard<std::mutex> guard(mutex_);
    return rx != nullptr ? spi_.DoMsg(tx, rx, length) : spi_.DoWrite(tx, length);
}

bool E2vSpiInterface::Write(unsigned short address, unsigned short value) {
    // Opcode, then address and value with the high byte first. Write(0x0021, 0x007F) sends 42 00
    // 21 00 7F.
    const uint8_t tx[5] = {0x42, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    return Transfer(tx, nullptr, sizeof(tx));
}

std::pair<bool, unsigned short> E2vSpiInterface::Read(unsigned short address) {
    // Reading is one full-duplex message: the three zero bytes keep the clock running while the
    // sensor answers. The value arrives in the last two received bytes, and the first four are
    // ignored.
    const uint8_t tx[6] = {
        0x02, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0, 0, 0};
    uint8_t rx[6] = {};
    if (!Transfer(tx, rx, sizeof(tx))) {
        return {false, 0};
    }
    return {true, static_cast<unsigned short>((rx[4] << 8) | rx[5])};
}

bool E2vSpiInterface::Wpage(unsigned char page) {
    const uint8_t tx[2] = {0x60, page};
    return Transfer(tx, nullptr, sizeof(tx));
}

bool E2vSpiInterface::Command(unsigned char command) {
    return Transfer(&command, nullptr, 1);
}

// Sends an update command and reads the status register until busy_bit is clear. A failed read
// uses up one try and the loop goes on, unlike PollStatus, which gives up at once. When the tries
// run out the result is false, so callers can tell a stuck update from a finished one.
bool E2vSpiInterface::PollUntilClear(unsigned char command, uint16_t busy_bit, const char* name) {
    if (!Command(command)) {
        printf("E2vSpiInterface::%s() error!\n", name);
        return false;
    }
    for (int i = 0; i < kStatusReads; ++i) {
        const auto [ok, value] = Read(0x0000);
        if (!ok) {
            printf("E2vFlash4k::%s Read 0x0000 failed!\n", name);
            continue;
        }
        if ((value & busy_bit) == 0) {
            printf("E2vFlash4k %s e2v_spi_.Read(0x0000) = %d!! pass!\n", name, value);
            return true;
        }
        printf("E2vFlash4k %s e2v_spi_.Read(0x0000) = %d!! busy!\n", name, value);
    }
    printf("E2vFlash4k::%s status stayed busy\n", name);
    return false;
}

bool E2vSpiInterface::UpdateRegisters() {
    return PollUntilClear(0x81, 0x10, "UpdateRegisters");
}

bool E2vSpiInterface::UpdateROI() {
    return PollUntilClear(0x82, 0x01, "UpdateROI");
}

bool E2vSpiInterface::Stop() {
    return Command(0x88);
}

bool E2vSpiInterface::Start() {
    return Command(0x90);
}

bool E2vSpiInterface::ConfigSlice(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    // The arguments go out in reverse order: ConfigSlice(1, 2, 3, 6) sends BB 06 03 02 01.
    const uint8_t tx[5] = {0xBB, d, c, b, a};
    return Transfer(tx, nullptr, sizeof(tx));
}

// The control-memory access register sits on page 0; the memories are read on their own page.
bool E2vSpiInterface::OpenSequencerPage(unsigned short access, unsigned char page) {
    if (!Wpage(0)) {
        puts("E2vSpiInterface::ReadAll() Wpage failed!");
        return false;
    }
    if (!Write(0x0070, access)) {
        puts("E2vFlash4k::RegisterInitialize Write 0x0070 failed!");
        return false;
    }
    if (!Wpage(page)) {
        puts("E2vSpiInterface::ReadAll() Wpage failed!");
        return false;
    }
    return true;
}

void E2vSpiInterface::ReadAll() {
    for (unsigned char page : {0x00, 0x01, 0x02, 0x03, 0x06, 0x0B}) {
        if (!Wpage(page)) {
            puts("E2vSpiInterface::ReadAll() Wpage failed!");
            return;
        }
        const bool sequencer = page == kSequencerPage;
        // Page 11 can be read after 0x0070 has been set to 0. The call after the dump sets it to
        // 3, the value LoadControlMemories leaves there.
        if (sequencer && !OpenSequencerPage(0, page)) {
            return;
        }
        // One message reads a whole page: 4 leading bytes and 1024 words of 2 bytes make 2052. The
        // address bytes stay 0, so register 0 arrives in bytes 4 and 5 and register 1023 in bytes
        // 2050 and 2051.
        std::vector<uint8_t> tx(2052, 0);
        std::vector<uint8_t> rx(2052, 0);
        tx[0] = 0x02;
        // A failed transfer skips the printing of this page but not the step below that sets the
        // access register again.
        if (Transfer(tx.data(), rx.data(), static_cast<uint32_t>(tx.size()))) {
            for (unsigned reg = 0; reg < 1024; ++reg) {
                const unsigned value = (rx[4 + 2 * reg] << 8) | rx[5 + 2 * reg];
                printf("E2vSpiInterface::ReadAll(): page:%lx, reg: 0x%lx, value: 0x%lx\n",
                       static_cast<unsigned long>(page), static_cast<unsigned long>(reg),
                       static_cast<unsigned long>(value));
            }
        }
        if (sequencer && !OpenSequencerPage(3, page)) {
            return;
        }
    }
    if (!Wpage(0)) {
        puts("E2vSpiInterface::ReadAll() Wpage 0x00 failed!");
    }
}

// ---- driver ---------------------------------------------------------------------

E2vFlash4k::E2vFlash4k() : CmosSensor(CmosSensorModel::E2vFlash4k, {kMaxWidth, kMaxHeight}) {
    // The buffer size is the product of the strip's width and height: 8192 x 2048 = 16777216. It
    // replaces the base class's smaller defaults.
    SetStripGeometry(16777216, 8192, 2048);
}

bool E2vFlash4k::WriteReporting(unsigned short address, unsigned short value, bool upper_case_hex) {
    if (e2v_spi_.Write(address, value)) {
        return true;
    }
    printf(upper_case_hex ? "E2vFlash4k::RegisterInitialize Write 0x%04X failed!\n"
                          : "E2vFlash4k::RegisterInitialize Write 0x%04x failed!\n",
           address);
    return false;
}

// Waits until the status bits under mask equal want. A mask and want of 0x60 ask for both bits to
// be set, while 0x0E with 0x00 asks for three bits to be clear. A failed read ends the wait at
// once; otherwise it gives up after 1000 reads with a pause of 1 ms after each.
bool E2vFlash4k::PollStatus(uint16_t mask, uint16_t want, const char* step) {
    for (int i = 0; i < kStatusPolls; ++i) {
        const auto [ok, value] = e2v_spi_.Read(0x0000);
        if (!ok) {
            printf("E2vFlash4k::RegisterInitialize %s Read 0x0000 failed!\n", step);
            return false;
        }
        if ((value & mask) == want) {
            printf("E2vFlash4k::RegisterInitialize %s Read 0x0000 value pass!! \n", step);
            return true;
        }
        printf(
            "- warnning: E2vFlash4k::RegisterInitialize %s Read 0x0000 value not equal to 0x%x! current "
            "value: %lx \n",
            step, want, static_cast<unsigned long>(value & mask));
        System().Settle(std::chrono::milliseconds(1));
    }
    printf("E2vFlash4k::RegisterInitialize %s Read 0x0000 failed!\n", step);
    return false;
}

bool E2vFlash4k::BatchWriteRegister(
    const std::vector<unsigned short>& addresses,
    const std::pair<unsigned char, std::vector<unsigned short>>& page_values) {
    const unsigned char page = page_values.first;
    const std::vector<unsigned short>& values = page_values.second;
    // Compared before the first transfer, so lists of different length write nothing. This also
    // keeps values[i] in range below.
    if (addresses.size() != values.size()) {
        puts("E2vFlash4k::BatchWriteRegister address.size() != page_value.second.size()");
        return false;
    }
    if (!e2v_spi_.Wpage(page)) {
        printf("E2vFlash4k::BatchWriteRegister Wpage %d failed!\n", page);
        return false;
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (!e2v_spi_.Write(addresses[i], values[i])) {
            printf("E2vFlash4k::BatchWriteRegister Write %d failed!\n", addresses[i]);
            // Tries to go back to page 0 even after a failure, because the caller's next single
            // writes count on it. The result stays false whether or not that works.
            if (!e2v_spi_.Wpage(0)) {
                printf("E2vFlash4k::BatchWriteRegister Wpage %d failed!\n", 0);
            }
            return false;
        }
    }
    if (!e2v_spi_.Wpage(0)) {
        printf("E2vFlash4k::BatchWriteRegister Wpage %d failed!\n", 0);
        return false;
    }
    return true;
}

bool E2vFlash4k::BatchReadRegister(unsigned char page, const std::vector<unsigned short>& addresses) {
    if (!e2v_spi_.Wpage(page)) {
        printf("E2vFlash4k::BatchReadRegister Wpage %d failed!\n", page);
        return false;
    }
    std::vector<unsigned short> all;
    // An empty list asks for a dump of the page, from address 0 up to 0xFFFE.
    if (addresses.empty()) {
        for (unsigned a = 0; a < 0xFFFF; ++a) {
            all.push_back(static_cast<unsigned short>(a));
        }
    }
    for (unsigned short address : addresses.empty() ? all : addresses) {
        const auto [ok, value] = e2v_spi_.Read(address);
        if (!ok) {
            if (!e2v_spi_.Wpage(0)) {
                printf("E2vFlash4k::BatchReadRegister Wpage %d failed!\n", 0);
            }
            puts("E2vFlash4k::BatchReadRegister Read 0x0001 failed!");
            return false;
        }
        printf("E2vFlash4k::BatchReadRegister Page:%lx, Address: %lx, Value: %lx\n",
               static_cast<unsigned long>(page), static_cast<unsigned long>(address),
               static_cast<unsigned long>(value));
    }
    if (!e2v_spi_.Wpage(0)) {
        printf("E2vFlash4k::BatchReadRegister Wpage %d failed!\n", 0);
        return false;
    }
    return true;
}

bool E2vFlash4k::InitClocksAndSlicesConfig() {
    auto fail = [] {
        puts("E2vFlash4k::InitClocksAndSlicesConfig() failed! ");
        return false;
    };
    auto write_all = [this](std::initializer_list<std::pair<unsigned short, unsigned short>> writes) {
        for (const auto& [address, value] : writes) {
            if (!WriteReporting(address, value, false)) {
                return false;
            }
        }
        return true;
    };
    // Both identification registers have to match before anything is written, so a silent bus or a
    // different chip ends this step without a change to its registers.
    const auto id1 = e2v_spi_.Read(0x0001);
    if (!id1.first || id1.second != 0x2030) {
        puts("E2vFlash4k::RegisterInitialize Read 0x0001 failed!");
        return fail();
    }
    const auto id2 = e2v_spi_.Read(0x0002);
    if (!id2.first || id2.second != 0x25F9) {
        puts("E2vFlash4k::RegisterInitialize Read 0x0002 failed!");
        return fail();
    }
    // The || chain fixes the order: the seven writes, then the wait for both bits of 0x60, then
    // 0x0009. The first failure skips the rest.
    if (!write_all({{0x000F, 0x0001},
                    {0x0003, 0x131D},
                    {0x0005, 0x000C},
                    {0x0004, 0x0245},
                    {0x000E, 0x0040},
                    {0x0010, 0x000A},
                    {0x0008, 0x0003}}) ||
        !PollStatus(0x60, 0x60, "PllEnable") || !write_all({{0x0009, 0x0005}})) {
        return fail();
    }
    if (!e2v_spi_.ConfigSlice(1, 2, 3, 6)) {
        puts("E2vFlash4k::RegisterInitialize ConfigSlice failed!");
        return fail();
    }
    // Each write group waits for its own status bits before the next begins. The last mask, 0xE0,
    // joins the 0x60 and 0x80 of the earlier waits, so it asks for all three bits at the same
    // time.
    if (!write_all({{0x0061, 0x1803}, {0x014D, 0x00FF}, {0x0063, 0x0001}}) ||
        !PollStatus(0x80, 0x80, "PllSlcConfiguration") ||
        !write_all({{0x0065, 1}, {0x0011, 0}, {0x0012, 0}, {0x0013, 0}, {0x0014, 7}}) ||
        !PollStatus(0xE0, 0xE0, "StatusReadout")) {
        return fail();
    }
    return true;
}

bool E2vFlash4k::LoadRegisters() {
    auto fail = [] {
        puts("E2vFlash4k::LoadRegisters() failed! ");
        return false;
    };
    if (!e2v_spi_.Stop()) {
        puts("E2vFlash4k::RegisterInitialize Stop failed!");
        return fail();
    }
    // The load starts once the status bits under 0x0E have cleared after the stop command.
    if (!PollStatus(0x0E, 0x00, "LoadRegisters")) {
        return fail();
    }
    const bool hdr = hdr_sensing_;
    const Values page0 = Page0Values(hdr);
    Addresses page0_addresses;
    std::vector<unsigned short> page0_values;
    // Keeps the address and value lists the same length by adding to both or to neither. Registers
    // without a known value are left out and keep what the sensor has.
    for (unsigned short address : Page0Addresses()) {
        if (const auto entry = page0.find(address); entry != page0.end()) {
            page0_addresses.push_back(address);
            page0_values.push_back(entry->second);
        }
    }
    // Each entry pairs the addresses with the page number and values to write. Page 3 reuses the
    // address list of page 2 with its own pattern.
    const std::vector<std::pair<Addresses, std::pair<unsigned char, std::vector<unsigned short>>>> pages{
        {page0_addresses, {0, page0_values}},
        {Page1Addresses(),
         {1, SlicePage(Page1Addresses(), {{0x038, 3},
                                          {0x051, 0x3333},
                                          {0x052, 3},
                                          {0x053, 0x3333},
                                          {0x054, 0x30},
                                          {0x121, 2},
                                          {0x130, 5},
                                          {0x131, 5}})}},
        {Page2Addresses(), {2, SlicePage(Page2Addresses(), MiddleSlice(0x2222, 2, 0x20))}},
        {Page2Addresses(), {3, SlicePage(Page2Addresses(), MiddleSlice(0x1111, 1, 0x10))}},
        {Page6Addresses(),
         {6, SlicePage(Page6Addresses(), {{0x038, 3}, {0x121, 2}, {0x130, 5}, {0x131, 5}, {0x14D, 1}})}},
    };
    for (const auto& [addresses, page_values] : pages) {
        // Both paths write the same tables. BatchWriteRegister goes back to page 0 after each
        // page, whereas the direct path below moves from page to page and selects page 0 once
        // after the loop.
        if (hdr) {
            if (!BatchWriteRegister(addresses, page_values)) {
                return fail();
            }
            continue;
        }
        if (!e2v_spi_.Wpage(page_values.first)) {
            printf("E2vFlash4k::RegisterInitialize Wpage %d failed!\n", page_values.first);
            return fail();
        }
        for (size_t i = 0; i < addresses.size(); ++i) {
            if (!WriteReporting(addresses[i], page_values.second[i], true)) {
                e2v_spi_.Wpage(0);
                return fail();
            }
        }
    }
    if (!hdr && !e2v_spi_.Wpage(0)) {
        printf("E2vFlash4k::RegisterInitialize Wpage %d failed!\n", 0);
        return fail();
    }
    // Follows the last page: the new register values are handed over by the update commands, and
    // each one is polled until its busy bit clears.
    if (!e2v_spi_.UpdateRegisters()) {
        puts("E2vFlash4k::RegisterInitialize UpdateRegisters failed!");
        return fail();
    }
    if (!e2v_spi_.UpdateROI()) {
        puts("E2vFlash4k::RegisterInitialize UpdateROI failed!");
        return fail();
    }
    return true;
}

bool E2vFlash4k::LoadControlMemories() {
    auto fail = [] {
        puts("E2vFlash4k::LoadControlMemories() failed! ");
        return false;
    };
    const bool hdr = hdr_sensing_;
    // 0x0070 is set to 0 before page 11 is written and to 3 at the end, the same bracket that
    // ReadAll puts around its read.
    if (!WriteReporting(0x0020, hdr ? 5 : 1, true) || !WriteReporting(0x0070, 0, true)) {
        return fail();
    }
    Addresses sequencer;
    // Gives 256 addresses, one for each word of SequencerTable; a different count would be refused
    // by BatchWriteRegister.
    for (unsigned short a = 0; a < 0x100; ++a) {
        sequencer.push_back(a);
    }
    if (!BatchWriteRegister(sequencer, {kSequencerPage, SequencerTable(hdr)})) {
        return fail();
    }
    // The batch write above ended on page 0, so page 11 has to be selected again for the second
    // table at 0x200 to 0x207.
    if (!e2v_spi_.Wpage(kSequencerPage)) {
        printf("E2vFlash4k::RegisterInitialize Wpage %d failed!\n", kSequencerPage);
    }
    for (size_t i = 0; i < kSequencerTail.size(); ++i) {
        if (!WriteReporting(static_cast<unsigned short>(0x200 + i), kSequencerTail[i], true)) {
            e2v_spi_.Wpage(0);
            return fail();
        }
    }
    if (!e2v_spi_.Wpage(0)) {
        printf("E2vFlash4k::RegisterInitialize Wpage %d failed!\n", 0);
    }
    // These registers are on page 0, hence after the page change. The access register comes last,
    // once both tables are loaded.
    if (!WriteReporting(0x0121, 4, true) || !WriteReporting(0x0071, 0x000F, true) ||
        !WriteReporting(0x0070, 3, true)) {
        return fail();
    }
    return true;
}

bool E2vFlash4k::FinalConfiguration() {
    auto fail = [] {
        puts("E2vFlash4k::FinalConfiguration() failed! ");
        return false;
    };
    const bool hdr = hdr_sensing_;
    // Sets the full image: 0x035 = 0x3F means 64 x 64 = 4096 columns, and 0x025 = 0x86 means 135 x
    // 8 = 1080 rows. The values for 0x021, 0x09F to 0x0A4 and 0x074 are those
    // ModifyHorizontalBlanking writes for a blanking of 0. The two lists run in parallel, 19
    // entries each.
    Addresses addresses{0x075, 0x076, 0x030, 0x034, 0x035, 0x031, 0x032, 0x026, 0x023, 0x024,
                        0x025, 0x021, 0x09F, 0x0A0, 0x0A1, 0x0A2, 0x0A3, 0x0A4, 0x074};
    std::vector<unsigned short> values{0,    static_cast<unsigned short>(hdr ? 1 : 0x1E6),
                                       0,    0,
                                       0x3F, 0,
                                       1,    0,
                                       0,    0,
                                       0x86, 0x7F,
                                       0x80, 0x80,
                                       0x80, 0x80,
                                       0x80, 0x80,
                                       0x180};
    if (hdr) {
        // Fifteen more entries for HDR sensing. 0x1E2, 0x1E3, 0x1C7, 0x1C9 and 0x1D4 get what
        // SetHDRParam uses for position 0, and SetSensingMode later writes the stored knee over
        // them.
        const Addresses knees{0x097, 0x163, 0x098, 0x1E2, 0x1E3, 0x1C7, 0x1C8, 0x1C9,
                              0x1D4, 0x07F, 0x080, 0x081, 0x082, 0x083, 0x084};
        const std::vector<unsigned short> knee_values{0x252,  0x18, 0x18, 0x1FFC, 0, 0x3EF, 0, 0x3EF,
                                                      0x1000, 0,    8,    0,      0, 0,     0};
        addresses.insert(addresses.end(), knees.begin(), knees.end());
        values.insert(values.end(), knee_values.begin(), knee_values.end());
    }
    // SetGain(1) also replaces gain_setting_, so a caller that wants its own gain back has to save
    // it before this step.
    if (!BatchWriteRegister(addresses, {0, values}) || !SetGain(1)) {
        return fail();
    }
    if (!e2v_spi_.UpdateRegisters()) {
        puts("E2vFlash4k::RegisterInitialize UpdateRegisters failed!");
        return fail();
    }
    if (!e2v_spi_.UpdateROI()) {
        puts("E2vFlash4k::RegisterInitialize UpdateROI failed!");
        return fail();
    }
    if (!WriteReporting(0x012F, 1, false)) {
        return fail();
    }
    return true;
}

bool E2vFlash4k::LvdsTraining() {
    auto fail = [] {
        puts("E2vFlash4k::LvdsTraining() failed! ");
        return false;
    };
    // Changes two values that LoadRegisters wrote on page 0: 0x0127 goes from 0x4D53 to 0x4C53 and
    // 0x0128 from 5 to 1. It therefore has to run after that load.
    for (const auto& [address, value] : std::initializer_list<std::pair<unsigned short, unsigned short>>{
             {0x0122, 0x3530}, {0x0123, 5}, {0x0127, 0x4C53}, {0x0128, 1}}) {
        if (!WriteReporting(address, value, false)) {
            return fail();
        }
    }
    // Seventeen addresses, 0x146 first and then 0x136 to 0x145, to match the one 0x18 and the
    // sixteen 0xC3 below.
    Addresses middle{0x146};
    for (unsigned short a = 0x136; a <= 0x145; ++a) {
        middle.push_back(a);
    }
    const std::vector<unsigned short> middle_values{0x18, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3,
                                                    0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3};
    if (!BatchWriteRegister({0x146, 0x136}, {1, {0x18, 0}}) ||
        !BatchWriteRegister(middle, {2, middle_values}) || !BatchWriteRegister(middle, {3, middle_values}) ||
        !BatchWriteRegister({0x146, 0x136}, {6, {3, 0}})) {
        return fail();
    }
    return true;
}

bool E2vFlash4k::ModifyHorizontalBlanking(unsigned short h) {
    // For h = 256 the registers get 383 in 0x0021, 384 in each of the six from 0x009F to 0x00A4,
    // and 3 x 384 = 1152 in 0x0074.
    const unsigned short x = static_cast<unsigned short>(h + 128);
    if (!WriteReporting(0x0021, static_cast<unsigned short>(h + 127), false)) {
        return false;
    }
    for (unsigned short address = 0x009F; address <= 0x00A4; ++address) {
        if (!WriteReporting(address, x, false)) {
            return false;
        }
    }
    if (!WriteReporting(0x0074, static_cast<unsigned short>(3 * x), false)) {
        return false;
    }
    // Stored after the last write has succeeded, since GetCameraDelay calculates with the blanking
    // that the sensor has.
    horizontal_blanking_ = h;
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        // The laser offset follows the blanking: for x = 384 it is 384 x 0.06 + 0.1 = 23.14,
        // rounded up to 24.
        fpga->SetLaserOffsetTime(static_cast<uint32_t>(std::ceil(x * 0.06 + 0.1)));
        fpga->SetExpDelay();
    }
    return true;
}

uint32_t E2vFlash4k::GetCameraDelay() {
    if (hdr_sensing_) {
        return 0;
    }
    // Follows blanking and region height, with each division cut to a whole number. For a blanking
    // of 256 and 1080 rows a is 384 and r is 1096, so the sum is 26304 + 96 + 28 + 288 = 26716.
    const uint32_t a = horizontal_blanking_ + 128u;
    const uint32_t r = GetRoiHeight() + 16u;
    return (r * a) / 16 + a / 4 + 28 + (3 * a) / 4;
}

void E2vFlash4k::ResetTgesAndVtr() {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        return;
    }
    if (hdr_sensing_) {
        // In HDR sensing the value grows with the region height, so it is set again after each new
        // region. For 1080 rows: 270 x 129 x 0.25 = 8707.5, rounded up to 8708, plus 61 gives
        // 8769. The division by 4 is an integer one.
        fpga->SetTGes(static_cast<uint32_t>(std::ceil((GetRoiHeight() / 4) * 129 * 0.25) + 61));
    } else {
        fpga->SetTGes(28);
    }
    fpga->SetExpDelay();
}

bool E2vFlash4k::SetHDRParam(KPosi position, unsigned short k) {
    // Holds the knee between 5 and 500. The lower bound keeps knee - 2, which is written below, at
    // 3 or more.
    const unsigned short knee = std::max<unsigned short>(std::min<unsigned short>(k, 500), 5);
    const unsigned short exponent = position == 2 ? 2 : 1;
    knee_position_ = position;
    knee_value_ = knee;
    knee_exponent_ = exponent;
    if (!hdr_sensing_) {
        return false;  // kept for the next switch to HDR sensing
    }
    // A knee of 10 at position 0 has power 10, so p is 584 and 0x097 gets 583. At position 2 the
    // power is 100, p is 58 and the register gets 57.
    const double power = std::pow(static_cast<double>(knee), exponent);
    const unsigned short p = static_cast<unsigned short>(static_cast<uint32_t>(99.286 / (power * 0.017)));
    log_debug("posi:%d\n", position);
    const unsigned short slope = exponent == 1 ? 24 : 28;
    std::array<unsigned short, 5> knee_rows{0, 0, 0, 0, 0};  // 0x1E2, 0x1E3, 0x1C7, 0x1C9, 0x1D4
    if (position == 0) {
        knee_rows = {0x1FFC, 0, 0x3EF, 0x3EF, 4096};
    } else if (position == 1) {
        knee_rows = {0x1E8C, 0, 0x3EF, 0x3EF, 4096};
    } else if (position == 2) {
        knee_rows = {0x1FFC, 0x1E8C, 0x3E7, 0x3E7, 5120};
    }
    unsigned short r080 = 0;
    unsigned short r082 = 0;
    if (exponent == 1) {
        // The linear case needs one count: 8 for a knee of 10.
        r080 = static_cast<unsigned short>(knee - 2);
        log_debug("kSub1:%d\n", r080);
    } else {
        // The squared case uses two counts. A knee of 10 gives 100 - 10 - 1 = 89 in 0x080 and 8 in
        // 0x082.
        r080 = static_cast<unsigned short>(static_cast<uint32_t>(power - knee - 1));
        r082 = static_cast<unsigned short>(knee - 2);
        log_debug("kSub1:%d, kSqSubK:%d\n", r082, r080);
    }
    // Values and addresses are matched by place, 14 of each, so a register added to one list needs
    // its value at the same place in the other.
    return BatchWriteRegister(
        {0x097, 0x163, 0x098, 0x1E2, 0x1E3, 0x1C7, 0x1C9, 0x1D4, 0x07F, 0x080, 0x081, 0x082, 0x083, 0x084},
        {0,
         {static_cast<unsigned short>(p - 1), slope, slope, knee_rows[0], knee_rows[1], knee_rows[2],
          knee_rows[3], knee_rows[4], 0, r080, 0, r082, 0, 0}});
}

bool E2vFlash4k::SetExposureTime(unsigned time) {
    if (!hdr_sensing_) {
        return false;
    }
    // Uses the stored knee, so the same time gives another register value after SetHDRParam has
    // changed it. With a knee of 10 and exponent 1, a time of 1000 gives 999.286 / 0.17 = 5878
    // units, and 5877 is written.
    const double power = std::pow(static_cast<double>(knee_value_), knee_exponent_.load());
    const double units = (time - 0.714) / (power * 0.017);
    // Beyond 32 bits it is out of range all the same; negative gives 0.
    const uint64_t p =
        units <= 0 ? 0 : (units >= 4294967296.0 ? 0x100000000ull : static_cast<uint64_t>(units));
    log_debug("E2vFlash4k::SetExposureTime  P:%d \n", static_cast<int>(p));
    unsigned short value = 0;
    if (p > 0xFFFF) {
        log_debug("E2vFlash4k::SetExposureTime Out of Range! exposure_time:%d \n", time);
        // The largest value in range, 0xFFFF units, is also written as 0xFFFE, so longer times
        // stay at the top of the scale and do not wrap.
        value = 0xFFFE;
    } else if (p == 0) {
        log_debug("E2vFlash4k::SetExposureTime P == 0! exposure_time:%d \n", time);
    } else {
        // The register holds one less than the number of units. Zero units are handled above
        // because 0 - 1 would wrap to the longest exposure.
        value = static_cast<unsigned short>(p - 1);
    }
    if (!e2v_spi_.Write(0x0097, value)) {
        log_debug("E2vFlash4k::RegisterInitialize Write 0x0097 failed!\n");
        return false;
    }
    return true;
}

bool E2vFlash4k::SetGain(unsigned gain) {
    // Remembered so that SetSensingMode can apply the same gain again after its register loads.
    // The requested number is kept, not the step chosen from it below.
    gain_setting_ = gain;
    std::vector<unsigned short> values;
    if (gain <= 1) {
        values = {0x0001, 0x0195, 0x0020};
    } else if (gain <= 3) {
        values = {0x0006, 0x007D, 0x0027};
    } else {
        values = {0x002F, 0x0001, 0x0032};
    }
    return BatchWriteRegister({0x194, 0x195, 0x182}, {0, values});
}

bool E2vFlash4k::SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) {
    printf("----- left:%d, top:%d, width:%d, height:%d ----- \n", left, top, width, height);
    // The region has to lie on a grid of 64 columns and 8 rows and stay inside the image. The sums
    // are made in 64 bits, so a very large left or top cannot wrap round and pass.
    if (width < 64 || height < 8 || left % 64 != 0 || width % 64 != 0 || top % 8 != 0 || height % 8 != 0 ||
        uint64_t{left} + width > kMaxWidth || uint64_t{top} + height > kMaxHeight) {
        printf("E2vFlash4k::SetROIImpl param error: left:%d, top:%d, width:%d, height:%d\n", left, top, width,
               height);
        return false;
    }
    puts("info E2vFlash4k::SetROIImpl logic! ");
    // Offsets are sent as grid counts and sizes as grid counts less one. Left 64, top 16, width
    // 2048 and height 512 become 1, 31, 2 and 63 in the order of the list.
    const std::array<std::pair<unsigned short, unsigned short>, 4> writes{
        {{0x0034, static_cast<unsigned short>(left / 64)},
         {0x0035, static_cast<unsigned short>(width / 64 - 1)},
         {0x0024, static_cast<unsigned short>(top / 8)},
         {0x0025, static_cast<unsigned short>(height / 8 - 1)}}};
    for (const auto& [address, value] : writes) {
        if (!e2v_spi_.Write(address, value)) {
            printf("E2vFlash4k::SetROIImpl Write 0x%04X failed!\n", address);
            return false;
        }
    }
    // The region written above is handed over by these two updates. The FPGA and the video stream
    // learn of the new size after both have finished.
    if (!e2v_spi_.UpdateRegisters()) {
        puts("E2vFlash4k::RegisterInitialize UpdateRegisters failed!");
        return false;
    }
    if (!e2v_spi_.UpdateROI()) {
        puts("E2vFlash4k::RegisterInitialize UpdateROI failed!");
        return false;
    }
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetImageReadoutParam(left, width, GetReadoutDriveMode());
        // The stored size can be used here because the base class stores a request before it calls
        // the driver.
        fpga->SetImageSize(GetRoiWidth(), GetRoiHeight());
        fpga->SetStripSelectorImgWidth(static_cast<unsigned short>(GetRoiWidth()));
        fpga->SetExpDelay();
    }
    VideoStream()->SetV4l2Fmt(GetRoiWidth(), GetRoiHeight());
    // Comes after the new region because the HDR timing is calculated from the stored height.
    ResetTgesAndVtr();
    return true;
}

bool E2vFlash4k::ModifyBit(unsigned short address, uint16_t bit, bool set, const char* write_failed) {
    // Changes one bit and keeps the others. Register 0x0023 needs this: bit 0x1 belongs to the
    // drive mode and bit 0x4 to the direction, so clearing the direction in 0x0005 has to leave
    // 0x0001.
    const auto [ok, old] = e2v_spi_.Read(address);
    if (!ok) {
        return true;  // nothing is written over a value that was not read; the sequence goes on
    }
    const unsigned short value = static_cast<unsigned short>(set ? (old | bit) : (old & ~bit));
    if (!e2v_spi_.Write(address, value)) {
        puts(write_failed);
        return false;
    }
    return true;
}

bool E2vFlash4k::SetReadoutDriveModeImpl(ReadoutDriveMode mode) {
    // Modes that the base class would store, such as 1 or 16, are refused here before any register
    // is touched, and the base then restores the previous mode.
    if (mode != 0 && mode != 17) {
        puts("E2vFlash4k::SetReadoutDriveModeImpl invalid param");
        return false;
    }
    const bool subsampled = mode == 17;
    if (!ModifyBit(0x0031, 0x1, subsampled, "E2vFlash4k::SetReadoutDriveModeImpl Write 0x0031 failed!") ||
        !ModifyBit(0x0023, 0x1, subsampled, "E2vFlash4k::SetReadoutDriveModeImpl Write 0x0023 failed!")) {
        return false;
    }
    const bool roi = subsampled ? SetROIImpl(0, 0, kMaxWidth / 2, kMaxHeight / 2)
                                : SetROIImpl(0, 0, kMaxWidth, kMaxHeight);
    if (!roi) {
        puts("E2vFlash4k::SetReadoutDriveModeImpl SetROI failed!");
    }
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->SetPLDriveMode(mode);
    }
    return true;
}

bool E2vFlash4k::SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) {
    if (direction == 2 || direction == 3) {
        puts("E2vFlash4k::SetReadoutDriveDirectionImpl Flipping horizontally is not supported!");
        return false;
    }
    if (direction > 3) {
        puts("E2vFlash4k::SetReadoutDriveDirectionImpl invalid parameter");
        return false;
    }
    return ModifyBit(0x0023, 0x4, direction == 1,
                     "E2vFlash4k::SetReadoutDriveDirectionImpl Write 0x0023 failed!");
}

bool E2vFlash4k::SetSensingMode(Sensing mode) {
    const bool hdr = mode == 1;
    // Asking for the current mode ends here, without a reload of the sensor.
    if (hdr == hdr_sensing_) {
        return true;
    }
    // Copies the settings before the loads disturb them: FinalConfiguration sets the gain to 1,
    // and the drive mode call below replaces the stored region size.
    const unsigned short blanking = horizontal_blanking_;
    const KPosi position = knee_position_;
    const unsigned short knee = knee_value_;
    const uint32_t gain = gain_setting_;
    const unsigned left = GetRoiLeft(), top = GetRoiTop(), width = GetRoiWidth(), height = GetRoiHeight();
    const ReadoutDriveMode drive_mode = GetReadoutDriveMode();
    const ReadoutDriveDirection direction = GetReadoutDriveDirection();
    // Has to change before the loads, which read it to choose their tables.
    hdr_sensing_ = hdr;
    // Each step reports its own failure; the configuration of the new mode goes on regardless.
    LoadRegisters();
    LoadControlMemories();
    FinalConfiguration();
    // Comes after FinalConfiguration, which has just written the registers for a blanking of 0.
    ModifyHorizontalBlanking(blanking);
    LvdsTraining();
    CmosSensor::SetReadoutDriveDirection(direction);
    // Goes through the base setters, which store the value and roll it back on a refusal. The
    // region follows the drive mode because modes 0 and 17 put their own size in its place.
    CmosSensor::SetReadoutDriveMode(drive_mode);
    CmosSensor::SetROI(left, top, width, height);
    SetGain(gain);
    // In normal sensing this just stores the knee again and returns false; in HDR sensing it
    // replaces the knee registers loaded by FinalConfiguration.
    SetHDRParam(position, knee);
    ResetTgesAndVtr();
    return true;
}

bool E2vFlash4k::RegisterInitialize(ReadoutDriveMode mode) {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    // Tested before the first register access, so without an FPGA logic the sensor is left as it
    // is.
    if (!fpga) {
        puts("E2vFlash4k init no FPGA logic");
        return false;
    }
    fpga->SetTGes(28);
    fpga->SetLasTriPolarity(1);
    fpga->SetCamTriPolarity(1);
    // Each step reports its own failure; only the closing status read decides.
    InitClocksAndSlicesConfig();
    LoadRegisters();
    LoadControlMemories();
    FinalConfiguration();
    LvdsTraining();
    // Replaces the blanking of 0 that FinalConfiguration loaded, and passes the matching laser
    // offset to the FPGA.
    ModifyHorizontalBlanking(256);
    if (mode != 0) {
        return false;
    }
    fpga->SetTRow(7);
    fpga->SetImageReadoutParam(0, GetRoiWidth(), 0);
    fpga->SetStripSelectorImgWidth(static_cast<unsigned short>(GetRoiWidth()));
    SystemInterface& system = System();
    system.Settle(std::chrono::microseconds(1500));
    fpga->SetExpDelay();
    fpga->SetPLDriveMode(0);
    fpga->SetImageSize(GetRoiWidth(), GetRoiHeight());
    system.Settle(std::chrono::microseconds(1500));
    // The two control values go from 0, 0 over 0, 1 to 1, 1, so one of them changes at a time,
    // with 100 and then 2000 microseconds of waiting in between.
    fpga->SetCmosTimingControl(0, 0);
    system.Settle(std::chrono::microseconds(100));
    fpga->SetCmosTimingControl(0, 1);
    system.Settle(std::chrono::microseconds(2000));
    fpga->SetCmosTimingControl(1, 1);
    // A read that works is enough for success; the status value itself is printed and not
    // compared.
    const auto [ok, status] = e2v_spi_.Read(0x0000);
    if (!ok) {
        puts("E2vFlash4k::RegisterInitialize PllEnable Read 0x0000 failed!");
        return false;
    }
    printf("-- E2vFlash4k e2v_spi_.Read(0x0000)  =  %d!! \n", status);
    return true;
}

void E2vFlash4k::PrintStatusReg() {
    const auto [ok, status] = e2v_spi_.Read(0x0000);
    if (!ok) {
        puts("E2vFlash4k::RegisterInitialize PllEnable Read 0x0000 failed!");
        return;
    }
    printf("-- E2vFlash4k e2v_spi_.Read(0x0000)  =  %d!! \n", status);
}

bool E2vFlash4k::TestImage() {
    puts("E2vFlash4k::TestImage() ");
    auto fail = [](const char* step) {
        puts(step);
        puts("E2vFlash4k::TestImage() failed! ");
        return false;
    };
    // 0x005F stays at 1 while the pattern pages are loaded and goes back to 0 before 0x0041 is
    // set.
    if (!e2v_spi_.Write(0x005F, 1)) {
        return fail("E2vFlash4k::TestImage Write 0x005f failed!");
    }
    // The two patterns as far as they are known; the memories keep the rest.
    const std::vector<unsigned short> first{0x0C02, 0x0010, 0, 0, 0x1404, 0x8070};
    const std::vector<unsigned short> second{0x0CC2, 0x0C13, 0x0030, 0, 0x14C4, 0x8C73};
    const Addresses addresses{0, 1, 2, 3, 4, 5};
    // Together with the loop this makes 34 pages: 16, 96 and 32 to 63.
    std::vector<unsigned char> pages{16, 96};
    for (unsigned char page = 32; page <= 63; ++page) {
        pages.push_back(page);
    }
    for (unsigned char page : pages) {
        // Page 16 and the odd pages from 33 to 63 get the first pattern; page 96 and the even
        // pages from 32 to 62 get the second.
        const bool uses_first = page == 16 || (page >= 32 && page % 2 == 1);
        if (!BatchWriteRegister(addresses, {page, uses_first ? first : second})) {
            break;  // the first failed page stops the load
        }
    }
    if (!e2v_spi_.UpdateRegisters()) {
        return fail("E2vFlash4k::TestImage UpdateRegisters failed!");
    }
    if (!e2v_spi_.UpdateROI()) {
        return fail("E2vFlash4k::TestImage UpdateROI failed!");
    }
    if (!e2v_spi_.Write(0x0071, 0x000F)) {
        return fail("E2vFlash4k::TestImage Write 0x0071 failed!");
    }
    if (!e2v_spi_.Write(0x005F, 0)) {
        return fail("E2vFlash4k::TestImage Write 0x005f failed!");
    }
    // Written last, after the patterns are loaded and both updates have finished.
    if (!e2v_spi_.Write(0x0041, 1)) {
        return fail("E2vFlash4k::TestImage Write 0x0041 failed!");
    }
    return true;
}

}  // namespace QuorvaneSDK
