/*
 * Runs the FpgaLogic setters and getters against the simulated FPGA of the test head and compares
 * the register words they leave behind. Tests reach the registers in two ways: through the logic
 * under test, and directly through Word and SetWord, which place a starting value or check the
 * result. Packed fields are driven from tables of cases, while conversions, mode rules, pulses and
 * failed accesses have tests of their own. Faults, read hooks and the frozen timer belong to the
 * shared head and must be undone after each test. The camera reset test needs other sensors, so it
 * runs each case in a fresh process.
 */
#include "stripcam/Devices/FpgaLogic.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "stripcam/StripcamTestSupport.h"
#include "stripcam/function/fpga.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

// Declared ahead because the fixture names it in ExpectPacking, while its own definition comes
// after the fixture.
struct PackingCase;

// Gives each test the current FpgaLogic and a copy of its block addresses. Register contents are
// not cleared here, so a test that depends on a word has to set it first.
class FpgaLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The head has to be chosen before the logic is fetched, and the logic must exist before
        // its blocks are read. If the assertion fails, SetUp returns and the test body is skipped.
        Testing::UseDefaultHead();
        fpga = CurrentFpgaLogic();
        ASSERT_TRUE(fpga);
        blocks = fpga->GetBlocks();
        Head().Fpga().SetUnreachable(false);
        Head().Fpga().FailReadsOf(std::nullopt);
    }
    // Runs even when a test has failed, so an injected fault cannot leak into the next one. The
    // read hook matters most: it may hold references to locals of the test that has just ended.
    void TearDown() override {
        Head().Fpga().SetUnreachable(false);
        Head().Fpga().FailReadsOf(std::nullopt);
        Head().Fpga().SetReadHook(nullptr);
        Head().Fpga().FreezeTimer(std::nullopt);
    }
    // Reads the simulated register directly, so it still works on a word whose reads are made to
    // fail through FailReadsOf.
    uint32_t Word(uint32_t block, uint32_t index) { return Head().Fpga().Peek(block, index); }
    void SetWord(uint32_t block, uint32_t index, uint32_t value) { Head().Fpga().Poke(block, index, value); }
    void ExpectPacking(const PackingCase& c, bool written);

    std::shared_ptr<FpgaLogic> fpga;
    FpgaLogic::Blocks blocks{};
};

// One packed-field write: the word before, the operation, the word after.
struct PackingCase {
    const char* name;
    // A pointer to member names the block without its address; ExpectPacking resolves it against
    // the blocks of the logic in use.
    uint32_t FpgaLogic::Blocks::*block;
    uint32_t word;
    uint32_t before;
    // Returns whether the setter reported success. Setters that return 0 or -1 are compared with 0
    // in the lambda so that both kinds fit.
    std::function<bool(FpgaLogic&)> op;
    // Looked at only when the write is expected to succeed; a refused case is compared with
    // before.
    uint32_t after;
};

// Runs one case on the word as given: written, the word ends as `after`;
// refused, the operation fails and the word keeps its value.
void FpgaLogicTest::ExpectPacking(const PackingCase& c, bool written) {
    // Adds the name of the case to any failure message, since all cases of a table share the same
    // checks below.
    SCOPED_TRACE(c.name);
    const uint32_t block = blocks.*c.block;
    // The starting value is put in place for every case, so cases that share a word do not depend
    // on their order.
    SetWord(block, c.word, c.before);
    EXPECT_EQ(c.op(*fpga), written);
    const uint32_t expected = written ? c.after : c.before;
    EXPECT_EQ(Word(block, c.word), expected) << std::hex << Word(block, c.word);
}

