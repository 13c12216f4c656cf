/*
 * Checks the decoder by writing messages with MessageWriter, decoding them and comparing fields,
 * converted values or the refusal. Where a case needs a particular encoding or a broken body, the
 * test packs the objects by hand and has to keep the order and number of fields the decoder
 * expects. Otherwise the message would be refused for another reason than the one under test.
 * Conversion and expansion are checked with small numbers that can be followed on paper.
 */
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quorvane::visual;
using Quorvane::visual::testing::MessageWriter;

TEST(PointCloudFrameDecoder, AbsentOrEmptyMessageGivesAFrameWithoutClouds) {
    // A null pointer and an empty string take the same early way out, which counts as success with
    // an empty frame, not as a fault.
    for (const auto& raw : {std::shared_ptr<std::string>(), std::make_shared<std::string>()}) {
        const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(raw);
        EXPECT_TRUE(ok);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->clouds.empty());
    }
}

TEST(PointCloudFrameDecoder, NoPresentCloudGivesNoCloud) {
    MessageWriter writer;
    // The three values after the grid flag are first cloud, second cloud and named count, so this
    // message ends right after its key.
    writer.Envelope().Key("k", 1, 2, 3, true, false, false, 0);
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes());
    ASSERT_TRUE(ok);
    EXPECT_TRUE(frame->clouds.empty());
}

TEST(PointCloudFrameDecoder, FirstSecondAndNamedCloudsShareTheFrameKey) {
    MessageWriter writer;
    // The bodies have 1, 2, 3 and 4 cells, so a body read with the wrong length would shift those
    // after it.
    writer.Envelope().Key("key-9", 16, 7, 120, true, true, true, 2);
    writer.GridBody(1, 1, {1});
    writer.GridBody(1, 2, {2, 3});
    writer.Text("S1").GridBody(1, 3, {4, 5, 6});
    writer.Text("S2").GridBody(2, 2, {7, 8, 9, 10});
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes());
    ASSERT_TRUE(ok);
    ASSERT_EQ(frame->clouds.size(), 4u);
    // The first height of each body tells which one landed at which index: first, second, S1, S2.
    const std::vector<std::int16_t> firsts{1, 2, 4, 7};
    for (std::size_t i = 0; i < 4; ++i) {
        const FramePointCloud& cloud = *frame->clouds[i];
        EXPECT_EQ(cloud.frame_id, 120u);
        EXPECT_EQ(cloud.group_index, 7u);
        EXPECT_EQ(cloud.sequence_type, 16);
        EXPECT_EQ(cloud.sequence_key, "key-9");
        EXPECT_TRUE(cloud.is_grid);
        EXPECT_EQ(cloud.raw_heights.front(), firsts[i]);
    }
}

// The x centre is 0 and the y centre 3, so the first triple becomes 100 * 0.01 = 1, -200 * 0.5 + 3
// = -97 and 31998 * 0.1 + 5 = 3204.8. 31998 is the largest raw value that still counts.
TEST(PointCloudFrameDecoder, XyzTriplesConvertAroundTheRangeCentres) {
    MessageWriter::Scales s;
    s.x_min = -10;
    s.x_max = 10;
    s.x_scale = 0.01;
    s.y_min = 2;
    s.y_max = 4;
    s.y_scale = 0.5;
    s.z_scale = 0.1;
    s.z_offset = 5;
    MessageWriter writer;
    writer.Envelope().Key("k", 1, 0, 1, false, true, false, 0);
    writer.XyzBody(1, 3, {{100, -200, 31998}, {0, 0, 31999}, {1, 2}}, s);
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes());
    ASSERT_TRUE(ok);
    FramePointCloud& cloud = *frame->clouds.at(0);
    // The xyz body has no aux value, so the field keeps its default. If the reader took one, the
    // numbers after it would shift and z_offset would be wrong.
    EXPECT_EQ(cloud.aux_value, 0);
    EXPECT_EQ(cloud.z_offset, 5);  // the tenth number
    ASSERT_EQ(cloud.raw_points.size(), 3u);
    EXPECT_EQ(cloud.raw_points[2][2], 0);  // a missing element is 0
    PointCloudFrameDecoder::ConvertRawValues(cloud);
    EXPECT_TRUE(cloud.raw_points.empty());
    ASSERT_EQ(cloud.points.size(), 3u);
    EXPECT_DOUBLE_EQ(cloud.points[0][0], 1.0);
    EXPECT_DOUBLE_EQ(cloud.points[0][1], -97.0);
    EXPECT_DOUBLE_EQ(cloud.points[0][2], 3204.8);
    // Just z is without value here, yet x and y are voided with it.
    EXPECT_EQ(cloud.points[1], (FramePointCloud::Point{kNoValue, kNoValue, kNoValue}));
    // The left-out z was read as 0, which is a real value: 0 * 0.1 + 5 = 5.
    EXPECT_DOUBLE_EQ(cloud.points[2][2], 5.0);
    // Converting twice must not change the points, since the first call used up the raw ones.
    const auto before = cloud.points;
    PointCloudFrameDecoder::ConvertRawValues(cloud);
    EXPECT_EQ(cloud.points, before);
}

