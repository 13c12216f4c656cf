#include "Quorvane/camera/CameraUtilityImpl.h"

#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Quorvane {
namespace {

std::uint64_t LoadLittleEndian(const char* bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

std::uint64_t Bits(std::uint64_t word, unsigned first, unsigned count) {
    return (word >> first) & ((std::uint64_t{1} << count) - 1);
}

// The header of the record at position, when it and its points fit in the
// bytes; pointsAt is then the offset of the first point.
struct RecordHeader {
    std::uint64_t frame_number = 0;
    std::uint64_t time_stamp = 0;
    std::int64_t encoder_value = 0;
    std::uint64_t point_count = 0;
    std::size_t points_at = 0;
    std::uint32_t next_position = 0;
};

bool ReadRecordHeader(const std::vector<char>& buffer, std::uint32_t position, std::uint32_t pointBytes,
                      RecordHeader& header) {
    const std::size_t size = buffer.size();
    if (position > size || size - position < CameraUtilityImpl::kRecordHeaderBytes) {
        return false;
    }
    const char* record = buffer.data() + position;
    header.frame_number = LoadLittleEndian(record, 8);
    header.time_stamp = LoadLittleEndian(record + 8, 8);
    header.encoder_value = static_cast<std::int64_t>(LoadLittleEndian(record + 16, 8));
    header.point_count = LoadLittleEndian(record + 24, 8);
    const std::size_t remaining = size - position - CameraUtilityImpl::kRecordHeaderBytes;
    if (header.point_count > remaining / pointBytes) {
        return false;
    }
    const std::uint64_t end =
        std::uint64_t{position} + CameraUtilityImpl::kRecordHeaderBytes + header.point_count * pointBytes;
    if (end > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    header.points_at = position + CameraUtilityImpl::kRecordHeaderBytes;
    header.next_position = static_cast<std::uint32_t>(end);
    return true;
}

template <class Points>
void CopyKey(const RecordHeader& header, Points& out) {
    std::get<0>(out) = header.frame_number;
    std::get<1>(out) = header.time_stamp;
    std::get<2>(out) = header.encoder_value;
}

// Decodes every point with decode(word, index, point); a point for which
// decode answers false is skipped and the kept ones close up. Fields a layout
// does not carry take the point's defaults, never what a reused element held
// from an earlier frame.
// The word size is a constant so that each word is one load, not a byte loop.
template <std::uint32_t PointBytes, class Packet, class Decode>
bool ParseRecord(std::uint32_t& position, const std::vector<char>& buffer, Packet& out, Decode decode) {
    RecordHeader header;
    if (!ReadRecordHeader(buffer, position, PointBytes, header)) {
        return false;
    }
    CopyKey(header, out);
    auto& points = std::get<3>(out);
    using List = std::remove_reference_t<decltype(points)>;
    using Point = typename List::value_type;
    const std::size_t count = static_cast<std::size_t>(header.point_count);
    const char* word = buffer.data() + header.points_at;
    std::size_t kept = 0;
    if constexpr (std::is_same_v<List, scan::ImgLightPointList>) {
        // The list's own arrays, field by field; these layouts promise no
        // column order.
        const scan::ImgLightPointList::Fields fields = points.WriteRoom(count);
        for (std::size_t i = 0; i < count; ++i, word += PointBytes) {
            Point point{};
            if (decode(LoadLittleEndian(word, PointBytes), i, point)) {
                fields.columns[kept] = point.x;
                fields.rows[kept] = point.y;
                fields.brightness[kept] = point.brightness;
                fields.widths[kept] = point.width;
                ++kept;
            }
        }
        points.Written(kept, false);
    } else {
        points.resize(count);
        Point* const keptPoints = points.data();
        for (std::size_t i = 0; i < count; ++i, word += PointBytes) {
            Point point{};
            if (decode(LoadLittleEndian(word, PointBytes), i, point)) {
                keptPoints[kept++] = point;
            }
        }
        points.resize(kept);
    }
    position = header.next_position;
    return true;
}

std::int16_t SignedCode(std::uint64_t bits16) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits16));
}

// Row values of the processor rebuild: 2 bytes per column, row x 64.
std::uint32_t RowWord(const unsigned char* words, std::size_t index) {
    return std::uint32_t{words[2 * index]} | (std::uint32_t{words[2 * index + 1]} << 8);
}

