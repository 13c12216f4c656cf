/*
 * Checks how each camera series turns raw record bytes into points and how it computes its
 * shortest trigger period. A test first builds CameraModules with a serial, which decides the
 * series under test, then sets flags or timing values and calls the static CameraUtility
 * functions. Records are assembled by AppendRecord from a frame number, a time stamp, an encoder
 * value and raw point words of a given byte width. Parsing moves a position through the bytes, and
 * the tests check that position as closely as the points, because it is what leads to the next
 * record.
 */
#include "Quorvane/camera/CameraUtilityImpl.h"

#include "Quorvane/camera/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <string>

namespace Quorvane {
namespace {

using testing::AppendLittleEndian;
using testing::AppendRecord;
using testing::CameraModules;

// Compared with exact equality: the rows are whole multiples of 1/256 or 1/64, small enough for a
// float to hold without rounding.
struct ExpectedPoint {
    float x;
    float y;
    std::uint8_t brightness;
    std::uint8_t width;
};

// One record of raw words and the points it must give. The expected list may be shorter than the
// words, since a word whose row lies above the series' limit gives no point.
struct ImagePointCase {
    const char* name;
    const char* serial;  // chooses the series and whether the FPGA rebuilds the line
    bool br_flag;
    bool c_flag;
    unsigned point_bytes;
    std::vector<std::uint64_t> words;
    std::vector<ExpectedPoint> expected;
};

// Bits 0-11 hold the column, 12-30 the row in 1/256 steps, 31-38 the brightness and 39-46 the
// width. Nothing is masked, so an argument too large for its field spills into the next one.
std::uint64_t LayoutA(std::uint64_t column, std::uint64_t row256, std::uint64_t brightness,
                      std::uint64_t width) {
    return column | row256 << 12 | brightness << 31 | width << 39;
}
// The column takes 13 bits here, so each later field sits one bit higher than in LayoutA. A row
// argument of 300 * 256 + 128 reads back as 300.5.
std::uint64_t LayoutA23(std::uint64_t column, std::uint64_t row256, std::uint64_t brightness,
                        std::uint64_t width) {
    return column | row256 << 13 | brightness << 32 | width << 40;
}

// Points of an earlier record left in a reused packet, marked as a column walk.
void StaleColumnWalk(scan::ImgLightPointList& points, std::size_t count) {
    const scan::ImgLightPointList::Fields fields = points.WriteRoom(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The values are non-zero on purpose: a brightness or width of 99 that survives into a
        // layout without those fields shows up as a mismatch against 0.
        fields.columns[i] = static_cast<float>(i), fields.rows[i] = 1.0f;
        fields.brightness[i] = 99, fields.widths[i] = 99;
    }
    points.Written(count, true);
}

TEST(CameraUtilityImpl, ImagePointLayoutsOfEverySeries) {
    // Two-byte words are rows in 1/64 steps whose column is their index: 63936 gives row 999 and
    // is the last value kept on series 22 and 25, 63937 is dropped, and 64 at index 2 still gives
    // column 2. Series 24 keeps up to 65408, row 1022. Its four-byte words hold a 19-bit row in
    // 1/256 steps, kept up to 294912, row 1152, with the brightness from bit 19. With both flags
    // set, the packed eight-byte layout wins over the brightness one.
    const ImagePointCase cases[] = {
        {"A, series 21 FPGA",
         "Q2105",
         false,
         false,
         8,
         {5 + 2048ull * (1ull << 12) + 128ull * (1ull << 31) + 3ull * (1ull << 39), 1ull << 12},
         {{5, 8.0f, 128, 3}, {0, 1.0f / 256, 0, 0}}},
        {"A, series 25 FPGA",
         "Q2501",
         false,
         false,
         8,
         {LayoutA(4095, 0x7FFFF, 255, 255)},
         {{4095, 0x7FFFF / 256.0f, 255, 255}}},
        {"A23, series 23",
         "Q2301",
         false,
         false,
         8,
         {LayoutA23(8191, 300 * 256 + 128, 9, 4)},
         {{8191, 300.5f, 9, 4}}},
        {"C, series 22 processor",
         "Q2205-tx48-arm_rebuild",
         false,
         false,
         2,
         {63936, 63937, 64, 65535},
         {{0, 999.0f, 0, 0}, {2, 1.0f, 0, 0}}},
        {"C, series 24 processor",
         "Q2410-arm_rebuild",
         false,
         false,
         2,
         {65408, 65409, 63937},
         {{0, 1022.0f, 0, 0}, {2, 63937 / 64.0f, 0, 0}}},
        {"D24, series 24 intensity",
         "Q2410-arm_rebuild",
         true,
         false,
         4,
         {300ull * 256 | 77ull << 19, 294913, 294912 | 1ull << 19},
         {{0, 300.0f, 77, 0}, {2, 1152.0f, 1, 0}}},
        {"E24, series 24 packed",
         "Q2410-arm_rebuild",
         true,
         true,
         8,
         {17 | (20ull * 256) << 12 | 200ull << 31, 18 | 0x7FFFFull << 12},
         {{17, 20.0f, 200, 0}, {18, 0x7FFFF / 256.0f, 0, 0}}},
        {"D25, series 25 intensity",
         "Q2501-arm_rebuild",
         true,
         false,
         4,
         {63936 | 5ull << 16, 63937},
         {{0, 999.0f, 5, 0}}},
        {"E25, series 25 packed",
         "Q2501-arm_rebuild",
         false,
         true,
         8,
         {33 | 640ull << 12 | 250ull << 28, 34 | 63937ull << 12},
         {{33, 10.0f, 250, 0}}},
        {"C, series 25 processor", "Q2501-arm_rebuild", false, false, 2, {128, 63937}, {{0, 2.0f, 0, 0}}},
    };
    for (const ImagePointCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraModules modules(c.serial);
        // Both flags are set for each case, false included, so that no case depends on what the
        // one before it chose.
        CameraUtility::SetBrFlag(c.br_flag);
        CameraUtility::SetCFlag(c.c_flag);
        std::vector<char> bytes;
        // Two records lie back to back, and the second has a header but no points. It can be read
        // correctly only if the first parse leaves the position exactly at its start.
        AppendRecord(bytes, 41, 7000, -3, c.words, c.point_bytes);
        AppendRecord(bytes, 42, 7001, -4, {}, c.point_bytes);

        std::uint32_t position = 0;
        scan::ImgLinePointPacket out;
        // A reused record keeps no stale points, nor fields of them that
        // this layout does not carry, nor the column walk mark they had.
        StaleColumnWalk(std::get<3>(out), 9);
        ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, out));
        // Dropped words still count towards the position: the series 22 case advances 32 + 4 * 2 =
        // 40 bytes although it yields two points.
        EXPECT_EQ(position, 32 + c.words.size() * c.point_bytes);
        EXPECT_EQ(std::get<0>(out), 41u);
        EXPECT_EQ(std::get<1>(out), 7000u);
        EXPECT_EQ(std::get<2>(out), -3);
        const auto& points = std::get<3>(out);
        // A fatal check, because the loop below indexes the expected points by the size of the
        // parsed ones.
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, c.expected[i].x) << i;
            EXPECT_EQ(points[i].y, c.expected[i].y) << i;
            EXPECT_EQ(points[i].brightness, c.expected[i].brightness) << i;
            EXPECT_EQ(points[i].width, c.expected[i].width) << i;
        }
        // Only the row-per-column layout says its points are one per column, rising.
        EXPECT_EQ(points.ColumnWalk(), c.point_bytes == 2);
        // A record without points.
        ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, out));
        // The empty record moves the position by its 32 header bytes, which brings it to the end.
        // The same packet is passed again, so the points of the first record have to be gone.
        EXPECT_EQ(position, bytes.size());
        EXPECT_TRUE(std::get<3>(out).empty());
    }
}