TEST(PointCloudFrameDecoder, GridHeightsConvertAndKeepTheirRawValues) {
    MessageWriter::Scales s;
    s.z_scale = 0.5;
    s.z_offset = 1;
    MessageWriter writer;
    writer.Envelope().Key("k", 1, 0, 1, true, true, false, 0);
    // The lowest 16-bit value is an ordinary height, -32768 * 0.5 + 1 = -16383, and 31998 gives
    // 16000. From 31999 up the marker is stored instead.
    writer.GridBody(1, 4, {-32768, 31998, 31999, 32000}, s);
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes());
    ASSERT_TRUE(ok);
    FramePointCloud& cloud = *frame->clouds.at(0);
    PointCloudFrameDecoder::ConvertRawValues(cloud);
    EXPECT_EQ(cloud.heights, (std::vector<double>{-16383.0, 16000.0, kNoValue, kNoValue}));
    EXPECT_EQ(cloud.raw_heights.size(), 4u);
}

// A grid's heights come as MessagePack integers of any width that hold the
// value; each form reads the same, a float or a missing height is refused.
TEST(PointCloudFrameDecoder, GridHeightsReadInEveryIntegerForm) {
    struct Case {
        const char* name;
        std::function<void(msgpack::packer<msgpack::sbuffer>&)> pack;
        bool ok;
        std::int16_t value;
    };
    // The pack_fix calls write the width they name even where the value would fit a shorter form.
    // The 64-bit forms make the fast array read give up, so they show that the general road yields
    // the same heights.
    const std::vector<Case> cases = {
        {"positive fixint", [](auto& p) { p.pack_fix_uint8(5); }, true, 5},
        {"negative fixint", [](auto& p) { p.pack_fix_int8(-3); }, true, -3},
        {"uint 8", [](auto& p) { p.pack_fix_uint8(200); }, true, 200},
        {"uint 16", [](auto& p) { p.pack_fix_uint16(32767); }, true, 32767},
        {"uint 32", [](auto& p) { p.pack_fix_uint32(7); }, true, 7},
        {"uint 64", [](auto& p) { p.pack_fix_uint64(9); }, true, 9},
        {"int 8", [](auto& p) { p.pack_fix_int8(-100); }, true, -100},
        {"int 16", [](auto& p) { p.pack_fix_int16(-32768); }, true, -32768},
        {"int 32", [](auto& p) { p.pack_fix_int32(-20000); }, true, -20000},
        {"int 64", [](auto& p) { p.pack_fix_int64(-2); }, true, -2},
        {"uint 16 beyond the range", [](auto& p) { p.pack_fix_uint16(32768); }, false, 0},
        {"int 32 beyond the range", [](auto& p) { p.pack_fix_int32(-32769); }, false, 0},
        {"float", [](auto& p) { p.pack_double(1.5); }, false, 0},
        {"text", [](auto& p) { p.pack(std::string("1")); }, false, 0},
        {"missing", [](auto&) {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWriter writer;
        writer.Envelope().Key("k", 1, 0, 1, true, true, false, 0);
        // A grid body by hand: 1 row, 3 columns, eleven numbers, no intensity, an empty binary and
        // an array of three. GridBody is not used because the middle height must keep its exact
        // encoding.
        auto& p = writer.Pack();
        p.pack_int32(1);
        p.pack_int32(3);
        for (int i = 0; i < 11; ++i) {
            p.pack_double(0);
        }
        p.pack(false);
        p.pack_bin(0);
        p.pack_array(3);
        // pack_int16 picks the shortest form, so the neighbours 1 and -1 are single bytes. They
        // also show that the reader steps over the middle height by the right width. In the
        // missing case they are the two elements behind a header that announces three.
        p.pack_int16(1);
        c.pack(p);
        p.pack_int16(-1);
        const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes());
        ASSERT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(frame->clouds.at(0)->raw_heights, (std::vector<std::int16_t>{1, c.value, -1}));
        }
    }
}