// Where the row-per-column parse writes its points: the list's column
// and row arrays (brightness and width are zero for every point).
struct RowOutput {
    float* columns;
    float* rows;
};

// Sets entry `at` to the point of a column's row word. A record never holds
// 2^32 words, and the 32-bit conversion is one instruction where the 64-bit
// unsigned one is several.
void SetRowPoint(std::size_t column, std::uint32_t row, const RowOutput& out, std::size_t at) {
    out.columns[at] = static_cast<float>(static_cast<std::uint32_t>(column));
    out.rows[at] = static_cast<float>(row) / 64.0f;
}

constexpr std::size_t kRowBlock = 8;
// Columns up to here are whole floats, each above the one before it.
constexpr std::size_t kExactColumns = std::size_t{1} << 24;

using RowInts = std::int32_t __attribute__((vector_size(16)));
using RowFloats = float __attribute__((vector_size(16)));
using RowWords = std::uint16_t __attribute__((vector_size(2 * kRowBlock)));

// SetRowPoint for the kRowBlock columns from `column` on, four lanes at a
// time. The columns stay below 2^31 (a record is shorter than 4 GB), so the
// signed conversion gives the same floats.
void SetRowBlock(std::size_t column, const RowWords& rows, const RowOutput& out, std::size_t at) {
    using Ints = RowInts;
    using Floats = RowFloats;
    const Ints first = Ints{0, 1, 2, 3} + static_cast<std::int32_t>(column);
    const Floats xs[2] = {__builtin_convertvector(first, Floats), __builtin_convertvector(first + 4, Floats)};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Each word beside a zero word is its value as a 32-bit lane.
    const Ints values[2] = {(Ints)__builtin_shufflevector(rows, RowWords{}, 0, 8, 1, 9, 2, 10, 3, 11),
                            (Ints)__builtin_shufflevector(rows, RowWords{}, 4, 12, 5, 13, 6, 14, 7, 15)};
#else
    const Ints values[2] = {{rows[0], rows[1], rows[2], rows[3]}, {rows[4], rows[5], rows[6], rows[7]}};
#endif
    const Floats ys[2] = {__builtin_convertvector(values[0], Floats) / 64.0f,
                          __builtin_convertvector(values[1], Floats) / 64.0f};
    std::memcpy(out.columns + at, xs, sizeof xs);
    std::memcpy(out.rows + at, ys, sizeof ys);
}

// The kRowBlock row words from `words` on: one load where the words are
// stored as the host reads them.
[[gnu::always_inline]] inline RowWords LoadRowBlock(const unsigned char* words) {
    RowWords rows;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&rows, words, sizeof rows);
#else
    for (std::size_t i = 0; i < kRowBlock; ++i) {
        rows[i] = static_cast<std::uint16_t>(RowWord(words, i));
    }
#endif
    return rows;
}

