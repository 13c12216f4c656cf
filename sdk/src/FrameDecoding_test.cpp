#include "FrameDecoding.h"

#include "ByteReader.h"
#include "SdkDataClient.h"
#include "SdkTestMessages.h"
#include "common/utility/MsgPackBody.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace velnor {
namespace {

using test::PacketBuilder;

std::shared_ptr<FrameProfile> Profile(const std::string& bytes) {
    com::ByteReader reader(bytes.data(), bytes.size());
    return FrameDecoding::DecodeProfile(reader);
}

PacketBuilder ProfileHeader(bool top, bool bottom) {
    PacketBuilder packet;
    packet.U64(7).U64(70).I64(-3).Bool(top).Bool(bottom);
    return packet;
}

TEST(FrameDecodingTest, UniformProfileStepsXAndMarksHeightsOutOfRange) {
    PacketBuilder packet = ProfileHeader(true, false);
    packet.U32(1);
    test::UniformProfile(packet, {100, 30001, -30001, 0}, 0.05, -10.0, 0.01, 2.0);
    const auto frame = Profile(packet.bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame_number, 7u);
    EXPECT_EQ(frame->time_stamp, 70u);
    EXPECT_EQ(frame->encoder, -3);
    ASSERT_EQ(frame->top_profiles.size(), 1u);
    const auto& points = frame->top_profiles[0].points;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[0].x, -10.0);
    EXPECT_DOUBLE_EQ(points[1].x, -9.95);
    EXPECT_DOUBLE_EQ(points[2].x, -9.9);
    EXPECT_DOUBLE_EQ(points[0].z, 100 * 0.01 + 2.0);
    EXPECT_TRUE(ProfilePoint::is_invalid_value(points[1].z));
    EXPECT_TRUE(ProfilePoint::is_invalid_value(points[2].z));
    EXPECT_FALSE(ProfilePoint::is_invalid_value(points[1].x));
}

TEST(FrameDecodingTest, RawXOutOfRangeInvalidatesBothCoordinates) {
    PacketBuilder packet = ProfileHeader(false, true);
    packet.U32(1);
    packet.Bool(false).Bool(false);
    for (double value : {0.1, 0.01, 0.0, 0.0, 0.0, 0.0, 1.0, 2.0}) {
        packet.Double(value);
    }
    packet.U32(2).I16(10).I16(20).U32(2).I16(31000).I16(5);
    packet.Bool(true).U8(9).U8(8);
    const auto frame = Profile(packet.bytes);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->top_profiles.empty());
    ASSERT_EQ(frame->bottom_profiles.size(), 1u);
    const auto& line = frame->bottom_profiles[0];
    EXPECT_TRUE(ProfilePoint::is_invalid_value(line.points[0].x));
    EXPECT_TRUE(ProfilePoint::is_invalid_value(line.points[0].z));
    EXPECT_DOUBLE_EQ(line.points[1].x, 5 * 0.1 + 1.0);
    EXPECT_DOUBLE_EQ(line.points[1].z, 20 * 0.01 + 2.0);
    EXPECT_EQ(line.intensity, (std::vector<std::uint8_t>{9, 8}));
}