// Long processor row records are read eight columns at a time; every
// column pattern around those blocks gives the point of each column whose
// row lies within the series' limit, in column order, and nothing else, in
// the processor's widest vector build and in the narrow one alike.
TEST(CameraUtilityImpl, LongRowRecordsKeepEveryColumnWithALine) {
    // The limit is the highest raw word that still gives a point, and word produces the raw value
    // for a column.
    struct Case {
        const char* name;
        const char* serial;
        std::uint32_t limit;
        std::size_t columns;
        std::function<std::uint64_t(std::size_t)> word;
    };
    // 4099 columns are 512 blocks of eight and a tail of three, and the modulo keeps every value
    // at or below 63936. In the second case each third column holds 65409 and is dropped, while
    // column 5 holds exactly 65408 and stays. In the third, columns 501 to 619 are empty, which
    // blanks whole blocks as well as parts of blocks, and c * 61 peaks at 62586, below the limit.
    // The last case never fills a block, and its column 0 with row 0 is a valid point.
    const std::vector<Case> cases = {
        {"full line, odd tail", "Q2205-tx48-arm_rebuild", 63936, 4099,
         [](std::size_t c) { return std::uint64_t{(c * 37) % 63937}; }},
        {"limit kept, one above dropped", "Q2410-arm_rebuild", 65408, 100,
         [](std::size_t c) { return std::uint64_t{c % 3 == 0 ? 65409u : 65408u - (c % 5)}; }},
        {"gaps in blocks", "Q2501-arm_rebuild", 63936, 1027,
         [](std::size_t c) { return std::uint64_t{c % 11 == 3 || (c > 500 && c < 620) ? 0xFFFFu : c * 61}; }},
        {"no line", "Q2205-tx48-arm_rebuild", 63936, 64, [](std::size_t) { return std::uint64_t{0xFFFF}; }},
        {"shorter than a block", "Q2205-tx48-arm_rebuild", 63936, 5,
         [](std::size_t c) { return std::uint64_t{c}; }},
    };
    // The build choice is a static setting that outlives a test. The destructor puts the former
    // value back even when a failed ASSERT leaves the test body early.
    struct NarrowRowBlocks {
        explicit NarrowRowBlocks(bool narrow) : before(CameraUtilityImpl::UseNarrowRowBlocks(narrow)) {}
        ~NarrowRowBlocks() { CameraUtilityImpl::UseNarrowRowBlocks(before); }
        bool before;
    };
    for (const bool narrow : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (narrow ? ", narrow build" : ", widest build"));
            const NarrowRowBlocks build(narrow);
            CameraModules modules(c.serial);
            // With either flag set, series 24 and 25 would expect four-byte or eight-byte points
            // instead of the two-byte rows built here.
            CameraUtility::SetBrFlag(false);
            CameraUtility::SetCFlag(false);
            std::vector<std::uint64_t> words;
            std::vector<ExpectedPoint> expected;
            for (std::size_t column = 0; column < c.columns; ++column) {
                words.push_back(c.word(column));
                // The expectation is worked out one column at a time, independent of any block
                // reading, so it can judge both builds.
                if (words.back() <= c.limit) {
                    expected.push_back(
                        {static_cast<float>(column), static_cast<float>(words.back()) / 64.0f, 0, 0});
                }
            }
            std::vector<char> bytes;
            AppendRecord(bytes, 5, 6, 7, words, 2);
            std::uint32_t position = 0;
            scan::ImgLinePointPacket out;
            // Three more stale points than the record has columns, so that old values also lie
            // beyond the new end, where the padding is checked below.
            StaleColumnWalk(std::get<3>(out), c.columns + 3);
            ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, out));
            // A record in which every column is dropped is still decoded and consumed: 64 empty
            // columns move the position by 32 + 128 = 160 bytes.
            EXPECT_EQ(position, bytes.size());
            const auto& points = std::get<3>(out);
            ASSERT_EQ(points.size(), expected.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                ASSERT_EQ(points[i].x, expected[i].x) << i;
                ASSERT_EQ(points[i].y, expected[i].y) << i;
                ASSERT_EQ(points[i].brightness, 0) << i;
                ASSERT_EQ(points[i].width, 0) << i;
            }
            // The direct road reads these arrays as they are, past the end too.
            EXPECT_TRUE(points.ColumnWalk());
            // The kSlack entries after the last point must hold 1e9f. In the case without any line
            // this starts at index 0, right where the stale points were written.
            for (std::size_t i = points.size(); i < points.size() + scan::ImgLightPointList::kSlack; ++i) {
                ASSERT_EQ(points.columns()[i], 1e9f) << i;
                ASSERT_EQ(points.rows()[i], 1e9f) << i;
            }
        }
    }
}