// Whether every row of the block carries a point (none above limit).
[[gnu::always_inline]] inline bool AllRowsCarry(const RowWords& rows, const RowWords& limit) {
    const auto within = rows <= limit;
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof within);
    std::memcpy(halves, &within, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// SetRowBlock with eight-lane vectors. `columns` holds the eight columns as
// whole numbers.
using WideRowInts = std::int32_t __attribute__((vector_size(4 * kRowBlock)));
[[gnu::always_inline]] inline void SetWideRowBlock(const WideRowInts& columns, const RowWords& rows,
                                                   const RowOutput& out, std::size_t at) {
    using Ints = WideRowInts;
    using Floats = float __attribute__((vector_size(4 * kRowBlock)));
    const Floats xs = __builtin_convertvector(columns, Floats);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Each word beside a zero word is its value as a 32-bit lane: one
    // widening, where the conversion of the vector is built as two.
    using WideWords = std::uint16_t __attribute__((vector_size(4 * kRowBlock)));
    const WideWords paired =
        __builtin_shufflevector(rows, RowWords{}, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    Ints values;
    std::memcpy(&values, &paired, sizeof values);
#else
    const Ints values = __builtin_convertvector(rows, Ints);
#endif
    const Floats ys = __builtin_convertvector(values, Floats) / 64.0f;
    std::memcpy(out.columns + at, &xs, sizeof xs);
    std::memcpy(out.rows + at, &ys, sizeof ys);
}

// The points of the whole blocks of kRowBlock columns into out from size
// on; answers the first column after them. A block where the line crosses
// every column is copied whole; the columns without a line are dropped one
// by one and the rest close up. The rows of a whole block stay in vector
// registers from the load to the stores.
template <bool Wide>
[[gnu::always_inline]] inline std::size_t RowBlocks(const unsigned char* words, std::size_t count,
                                                    std::uint32_t rowLimit, const RowOutput& out,
                                                    std::size_t& size) {
    std::size_t column = 0, filled = size;
    // Every word is at most 0xFFFF: a higher limit keeps them all.
    const RowWords limit =
        RowWords{} + static_cast<std::uint16_t>(std::min<std::uint32_t>(rowLimit, 0xFFFFu));
    WideRowInts columns = {0, 1, 2, 3, 4, 5, 6, 7};
    for (; column + kRowBlock <= count;
         column += kRowBlock, columns += static_cast<std::int32_t>(kRowBlock)) {
        const RowWords rows = LoadRowBlock(words + 2 * column);
        if (AllRowsCarry(rows, limit)) {
            if constexpr (Wide) {
                SetWideRowBlock(columns, rows, out, filled);
            } else {
                SetRowBlock(column, rows, out, filled);
            }
            filled += kRowBlock;
            continue;
        }
        // Read again from the record: taking lanes out of the vector would
        // cost every block a copy of it on the stack.
        for (std::size_t i = column; i < column + kRowBlock; ++i) {
            const std::uint32_t row = RowWord(words, i);
            if (row <= rowLimit) {
                SetRowPoint(i, row, out, filled++);
            }
        }
    }
    size = filled;
    return column;
}

std::size_t RowBlocksNarrow(const unsigned char* words, std::size_t count, std::uint32_t rowLimit,
                            const RowOutput& out, std::size_t& size) {
    return RowBlocks<false>(words, count, rowLimit, out, size);
}

// A second build of the blocks for processors with 256-bit integer vectors,
// chosen by a plain test of the processor (no loader-resolved function, so
// sanitizer builds take it too). Both give the same points. Started on a
// cache line: where the linker happened to place it, its inner loop could
// straddle two lines and the whole parse ran up to a tenth slower.
#if defined(__x86_64__) && defined(__GNUC__)
#define ROW_BLOCKS_WIDE 1
__attribute__((target("avx2"), aligned(64))) std::size_t RowBlocksWide(const unsigned char* words,
                                                                       std::size_t count,
                                                                       std::uint32_t rowLimit,
                                                                       const RowOutput& out,
                                                                       std::size_t& size) {
    return RowBlocks<true>(words, count, rowLimit, out, size);
}

bool WideRowBlocks(bool narrow) {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide && !narrow;
}
#endif

std::atomic<bool> narrow_row_blocks{false};

std::uint32_t CeilToMicroseconds(float value) {
    const float rounded = std::ceil(value);
    if (!(rounded >= 0.0f)) {
        return 0;
    }
    if (rounded >= 4294967296.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(rounded);
}

float FloatFromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool CameraUtilityImpl::UseNarrowRowBlocks(bool narrow) {
    return narrow_row_blocks.exchange(narrow);
}

void CameraUtilityImpl::InitCameraSpecialParameter(std::int32_t packed) {
    const std::uint32_t bits = static_cast<std::uint32_t>(packed);
    exposure_line_offset_ = static_cast<std::int32_t>(bits & 0xFFu);
    readout_line_offset_ = static_cast<std::int32_t>((bits >> 8) & 0xFFu);
    line_clocks_ = bits / 65536u;
}

bool CameraUtilityImpl::FpgaRebuildsTheLine() {
    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    return strategy && strategy->rebuild_series_strategy_impl_ &&
           strategy->rebuild_series_strategy_impl_->IsFpgaRebuild();
}

bool CameraUtilityImpl::ParseFpgaLinePoints(FpgaWordLayout layout, std::uint32_t& position,
                                            const std::vector<char>& buffer, scan::ImgLinePointPacket& out) {
    // Column, row x 256, brightness, width; series 23 has one more column bit.
    const unsigned shift = layout == FpgaWordLayout::Series23 ? 1 : 0;
    return ParseRecord<8>(position, buffer, out,
                          [shift](std::uint64_t word, std::size_t, scan::ImgLightPoint& point) {
                              point.x = static_cast<float>(Bits(word, 0, 12 + shift));
                              point.y = static_cast<float>(Bits(word, 12 + shift, 19)) / 256.0f;
                              point.brightness = static_cast<std::uint8_t>(Bits(word, 31 + shift, 8));
                              point.width = static_cast<std::uint8_t>(Bits(word, 39 + shift, 8));
                              return true;
                          });
}

bool CameraUtilityImpl::ParseCpuRowsPerColumn(std::uint32_t rowLimit, std::uint32_t& position,
                                              const std::vector<char>& buffer,
                                              scan::ImgLinePointPacket& out) {
    RecordHeader header;
    if (!ReadRecordHeader(buffer, position, 2, header)) {
        return false;
    }
    CopyKey(header, out);
    const auto* words = reinterpret_cast<const unsigned char*>(buffer.data() + header.points_at);
    const std::size_t count = static_cast<std::size_t>(header.point_count);
    scan::ImgLightPointList& points = std::get<3>(out);
    const scan::ImgLightPointList::Fields fields = points.WriteRoom(count);
    const RowOutput output{fields.columns, fields.rows};
    std::size_t size = 0;
#ifdef ROW_BLOCKS_WIDE
    std::size_t column = WideRowBlocks(narrow_row_blocks.load(std::memory_order_relaxed))
                             ? RowBlocksWide(words, count, rowLimit, output, size)
                             : RowBlocksNarrow(words, count, rowLimit, output, size);
#else
    std::size_t column = RowBlocksNarrow(words, count, rowLimit, output, size);
#endif
    for (; column < count; ++column) {
        const std::uint32_t row = RowWord(words, column);
        if (row <= rowLimit) {
            SetRowPoint(column, row, output, size++);
        }
    }
    std::memset(fields.brightness, 0, size);
    std::memset(fields.widths, 0, size);
    // One point per column, in column order, every one a point: a walk, as
    // long as every column is a distinct whole float.
    points.Written(size, count <= kExactColumns);
    position = header.next_position;
    return true;
}

bool CameraUtilityImpl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                           scan::FpgaLinePointPacket& out) {
    const unsigned shift = WordLayout() == FpgaWordLayout::Series23 ? 1 : 0;
    return ParseRecord<8>(position, buffer, out,
                          [shift](std::uint64_t word, std::size_t, scan::LightPointFPGA& point) {
                              point.column = static_cast<std::uint16_t>(Bits(word, 0, 12 + shift));
                              point.row = static_cast<std::uint16_t>(Bits(word, 12 + shift, 11));
                              point.brightness = static_cast<std::uint8_t>(Bits(word, 23 + shift, 8));
                              point.x = static_cast<float>(SignedCode(Bits(word, 31 + shift, 16)));
                              point.z = static_cast<float>(SignedCode(Bits(word, 47 + shift, 16)));
                              return true;
                          });
}

bool CameraUtilityImpl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                           scan::FpgaLinePointPacket& out, const double&, const double&) {
    const unsigned shift = WordLayout() == FpgaWordLayout::Series23 ? 1 : 0;
    return ParseRecord<8>(position, buffer, out,
                          [shift](std::uint64_t word, std::size_t, scan::LightPointFPGA& point) {
                              point.column = static_cast<std::uint16_t>(Bits(word, 0, 12 + shift));
                              point.row = static_cast<std::uint16_t>(Bits(word, 12 + shift, 11));
                              point.brightness = static_cast<std::uint8_t>(Bits(word, 23 + shift, 8));
                              point.x_code = SignedCode(Bits(word, 31 + shift, 16));
                              point.z_code = SignedCode(Bits(word, 47 + shift, 16));
                              return true;
                          });
}

bool CameraUtilityImpl::ParseProfileBuffer(std::uint32_t&, const std::vector<char>&,
                                           scan::SampledProfileRecord&) {
    return false;  // this series does not sample in the FPGA
}

// Series 21 and 22.

bool CameraUtility2122Impl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                               scan::ImgLinePointPacket& out) {
    if (FpgaRebuildsTheLine()) {
        return ParseFpgaLinePoints(FpgaWordLayout::General, position, buffer, out);
    }
    return ParseCpuRowsPerColumn(63936, position, buffer, out);  // 999 x 64
}

