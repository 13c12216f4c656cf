/*
 * Checks the scan-data stream from two sides: single frame entries are compared with hand-built
 * msgpack bytes, and whole Base64 streams go back through ScanDataFileReader to see the same
 * frames return. UploadProfileFrame and UploadCloudFrameOf make the input, UploadEncode yields the
 * bare entry of one frame, and UploadReadStream decodes a stream into frames. An entry carries
 * export ids, so a test that expects a given id sets the visitor's map before it encodes. The byte
 * budget lives in global settings, which UploadBudgetSettings starts and stops around the one test
 * that changes it.
 */
#include "Quorvane/route/job_system/ProjectDataUploadVekResultToFrontend.h"

#include "Quorvane/core/Base64.h"
#include "Quorvane/modules/ScanDataFileReader.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "common/testing/LogLineCapture.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace Quorvane {
namespace {

using UploadVisitor = ProjectDataUploadVekResultToFrontend;
using UploadCloudFrame = UploadVisitor::PointCloudFrame;

// Expected bytes, built from byte values and big-endian doubles.
class UploadBytes {
public:
    // Takes ints because a literal such as 0xff in a braced list of signed char would be a
    // narrowing error; the cast keeps the low eight bits.
    UploadBytes& Raw(std::initializer_list<int> bytes) {
        for (const int byte : bytes) {
            text_.push_back(static_cast<char>(byte));
        }
        return *this;
    }
    UploadBytes& Text(const std::string& text) {
        text_ += text;
        return *this;
    }
    // Appends the msgpack float64 marker 0xcb and the eight bytes, highest first. The shifts make
    // the order independent of the host: 0.5 has the bits 0x3FE0000000000000 and gives cb 3f e0
    // followed by six zero bytes.
    UploadBytes& F64(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        text_.push_back(static_cast<char>(0xcb));
        for (int shift = 56; shift >= 0; shift -= 8) {
            text_.push_back(static_cast<char>((bits >> shift) & 0xFF));
        }
        return *this;
    }
    // Writes consecutive objects without an array header. A plain 0 in the list still takes nine
    // bytes, the marker and eight zeros, and not the one byte of a msgpack integer.
    UploadBytes& F64s(std::initializer_list<double> values) {
        for (const double value : values) {
            F64(value);
        }
        return *this;
    }
    // Returns a reference into the builder, so a chain on a temporary has to be copied or used up
    // within the same expression; the tests do so by initialising a std::string with it.
    const std::string& Get() const { return text_; }

private:
    std::string text_;
};

// The settings that hold the upload's byte budget, running for one test.
class UploadBudgetSettings {
public:
    UploadBudgetSettings() { APPSettingManager::StartUp(); }
    ~UploadBudgetSettings() { APPSettingManager::ShutDown(); }
    // A copy would shut the settings down a second time when it is destroyed.
    UploadBudgetSettings(const UploadBudgetSettings&) = delete;
    UploadBudgetSettings& operator=(const UploadBudgetSettings&) = delete;

    // Stores the figure unchecked, which lets a test plant 0 or a value above the largest and see
    // how the stream builder treats it. The lock is held until the assignment is done.
    void Set(std::uint64_t bytes) {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.scan_data_upload_max_bytes_ = bytes;
    }
};

constexpr std::uint64_t kUploadDefaultBudget = APPSettingManager::kDefaultScanDataUploadMaxBytes;

// The figures are exact binary fractions, so they can be compared with == after a round trip. The
// heights need different msgpack widths: 1 is the byte 01, -2 is fe and 300 is cd 01 2c. A uniform
// profile has no x array; its positions follow from x_begin and resolution.
std::shared_ptr<scan::ProfileData> UploadProfile(bool uniform) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->order_ = true;
    profile->uniform_sampling = uniform;
    profile->resolution = 0.5;
    profile->resolution_x = 0.25;
    profile->resolution_z = 0.125;
    profile->x_begin = -2.0;
    profile->alignment_shift_x = 3.0;
    profile->alignment_shift_z = 4.0;
    profile->profile_data_z = {1, -2, 300};
    if (!uniform) {
        profile->profile_data_x = {5, -40, 7};
    }
    return profile;
}