// One word is read by both calibrated forms. The form with resolutions fills the integer codes,
// the form without them fills the float x and z, and each leaves the other's fields at their
// invalid values.
TEST(CameraUtilityImpl, FpgaCalibratedPointLayouts) {
    struct Case {
        const char* serial;
        unsigned shift;
    };
    for (const Case& c : {Case{"Q2105", 0}, Case{"Q2301", 1}, Case{"Q2410", 0}}) {
        SCOPED_TRACE(c.serial);
        CameraModules modules(c.serial);
        // 8000 needs the thirteenth column bit that series 23 has, while 4000 fits the twelve bits
        // of the general layout.
        const std::uint64_t column = c.shift ? 8000 : 4000;
        // The fields are column, an 11-bit row, an 8-bit brightness and two 16-bit codes. The cast
        // to uint16_t keeps the sign of -1234 within its own 16 bits; widened directly, its sign
        // bits would overwrite the z code above it.
        const std::uint64_t word = column | 1500ull << (12 + c.shift) | 99ull << (23 + c.shift) |
                                   std::uint64_t{static_cast<std::uint16_t>(-1234)} << (31 + c.shift) |
                                   std::uint64_t{30000} << (47 + c.shift);
        std::vector<char> bytes;
        AppendRecord(bytes, 1, 2, 3, {word}, 8);

        std::uint32_t position = 0;
        scan::FpgaLinePointPacket withCodes;
        // The resolutions 0.01 and 0.02 do not scale the codes, which come out as the raw -1234
        // and 30000.
        ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, withCodes, 0.01, 0.02));
        EXPECT_EQ(position, 40u);
        const scan::LightPointFPGA& coded = std::get<3>(withCodes).at(0);
        EXPECT_EQ(coded.column, column);
        EXPECT_EQ(coded.row, 1500);
        EXPECT_EQ(coded.brightness, 99);
        EXPECT_EQ(coded.x_code, -1234);
        EXPECT_EQ(coded.z_code, 30000);
        EXPECT_EQ(coded.x, 1e9f);  // not written by this form

        position = 0;
        scan::FpgaLinePointPacket asFloats;
        ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, asFloats));
        const scan::LightPointFPGA& plain = std::get<3>(asFloats).at(0);
        EXPECT_EQ(plain.x, -1234.0f);
        EXPECT_EQ(plain.z, 30000.0f);
        EXPECT_EQ(plain.x_code, scan::SInvalidValue16);
    }
}