std::uint32_t CameraUtility2122Impl::CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                        std::int32_t imageRows, bool) {
    // Without exposures or with no line length there is no period to compute.
    if (exposureTimes.empty() || line_clocks_ == 0) {
        return 0;
    }
    const float clocks = static_cast<float>(line_clocks_);
    const auto lines = [clocks](std::uint64_t exposure) {
        const float exposure32 = static_cast<float>(static_cast<std::uint32_t>(exposure));
        return static_cast<std::int64_t>(std::ceil(exposure32 * 74.25f / clocks));
    };
    const std::int64_t rows = std::int64_t{imageRows} + readout_line_offset_;
    if (exposureTimes.size() == 1) {
        const std::int64_t span = std::max(lines(exposureTimes[0]) + exposure_line_offset_, rows) + 7;
        return CeilToMicroseconds(static_cast<float>(span) * clocks * 0.013468013f);
    }
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < exposureTimes.size(); ++i) {
        const std::int64_t earlier = lines(exposureTimes[i]);
        const std::int64_t later = lines(exposureTimes[(i + 1) % exposureTimes.size()]);
        const std::int64_t term = std::max(earlier - later + rows, earlier + exposure_line_offset_) + 7;
        sum += std::max<std::int64_t>(term, 1);
    }
    return CeilToMicroseconds(clocks * static_cast<float>(sum + 4) * 0.013468013f);
}