// One source under the key 7, 1000 and the given encoder value. The 0 and 2 in the tuple differ so
// that swapping them on the way would show.
MatchedProfileTypePtr UploadProfileFrame(std::int64_t encoder, std::shared_ptr<scan::ProfileData> profile,
                                         const std::string& source = "SENSOR-A") {
    auto frame = std::make_shared<MatchedProfileType>();
    frame->first = FrameKey{7, 1000, encoder};
    frame->second[source] = std::make_tuple(0u, 2u, std::move(profile));
    return frame;
}

// Fills just the sequence in slot 0 and the frame key in slot 4. The test adds its data to slot 1
// for meshes or slot 2 for raw clouds, and that decides the kind flag in the entry.
std::shared_ptr<UploadCloudFrame> UploadCloudFrameOf(std::uint64_t number) {
    auto frame = std::make_shared<UploadCloudFrame>();
    std::get<0>(*frame) = {{"seq", static_cast<FrameMemoryManager::PointCloudSequenceType>(3), 9}, 11};
    std::get<4>(*frame) = FrameKey{number, 20, -5};
    return frame;
}

// A fresh sink makes the result start at the frame's own first byte, without scan mode and frame
// count. The visitor is not const because encoding can add an id to its map.
std::string UploadEncode(UploadVisitor& visitor, const MatchedProfileTypePtr& frame) {
    StreamSourceForMsgPack sink;
    visitor.ProfileDataToString(frame, sink);
    return sink.Buffer();
}

std::string UploadEncode(UploadVisitor& visitor, const std::shared_ptr<UploadCloudFrame>& frame) {
    StreamSourceForMsgPack sink;
    visitor.PointDataToString(frame, sink);
    return sink.Buffer();
}

// What the reader reported, and the frames in the order it handed them over.
struct UploadReadBack {
    ScanDataFileReader::Result result;
    std::vector<MatchedProfileTypePtr> profiles;
    std::vector<std::shared_ptr<UploadCloudFrame>> clouds;
};

UploadReadBack UploadReadStream(const std::string& base64) {
    std::string bytes;
    // EXPECT rather than ASSERT, since a gtest ASSERT needs a function that returns void. On a
    // failed decode the test goes on and the checks on the result fail as well.
    EXPECT_TRUE(utility::Base64Decode(base64, bytes));
    UploadReadBack back;
    back.result = ScanDataFileReader::Read(
        bytes, [&](MatchedProfileTypePtr frame) { back.profiles.push_back(std::move(frame)); },
        [&](std::shared_ptr<UploadCloudFrame> frame) { back.clouds.push_back(std::move(frame)); });
    return back;
}

TEST(UploadScanData, UniformProfileFrameHasTheGoldenBytes) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}});
    const std::string bytes = UploadEncode(visitor, UploadProfileFrame(-1, UploadProfile(true)));

    UploadBytes expected;
    // 1000 is 0x03e8 and too large for a one-byte integer, so it takes the uint16 marker cd.
    expected.Raw({0x07, 0xcd, 0x03, 0xe8});                                // frame number, time stamp
    // A negative encoder value travels as the unsigned 64-bit pattern behind cf, not as the
    // one-byte ff that msgpack has for -1.
    expected.Raw({0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});  // encoder -1
    // a8 opens a string of eight characters, the export id; the device id SENSOR-A does not
    // appear.
    expected.Raw({0x01, 0xa8}).Text("01234567").Raw({0x00, 0x02});         // one source
    expected.Raw({0xc3, 0xc3});                                            // order, uniform
    // Thirteen doubles: the three resolutions and x_begin lead, the zeros are figures
    // UploadProfile does not set. The two alignment shifts, 3.0 and 4.0, have a zero between them,
    // so a shift in the wrong place changes the bytes.
    expected.F64s({0.5, 0.25, 0.125, -2.0, 0, 0, 0, 0, 0, 0, 3.0, 0, 4.0});
    // The point count 3 stands before the array, whose header 93 repeats it.
    expected.Raw({0x03, 0x93, 0x01, 0xfe, 0xcd, 0x01, 0x2c});  // z, no x array
    // In order: the flag false, the intensity count 0, an empty binary field (c4 00) and an empty
    // string (a0).
    expected.Raw({0xc2, 0x00, 0xc4, 0x00, 0xa0});              // no intensity, no name
    EXPECT_EQ(bytes, expected.Get());
}