// Starting words of all ones reveal bits that are cleared by mistake, and words of zero reveal
// bits that are set by mistake. Some setters also cut the rest of the word, and the expected
// values include that: master ID 5 over all ones gives 0x15, which keeps bit 4 and drops bits 5 to
// 31.
TEST_F(FpgaLogicTest, PacksEveryFieldIntoItsBitsAndKeepsTheOthers) {
    using B = FpgaLogic::Blocks;
    // Some starting words also satisfy a mode check: DoorControl begins in trigger mode 1 and
    // ReverseDistance in reverse mode 2, as other modes can refuse the call. For ReverseDistance,
    // 0x3FF << 2 plus mode 2 gives 0xFFE.
    const PackingCase cases[] = {
        {"TriMode", &B::trigger, 1, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetTriMode(2); }, 0xFFFFFFFE},
        {"DoorControl", &B::trigger, 1, 0x00000001, [](FpgaLogic& f) { return f.SetDoorControlEn(1); }, 0x5},
        {"DelayEn", &B::trigger, 1, 0xFFFFFFFC, [](FpgaLogic& f) { return f.SetDelayEn(0); }, 0xFFFFFFEC},
        {"DelayStandard", &B::trigger, 1, 0, [](FpgaLogic& f) { return f.SetTriDelayStandard(1); }, 0x20},
        {"GlobalControl", &B::trigger, 1, 0x3, [](FpgaLogic& f) { return f.SetGlobalControl(1); }, 0x43},
        {"MasterId", &B::trigger, 10, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetMasterConctrolID(5); },
         0x15},
        {"MasterState", &B::trigger, 10, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetMasterState(0); }, 0x0F},
        {"OutPolarity2", &B::trigger, 0, 0, [](FpgaLogic& f) { return f.SetOutPolarity(1, 1); }, 0x20},
        {"LasTriPolarity", &B::trigger, 0, 0xFF, [](FpgaLogic& f) { return f.SetLasTriPolarity(0); }, 0xFB},
        {"OutWidth", &B::output, 1, 0xFFE00000, [](FpgaLogic& f) { return f.SetOutWidth(1, 0x1FFFFF); },
         0xFFFFFFFF},
        {"OutEvent", &B::output, 0, 0, [](FpgaLogic& f) { return f.SetOutEvent(0, 3); }, 0x00600000},
        {"OutMode", &B::output, 0, 0, [](FpgaLogic& f) { return f.SetOutMode(0, 1); }, 0x00800000},
        {"OutEnable", &B::output, 1, 0, [](FpgaLogic& f) { return f.SetDigitalOutputEnState(1, 1); },
         0x08000000},
        {"OutStandard", &B::output, 0, 0, [](FpgaLogic& f) { return f.SetExtTriDelayStandard(0, 1); },
         0x10000000},
        {"DaStandard", &B::output, 10, 0x5, [](FpgaLogic& f) { return f.SetExtTriDelayStandard(2, 1); }, 0x7},
        {"DaIrq", &B::output, 10, 0xFFFF0002, [](FpgaLogic& f) { return f.DaIrqCtrl(1); }, 0x3},
        {"TriggerIrq", &B::output, 10, 0x1, [](FpgaLogic& f) { return f.ExternalTriggerIrqCtrl(1); }, 0x5},
        {"ReverseMode", &B::output, 7, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetReverseMode(2); },
         0xFFFFFFFE},
        {"ReverseDistance", &B::output, 7, 0x2, [](FpgaLogic& f) { return f.SetReverseDistance(0x3FF); },
         0xFFE},
        {"LaserMode", &B::exposure, 10, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetLaserMode(1); }, 0x3},
        {"LaserModeOff", &B::exposure, 10, 0x2, [](FpgaLogic& f) { return f.SetLaserMode(0); }, 0x0},
        {"TRow", &B::exposure, 11, 0x1F, [](FpgaLogic& f) { return f.SetTRow(237); }, (237u << 5) | 0x1F},
        {"TGes", &B::exposure, 11, 0x12345660, [](FpgaLogic& f) { return f.SetTGes(5); }, 0x12345665},
        {"ExposureNum", &B::exposure, 6, 0xBB80, [](FpgaLogic& f) { return f.SetExposureNum(5); }, 0xBB85},
        {"ExposureDelta", &B::exposure, 6, 0x5, [](FpgaLogic& f) { return f.SetExposureNumDelta(6000); },
         0xBB85},
        {"TimingControl", &B::exposure, 9, 0, [](FpgaLogic& f) { return f.SetCmosTimingControl(1, 1); }, 0x5},
        {"WorkMode", &B::exposure, 0, 0, [](FpgaLogic& f) { return f.SetCmosSensorWorkMode(1); }, 0x3},
        {"HdrEnable", &B::exposure, 16, 0xFFFFFFFE, [](FpgaLogic& f) { return f.SetHDREnable(1) == 0; },
         0xFFFFFFFF},
        {"EnhanceGain", &B::image_filter, 8, 0x1, [](FpgaLogic& f) { return f.SetEnhanceGain(7) == 0; },
         0x00E00001},
        {"EnhanceNum", &B::image_filter, 8, 0, [](FpgaLogic& f) { return f.SetEnhanceThresNum(15) == 0; },
         0x001E0000},
        {"ErosionStrategy", &B::image_filter, 10, 0,
         [](FpgaLogic& f) { return f.SetErosionFilterStrategy(3) == 0; }, 0x00600000},
        {"ErosionMin", &B::image_filter, 10, 0x1,
         [](FpgaLogic& f) { return f.SetErosionThresMin(0xFF) == 0; }, 0x0001FE01},
        {"Flipping", &B::image_filter, 5, 0x2, [](FpgaLogic& f) { return f.SetImgFlippingEnable(1) == 0; },
         0x12},
        {"Binning", &B::image_filter, 5, 0xFFFFFF01, [](FpgaLogic& f) { return f.SetBinEnable(1) == 0; },
         0x05},
        {"HotpixelOff", &B::image_filter, 5, 0xFFFFFFFF,
         [](FpgaLogic& f) { return f.SetHotpixelEnable(0) == 0; }, 0xF7},
        {"BriThresMax", &B::image_filter, 7, 0x00FF1200,
         [](FpgaLogic& f) { return f.SetBriThresMax(0xAB) == 0; }, 0x12AB},
        {"IspHeight", &B::image_filter, 4, 0x000000AB,
         [](FpgaLogic& f) { return f.SetISPHeight(0x123) == 0; }, 0x000123AB},
        {"ReadoutMode17", &B::image_filter, 5, 0xFFFFFFFF,
         [](FpgaLogic& f) { return f.SetImageReadoutParam(0, 0, 17); }, 0xFE},
        {"RoiOffset", &B::rebuild, 21, 0xFE000000, [](FpgaLogic& f) { return f.SetRoiOffset(0x234, 0x345); },
         0xFE345234},
        {"PLDrive17", &B::rebuild, 21, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetPLDriveMode(17); },
         0x06000000},
        {"PLDrive16", &B::rebuild, 21, 0x01234567, [](FpgaLogic& f) { return f.SetPLDriveMode(16); },
         0x05234567},
        {"PLDriveOther", &B::rebuild, 21, 0xFFFFFFFF, [](FpgaLogic& f) { return f.SetPLDriveMode(5); },
         0x01FFFFFF},
    };
    // Expects success and the word in after for the whole table.
    for (const PackingCase& c : cases) {
        ExpectPacking(c, true);
    }
}