// Raw values are big-endian and signed; a magnitude up to 30000 is a point.
TEST(FrameDecodingTest, RawValuesKeepTheirSignAndTheLimitIsInclusive) {
    struct Case {
        std::int16_t raw;
        bool valid;
    };
    const std::vector<Case> cases = {{0, true},      {-1, true},     {255, true},    {-256, true},
                                     {30000, true},  {-30000, true}, {30001, false}, {-30001, false},
                                     {32767, false}, {-32768, false}};
    std::vector<std::int16_t> raws;
    for (const Case& c : cases)
        raws.push_back(c.raw);
    const double scale = 0.5, offset = 3.0;

    PacketBuilder uniform = ProfileHeader(true, false);
    uniform.U32(1);
    test::UniformProfile(uniform, raws, 1.0, 0.0, scale, offset);
    // Paired: each raw value once as Z (X valid) and once as X (Z valid).
    PacketBuilder paired = ProfileHeader(true, false);
    paired.U32(1).Bool(false).Bool(false);
    for (double value : {scale, scale, 0.0, 0.0, 0.0, 0.0, offset, offset})
        paired.Double(value);
    paired.U32(static_cast<std::uint32_t>(2 * raws.size()));
    for (auto raw : raws)
        paired.I16(raw);
    for (std::size_t i = 0; i < raws.size(); ++i)
        paired.I16(7);
    paired.U32(static_cast<std::uint32_t>(2 * raws.size()));
    for (std::size_t i = 0; i < raws.size(); ++i)
        paired.I16(7);
    for (auto raw : raws)
        paired.I16(raw);
    paired.Bool(false);

    const auto uniformFrame = Profile(uniform.bytes);
    const auto pairedFrame = Profile(paired.bytes);
    ASSERT_TRUE(uniformFrame && pairedFrame);
    const auto& u = uniformFrame->top_profiles.at(0).points;
    const auto& p = pairedFrame->top_profiles.at(0).points;
    ASSERT_EQ(u.size(), cases.size());
    ASSERT_EQ(p.size(), 2 * cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].raw);
        const double value = cases[i].raw * scale + offset;
        const std::size_t asX = cases.size() + i;
        EXPECT_DOUBLE_EQ(u[i].x, static_cast<double>(i));
        if (cases[i].valid) {
            EXPECT_DOUBLE_EQ(u[i].z, value);
            EXPECT_DOUBLE_EQ(p[i].z, value);
            EXPECT_DOUBLE_EQ(p[i].x, 7 * scale + offset);
            EXPECT_DOUBLE_EQ(p[asX].x, value);
            EXPECT_DOUBLE_EQ(p[asX].z, 7 * scale + offset);
        } else {
            EXPECT_TRUE(ProfilePoint::is_invalid_value(u[i].z));
            for (const ProfilePoint& point : {p[i], p[asX]}) {
                EXPECT_TRUE(ProfilePoint::is_invalid_value(point.x));
                EXPECT_TRUE(ProfilePoint::is_invalid_value(point.z));
            }
        }
    }
}

TEST(FrameDecodingTest, FrameWithoutGroupsKeepsItsKey) {
    const auto frame = Profile(ProfileHeader(false, false).bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame_number, 7u);
    EXPECT_TRUE(frame->top_profiles.empty());
    EXPECT_TRUE(frame->bottom_profiles.empty());
}

// A count that the bytes left cannot hold makes the message malformed: no frame.
TEST(FrameDecodingTest, ProfilesWithCountsBeyondTheirBytesMakeNoFrame) {
    PacketBuilder whole = ProfileHeader(true, false);
    whole.U32(1);
    test::UniformProfile(whole, {1, 2, 3}, 1.0, 0.0);

    PacketBuilder hugeCount = ProfileHeader(true, false);
    hugeCount.U32(0xFFFFFFFFu);

    PacketBuilder hugeHeights = ProfileHeader(true, false);
    hugeHeights.U32(1).Bool(true).Bool(true);
    for (int i = 0; i < 8; ++i)
        hugeHeights.Double(0);
    hugeHeights.U32(0x7FFFFFFFu).I16(1);

    PacketBuilder unpairedX = ProfileHeader(true, false);
    unpairedX.U32(1).Bool(false).Bool(false);
    for (int i = 0; i < 8; ++i)
        unpairedX.Double(0);
    unpairedX.U32(2).I16(1).I16(2).U32(1).I16(1).Bool(false);

    PacketBuilder missingIntensity = ProfileHeader(true, false);
    missingIntensity.U32(1).Bool(true).Bool(true);
    for (int i = 0; i < 8; ++i)
        missingIntensity.Double(0);
    missingIntensity.U32(2).I16(1).I16(2).Bool(true).U8(1);

    // Cut inside the heights: three announced, two bytes of them left.
    const std::string cutInHeights = whole.bytes.substr(0, whole.bytes.size() - 3);
    for (const std::string& bytes :
         {cutInHeights, hugeCount.bytes, hugeHeights.bytes, unpairedX.bytes, missingIntensity.bytes}) {
        EXPECT_FALSE(Profile(bytes));
    }
    EXPECT_TRUE(Profile(whole.bytes));
}