TEST(UploadScanData, SampledXAndIntensityFollowTheZArray) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}});
    auto profile = UploadProfile(false);
    profile->has_intensity = true;
    // Two intensity bytes for three points: the count written is that of the intensity bytes, not
    // that of the points.
    profile->intensity = {9, 200};
    profile->name = "top";
    const std::string bytes = UploadEncode(visitor, UploadProfileFrame(12, profile));

    UploadBytes tail;
    tail.Raw({0x03, 0x93, 0x01, 0xfe, 0xcd, 0x01, 0x2c});  // z
    // -40 lies below -32, the lowest one-byte negative integer, and so takes the int8 marker d0
    // with d8. The x array has no count of its own in front.
    tail.Raw({0x93, 0x05, 0xd0, 0xd8, 0x07});              // x: 5, -40, 7
    // 200 is the plain byte c8 here, since intensity is a binary field; as a msgpack integer it
    // would need a marker.
    tail.Raw({0xc3, 0x02, 0xc4, 0x02, 0x09, 0xc8, 0xa3}).Text("top");
    // Without this stop a shorter result would make the subtraction below wrap round and substr
    // throw.
    ASSERT_GE(bytes.size(), tail.Get().size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.Get().size()), tail.Get());
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x07\xcd\x03\xe8\x0c", 5));  // encoder 12 as fixint
}

TEST(UploadScanData, RawCloudFrameHasTheGoldenBytes) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}});
    auto frame = UploadCloudFrameOf(4);
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    cloud->y_count_ = 1;
    cloud->x_count_ = 2;
    cloud->x_pitch_ = 0.5;
    cloud->y_pitch_ = 2.0;
    cloud->z_pitch_ = 0.25;
    cloud->offset_z_ = 10.0;
    cloud->has_intensity_ = true;
    cloud->intensity_ = {1, 2};
    // The default ScanPoint16Type stands for an empty slot, with 32000 in all three coordinates.
    cloud->points16_ = {scan::ScanPoint16Type{2, 2, -4}, scan::ScanPoint16Type{}};
    std::get<2>(*frame)["SENSOR-A"] = std::make_tuple(1u, 0u, cloud);
    const std::string bytes = UploadEncode(visitor, frame);

    // d9 24 opens a string of 0x24 = 36 characters, so a GUID takes 38 bytes in the entry.
    const std::string head =
        UploadBytes().Raw({0xd9, 0x24}).Text("41AF0E35-502E-4104-A845-503B05A00FE3").Get();
    ASSERT_GT(bytes.size(), head.size() + 38);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The text of the second GUID is not compared, just its header; the comparison of the rest
    // therefore starts 38 bytes after the head.
    EXPECT_EQ(bytes.substr(head.size(), 2), "\xd9\x24");  // this entry's own GUID

    UploadBytes rest;
    // The command name has 29 characters, and a0 + 29 gives the header bd. It stands in the entry
    // twice.
    rest.Raw({0xbd}).Text("ScanPointCloudTransmissionCmd").Raw({0xbd}).Text("ScanPointCloudTransmissionCmd");
    // Frame number 4, time stamp 20 (0x14), then -5 as an unsigned 64-bit pattern that ends in fb.
    rest.Raw({0x04, 0x14, 0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfb});  // key, encoder -5
    rest.Raw({0xa3}).Text("seq").Raw({0x03, 0x09, 0x0b});                          // sequence key and number
    rest.Raw({0xc2, 0x01, 0xa8}).Text("01234567").Raw({0x01, 0x00});               // raw clouds, one source
    rest.Raw({0x01, 0x02, 0xc3, 0xc2});  // rows, columns, grid, x not counted from the centre
    rest.F64s({0.5, 2.0, 0.25, 0, 0, 0, 0, 0, 0, 10.0, 0, 0});
    // The cloud holds the intensities 1 and 2, yet its flag travels as true with an empty field
    // behind it.
    rest.Raw({0xc3, 0xc4, 0x00, 0x02});  // intensity flag, the empty intensity field, two points
    rest.Raw({0x93, 0x02, 0x02, 0xfc});  // (2, 2, -4) as held
    // 32000 is 0x7d00. An empty slot keeps its place in the array, so a point's index still tells
    // its row and column.
    rest.Raw({0x93, 0xcd, 0x7d, 0x00, 0xcd, 0x7d, 0x00, 0xcd, 0x7d, 0x00});  // no point: 32000 thrice
    EXPECT_EQ(bytes.substr(head.size() + 38), rest.Get());
}