// These setters mask instead of refusing. Trigger mode 4 has both low bits clear and is stored as
// 0; reverse distance 0x401 is stored as 1, which gives 4 plus mode 2 in the low bits. A case
// whose word stays the same, such as DelayEn with 2, shows that the surplus bit went nowhere.
TEST_F(FpgaLogicTest, SettersTakeTheLowBitsOfAValueWiderThanTheirField) {
    using B = FpgaLogic::Blocks;
    // The 16-bit timing fields need the derived class. Its lambdas ignore the logic passed in, and
    // the check relies on both objects using the same exposure block.
    FpgaLogic25 wide_timing;
    // ExtinWidth is about a 32-bit product, not a packed field: 0x10000000 microseconds at 50
    // ticks each is 0x320000000, and the word keeps 0x20000000.
    const PackingCase cases[] = {
        {"TriMode", &B::trigger, 1, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetTriMode(4); }, 0xA5A5A5A4},
        {"DelayEn", &B::trigger, 1, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetDelayEn(2); }, 0xA5A5A5A5},
        {"DelayStandard", &B::trigger, 1, 0, [](FpgaLogic& f) { return f.SetTriDelayStandard(3); }, 0x20},
        {"MasterId", &B::trigger, 10, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetMasterConctrolID(0x1B); },
         0x0000000B},
        {"MasterState", &B::trigger, 10, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetMasterState(2); },
         0x00000005},
        {"OutWidth", &B::output, 0, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetOutWidth(0, (1u << 21) | 3); },
         0xA5A00003},
        {"OutEvent", &B::output, 0, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetOutEvent(0, 5); }, 0xA5A5A5A5},
        {"ReverseDistance", &B::output, 7, 0xA5A5A5A6,
         [](FpgaLogic& f) { return f.SetReverseDistance(0x401); }, 0xA5A5A006},
        {"LaserMode", &B::exposure, 10, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetLaserMode(2); }, 0x1},
        {"TRow25", &B::exposure, 11, 0xA5A5A5A5,
         [&wide_timing](FpgaLogic&) { return wide_timing.SetTRow(0x12345); }, 0x2345A5A5},
        {"ExposureDelta", &B::exposure, 6, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetExposureNumDelta((1u << 29) | 1); }, 0x0000000D},
        {"TimingControl", &B::exposure, 9, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetCmosTimingControl(2, 3); }, 0xE},
        {"IspHeight", &B::image_filter, 4, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetISPHeight(0x1000123) == 0; }, 0x000123A5},
        {"RoiOffset", &B::rebuild, 21, 0xFE000000,
         [](FpgaLogic& f) { return f.SetRoiOffset(0x1234, 0x2345); }, 0xFE345234},
        {"MeasuringRangeLow", &B::rebuild, 19, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetMeasuringRange(0x4000001, 0); }, 0x1},
        {"ExtinWidth", &B::output, 9, 0, [](FpgaLogic& f) { return f.SetExtinWidth(0x10000000); },
         static_cast<uint32_t>(uint64_t{0x10000000} * 1000 / 20)},
    };
    for (const PackingCase& c : cases) {
        ExpectPacking(c, true);
    }
}