TEST(CameraUtilityImpl, SampledValuesOnlyOnSeriesThatSample) {
    {
        CameraModules modules("Q2410");
        std::vector<char> bytes;
        // Each four-byte sample holds the brightness in its low 8 bits and a signed 16-bit z code
        // above them. Sample values have no column; their order in the record is kept.
        AppendRecord(
            bytes, 9, 10, 11,
            {7u | std::uint64_t{static_cast<std::uint16_t>(-5)} << 8, 255u | std::uint64_t{32000} << 8}, 4);
        std::uint32_t position = 0;
        scan::SampledProfileRecord out;
        ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, out));
        EXPECT_EQ(position, 40u);
        const scan::SampledData& data = std::get<3>(out);
        EXPECT_TRUE(data.received);
        EXPECT_EQ(data.z_codes, (std::vector<std::int16_t>{-5, 32000}));
        EXPECT_EQ(data.brightness, (std::vector<std::uint8_t>{7, 255}));
    }
    {
        CameraModules modules("Q2205");
        std::vector<char> bytes;
        // The record is well formed and complete, so the refusal below comes from the series and
        // not from a size check.
        AppendRecord(bytes, 9, 10, 11, {1}, 4);
        std::uint32_t position = 0;
        scan::SampledProfileRecord out;
        EXPECT_FALSE(CameraUtility::ParseProfileBuffer(position, bytes, out));
        EXPECT_EQ(position, 0u);
        EXPECT_FALSE(std::get<3>(out).received);
    }
}