// Whole-numbered figures of a mesh still travel as float64, never as integers.
TEST(UploadScanData, MeshEntryHasTheGoldenBytes) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}});
    auto frame = UploadCloudFrameOf(4);
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->height_ = 1;
    mesh->width_ = 2;
    mesh->y_centre_ = 2.0;
    mesh->x_centred_ = true;
    mesh->x_pitch_ = 0.5;
    mesh->y_pitch_ = 3.0;
    mesh->z_pitch_ = 0.25;
    mesh->x_origin_ = -1.0;
    mesh->x_end_ = -0.5;
    // The range fits the heights below: -1 * 0.25 = -0.25 and 300 * 0.25 = 75.0, both without the
    // offset of 5.0.
    mesh->z_min_ = -0.25;
    mesh->z_max_ = 75.0;
    mesh->z_offset_ = 5.0;
    mesh->has_intensity_ = true;
    mesh->intensity_ = {7, 8};
    mesh->heights16_ = {-1, 300};
    std::get<1>(*frame)["SENSOR-A"] = std::make_tuple(0u, 1u, mesh);
    const std::string bytes = UploadEncode(visitor, frame);

    // From the frame's kind on; what leads it is the raw cloud's.
    UploadBytes tail;
    tail.Raw({0xc3, 0x01, 0xa8}).Text("01234567").Raw({0x00, 0x01});  // meshes, one source
    tail.Raw({0x01, 0x02, 0xc3}).F64(2.0).Raw({0xc3});                // rows, columns, 16-bit, y centre
    // Fifteen doubles. The first four, 1 0 0 1, are the rotation, which the test leaves at its
    // default; the pitches, the x range, the z range and the z offset follow, with three zeros in
    // between.
    tail.F64s({1.0, 0, 0, 1.0, 0.5, 3.0, 0.25, -1.0, -0.5, 0, 0, 0, -0.25, 75.0, 5.0});
    // Unlike a raw cloud, a mesh sends its intensity bytes along: a binary field of two bytes, 07
    // and 08.
    tail.Raw({0xc3, 0xc4, 0x02, 0x07, 0x08});  // intensity
    tail.Raw({0x92, 0xff, 0xcd, 0x01, 0x2c});  // heights -1, 300
    ASSERT_GE(bytes.size(), tail.Get().size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.Get().size()), tail.Get());
}