// A packet that ends at a field still yields its frame: what was not read
// stays 0, false or empty.
TEST(FrameDecodingTest, AProfilePacketEndingAtAFieldStillYieldsAFrame) {
    PacketBuilder whole = ProfileHeader(true, false);
    whole.U32(1);
    test::UniformProfile(whole, {1, 2, 3}, 0.05, -10.0);
    const std::string& bytes = whole.bytes;
    // The header is 26 bytes, the group count 4, the record's two flags 2,
    // then 8 bytes a double.
    const auto keysOnly = Profile(bytes.substr(0, 8));
    ASSERT_TRUE(keysOnly);
    EXPECT_EQ(keysOnly->frame_number, 7u);
    EXPECT_EQ(keysOnly->time_stamp, 0u);
    EXPECT_EQ(keysOnly->encoder, 0);
    EXPECT_TRUE(keysOnly->top_profiles.empty());

    const auto countOnly = Profile(bytes.substr(0, 30));
    ASSERT_TRUE(countOnly);
    ASSERT_EQ(countOnly->top_profiles.size(), 1u);
    EXPECT_FALSE(countOnly->top_profiles[0].uniform_x);
    EXPECT_TRUE(countOnly->top_profiles[0].points.empty());

    const auto threeDoubles = Profile(bytes.substr(0, 56));
    ASSERT_TRUE(threeDoubles);
    ASSERT_EQ(threeDoubles->top_profiles.size(), 1u);
    const ProfileLine& line = threeDoubles->top_profiles[0];
    EXPECT_TRUE(line.uniform_x);
    EXPECT_EQ(line.x_scale, 0.05);
    EXPECT_EQ(line.x_start, -10.0);
    EXPECT_EQ(line.x_offset, 0.0);
    EXPECT_TRUE(line.points.empty());

    // Without its intensity flag: the points are there, the flag false.
    const auto noFlag = Profile(bytes.substr(0, bytes.size() - 1));
    ASSERT_TRUE(noFlag);
    ASSERT_EQ(noFlag->top_profiles.size(), 1u);
    ASSERT_EQ(noFlag->top_profiles[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(noFlag->top_profiles[0].points[2].x, -9.9);
    EXPECT_FALSE(noFlag->top_profiles[0].has_intensity);
}

std::shared_ptr<FrameImage> Image(const std::string& body) {
    PacketBuilder packet;
    packet.Text(body);
    com::ByteReader reader(packet.bytes.data(), packet.bytes.size());
    return FrameDecoding::DecodeImage(reader);
}

TEST(FrameDecodingTest, ImageMustHoldWidthTimesHeightTimesChannels) {
    const auto image = Image(test::ImageBody(1, 3, 2, "abcdef"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->channels, 1);
    EXPECT_EQ(image->image_data.size(), 6u);
    EXPECT_FALSE(Image(test::ImageBody(1, 3, 2, "abcde")));
    EXPECT_FALSE(Image(test::ImageBody(3, 3, 2, "abcdef")));
    EXPECT_FALSE(Image(test::ImageBody(1, 70000, 1, "a")));
    EXPECT_FALSE(Image(test::ImageBody(1, 3, 2, "abcdef").substr(0, 5)));
}

std::shared_ptr<ToolsBlockDataList> Blocks(const std::string& body) {
    PacketBuilder packet;
    packet.Text(body);
    com::ByteReader reader(packet.bytes.data(), packet.bytes.size());
    return FrameDecoding::DecodeToolsBlockData(reader);
}

TEST(FrameDecodingTest, ToolBlocksKeepPointSetsAndTheLastOccurrenceOfAKey) {
    std::string body;
    Quorvane::utility::MsgPackBody writer(body);
    writer.Packer().pack_uint64(42);
    writer.Packer().pack_uint64(2);
    writer.Packer().pack_uint64(5);  // key 5, read twice: the second wins
    writer.Packer().pack_uint64(1);
    writer.Packer().pack_uint64(1);
    writer.PackString("old");
    writer.Packer().pack_uint64(0);
    writer.Packer().pack_uint64(5);
    writer.Packer().pack_uint64(2);
    writer.Packer().pack_uint64(2);  // a block of another type makes no block
    writer.PackString("other");
    writer.Packer().pack_uint64(1);
    writer.PackString("points");
    writer.Packer().pack_uint64(2);
    writer.Packer().pack_array(3);
    writer.PackFloat32(1.5f);
    writer.PackFloat32(2.5f);
    writer.PackFloat32(3.5f);
    writer.Packer().pack_array(2);
    writer.PackFloat32(4.0f);
    writer.PackFloat32(5.0f);
    const auto list = Blocks(body);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->frame_number, 42u);
    ASSERT_EQ(list->blocks.count(5), 1u);
    const auto& blocks = list->blocks.at(5);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->name, "points");
    const auto& points = static_cast<const Point3DBlockData&>(*blocks[0]).points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 1.5);
    EXPECT_DOUBLE_EQ(points[0].z, 3.5);
    EXPECT_DOUBLE_EQ(points[1].z, 0.0);

    std::string hugeCount;
    Quorvane::utility::MsgPackBody hugeWriter(hugeCount);
    hugeWriter.Packer().pack_uint64(1);
    hugeWriter.Packer().pack_uint64(0xFFFFFFFFFFull);
    EXPECT_FALSE(Blocks(hugeCount));
    EXPECT_FALSE(Blocks(body.substr(0, body.size() - 2)));
}