// The counterpart of the masking test: here a value one step too large, or a channel without such
// a field, must return failure and leave the word alone. The starting pattern mixes ones and
// zeros, so a stray change in either direction can show.
TEST_F(FpgaLogicTest, RefusesValuesThatWouldSpillIntoTheNextFieldAndWritesNothing) {
    using B = FpgaLogic::Blocks;
    FpgaLogic25 wide_timing;
    // The last column is a placeholder, as ExpectPacking compares a refused case with its starting
    // word.
    const PackingCase cases[] = {
        {"OutChannel", &B::output, 2, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetOutWidth(2, 1); }, 0},
        {"DaIrq", &B::output, 10, 0xA5A5A5A5, [](FpgaLogic& f) { return f.DaIrqCtrl(2); }, 0},
        {"TriggerIrq", &B::output, 10, 0xA5A5A5A5, [](FpgaLogic& f) { return f.ExternalTriggerIrqCtrl(2); },
         0},
        {"TGes", &B::exposure, 11, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetTGes(32); }, 0},
        {"TGes25", &B::exposure, 11, 0xA5A5A5A5,
         [&wide_timing](FpgaLogic&) { return wide_timing.SetTGes(0x10000); }, 0},
        {"HdrEnable", &B::exposure, 16, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetHDREnable(2) == 0; }, 0},
        {"ExposureNum", &B::exposure, 6, 0xA5A5A5A5, [](FpgaLogic& f) { return f.SetExposureNum(6); }, 0},
        {"EnhanceNum", &B::image_filter, 8, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetEnhanceThresNum(16) == 0; }, 0},
        {"ErosionStrategy", &B::image_filter, 10, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetErosionFilterStrategy(4) == 0; }, 0},
        {"BriThresMax", &B::image_filter, 7, 0xA5A5A5A5,
         [](FpgaLogic& f) { return f.SetBriThresMax(0x100) == 0; }, 0},
    };
    // Passing false turns the expectation round: the operation must fail and the old word must
    // remain.
    for (const PackingCase& c : cases) {
        ExpectPacking(c, false);
    }
}

// A failed read yields all ones, and using that as the base of a read-modify-write would set every
// neighbouring bit. The setters must stop before writing, including SetTriSpacing, which needs the
// trigger mode from the same word.
TEST_F(FpgaLogicTest, FailedReadIsNeverTheBaseOfAWrite) {
    SetWord(blocks.trigger, 1, 0x40);
    Head().Fpga().FailReadsOf(std::make_pair(blocks.trigger, 1u));
    // Cleared after the starting word is in place, so any entry found later comes from the calls
    // under test.
    Head().Journal().Clear();
    EXPECT_FALSE(fpga->SetTriMode(1));
    EXPECT_FALSE(fpga->ControlSoftwareTrigger());
    EXPECT_FALSE(fpga->SetTriSpacing(10));
    EXPECT_EQ(fpga->GetTriMode(), 0xFFFFFFFFu);
    // An empty journal proves more than an unchanged word: a write that happened to store the same
    // value would also be caught.
    EXPECT_TRUE(Head().Journal().Entries().empty());
    // The direct look still sees 0x40, while the normal read on the next line reports the failure
    // value.
    EXPECT_EQ(Word(blocks.trigger, 1), 0x40u);
    EXPECT_EQ(fpga_read_addr(blocks.trigger, 1), 0xFFFFFFFFu);
}

// Every kind of access must report failure in its own form: all ones for 32-bit and 64-bit reads,
// -1 for the raw write and false for the setters.
TEST_F(FpgaLogicTest, UnreachableRegistersFailEveryAccessAndReleaseTheLock) {
    Head().Fpga().SetUnreachable(true);
    EXPECT_EQ(fpga_read_addr(blocks.exposure, 6), 0xFFFFFFFFu);
    EXPECT_EQ(fpga_write_addr(blocks.exposure, 6, 1), -1);
    EXPECT_FALSE(fpga->SetExposureNum(2));
    EXPECT_EQ(fpga->GetTimerCounter(), ~uint64_t{0});
    EXPECT_FALSE(fpga->EnableCollectModeSignal());
    Head().Fpga().SetUnreachable(false);
    // The same word is written and read again after the failures; a lock still held by one of them
    // would block this.
    EXPECT_EQ(fpga_write_addr(blocks.exposure, 6, 1), 0);
    EXPECT_EQ(fpga_read_addr(blocks.exposure, 6), 1u);
    EXPECT_EQ(fpga_read_addr(blocks.exposure, 64), 0xFFFFFFFFu);  // beyond the mapped block
}