// A recorded scattered cloud replays into its 16-bit points as stored, decodes
// through the cloud type and uploads again byte for byte, its intensity field
// empty.
TEST(UploadScanData, RecordedScatteredCloudReplaysAndUploadsByteForByte) {
    const std::string head =
        UploadBytes().Raw({0xd9, 0x24}).Text("41AF0E35-502E-4104-A845-503B05A00FE3").Get();
    const std::string entryGuid =
        UploadBytes().Raw({0xd9, 0x24}).Text("00000000-1111-2222-3333-444444444444").Get();
    UploadBytes rest;
    rest.Raw({0xbd}).Text("ScanPointCloudTransmissionCmd").Raw({0xbd}).Text("ScanPointCloudTransmissionCmd");
    rest.Raw({0x04, 0x14, 0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfb});
    rest.Raw({0xa3}).Text("seq").Raw({0x03, 0x09, 0x0b});
    rest.Raw({0xc2, 0x01, 0xa8}).Text("01234567").Raw({0x01, 0x00});
    rest.Raw({0x02, 0x03, 0xc2, 0xc2});  // 2 x 3, scattered, x from offset_x_
    // The decoded coordinates checked further down come from these: pitches 0.5, 2.0 and 0.25, a y
    // range of 10 to 14 and a z offset of 10.
    rest.F64s({0.5, 2.0, 0.25, -1.5, 1.5, 10.0, 14.0, 0.0, 5.0, 10.0, 3.0, 0.75});
    // Copied before the intensity field is added, so the stored and the uploaded entry differ in
    // that field alone. The 06 that ends both is the number of points, 2 x 3.
    UploadBytes again = rest;
    // A stored file may hold intensity bytes; an upload writes the field empty.
    rest.Raw({0xc3, 0xc4, 0x06, 1, 2, 3, 4, 5, 6, 0x06});
    again.Raw({0xc3, 0xc4, 0x00, 0x06});
    UploadBytes points;
    points.Raw({0x93, 0x01, 0x02, 0x03});                                      // (1, 2, 3)
    points.Raw({0x93, 0xfd, 0xff, 0x00});                                      // (-3, -1, 0)
    points.Raw({0x93, 0xcd, 0x7d, 0x00, 0xcd, 0x7d, 0x00, 0xcd, 0x7d, 0x00});  // empty slot
    // -200 does not fit into int8 and takes d1 with ff 38. 31999 (0x7cff) is the highest height
    // below the marker 32000 and has to stay a real point.
    points.Raw({0x93, 0x64, 0xd1, 0xff, 0x38, 0xcd, 0x7c, 0xff});              // (100, -200, 31999)
    points.Raw({0x93, 0x00, 0x00, 0x00});                                      // (0, 0, 0)
    // The height alone decides that a slot is empty, but its x and y of 5 have to survive the
    // replay, or the second upload would differ here.
    points.Raw({0x93, 0x05, 0x05, 0xcd, 0x7d, 0x00});                          // no height: empty
    // The leading 02 01 is the stream's header: scan mode 2, point clouds, with one frame.
    const std::string file =
        UploadBytes().Raw({0x02, 0x01}).Get() + head + entryGuid + rest.Get() + points.Get();

    std::vector<std::shared_ptr<UploadCloudFrame>> replayed;
    const auto result = ScanDataFileReader::Read(
        file, [](MatchedProfileTypePtr) {},
        [&](std::shared_ptr<UploadCloudFrame> frame) { replayed.push_back(std::move(frame)); });
    EXPECT_EQ(result.malformed_frames, 0u);
    ASSERT_EQ(replayed.size(), 1u);
    // The outer slot 2 holds the frame's raw clouds, keyed by the id found in the file; slot 2 of
    // the tuple is the cloud itself.
    const auto& cloud = *std::get<2>(std::get<2>(*replayed[0]).at("01234567"));
    ASSERT_EQ(cloud.points16_.size(), 6u);
    EXPECT_EQ(cloud.points16_[3].y_, -200);
    ASSERT_EQ(cloud.points64_.size(), 6u);
    // x from offset_x_ (0), y from the centre of 10 .. 14, z from offset_z_.
    EXPECT_DOUBLE_EQ(cloud.points64_[0].x_, 0.5);
    EXPECT_DOUBLE_EQ(cloud.points64_[0].y_, 16.0);
    EXPECT_DOUBLE_EQ(cloud.points64_[0].z_, 10.75);
    EXPECT_DOUBLE_EQ(cloud.points64_[1].x_, -1.5);
    EXPECT_DOUBLE_EQ(cloud.points64_[1].y_, 10.0);
    // Slot 2 has 32000 in every coordinate, slot 5 in z alone; both decode to the invalid height.
    for (const std::size_t empty : {2u, 5u}) {
        EXPECT_EQ(cloud.points64_[empty].z_, scan::InvalidValue) << empty;
    }

    UploadVisitor visitor("REQ");
    // The replayed frame is already keyed by the export id, so the map sends that id to itself;
    // without the entry the id bytes would change.
    visitor.SetDeviceIdMap({{"01234567", "01234567"}});
    const std::string bytes = UploadEncode(visitor, replayed[0]);
    // The new entry's GUID counts by its length here, while its text is left out of the
    // comparisons below.
    ASSERT_EQ(bytes.size(), head.size() + entryGuid.size() + again.Get().size() + points.Get().size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(head.size() + entryGuid.size()), again.Get() + points.Get());
}