// A point-cloud body with the given clouds after the header.
class CloudBody {
public:
    CloudBody(bool grid, bool top, bool bottom, std::uint64_t extras) : writer_(body) {
        for (const char* text :
             {"41AF0E35-502E-4104-A845-503B05A00FE3", "guid", "ScanPointCloudTransmissionCmd",
              "ScanPointCloudTransmissionCmd", "sequence"}) {
            writer_.PackString(text);
        }
        writer_.Packer().pack_uint64(3);
        writer_.Packer().pack_uint64(11);
        writer_.Packer().pack_uint64(12);
        writer_.Packer().pack(grid);
        writer_.Packer().pack(top);
        writer_.Packer().pack(bottom);
        writer_.Packer().pack_uint64(extras);
    }
    void Grid(int rows, int columns, const std::vector<std::int16_t>& heights,
              const std::string& intensity = "") {
        writer_.Packer().pack_int64(rows);
        writer_.Packer().pack_int64(columns);
        const double values[] = {1.0, 2.0, 0.5, 10.0, 0, 20.0, 0, 0, 0, 0, 100.0};
        for (double value : values) {
            writer_.PackFloat64(value);
        }
        writer_.Packer().pack(!intensity.empty());
        writer_.PackBin(intensity.data(), intensity.size());
        writer_.Packer().pack_array(static_cast<std::uint32_t>(heights.size()));
        for (auto height : heights) {
            writer_.Packer().pack_int64(height);
        }
    }
    void Points(const std::vector<std::array<std::int16_t, 3>>& points) {
        writer_.Packer().pack_int64(1);
        writer_.Packer().pack_int64(static_cast<std::int64_t>(points.size()));
        // Pitches, then X, Y and Z ranges and the Z offset: the sensor counts
        // x and y from the middle of their ranges (10 and 20), z from 30.
        const double values[] = {1.0, 2.0, 0.5, -10.0, 30.0, 0.0, 40.0, 0.0, 50.0, 30.0};
        for (double value : values) {
            writer_.PackFloat64(value);
        }
        writer_.Packer().pack(false);
        writer_.PackBin(nullptr, 0);
        writer_.Packer().pack_uint64(points.size());
        for (const auto& point : points) {
            writer_.Packer().pack_array(3);
            for (auto value : point) {
                writer_.Packer().pack_int64(value);
            }
        }
    }
    void Key(const std::string& key) { writer_.PackString(key); }

    std::shared_ptr<FrameMultiPointCloud> Decode() const {
        PacketBuilder packet;
        packet.Text(body);
        com::ByteReader reader(packet.bytes.data(), packet.bytes.size());
        return FrameDecoding::DecodePointCloud(reader);
    }

    std::string body;

private:
    Quorvane::utility::MsgPackBody writer_;
};