// The two halves of the counter are separate words, so a change between the reads could pair
// halves from different moments. Here that would give 0x100000000 or 0x2FFFFFFFF instead of the
// true 0x200000000.
TEST_F(FpgaLogicTest, SixtyFourBitCountersAreReadHighLowHigh) {
    // The low half wraps between the two halves being read.
    Head().Fpga().FreezeTimer(0x1FFFFFFFFull);
    bool wrapped = false;
    const uint32_t trigger = blocks.trigger;
    // Moves the timer on when word 3 is first read. The wrapped flag limits this to one change, so
    // that a repeated read finds a steady value.
    Head().Fpga().SetReadHook([&](uint32_t block, uint32_t index) {
        if (!wrapped && block == trigger && index == 3) {
            wrapped = true;
            Head().Fpga().FreezeTimer(0x200000000ull);
        }
    });
    EXPECT_EQ(fpga->GetTimerCounter(), 0x200000000ull);
    Head().Fpga().SetReadHook(nullptr);
    // Without a change in between, distinct digits in both halves show that they are joined in the
    // right order.
    Head().Fpga().FreezeTimer(0x123456789ull);
    EXPECT_EQ(fpga->GetTimerCounter(), 0x123456789ull);
}

// One tick is 20 ns, so a microsecond is 50 ticks. Standard 0 takes microseconds and standard 1
// takes ticks as they are: a delay of 7 is stored as 350 or as 7.
TEST_F(FpgaLogicTest, TimesAreConvertedToTicksByTheirDelayStandard) {
    // The spacing is converted according to the trigger mode rather than the delay standard, so
    // the mode is set before each spacing.
    ASSERT_TRUE(fpga->SetTriMode(0));
    ASSERT_TRUE(fpga->SetTriSpacing(1));
    EXPECT_EQ(fpga->GetTriSpacing(), 100u);
    ASSERT_TRUE(fpga->SetTriMode(1));
    ASSERT_TRUE(fpga->SetTriSpacing(1));
    EXPECT_EQ(fpga->GetTriSpacing(), 1u);
    ASSERT_TRUE(fpga->SetTriMode(0));
    EXPECT_FALSE(fpga->SetTriSpacing(100000000));  // 5e9 ticks do not fit the word

    ASSERT_TRUE(fpga->SetTriDelayStandard(0));
    ASSERT_TRUE(fpga->SetTriDelay(7));
    EXPECT_EQ(Word(blocks.output, 8), 350u);
    EXPECT_EQ(fpga->GetTriDelay(), 7u);
    ASSERT_TRUE(fpga->SetTriDelayStandard(1));
    ASSERT_TRUE(fpga->SetTriDelay(7));
    EXPECT_EQ(Word(blocks.output, 8), 7u);

    // Output 2 keeps its 64-bit delay in words 4 and 5, low half first: 1000 microseconds become
    // 50000 ticks and leave the high word 0. Channel 2 has no such delay, so its setter refuses
    // and its getter returns all ones.
    ASSERT_TRUE(fpga->SetExtTriDelayStandard(1, 0));
    ASSERT_TRUE(fpga->SetOutDelay(1, 1000));
    EXPECT_EQ(Word(blocks.output, 4), 50000u);
    EXPECT_EQ(Word(blocks.output, 5), 0u);
    EXPECT_EQ(fpga->GetOutDelay(1), 1000u);
    EXPECT_FALSE(fpga->SetOutDelay(2, 1000));
    EXPECT_EQ(fpga->GetOutDelay(2), ~uint64_t{0});

    ASSERT_TRUE(fpga->SetExtinWidth(3));
    EXPECT_EQ(Word(blocks.output, 9), 150u);
}

// The time is divided by the unit and rounded up: 100 / 0.5 gives 200, and 100 / 3 gives 34 rather
// than 33. Index 5 lies outside 0 to 4, and a unit of 0 cannot be divided by.
TEST_F(FpgaLogicTest, ExposureTimesUseTheSensorUnitAndFeedTheHdrKnees) {
    EXPECT_EQ(fpga->GetExpTime(4), 0u);
    ASSERT_TRUE(fpga->SetExpTime(0, 100, 0.5f));
    EXPECT_EQ(Word(blocks.exposure, 1), 200u);
    ASSERT_TRUE(fpga->SetExpTime(0, 100, 3.0f));
    EXPECT_EQ(Word(blocks.exposure, 1), 34u);
    EXPECT_FALSE(fpga->SetExpTime(5, 100, 1.0f));
    EXPECT_FALSE(fpga->SetExpTime(1, 100, 0.0f));

    SetWord(blocks.exposure, 16, 1);  // HDR enabled
    // Works on the exposure time of 100 set above, which is 5000 ticks. The first two ratios give
    // 1250 and 2500 ticks, and word 18 takes the remainder, 5000 - 1250 - 2500 = 1250. Word 16
    // holds the first knee from bit 1 up, so the enable bit below it must survive.
    EXPECT_EQ(fpga->SetHDRParam(0.25, 0.5, 9.0), 0);
    EXPECT_EQ(Word(blocks.exposure, 16), (1250u << 1) | 1u);
    EXPECT_EQ(Word(blocks.exposure, 17), 2500u);
    EXPECT_EQ(Word(blocks.exposure, 18), 1250u);
    EXPECT_EQ(Word(blocks.exposure, 19), 50u);
    EXPECT_EQ(Word(blocks.exposure, 20), 4900u);
    // Knees longer than the exposure: the remainder wraps in 32 bits.
    EXPECT_EQ(fpga->SetHDRParam(0.75, 0.5, 0.0), 0);
    // The knees take 3750 + 2500 = 6250 ticks, so the remainder is -1250 taken modulo 2 to the
    // 32nd.
    EXPECT_EQ(Word(blocks.exposure, 18), static_cast<uint32_t>(5000u - 3750u - 2500u));
    EXPECT_EQ(fpga->SetHDRParam(-0.5, 0.5, 0.0), -1);  // no tick count at all
}