// With 3 columns, index 5 is column 2 of row 1: x = 2 * 0.5 + 1 = 2 and y = 1 * 2 - 1 = 1. Index 3
// starts the second row, so x is back at x_min, and a height without value still gives a point,
// with z as NaN.
TEST(PointCloudFrameDecoder, ExpandToPointsGivesEveryCellAPoint) {
    FramePointCloud cloud;
    cloud.rows = 2;
    cloud.columns = 3;
    cloud.x_scale = 0.5;
    cloud.y_scale = 2;
    cloud.x_min = 1;
    cloud.y_min = -1;
    cloud.heights = {0, 1, 2, kNoValue, 4, 5};
    PointCloudFrameDecoder::ExpandToPoints(cloud);
    ASSERT_EQ(cloud.points.size(), 6u);
    EXPECT_TRUE(std::isnan(cloud.points[3][2]));
    EXPECT_EQ(cloud.points[5], (FramePointCloud::Point{2.0, 1.0, 5.0}));
    EXPECT_EQ(cloud.points[3][0], 1.0);
    EXPECT_EQ(cloud.points[3][1], 1.0);
}

// Messages that must be refused: each stops the decoding without throwing.
TEST(PointCloudFrameDecoder, MalformedMessagesAreRefused) {
    // Two bytes agree neither with the three cells nor with the single point of the cases that use
    // it.
    const std::string intensity2("\x01\x02", 2);
    struct Case {
        const char* name;
        std::function<void(MessageWriter&)> write;
    };
    const std::vector<Case> cases = {
        {"truncated after the envelope", [](MessageWriter& w) { w.Envelope(); }},
        {"text where an integer is expected", [](MessageWriter& w) { w.Envelope().Text("k").Text("1"); }},
        {"sequence type of 256",
         [](MessageWriter& w) { w.Envelope().Key("k", 256, 0, 0, true, false, false, 0); }},
        {"negative frame id",
         [](MessageWriter& w) {
             // The key is packed by hand up to the frame id, where the -1 is refused as not
             // unsigned.
             w.Envelope().Text("k");
             w.Pack().pack_uint8(1);
             w.Pack().pack_uint8(1);
             w.Pack().pack_int8(-1);
         }},
        {"heights not rows x columns",
         [](MessageWriter& w) {
             // 2 x 2 asks for four heights and three are given.
             w.Envelope().Key("k", 1, 0, 0, true, true, false, 0).GridBody(2, 2, {1, 2, 3});
         }},
        {"columns 0 with rows",
         [](MessageWriter& w) { w.Envelope().Key("k", 1, 0, 0, true, true, false, 0).GridBody(3, 0, {}); }},
        {"intensity not one byte per cell",
         [&](MessageWriter& w) {
             w.Envelope().Key("k", 1, 0, 0, true, true, false, 0).GridBody(1, 3, {1, 2, 3}, {}, &intensity2);
         }},
        {"intensity not one byte per point",
         [&](MessageWriter& w) {
             w.Envelope()
                 .Key("k", 1, 0, 0, false, true, false, 0)
                 .XyzBody(1, 3, {{1, 1, 1}}, {}, &intensity2);
         }},
        {"height out of the 16-bit range",
         [](MessageWriter& w) {
             w.Envelope().Key("k", 1, 0, 0, true, true, false, 0);
             w.Pack().pack_int32(1);
             w.Pack().pack_int32(1);
             for (int i = 0; i < 11; ++i)
                 w.Pack().pack_double(0);
             w.Pack().pack(false);
             w.Pack().pack_bin(0);
             w.Pack().pack_array(1);
             // 40000 fits the 32-bit integer check and fails at the 16-bit one, so it has to be
             // refused and not wrapped.
             w.Pack().pack_int32(40000);
         }},
        {"point with four values",
         [](MessageWriter& w) {
             w.Envelope().Key("k", 1, 0, 0, false, true, false, 0).XyzBody(1, 1, {{1, 2, 3, 4}});
         }},
        {"point count beyond the bytes",
         [](MessageWriter& w) {
             w.Envelope().Key("k", 1, 0, 0, false, true, false, 0);
             w.Pack().pack_int32(1);
             w.Pack().pack_int32(1);
             // Ten numbers, not eleven, because an xyz body has no aux value; one more would be
             // read as the intensity flag.
             for (int i = 0; i < 10; ++i)
                 w.Pack().pack_double(0);
             w.Pack().pack(false);
             w.Pack().pack_bin(0);
             // A count of 2^40 with no bytes behind it must be refused before memory is reserved
             // for the points.
             w.Pack().pack_uint64(1ULL << 40);
         }},
        {"named cloud count beyond the bytes",
         [](MessageWriter& w) { w.Envelope().Key("k", 1, 0, 0, true, false, false, 1ULL << 40); }},
        {"heights array announced beyond the bytes",
         [](MessageWriter& w) {
             w.Envelope().Key("k", 1, 0, 0, true, true, false, 0);
             w.Pack().pack_int32(1000);
             w.Pack().pack_int32(1000);
             for (int i = 0; i < 11; ++i)
                 w.Pack().pack_double(0);
             w.Pack().pack(false);
             w.Pack().pack_bin(0);
             // The announced size equals 1000 x 1000, so comparing it with rows x columns finds no
             // fault. The refusal comes from the few bytes left.
             w.Pack().pack_array(1000000);
         }},
        {"missing second body",
         [](MessageWriter& w) { w.Envelope().Key("k", 1, 0, 0, true, true, true, 0).GridBody(1, 1, {1}); }},
        {"boolean where a number is expected",
         [](MessageWriter& w) {
             w.Envelope().Key("k", 1, 0, 0, true, true, false, 0);
             w.Pack().pack_int32(1);
             w.Pack().pack_int32(1);
             // Stands where the x scale is expected; a boolean must not pass as 0 or 1.
             w.Pack().pack(true);
         }},
    };
    // Besides the false result, a refused message must give no frame, not even one with the clouds
    // read before the fault, and must leave a reason in error.
    for (const Case& c : cases) {
        MessageWriter writer;
        c.write(writer);
        std::string error;
        const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes(), &error);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(frame, nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(PointCloudFrameDecoder, WriterEmptyRecordIsAnEmptyCloud) {
    MessageWriter writer;
    // 0 rows and 0 columns make zero cells, which an empty height array matches. That differs from
    // the refused case above, where there are 3 rows but 0 columns.
    writer.Envelope().Key("k", 1, 0, 0, true, true, false, 0).GridBody(0, 0, {});
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(writer.Bytes());
    ASSERT_TRUE(ok);
    ASSERT_EQ(frame->clouds.size(), 1u);
    EXPECT_TRUE(frame->clouds[0]->raw_heights.empty());
}

TEST(PointCloudFrameDecoder, SingleCloudReadsOneBodyAndAdvances) {
    MessageWriter writer;
    // The key announces a first, a second and three named clouds, but one body follows. Decoding
    // succeeds because the flags and the count are read and not acted on.
    writer.Envelope().Key("k", 48, 2, 5, false, true, true, 3).XyzBody(1, 2, {{1, 2, 3}});
    const auto bytes = writer.Bytes();
    std::size_t position = 0;
    const auto [ok, cloud] =
        PointCloudFrameDecoder::DecodeSingleCloud(bytes->data(), bytes->size(), position);
    ASSERT_TRUE(ok);
    // The position ends exactly behind the body, so a caller could go on reading from there.
    EXPECT_EQ(position, bytes->size());
    EXPECT_EQ(cloud->sequence_type, 48);
    EXPECT_FALSE(cloud->is_grid);
    EXPECT_EQ(cloud->raw_points.size(), 1u);
    std::size_t none = 0;
    // A null pointer is refused even with a length given, and so is a length of 0 with a valid
    // pointer.
    EXPECT_FALSE(PointCloudFrameDecoder::DecodeSingleCloud(nullptr, 5, none).first);
    EXPECT_FALSE(PointCloudFrameDecoder::DecodeSingleCloud(bytes->data(), 0, none).first);
}

// A complete stream with its own envelope and key, returned as a string so that it can be packed
// as a text inside a tool entry.
std::string NestedCloud() {
    MessageWriter writer;
    writer.Envelope().Key("k", 1, 0, 9, true, true, false, 0).GridBody(1, 2, {10, 20});
    return *writer.Bytes();
}

TEST(PointCloudFrameDecoder, ToolStreamEntriesAndTheirStops) {
    {
        MessageWriter writer;
        writer.Envelope().Pack().pack_uint64(0);
        std::vector<ToolCloudEntry> entries;
        EXPECT_TRUE(PointCloudFrameDecoder::DecodeToolStream(writer.Bytes(), entries));
        EXPECT_TRUE(entries.empty());
    }
    MessageWriter writer;
    // Three entries are announced and two written. The second has an empty nested stream, which
    // ends the reading; going on to the third would hit the end of the message and fail.
    writer.Envelope().Pack().pack_uint64(3);
    writer.Text("c1");
    writer.Pack().pack_uint8(1);
    writer.Text("key").Text("second");
    // Two of three offsets, one of them an integer: -2 must be taken as a number, and the z offset
    // must stay 0.
    writer.Pack().pack_array(2);
    writer.Pack().pack_double(1.5);
    writer.Pack().pack_int32(-2);
    writer.Text(NestedCloud());
    writer.Text("c2");
    writer.Pack().pack_uint8(0);
    writer.Text("key").Text("");
    writer.Pack().pack_array(0);
    writer.Text("");
    std::vector<ToolCloudEntry> entries;
    ASSERT_TRUE(PointCloudFrameDecoder::DecodeToolStream(writer.Bytes(), entries));
    ASSERT_EQ(entries.size(), 2u);  // the empty nested stream stops the reading
    EXPECT_EQ(entries[0].cloud_id, "c1");
    EXPECT_EQ(entries[0].bind_target, 1);
    EXPECT_EQ(entries[0].second_text, "second");
    EXPECT_EQ(entries[0].offset_x, 1.5f);
    EXPECT_EQ(entries[0].offset_y, -2.0f);
    EXPECT_EQ(entries[0].offset_z, 0.0f);
    ASSERT_NE(entries[0].cloud, nullptr);
    // Heights are filled without a call to ConvertRawValues here, because the tool stream converts
    // its clouds while reading.
    EXPECT_EQ(entries[0].cloud->heights, (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(entries[1].cloud, nullptr);
}

TEST(PointCloudFrameDecoder, ToolStreamBindTargetOf256IsRefused) {
    MessageWriter writer;
    writer.Envelope().Pack().pack_uint64(1);
    writer.Text("c1");
    // 256 is the first value a byte cannot hold. The rest of the entry is well formed, so the bind
    // target is the sole reason to refuse it, and the error must name that field.
    writer.Pack().pack_uint16(256);
    writer.Text("key").Text("").Pack().pack_array(0);
    writer.Text(NestedCloud());
    std::vector<ToolCloudEntry> entries;
    std::string error;
    EXPECT_FALSE(PointCloudFrameDecoder::DecodeToolStream(writer.Bytes(), entries, &error));
    EXPECT_NE(error.find("bind target"), std::string::npos);
}

}  // namespace