TEST(FrameDecodingTest, PointCloudMessageYieldsTopBottomAndExtraClouds) {
    CloudBody body(true, true, true, 2);
    body.Grid(1, 2, {1, 2});
    body.Grid(1, 2, {3, 4});
    body.Key("assist-without-cloud");
    body.Key("assist");
    body.Grid(1, 1, {5});
    const auto clouds = body.Decode();
    ASSERT_TRUE(clouds);
    ASSERT_EQ(clouds->size(), 3u);
    EXPECT_EQ((*clouds)[0]->raw_heights, (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ((*clouds)[1]->raw_heights, (std::vector<std::int16_t>{3, 4}));
    EXPECT_EQ((*clouds)[2]->raw_heights, (std::vector<std::int16_t>{5}));
    EXPECT_EQ((*clouds)[0]->sequence_name, "sequence");
    EXPECT_EQ((*clouds)[0]->sequence_type, 3);
    EXPECT_EQ((*clouds)[0]->sequence_id, 11u);
    EXPECT_EQ((*clouds)[0]->cloud_id, 12u);
    EXPECT_TRUE((*clouds)[0]->heights.empty());
}

// Heights and intensity are taken as sent; cells beyond the heights count as
// missing in the mesh and the grid points. A body cut short is malformed.
TEST(FrameDecodingTest, GridHeightsAndIntensityAreTakenAsSent) {
    CloudBody shortGrid(true, true, false, 0);
    shortGrid.Grid(2, 2, {1, 2, 3});
    auto clouds = shortGrid.Decode();
    ASSERT_TRUE(clouds);
    ASSERT_EQ(clouds->size(), 1u);
    EXPECT_EQ((*clouds)[0]->raw_heights, (std::vector<std::int16_t>{1, 2, 3}));
    FramePointCloud meshed = *(*clouds)[0];
    FrameDecoding::ApplyPointCloudOptions(meshed, ConvertToPhysical | BuildMesh);
    // Cell 3 missing: the one triangle (2, 0, 1), renumbered (2, 1, 0).
    ASSERT_EQ(meshed.triangles.size(), 1u);
    EXPECT_EQ(meshed.mesh_vertices.size(), 3u);
    FramePointCloud gridded = *(*clouds)[0];
    FrameDecoding::ApplyPointCloudOptions(gridded, ConvertToPhysical | BuildGridPoints);
    EXPECT_EQ(gridded.grid_points.size(), 3u);

    CloudBody shortIntensity(true, true, false, 0);
    shortIntensity.Grid(1, 2, {1, 2}, "x");
    clouds = shortIntensity.Decode();
    ASSERT_TRUE(clouds);
    EXPECT_EQ((*clouds)[0]->intensity, (std::vector<std::uint8_t>{'x'}));
    FrameDecoding::ApplyPointCloudOptions(*(*clouds)[0], ConvertToPhysical | BuildMesh | BuildGridPoints);

    CloudBody cut(true, true, false, 0);
    cut.Grid(1, 2, {1, 2});
    cut.body.resize(cut.body.size() - 1);
    EXPECT_FALSE(cut.Decode());
}

// Rows and columns are read as signed 32-bit numbers and kept in 16 bits.
TEST(FrameDecodingTest, RowsAndColumnsAreSigned32BitsKeptIn16) {
    CloudBody body(true, true, false, 0);
    body.Grid(65537, -1, {7});
    const auto clouds = body.Decode();
    ASSERT_TRUE(clouds);
    EXPECT_EQ((*clouds)[0]->rows, 1);
    EXPECT_EQ((*clouds)[0]->columns, 65535);
}

TEST(FrameDecodingTest, ConvertToPhysicalMarksMissingValues) {
    CloudBody list(false, true, false, 0);
    list.Points({{{31999, 0, 0}}, {{1, 2, 4}}});
    auto clouds = list.Decode();
    ASSERT_TRUE(clouds);
    auto& cloud = *(*clouds)[0];
    EXPECT_EQ(cloud.raw_points.size(), 2u);
    FrameDecoding::ApplyPointCloudOptions(cloud, ConvertToPhysical);
    EXPECT_TRUE(cloud.raw_points.empty());
    ASSERT_EQ(cloud.points.size(), 2u);
    EXPECT_DOUBLE_EQ(cloud.points[0].x, 1e9);
    EXPECT_DOUBLE_EQ(cloud.points[1].x, 1 * 1.0 + 10.0);
    EXPECT_DOUBLE_EQ(cloud.points[1].y, 2 * 2.0 + 20.0);
    EXPECT_DOUBLE_EQ(cloud.points[1].z, 4 * 0.5 + 30.0);

    CloudBody grid(true, true, false, 0);
    grid.Grid(1, 2, {31998, 32000});
    clouds = grid.Decode();
    ASSERT_TRUE(clouds);
    FrameDecoding::ApplyPointCloudOptions(*(*clouds)[0], ConvertToPhysical);
    EXPECT_DOUBLE_EQ((*clouds)[0]->heights[0], 31998 * 0.5 + 100.0);
    EXPECT_DOUBLE_EQ((*clouds)[0]->heights[1], 1e9);
}

std::vector<std::array<std::int32_t, 3>> TrianglesOf(const FramePointCloud& cloud) {
    std::vector<std::array<std::int32_t, 3>> triangles;
    for (const auto& triangle : cloud.triangles) {
        triangles.push_back({triangle.a, triangle.b, triangle.c});
    }
    return triangles;
}

FramePointCloud MeshOf(int rows, int columns, const std::vector<std::int16_t>& heights) {
    CloudBody body(true, true, false, 0);
    body.Grid(rows, columns, heights);
    auto clouds = body.Decode();
    FramePointCloud cloud = *(*clouds)[0];
    FrameDecoding::ApplyPointCloudOptions(cloud, ConvertToPhysical | BuildMesh);
    return cloud;
}

TEST(FrameDecodingTest, MeshOfTwoByTwoGridIsCompactedInTriangleOrder) {
    const FramePointCloud full = MeshOf(2, 2, {0, 1, 2, 3});
    EXPECT_TRUE(full.mesh_built);
    EXPECT_EQ(TrianglesOf(full), (std::vector<std::array<std::int32_t, 3>>{{2, 1, 0}, {0, 3, 2}}));
    // Vertices of cells 0, 2, 3 and 1: (column, row) placed by the scales and offsets.
    ASSERT_EQ(full.mesh_vertices.size(), 4u);
    EXPECT_DOUBLE_EQ(full.mesh_vertices[0].x, 10.0);
    EXPECT_DOUBLE_EQ(full.mesh_vertices[1].y, 22.0);
    EXPECT_DOUBLE_EQ(full.mesh_vertices[2].x, 11.0);
    EXPECT_DOUBLE_EQ(full.mesh_vertices[2].z, 3 * 0.5 + 100.0);
    EXPECT_DOUBLE_EQ(full.mesh_vertices[3].y, 20.0);

    const FramePointCloud holed = MeshOf(2, 2, {0, 1, 2, 32000});
    EXPECT_EQ(TrianglesOf(holed), (std::vector<std::array<std::int32_t, 3>>{{2, 1, 0}}));
    ASSERT_EQ(holed.mesh_vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(holed.mesh_vertices[0].x, 11.0);  // cell 1
    EXPECT_DOUBLE_EQ(holed.mesh_vertices[2].y, 22.0);  // cell 2

    EXPECT_EQ(MeshOf(3, 3, std::vector<std::int16_t>(9, 0)).triangles.size(), 8u);
    const FramePointCloud empty = MeshOf(2, 2, std::vector<std::int16_t>(4, 32000));
    EXPECT_TRUE(empty.triangles.empty());
    EXPECT_TRUE(empty.mesh_vertices.empty());
}

TEST(FrameDecodingTest, GridPointsListValidCellsWithTheirPlace) {
    CloudBody body(true, true, false, 0);
    body.Grid(2, 2, {0, 32000, 4, 6}, "abcd");
    auto clouds = body.Decode();
    ASSERT_TRUE(clouds);
    FramePointCloud& cloud = *(*clouds)[0];
    FrameDecoding::ApplyPointCloudOptions(cloud, ConvertToPhysical | BuildGridPoints);
    ASSERT_EQ(cloud.grid_points.size(), 3u);
    EXPECT_EQ(cloud.grid_points[1].row, 1);
    EXPECT_EQ(cloud.grid_points[1].column, 0);
    EXPECT_DOUBLE_EQ(cloud.grid_points[2].z, 6 * 0.5 + 100.0);
    EXPECT_EQ(cloud.vertex_intensity, (std::vector<std::uint8_t>{'a', 'c', 'd'}));
    EXPECT_TRUE(cloud.heights.empty());
    EXPECT_TRUE(cloud.mesh_vertices.empty());

    // Only grid data has cells: a point list gives no grid points.
    CloudBody list(false, true, false, 0);
    list.Points({{{1, 2, 4}}, {{3, 4, 5}}});
    clouds = list.Decode();
    ASSERT_TRUE(clouds);
    FramePointCloud& points = *(*clouds)[0];
    FrameDecoding::ApplyPointCloudOptions(points, ConvertToPhysical | BuildGridPoints);
    EXPECT_TRUE(points.mesh_built);
    EXPECT_TRUE(points.grid_points.empty());
    EXPECT_TRUE(points.vertex_intensity.empty());
    EXPECT_EQ(points.points.size(), 2u);
}

TEST(FrameDecodingTest, MeshAndGridPointsTogetherKeepTheMeshWhole) {
    CloudBody body(true, true, false, 0);
    body.Grid(2, 2, {0, 1, 2, 3});
    auto clouds = body.Decode();
    ASSERT_TRUE(clouds);
    FramePointCloud& cloud = *(*clouds)[0];
    FrameDecoding::ApplyPointCloudOptions(cloud, ConvertToPhysical | BuildMesh | BuildGridPoints);
    EXPECT_EQ(cloud.grid_points.size(), 4u);
    ASSERT_EQ(cloud.triangles.size(), 2u);
    for (const auto& triangle : cloud.triangles) {
        for (std::int32_t index : {triangle.a, triangle.b, triangle.c}) {
            EXPECT_LT(static_cast<std::size_t>(index), cloud.mesh_vertices.size());
        }
    }
}

TEST(FrameDecodingTest, OptionsWithoutConversionLeaveRawValues) {
    CloudBody body(false, true, false, 0);
    body.Points({{{1, 2, 3}}});
    auto clouds = body.Decode();
    ASSERT_TRUE(clouds);
    FrameDecoding::ApplyPointCloudOptions(*(*clouds)[0], BuildMesh | BuildGridPoints);
    EXPECT_EQ((*clouds)[0]->raw_points.size(), 1u);
    EXPECT_TRUE((*clouds)[0]->points.empty());
    EXPECT_FALSE((*clouds)[0]->mesh_built);
}

// Collects what a data message delivers.
struct Collector : IFrameCallbackInterface {
    void tools_block_data_notify(std::shared_ptr<ToolsBlockDataList> value) override {
        blocks.push_back(value);
    }
    void image_notify(std::shared_ptr<FrameImage> value) override { images.push_back(value); }
    void point_cloud_notify(std::shared_ptr<FramePointCloud> value) override { clouds.push_back(value); }
    void profile_notify(std::shared_ptr<FrameProfile> value) override { profiles.push_back(value); }
    std::vector<std::shared_ptr<ToolsBlockDataList>> blocks;
    std::vector<std::shared_ptr<FrameImage>> images;
    std::vector<std::shared_ptr<FramePointCloud>> clouds;
    std::vector<std::shared_ptr<FrameProfile>> profiles;
};

TEST(FrameDecodingTest, DataMessagesOfAnotherVersionOrTypeAreDropped) {
    Collector collector;
    const std::string profile = test::ProfileMessage(3, {1, 2});
    EXPECT_TRUE(SdkDataClient::DeliverMessage(profile.data(), profile.size(), collector, 0));
    ASSERT_EQ(collector.profiles.size(), 1u);

    PacketBuilder otherVersion;
    otherVersion.Text("2.6.0.2").Text(test::kProfileType);
    PacketBuilder lowerCaseType;
    lowerCaseType.Text("2.6.0.1").Text("ab7ab0cb-75cb-47b6-8f5f-842a4f964621");
    for (const std::string& message : {otherVersion.bytes, lowerCaseType.bytes, std::string("\0\0", 2)}) {
        EXPECT_FALSE(SdkDataClient::DeliverMessage(message.data(), message.size(), collector, 0));
    }
    EXPECT_EQ(collector.profiles.size(), 1u);
}

}  // namespace
}  // namespace velnor