// Counts outside 1 to 5 are refused. The count sits in the low three bits and the delta above it,
// and the delta follows the collect mode.
TEST_F(FpgaLogicTest, ExposureCountDependsOnTheCollectMode) {
    EXPECT_FALSE(fpga->SetExpNum(0));
    EXPECT_FALSE(fpga->SetExpNum(6));
    ASSERT_TRUE(fpga->SetCollectMode(0));
    // All ones show that SetExpNum rebuilds the delta as well: count 3 with the image delta 1
    // gives 0xB.
    SetWord(blocks.exposure, 6, 0xFFFFFFFF);
    ASSERT_TRUE(fpga->SetExpNum(3));
    EXPECT_EQ(Word(blocks.exposure, 6), 0xBu);
    ASSERT_TRUE(fpga->SetCollectMode(1));
    // The mode switch keeps the count of 3 and replaces the delta with 6000, which gives 0xBB83.
    EXPECT_EQ(Word(blocks.exposure, 6), 0xBB83u);
}

// Some settings exist only in certain modes, so each check first selects a mode that forbids the
// call. The getters must report the refusal too, not just the setters.
TEST_F(FpgaLogicTest, ModeChecksRefuseWithTheirMessages) {
    ASSERT_TRUE(fpga->SetTriMode(2));
    EXPECT_FALSE(fpga->SetDoorControlEn(1));
    EXPECT_EQ(fpga->GetDoorControlEn(), 0xFFFFFFFFu);
    ASSERT_TRUE(fpga->SetReverseMode(1));
    EXPECT_FALSE(fpga->SetReverseDistance(3));
    EXPECT_FALSE(fpga->GetReverseDistance().first);
    // The messages go to standard output, so they are captured there. The expected text ends with
    // a newline.
    testing::internal::CaptureStdout();
    // Both the channel and the standard are out of range here, and the text shows which of the two
    // is reported.
    EXPECT_FALSE(fpga->SetExtTriDelayStandard(5, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetExtTriDelayStandard mode error!\n");
    // Output mode 1 rules out the delay. The message counts outputs from 1, so channel 0 appears
    // as SetOut1.
    ASSERT_TRUE(fpga->SetOutMode(0, 1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(fpga->SetOutDelayEn(0, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetOut1DelayEn error , mode error!\n");
    EXPECT_EQ(fpga->GetOutMode(0), 1u);
}

// Checks the first, second and last words of the route range, along with the commit and the filter
// mode. Going to image mode must swap image words 16 and 17 and turn strip word 16 to 0.
TEST_F(FpgaLogicTest, CollectModeSwitchRoutesBothStreams) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(fpga->SetCollectMode(2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetCollectMode error mode error\n");
    ASSERT_TRUE(fpga->EnableCollectModeSignal());
    EXPECT_EQ(Word(blocks.image_route, 16), 0x80000000u);
    EXPECT_EQ(Word(blocks.image_route, 17), 0u);
    EXPECT_EQ(Word(blocks.image_route, 31), 0x80000000u);
    EXPECT_EQ(Word(blocks.strip_route, 16), 1u);
    EXPECT_EQ(Word(blocks.strip_route, 17), 0x80000000u);
    EXPECT_EQ(Word(blocks.strip_route, 0), 2u);
    EXPECT_EQ(Word(blocks.image_filter, 0), 1u);
    ASSERT_TRUE(fpga->SetCollectMode(0));
    EXPECT_EQ(fpga->GetCollectMode(), 0u);
    EXPECT_EQ(Word(blocks.image_route, 16), 0u);
    EXPECT_EQ(Word(blocks.image_route, 17), 0x80000000u);
    EXPECT_EQ(Word(blocks.strip_route, 16), 0u);
    // Leaves the logic in strip mode, the mode it is constructed with, in case a later test uses
    // the same object.
    ASSERT_TRUE(fpga->SetCollectMode(1));
}

// Out-of-range settings succeed with the nearest allowed value, so the setters are asserted true
// and the getters show the limit that was applied.
TEST_F(FpgaLogicTest, StripExtractionSettingsAreClamped) {
    ASSERT_TRUE(fpga->SetRisThresholdValue(300));
    EXPECT_EQ(fpga->GetRisThresholdValue(), 255u);
    ASSERT_TRUE(fpga->SetStripWidthMin(0));
    EXPECT_EQ(fpga->GetStripWidthMin(), 1u);
    ASSERT_TRUE(fpga->SetStripWidthMax(500));
    EXPECT_EQ(fpga->GetStripWidthMax(), 128u);
    ASSERT_TRUE(fpga->SetImageSize(2048, 1536));  // IMX252: widths pass unchanged
    EXPECT_EQ(fpga->GetImageWidth(), 2048u);
    EXPECT_EQ(fpga->GetImageHeight(), 1536u);
}

// Covers the edges of the signed fields: -1 fills all 23 bits, -2 in a 29-bit field gives
// 0x1FFFFFFE, and 0x1FFFF and -0x20000 are the largest and smallest 18-bit values.
TEST_F(FpgaLogicTest, RebuildRecordIsWrittenAsMaskedSignedFields) {
    std::array<int32_t, 21> record{};
    record[0] = -1;
    record[9] = -2;
    record[18] = 0x1FFFF;
    record[20] = -0x20000;
    ASSERT_TRUE(fpga->SetStripRebuildValue(record.data()));
    EXPECT_EQ(Word(blocks.rebuild, 0), 0x7FFFFFu);
    // The record itself changes too: the caller gets back the bits that were written, not the
    // signed input.
    EXPECT_EQ(record[0], 0x7FFFFF);
    EXPECT_EQ(Word(blocks.rebuild, 9), 0x1FFFFFFEu);
    EXPECT_EQ(Word(blocks.rebuild, 18), 0x1FFFFu);
    // Value 20 lands in word 29, not word 20, because the last two record values are stored apart
    // from the others.
    EXPECT_EQ(Word(blocks.rebuild, 29), 0x20000u);

    // Too wide for a non-negative 23-bit field: masked to 0, like every other value.
    std::array<int32_t, 21> too_wide{};
    // Shows that masking value 0 does not stop the later words: 7 must still arrive in word 5.
    too_wide[5] = 7;
    too_wide[0] = 0x00400000;
    EXPECT_TRUE(fpga->SetStripRebuildValue(too_wide.data()));
    EXPECT_EQ(too_wide[0], 0);
    EXPECT_EQ(Word(blocks.rebuild, 0), 0u);
    EXPECT_EQ(Word(blocks.rebuild, 5), 7u);
    EXPECT_FALSE(fpga->SetStripRebuildValue(nullptr));
}

// The continuous flag is set first and hides the intensity flag, giving code 2. Clearing it must
// uncover code 1, which shows that both flags are remembered separately. Both register copies are
// looked at along the way.
TEST_F(FpgaLogicTest, IntensityCodeCombinesBothFlags) {
    ASSERT_EQ(fpga->SetContinuousFlag(1), 0);
    ASSERT_EQ(fpga->SetBrFlag(1), 0);
    EXPECT_EQ(Word(blocks.strip_memory, 18), 2u);
    EXPECT_EQ(Word(blocks.rebuild, 30), 2u);
    ASSERT_EQ(fpga->SetContinuousFlag(0), 0);
    EXPECT_EQ(Word(blocks.rebuild, 30), 1u);
    ASSERT_EQ(fpga->SetBrFlag(0), 0);
    EXPECT_EQ(Word(blocks.strip_memory, 18), 0u);
}

// A pulse leaves its bit low again, so the word alone cannot prove that it happened; the counters
// of the simulated FPGA can.
TEST_F(FpgaLogicTest, PulsesActOnTheSimulatedFpga) {
    const uint64_t triggers = Head().Fpga().SoftwareTriggerCount();
    ASSERT_TRUE(fpga->ControlSoftwareTrigger());
    EXPECT_EQ(Head().Fpga().SoftwareTriggerCount(), triggers + 1);
    // Bit 3 starts the software trigger and must be back at 0 afterwards.
    EXPECT_EQ(Word(blocks.trigger, 1) & 8u, 0u);

    Head().Fpga().SetFrameNumber(42);
    ASSERT_TRUE(fpga->ResetFrameID());
    EXPECT_EQ(Head().Fpga().FrameNumber(), 0u);

    SetWord(blocks.callback_lost, 3, 9);
    EXPECT_EQ(fpga->GetCallbackLostNum(), 9u);
    EXPECT_EQ(fpga->ResetCallbackLostNum(), 0);
    EXPECT_EQ(fpga->GetCallbackLostNum(), 0u);

    SetWord(blocks.output, 0, 0x06000000);  // both strobe bits left high
    // The baseline is read while the strobe bits are still high, so clearing them on the next line
    // must not count as a pulse either.
    const uint64_t pulses = Head().Fpga().OutputPulseCount(0);
    SetWord(blocks.output, 0, 0);
    ASSERT_TRUE(fpga->DigitalOutputSWTrigger(0));
    EXPECT_EQ(Head().Fpga().OutputPulseCount(0), pulses + 1);
    EXPECT_EQ(Word(blocks.output, 0), 0u);

    // The IMX252 gets the full reset: set, clear, set.
    const uint64_t resets = Head().Fpga().CameraResetCount();
    // Starts with the reset bit low and bit 1 set. Set, clear, set makes two rising edges, so the
    // count grows by 2; the word ends as 0x3, with bit 1 kept.
    SetWord(blocks.exposure, 0, 0x2);
    ASSERT_TRUE(fpga->CameraReset());
    EXPECT_EQ(Head().Fpga().CameraResetCount(), resets + 2);
    EXPECT_EQ(Word(blocks.exposure, 0), 0x3u);
}

// Starts with a trigger mode, the global control bit, a master ID and the master state all set:
// 0x43 in word 1 and 0x15 in word 10. The call must bring both words to 0.
TEST_F(FpgaLogicTest, SignalOperationStopsTriggering) {
    SetWord(blocks.trigger, 1, 0x43);
    SetWord(blocks.trigger, 10, 0x15);
    ASSERT_TRUE(fpga->IntSignalOper());
    EXPECT_EQ(Word(blocks.trigger, 1), 0u);
    EXPECT_EQ(Word(blocks.trigger, 10), 0u);
}

}  // namespace
}  // namespace QuorvaneSDK

namespace QuorvaneSDK {
namespace {

// The reset sequence depends on the sensor the head carries: one edge for the
// GSPRINT, set-clear-set for the others, after five seconds for the e2v.
TEST(FpgaLogicCameraReset, WritesAndWaitsByTheSensorsModel) {
    struct Case {
        const char* model;
        size_t writes;
        // Lower limit for the time spent in CameraReset; the check further down allows up to 100
        // ms more.
        std::chrono::microseconds least_wait;
    };
    const Case cases[] = {
        {"Q2401-SIM", 1, std::chrono::milliseconds(50)},
        {"Q2501-SIM", 3, std::chrono::milliseconds(5150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Each model gets its own process, so the head chosen for one case cannot affect the other
        // or the fixture's tests. The return value names the step that failed: 1 for the head, 2
        // for the reset, 3 for the writes, 4 for the wait and 5 for the final bit.
        EXPECT_IN_FRESH_PROCESS([&c] {
            if (!Testing::UseHead(c.model)) {
                return 1;
            }
            std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
            char word0[32];
            // Builds the start of a journal entry for a write to word 0 of the exposure block. The
            // format has to match the journal's own text exactly, or no write would be counted.
            snprintf(word0, sizeof(word0), "fpga %08x[0] = ", fpga->GetBlocks().exposure);
            // Marks the current end of the journal, so writes made while the head was set up are
            // left out of the count.
            const size_t from = Head().Journal().Entries().size();
            const auto waited = Head().System().SettledTime();
            if (!fpga->CameraReset()) {
                return 2;
            }
            const std::vector<std::string> journal = Head().Journal().Entries();
            size_t writes = 0;
            for (size_t i = from; i < journal.size(); ++i) {
                // Searching backwards from position 0 can only match at the start, so this is a
                // prefix test.
                writes += journal[i].rfind(word0, 0) == 0 ? 1 : 0;
            }
            if (writes != c.writes) {
                fprintf(stderr, "%zu writes of word 0\n", writes);
                return 3;
            }
            const auto spent = Head().System().SettledTime() - waited;
            // The upper limit matters as well: it catches the five-second wait being applied to a
            // sensor that does not need it.
            if (spent < c.least_wait || spent >= c.least_wait + std::chrono::milliseconds(100)) {
                fprintf(stderr, "waited %lld us\n", static_cast<long long>(spent.count()));
                return 4;
            }
            // The reset must end with bit 0 high. A failed read counts as 0 and so gives code 5 as
            // well.
            return (fpga::Read(fpga->GetBlocks().exposure, 0).value_or(0) & 1u) == 1u ? 0 : 5;
        });
    }
}

}  // namespace
}  // namespace QuorvaneSDK