TEST(CameraUtilityImpl, RecordsThatRunPastTheBufferAreNotRead) {
    CameraModules modules("Q2205-tx48-arm_rebuild");
    std::vector<char> whole;
    AppendRecord(whole, 1, 2, 3, {64, 128, 192}, 2);

    struct Case {
        const char* name;
        std::vector<char> bytes;
        std::uint32_t position;
    };
    std::vector<char> hugeCount;
    AppendRecord(hugeCount, 1, 2, 3, {}, 2);
    // Byte 31 is the top byte of the little-endian point count. At two bytes per point the count
    // asks for 2^63 bytes, a size that becomes 0 when cut to 32 bits and would then pass for an
    // empty record.
    hugeCount[31] = 0x40;  // point count 2^62
    std::vector<char> oneShort(whole.begin(), whole.end() - 1);
    // The whole record is 38 bytes. The fourth case starts at 46, where an unsigned size minus
    // position would wrap to a huge remainder instead of going negative.
    const Case cases[] = {
        {"header cut", std::vector<char>(whole.begin(), whole.begin() + 20), 0},
        {"points cut", oneShort, 0},
        {"count overflowing", hugeCount, 0},
        {"position past the end", whole, static_cast<std::uint32_t>(whole.size() + 8)},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t position = c.position;
        scan::ImgLinePointPacket out;
        EXPECT_FALSE(CameraUtility::ParseProfileBuffer(position, c.bytes, out));
        EXPECT_EQ(position, c.position);
        EXPECT_TRUE(std::get<3>(out).empty());
    }
    std::uint32_t position = 0;
    scan::ImgLinePointPacket out;
    // The same bytes uncut are accepted, which shows that the refusals above come from the sizes
    // and not from the content.
    EXPECT_TRUE(CameraUtility::ParseProfileBuffer(position, whole, out));
}

TEST(CameraUtilityImpl, PackedTimingValueIsUnpacked) {
    CameraUtility2122Impl impl;
    EXPECT_EQ(impl.GetExposureLineOffset(), 17);
    EXPECT_EQ(impl.GetReadoutLineOffset(), 42);
    EXPECT_EQ(impl.GetLineClocks(), 238u);
    // 14231053 is 217 * 65536 + 38 * 256 + 13: the line clocks sit above bit 16, the readout
    // offset in the second byte and the exposure offset in the lowest.
    impl.InitCameraSpecialParameter(14231053);
    EXPECT_EQ(impl.GetExposureLineOffset(), 13);
    EXPECT_EQ(impl.GetReadoutLineOffset(), 38);
    EXPECT_EQ(impl.GetLineClocks(), 217u);
}

struct SpacingCase {
    const char* name;
    const char* serial;
    std::int32_t packed;
    bool hdr;
    std::int32_t knee;
    std::vector<std::uint64_t> exposures;
    std::int32_t rows;
    std::uint32_t expected;
};

TEST(CameraUtilityImpl, MinimumTriggerSpacing) {
    // An empty exposure list gives 0 and not a period. So does the packed value 38 << 8 | 13,
    // whose upper half leaves the line clocks at 0. On series 23 two equal exposures cost twice
    // the 1025 of one. On series 24 the same 50 microsecond exposure needs 84 linear and 110 with
    // HDR.
    const SpacingCase cases[] = {
        {"21, one exposure", "Q2105", 14231053, false, 0, {100}, 1024, 3125},
        {"22, two exposures", "Q2205", 14231053, false, 0, {100, 200}, 100, 860},
        {"22, no exposure", "Q2205", 14231053, false, 0, {}, 100, 0},
        {"22, no line length", "Q2205", 38 << 8 | 13, false, 0, {100}, 100, 0},
        {"23, readout bound", "Q2301", 9966856, false, 0, {10}, 100, 203},
        {"23, exposure bound", "Q2301", 9966856, false, 0, {1000, 1000}, 100, 2 * 1025},
        {"23, no exposure", "Q2301", 9966856, false, 0, {}, 100, 0},
        {"24, linear", "Q2410", 20325901, false, 0, {50}, 100, 84},
        {"24, HDR knee 2", "Q2410", 20325901, true, 2, {50, 900}, 100, 110},
        {"24, HDR other knee", "Q2410", 20325901, true, 1, {50}, 100, 110},
        {"25, linear", "Q2501", 20325901, false, 0, {200}, 100, 211},
        {"25, HDR without exposure", "Q2501", 20325901, true, 2, {}, 100, 0},
    };
    for (const SpacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraModules modules(c.serial);
        CameraUtility::InitCameraSpecialParameter(c.packed);
        scan::ScanParameterManager::Instance().ActiveDevice_ = "device-7";
        // The key must equal the active device set just before, since the HDR setting is looked up
        // under that name. The first two values are the enabled switch and the knee position.
        setting::CoreSettingManager::Instance().HdrSettingTable["device-7"] = {c.hdr, c.knee, 0, 0, 0, 0};
        EXPECT_EQ(CameraUtility::CalMinTriggerSpace(c.exposures, c.rows, true), c.expected);
    }
}

