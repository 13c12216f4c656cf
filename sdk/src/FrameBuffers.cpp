#include "FrameBuffers.h"

#include "velnor_sdk_generated.h"

#include <limits>

namespace velnor::FrameBuffers {
namespace {

namespace fb = velnor::fb;
using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

// Without intensity the line ends after its points (the reduced list).
// The generated Create functions add fields largest first; the buffers add
// every table's fields in id order.
Offset<fb::ProfilePointData> PointData(FlatBufferBuilder& builder, double x, double z) {
    fb::ProfilePointDataBuilder table(builder);
    table.add_x(x);
    table.add_z(z);
    return table.Finish();
}

Offset<fb::CloudPointData> CloudPointTable(FlatBufferBuilder& builder, double x, double y, double z) {
    fb::CloudPointDataBuilder table(builder);
    table.add_x(x);
    table.add_y(y);
    table.add_z(z);
    return table.Finish();
}

Offset<fb::ProfileLineData> ProfileLine(FlatBufferBuilder& builder, const velnor::ProfileLine& line,
                                        bool withIntensity) {
    std::vector<Offset<fb::ProfilePointData>> points;
    points.reserve(line.points.size());
    for (const auto& point : line.points) {
        points.push_back(PointData(builder, point.x, point.z));
    }
    const auto pointVector = builder.CreateVector(points);
    Offset<flatbuffers::Vector<std::uint8_t>> intensity;
    if (withIntensity) {
        intensity = builder.CreateVector(line.intensity);
    }
    fb::ProfileLineDataBuilder table(builder);
    table.add_profile_flag(line.profile_flag);
    table.add_uniform_x(line.uniform_x);
    table.add_x_scale(line.x_scale);
    table.add_x_offset(line.x_offset);
    table.add_z_offset(line.z_offset);
    table.add_x_start(line.x_start);
    table.add_value_3(line.value_3);
    table.add_points(pointVector);
    if (withIntensity) {
        table.add_has_intensity(line.has_intensity);
        table.add_intensity(intensity);
    }
    return table.Finish();
}

Offset<fb::ProfileFrame> Profile(FlatBufferBuilder& builder, const FrameProfile& frame, bool withIntensity) {
    std::vector<Offset<fb::ProfileLineData>> top;
    std::vector<Offset<fb::ProfileLineData>> bottom;
    for (const auto& line : frame.top_profiles) {
        top.push_back(ProfileLine(builder, line, withIntensity));
    }
    for (const auto& line : frame.bottom_profiles) {
        bottom.push_back(ProfileLine(builder, line, withIntensity));
    }
    const auto topVector = builder.CreateVector(top);
    const auto bottomVector = builder.CreateVector(bottom);
    fb::ProfileFrameBuilder table(builder);
    table.add_frame_number(frame.frame_number);
    table.add_time_stamp(frame.time_stamp);
    table.add_encoder(frame.encoder);
    table.add_top_profiles(topVector);
    table.add_bottom_profiles(bottomVector);
    return table.Finish();
}

template <class Point>
Offset<flatbuffers::Vector<Offset<fb::CloudPointData>>> CloudPoints(FlatBufferBuilder& builder,
                                                                    const std::vector<Point>& points) {
    std::vector<Offset<fb::CloudPointData>> tables;
    tables.reserve(points.size());
    for (const auto& point : points) {
        tables.push_back(CloudPointTable(builder, point.x, point.y, point.z));
    }
    return builder.CreateVector(tables);
}

Offset<fb::PointCloudFrame> PointCloud(FlatBufferBuilder& builder, const FramePointCloud& cloud) {
    std::vector<Offset<fb::RawPointData>> rawPoints;
    for (const auto& point : cloud.raw_points) {
        fb::RawPointDataBuilder raw(builder);
        raw.add_x(point.x);
        raw.add_y(point.y);
        raw.add_z(point.z);
        rawPoints.push_back(raw.Finish());
    }
    const auto rawPointVector = builder.CreateVector(rawPoints);
    const auto pointVector = CloudPoints(builder, cloud.points);
    const auto rawHeights = builder.CreateVector(cloud.raw_heights);
    const auto heights = builder.CreateVector(cloud.heights);
    const auto intensity = builder.CreateVector(cloud.intensity);
    const auto meshVertices = CloudPoints(builder, cloud.mesh_vertices);
    std::vector<Offset<fb::GridPointData>> gridPoints;
    for (const auto& point : cloud.grid_points) {
        fb::GridPointDataBuilder grid(builder);
        grid.add_x(point.x);
        grid.add_y(point.y);
        grid.add_z(point.z);
        grid.add_row(point.row);
        grid.add_column(point.column);
        gridPoints.push_back(grid.Finish());
    }
    const auto gridPointVector = builder.CreateVector(gridPoints);
    std::vector<Offset<fb::TriangleData>> triangles;
    for (const auto& triangle : cloud.triangles) {
        fb::TriangleDataBuilder indices(builder);
        indices.add_c(triangle.c);
        indices.add_b(triangle.b);
        indices.add_a(triangle.a);
        triangles.push_back(indices.Finish());
    }
    const auto triangleVector = builder.CreateVector(triangles);
    const auto vertexIntensity = builder.CreateVector(cloud.vertex_intensity);
    const auto name = builder.CreateString(cloud.sequence_name);
    fb::PointCloudSequenceDataBuilder sequenceTable(builder);
    sequenceTable.add_sequence_name(name);
    sequenceTable.add_sequence_type(cloud.sequence_type);
    sequenceTable.add_sequence_id(cloud.sequence_id);
    const auto sequence = sequenceTable.Finish();

    fb::PointCloudFrameBuilder table(builder);
    table.add_cloud_id(cloud.cloud_id);
    table.add_sequence(sequence);
    table.add_is_grid(cloud.is_grid);
    table.add_columns(cloud.columns);
    table.add_rows(cloud.rows);
    table.add_x_scale(cloud.x_scale);
    table.add_y_scale(cloud.y_scale);
    table.add_z_scale(cloud.z_scale);
    table.add_x_offset(cloud.x_offset);
    table.add_value_5(cloud.value_5);
    table.add_y_offset(cloud.y_offset);
    table.add_value_7(cloud.value_7);
    table.add_value_8(cloud.value_8);
    table.add_z_offset(cloud.z_offset);
    table.add_value_10(cloud.value_10);
    table.add_value_12(cloud.value_12);
    table.add_value_13(cloud.value_13);
    table.add_value_14(cloud.value_14);
    table.add_raw_points(rawPointVector);
    table.add_points(pointVector);
    table.add_raw_heights(rawHeights);
    table.add_heights(heights);
    table.add_has_intensity(cloud.has_intensity);
    table.add_intensity(intensity);
    table.add_mesh_built(cloud.mesh_built);
    table.add_mesh_vertices(meshVertices);
    table.add_grid_points(gridPointVector);
    table.add_triangles(triangleVector);
    table.add_vertex_intensity(vertexIntensity);
    return table.Finish();
}

template <class Frame, class Table, class Make>
std::vector<Offset<Table>> Tables(FlatBufferBuilder& builder,
                                  const std::vector<std::shared_ptr<Frame>>& frames, Make make) {
    std::vector<Offset<Table>> tables;
    tables.reserve(frames.size());
    for (const auto& frame : frames) {
        tables.push_back(make(builder, *frame));
    }
    return tables;
}

// Upper bounds per element: a table of up to three doubles and two shorts
// with its offset in the vector and padding, a table of shorts, and the
// fixed part of a frame or line table with its vectors' length words.
constexpr std::size_t kDoubleTableBytes = 64;
constexpr std::size_t kShortTableBytes = 32;
constexpr std::size_t kTableBytes = 256;

// total + count * each, saturating instead of wrapping.
std::size_t Add(std::size_t total, std::size_t count, std::size_t each) {
    const std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (each != 0 && count > (limit - total) / each) {
        return limit;
    }
    return total + count * each;
}

std::size_t LineBytes(const velnor::ProfileLine& line) {
    std::size_t bytes = Add(kTableBytes, line.points.size(), kDoubleTableBytes);
    return Add(bytes, line.intensity.size(), 1);
}

}  // namespace

std::size_t UpperBoundBytes(const FrameProfile& frame) {
    std::size_t bytes = kTableBytes;
    for (const auto* lines : {&frame.top_profiles, &frame.bottom_profiles}) {
        for (const auto& line : *lines) {
            bytes = Add(bytes, 1, LineBytes(line));
        }
    }
    return bytes;
}

std::size_t UpperBoundBytes(const FrameImage& frame) {
    return Add(kTableBytes, frame.image_data.size(), 1);
}

std::size_t UpperBoundBytes(const FramePointCloud& cloud) {
    std::size_t bytes = Add(2 * kTableBytes, cloud.sequence_name.size(), 1);
    bytes = Add(bytes, cloud.raw_points.size(), kShortTableBytes);
    bytes = Add(bytes, cloud.points.size(), kDoubleTableBytes);
    bytes = Add(bytes, cloud.raw_heights.size(), sizeof(std::int16_t));
    bytes = Add(bytes, cloud.heights.size(), sizeof(double));
    bytes = Add(bytes, cloud.intensity.size(), 1);
    bytes = Add(bytes, cloud.mesh_vertices.size(), kDoubleTableBytes);
    bytes = Add(bytes, cloud.grid_points.size(), kDoubleTableBytes);
    bytes = Add(bytes, cloud.triangles.size(), kShortTableBytes);
    return Add(bytes, cloud.vertex_intensity.size(), 1);
}

void BuildProfileList(const std::vector<std::shared_ptr<FrameProfile>>& frames, FlatBufferBuilder& builder) {
    const auto tables = Tables<FrameProfile, fb::ProfileFrame>(
        builder, frames,
        [](FlatBufferBuilder& b, const FrameProfile& frame) { return Profile(b, frame, true); });
    builder.Finish(fb::CreateProfileFrameList(builder, builder.CreateVector(tables)));
}

void BuildReducedProfileList(const std::vector<std::shared_ptr<FrameProfile>>& frames,
                             FlatBufferBuilder& builder) {
    const auto tables = Tables<FrameProfile, fb::ProfileFrame>(
        builder, frames,
        [](FlatBufferBuilder& b, const FrameProfile& frame) { return Profile(b, frame, false); });
    builder.Finish(fb::CreateProfileFrameList(builder, builder.CreateVector(tables)));
}

void BuildImageList(const std::vector<std::shared_ptr<FrameImage>>& frames, FlatBufferBuilder& builder) {
    const auto tables = Tables<FrameImage, fb::ImageFrame>(
        builder, frames, [](FlatBufferBuilder& b, const FrameImage& image) {
            const auto data = b.CreateVector(image.image_data);
            fb::ImageFrameBuilder table(b);
            table.add_image_data(data);
            table.add_width(image.width);
            table.add_height(image.height);
            table.add_channels(image.channels);
            return table.Finish();
        });
    builder.Finish(fb::CreateImageFrameList(builder, builder.CreateVector(tables)));
}

void BuildPointCloudList(const std::vector<std::shared_ptr<FramePointCloud>>& frames,
                         FlatBufferBuilder& builder) {
    const auto tables = Tables<FramePointCloud, fb::PointCloudFrame>(builder, frames, PointCloud);
    builder.Finish(fb::CreatePointCloudFrameList(builder, builder.CreateVector(tables)));
}

}  // namespace velnor::FrameBuffers