TEST(UploadScanData, AnUnmappedSourceTravelsWithAnEmptyId) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}});
    auto frame = UploadProfileFrame(0, UploadProfile(true));
    frame->second["SENSOR-B"] = std::make_tuple(0u, 0u, UploadProfile(true));
    const auto back = UploadReadStream(
        utility::Base64Encode(UploadBytes().Raw({0x01, 0x01}).Get() + UploadEncode(visitor, frame)));
    ASSERT_EQ(back.profiles.size(), 1u);
    const auto& sources = back.profiles[0]->second;
    EXPECT_EQ(sources.count("01234567"), 1u);
    EXPECT_EQ(sources.count(""), 1u);
    // The id handed out during encoding is kept in the visitor's map, which makes later frames use
    // the same one.
    EXPECT_EQ(visitor.GetDeviceIdMap().at("SENSOR-B"), "");
}

TEST(UploadScanData, StreamsReadBackThroughMsgpackAndTheReplay) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}});
    std::vector<MatchedProfileTypePtr> recorded = {UploadProfileFrame(-1, UploadProfile(true)),
                                                   UploadProfileFrame(3, UploadProfile(false))};
    UploadVisitor::ScanDataSource source;
    source.scan_mode = 1;
    // A null frame past the last index is how a record tells the builder that it has ended.
    source.recorded_profile = [&](std::uint32_t i) { return i < recorded.size() ? recorded[i] : nullptr; };
    const std::string text = visitor.BuildScanDataStream(source);

    std::string bytes;
    ASSERT_TRUE(utility::Base64Decode(text, bytes));
    std::size_t offset = 0;
    // unpack moves offset past the object it read, so repeated calls walk the stream: the scan
    // mode, the frame count, then the first frame's number 7.
    EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset).get().as<int>(), 1);
    EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset).get().as<int>(), 2);
    EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset).get().as<std::uint64_t>(), 7u);
    // Three objects have been taken above. The first frame has 28 and the second 29, because of
    // its x array, which with the two header objects makes 59.
    std::size_t objects = 3;
    while (offset < bytes.size()) {
        msgpack::unpack(bytes.data(), bytes.size(), offset);
        ++objects;
    }
    // Per frame: key (3), count, and per source id, two values, 22 or 23 profile objects.
    EXPECT_EQ(objects, 2 + (4 + 3 + 21) + (4 + 3 + 22));

    const auto back = UploadReadStream(text);
    EXPECT_EQ(back.result.record_kind, 1);
    EXPECT_EQ(back.result.frames_read, 2u);
    EXPECT_EQ(back.result.malformed_frames, 0u);
    ASSERT_EQ(back.profiles.size(), 2u);
    EXPECT_EQ(back.profiles[0]->first, (FrameKey{7, 1000, -1}));
    const auto& [first, second, uniform] = back.profiles[0]->second.at("01234567");
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(uniform->profile_data_z, (std::vector<std::int16_t>{1, -2, 300}));
    // The reader computes these, as a uniform profile sends no x array: -2.0 + i * 0.5 for i = 0,
    // 1, 2. The alignment shift of 3.0 is not added in.
    EXPECT_EQ(uniform->profile_data_x32, (std::vector<double>{-2.0, -1.5, -1.0}));
    EXPECT_EQ(uniform->alignment_shift_z, 4.0);
    const auto& sampled = std::get<2>(back.profiles[1]->second.at("01234567"));
    EXPECT_EQ(sampled->profile_data_x, (std::vector<std::int16_t>{5, -40, 7}));
}