// The active sensor and its HDR record are read together under the settings
// lock: a reader that waits for the lock sees the sensor that the writer
// holding it leaves behind, never the one from before.
TEST(CameraUtilityImpl, HdrOfTheActiveSensorIsReadUnderTheSettingsLock) {
    for (const char* serial : {"Q2410", "Q2501"}) {
        SCOPED_TRACE(serial);
        CameraModules modules(serial);
        CameraUtility::InitCameraSpecialParameter(20325901);
        auto& settings = setting::CoreSettingManager::Instance();
        settings.HdrSettingTable["linear"] = {false, 0, 0, 0, 0, 0};
        settings.HdrSettingTable["hdr"] = {true, 1, 0, 0, 0, 0};
        // The HDR result is measured first as the reference value. The check that the linear one
        // differs matters, as the last comparison would otherwise hold whichever sensor was read.
        const std::uint32_t hdrSpacing = [&] {
            scan::ScanParameterManager::Instance().ActiveDevice_ = "hdr";
            return CameraUtility::CalMinTriggerSpace({50}, 100, true);
        }();
        scan::ScanParameterManager::Instance().ActiveDevice_ = "linear";
        ASSERT_NE(CameraUtility::CalMinTriggerSpace({50}, 100, true), hdrSpacing);

        // Declared outside the locked block because the destructor of a future from std::async
        // waits for its task. Inside, it would wait for a reader that needs the lock still held
        // there.
        std::future<std::uint32_t> spacing;
        {
            auto lock = settings.Lock();
            // std::launch::async forces a thread of its own. A deferred task would not start until
            // get() and would never contend for the lock.
            spacing = std::async(std::launch::async,
                                 [] { return CameraUtility::CalMinTriggerSpace({50}, 100, true); });
            // Lets the reader get as far as it can before the sensor changes.
            EXPECT_EQ(spacing.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
            scan::ScanParameterManager::Instance().ActiveDevice_ = "hdr";  // as the matrix update does
        }
        // Called after the lock is released, since waiting for the reader while holding it would
        // never end. The reader must now see the sensor set during the wait.
        EXPECT_EQ(spacing.get(), hdrSpacing);
    }
}

TEST(CameraUtilityImpl, IntensityFlagsMatterOnlyToSeries24And25) {
    CameraModules modules("Q2301");
    CameraUtility::SetBrFlag(true);
    CameraUtility::SetCFlag(true);
    std::vector<char> bytes;
    // Series 23 keeps the base class's empty flag setters, so the record is still read as
    // eight-byte points, and 512 / 256 gives row 2.
    AppendRecord(bytes, 1, 1, 1, {LayoutA23(3, 512, 1, 1)}, 8);
    std::uint32_t position = 0;
    scan::ImgLinePointPacket out;
    ASSERT_TRUE(CameraUtility::ParseProfileBuffer(position, bytes, out));
    ASSERT_FALSE(std::get<3>(out).empty());
    EXPECT_EQ(std::get<3>(out)[0].y, 2.0f);
}

}  // namespace
}  // namespace Quorvane