// Series 23.

bool CameraUtility23Impl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                             scan::ImgLinePointPacket& out) {
    return ParseFpgaLinePoints(FpgaWordLayout::Series23, position, buffer, out);
}

std::uint32_t CameraUtility23Impl::CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                      std::int32_t imageRows, bool) {
    const float lineTime = FloatFromBits(0x3FCAAAABu);      // 1.5833334
    const float exposureTail = FloatFromBits(0x41C7EAABu);  // 24.989584
    const float exposureLead = FloatFromBits(0x3F9EAAABu);  // 1.2395834
    const float readoutTail = FloatFromBits(0x41B15556u);   // 22.166668
    const float base = static_cast<float>(imageRows + 14) * lineTime;
    std::uint64_t sum = 0;
    for (std::uint64_t exposure : exposureTimes) {
        const float time = static_cast<float>(exposure);
        const float term = time + exposureLead > base - lineTime ? time + exposureTail : base + readoutTail;
        sum += CeilToMicroseconds(term);
    }
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

// Series 24 and 25.

bool CameraUtility2425Impl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                               scan::SampledProfileRecord& out) {
    RecordHeader header;
    if (!ReadRecordHeader(buffer, position, 4, header)) {
        return false;
    }
    CopyKey(header, out);
    scan::SampledData& data = std::get<3>(out);
    data.received = true;
    const std::size_t count = static_cast<std::size_t>(header.point_count);
    data.brightness.reserve(data.brightness.size() + count);
    data.z_codes.reserve(data.z_codes.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t value = LoadLittleEndian(buffer.data() + header.points_at + i * 4, 4);
        data.brightness.push_back(static_cast<std::uint8_t>(Bits(value, 0, 8)));
        data.z_codes.push_back(SignedCode(Bits(value, 8, 16)));
    }
    position = header.next_position;
    return true;
}

std::pair<bool, std::int32_t> CameraUtility2425Impl::ActiveDeviceHdr() {
    setting::CoreSettingManager& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    const setting::HdrSettingRecord& hdr = settings.HdrSettingTable[settings.ActiveDevice()];
    return {hdr.enable, hdr.kneePosition};
}

std::uint32_t CameraUtility2425Impl::HdrMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                        std::int32_t imageRows, std::int32_t kneePosition) {
    if (exposureTimes.empty()) {
        return 0;
    }
    const float rowGroups = static_cast<float>(imageRows / 4);
    const float knee = kneePosition == 2 ? 0.119f : 0.136f;
    const float first = static_cast<float>(exposureTimes[0]);
    return CeilToMicroseconds((first + 1.0f) + 1.802f + (2.193f + rowGroups * 2.193f) + knee);
}