TEST(UploadScanData, MeshesTravelWithTheirSixteenBitHeightsOnly) {
    UploadVisitor visitor("REQ");
    visitor.SetDeviceIdMap({{"SENSOR-A", "01234567"}, {"SENSOR-B", "07654321"}});
    auto frame = UploadCloudFrameOf(1);
    auto sixteen = std::make_shared<scan::ScanPointCloudMesh>();
    sixteen->height_ = 2;
    sixteen->width_ = 2;
    sixteen->x_pitch_ = 0.1;
    sixteen->y_pitch_ = 0.2;
    sixteen->z_pitch_ = 0.01;
    sixteen->z_offset_ = 5.0;
    sixteen->x_origin_ = -1.0;
    sixteen->rotation_ = {0.0, 1.0, -1.0, 0.0};
    // The largest real height and the marker for no height stand side by side; both have to arrive
    // unchanged.
    sixteen->heights16_ = {0, 1, 31999, scan::SInvalidValue16};
    // Heights kept only as floats.
    auto floats = std::make_shared<scan::ScanPointCloudMesh>(*sixteen);
    floats->is_16bit_type_ = false;
    floats->heights16_.clear();
    floats->heights_ = {-300.0f, 12.5f, static_cast<float>(scan::InvalidValue), 900.0f};
    std::get<1>(*frame)["SENSOR-A"] = std::make_tuple(0u, 0u, sixteen);
    std::get<1>(*frame)["SENSOR-B"] = std::make_tuple(0u, 1u, floats);

    UploadVisitor::ScanDataSource source;
    source.scan_mode = 2;
    // recorded_point_cloud stays an unset function, which would throw if it were called; the
    // builder has to fall back on the current frame without calling it.
    source.current_point_cloud = frame;
    const auto back = UploadReadStream(visitor.BuildScanDataStream(source));
    ASSERT_EQ(back.clouds.size(), 1u);
    const auto& meshes = std::get<1>(*back.clouds[0]);
    const auto& a = *std::get<2>(meshes.at("01234567"));
    EXPECT_EQ(a.heights16_, sixteen->heights16_);
    EXPECT_EQ(a.rotation_, sixteen->rotation_);
    // 0.1 has no exact binary form, but float64 on both sides keeps its bits, so == is right here.
    EXPECT_EQ(a.x_pitch_, 0.1);
    EXPECT_EQ(a.y_pitch_, 0.2);
    EXPECT_EQ(a.x_origin_, -1.0);
    EXPECT_EQ(a.z_offset_, 5.0);

    // A mesh whose heights exist only as floats travels with an empty height
    // array and its own scale.
    const auto& b = *std::get<2>(meshes.at("07654321"));
    // The flag travels too and tells the receiver why this height array is empty although the mesh
    // is 2 x 2.
    EXPECT_FALSE(b.is_16bit_type_);
    EXPECT_TRUE(b.heights16_.empty());
    EXPECT_EQ(b.z_pitch_, 0.01);
    EXPECT_EQ(b.z_offset_, 5.0);
}

TEST(UploadScanData, HeaderCountsWhatTravels) {
    UploadBudgetSettings settings;
    auto current = UploadProfileFrame(1, UploadProfile(true));
    std::vector<MatchedProfileTypePtr> recorded;
    for (int i = 0; i < 5; ++i) {
        // The encoder values 0 to 4 each take one byte, so the five frames encode to the same size
        // and one of them can serve as the measure.
        recorded.push_back(UploadProfileFrame(i, UploadProfile(true)));
    }
    const auto fromRecord = [&](std::uint32_t i) { return i < recorded.size() ? recorded[i] : nullptr; };
    const auto nothing = [](std::uint32_t) { return MatchedProfileTypePtr(); };
    struct Case {
        const char* what;
        std::int32_t mode;
        bool record;
        MatchedProfileTypePtr current;
        std::uint64_t budget;
        std::uint32_t frames;
    };
    // The sizing visitor has no id map, just like the visitors in the loop; with a map the id
    // would be longer and the measured size wrong for the budget.
    const std::size_t oneFrame = [&] {
        UploadVisitor sizing("REQ");
        return UploadEncode(sizing, recorded[0]).size();
    }();
    // The fourth case allows the two header bytes and three and a half frames: the fourth frame
    // does not fit whole, so three travel and two are left out. In the third case the record's
    // five frames travel and the current one is not added to them.
    const Case cases[] = {
        {"nothing recorded, nothing processed", 1, false, nullptr, kUploadDefaultBudget, 0},
        {"nothing recorded: the current frame", 1, false, current, kUploadDefaultBudget, 1},
        {"the record before the current frame", 1, true, current, kUploadDefaultBudget, 5},
        {"frames beyond the budget stay home", 1, true, nullptr, 2 + oneFrame * 3 + oneFrame / 2, 3},
        {"a budget below one frame", 1, true, nullptr, 10, 0},
        {"no budget: the default", 1, true, nullptr, 0, 5},
        {"a budget beyond the largest: the default", 1, true, nullptr,
         APPSettingManager::kLargestScanDataUploadMaxBytes + 1, 5},
    };
    for (const Case& c : cases) {
        settings.Set(c.budget);
        // A new capture for each case, so that a message logged by an earlier one cannot satisfy
        // the check below.
        const testing::SpdlogCapture log;
        UploadVisitor visitor("REQ");
        UploadVisitor::ScanDataSource source;
        source.scan_mode = c.mode;
        source.recorded_profile = c.record ? std::function<MatchedProfileTypePtr(std::uint32_t)>(fromRecord)
                                           : std::function<MatchedProfileTypePtr(std::uint32_t)>(nothing);
        source.current_profile = c.current;
        const auto back = UploadReadStream(visitor.BuildScanDataStream(source));
        EXPECT_EQ(back.result.record_kind, 1) << c.what;
        EXPECT_EQ(back.result.frames_read, c.frames) << c.what;
        EXPECT_EQ(back.result.malformed_frames, 0u) << c.what;
        // Without a record nothing counts as left out, whether or not a current frame travels.
        EXPECT_EQ(visitor.GetFramesLeftOut(), c.record ? 5 - c.frames : 0u) << c.what;
        // Frames left out are never left out silently.
        EXPECT_EQ(log.Text().find("frames left out") != std::string::npos, visitor.GetFramesLeftOut() > 0)
            << c.what << log.Text();
    }
    UploadVisitor visitor("REQ");
    UploadVisitor::ScanDataSource header;
    header.scan_mode = 1;
    // With no frames the stream is still its two-byte header. The length 2 is needed because a
    // std::string made from the literal alone would end before the zero byte.
    EXPECT_EQ(visitor.BuildScanDataStream(header), utility::Base64Encode(std::string("\x01\x00", 2)));
    // An unknown mode gives no header at all, even with a current frame at hand, which sets it
    // apart from mode 1 without frames.
    for (const std::int32_t mode : {0, 3, -1}) {
        header.scan_mode = mode;
        header.current_profile = current;
        EXPECT_EQ(visitor.BuildScanDataStream(header), "") << mode;
    }
}

}  // namespace
}  // namespace Quorvane