bool CameraUtility24Impl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                             scan::ImgLinePointPacket& out) {
    if (FpgaRebuildsTheLine()) {
        return ParseFpgaLinePoints(FpgaWordLayout::General, position, buffer, out);
    }
    if (c_flag_) {
        return ParseRecord<8>(position, buffer, out,
                              [](std::uint64_t word, std::size_t, scan::ImgLightPoint& point) {
                                  point.x = static_cast<float>(Bits(word, 0, 12));
                                  point.y = static_cast<float>(Bits(word, 12, 19)) / 256.0f;
                                  point.brightness = static_cast<std::uint8_t>(Bits(word, 31, 8));
                                  return true;
                              });
    }
    if (br_flag_) {
        return ParseRecord<4>(position, buffer, out,
                              [](std::uint64_t value, std::size_t column, scan::ImgLightPoint& point) {
                                  const std::uint64_t row = Bits(value, 0, 19);
                                  if (row > 294912) {  // 1152 x 256
                                      return false;
                                  }
                                  point.x = static_cast<float>(column);
                                  point.y = static_cast<float>(row) / 256.0f;
                                  point.brightness = static_cast<std::uint8_t>(Bits(value, 19, 8));
                                  return true;
                              });
    }
    return ParseCpuRowsPerColumn(65408, position, buffer, out);  // 1022 x 64
}

std::uint32_t CameraUtility24Impl::CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                      std::int32_t imageRows, bool) {
    const auto [hdrEnabled, kneePosition] = ActiveDeviceHdr();
    if (hdrEnabled) {
        return HdrMinTriggerSpace(exposureTimes, imageRows, kneePosition);
    }
    const float base = static_cast<float>(imageRows + 4) * 0.5f + 17.5f;
    float sum = 0.0f;
    for (std::uint64_t exposure : exposureTimes) {
        sum += 0.05f + 1.2f * std::max(base, static_cast<float>(exposure) + 11.5f);
    }
    return CeilToMicroseconds(sum);
}

bool CameraUtility25Impl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                             scan::ImgLinePointPacket& out) {
    if (FpgaRebuildsTheLine()) {
        return ParseFpgaLinePoints(FpgaWordLayout::General, position, buffer, out);
    }
    if (c_flag_) {
        return ParseRecord<8>(position, buffer, out,
                              [](std::uint64_t word, std::size_t, scan::ImgLightPoint& point) {
                                  const std::uint64_t row = Bits(word, 12, 16);
                                  if (row > 63936) {
                                      return false;
                                  }
                                  point.x = static_cast<float>(Bits(word, 0, 12));
                                  point.y = static_cast<float>(row) / 64.0f;
                                  point.brightness = static_cast<std::uint8_t>(Bits(word, 28, 8));
                                  return true;
                              });
    }
    if (br_flag_) {
        return ParseRecord<4>(position, buffer, out,
                              [](std::uint64_t value, std::size_t column, scan::ImgLightPoint& point) {
                                  const std::uint64_t row = Bits(value, 0, 16);
                                  if (row > 63936) {
                                      return false;
                                  }
                                  point.x = static_cast<float>(column);
                                  point.y = static_cast<float>(row) / 64.0f;
                                  point.brightness = static_cast<std::uint8_t>(Bits(value, 16, 8));
                                  return true;
                              });
    }
    return ParseCpuRowsPerColumn(63936, position, buffer, out);
}

std::uint32_t CameraUtility25Impl::CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                      std::int32_t imageRows, bool) {
    const auto [hdrEnabled, kneePosition] = ActiveDeviceHdr();
    if (hdrEnabled) {
        return HdrMinTriggerSpace(exposureTimes, imageRows, kneePosition);
    }
    const float base = static_cast<float>(imageRows + 16) * 0.54825f + 18.7725f;
    float sum = 0.0f;
    for (std::uint64_t exposure : exposureTimes) {
        sum += std::max(base, static_cast<float>(exposure) + 10.904f);
    }
    return CeilToMicroseconds(sum);
}

}  // namespace Quorvane
