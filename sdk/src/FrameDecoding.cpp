#include "FrameDecoding.h"

#include "ByteReader.h"
#include "common/utility/MsgPackSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velnor {

bool ProfilePoint::is_invalid_value(double value) {
    return std::fabs(value - GetInvalidValue()) <= std::numeric_limits<double>::epsilon();
}

namespace FrameDecoding {
namespace {

constexpr double kInvalid = 1e9;
constexpr int kRawLimit = 30000;
// Raw cloud values from here up mark missing data.
constexpr std::int16_t kRawMissing = 31999;
constexpr double kValidBelow = 999999999.0;

// The per-point loops carry no coverage counters in the fuzzing build: a
// counter byte bumped for every point, shared by all decoding threads of a
// process, made several clients in one process wait on each other. They
// hold no decision a fuzzer could steer.
#if defined(__clang__)
#define VELNOR_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VELNOR_NO_COVERAGE
#endif

// A raw value of the packet's 16-bit big-endian run.
inline int RawAt(const std::uint8_t* bytes, std::size_t i) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]));
}

inline bool RawValid(int raw) {
    return raw >= -kRawLimit && raw <= kRawLimit;
}

// X follows from the index; a height past the limit is missing.
VELNOR_NO_COVERAGE void ConvertUniform(const ProfileLine& line, const std::uint8_t* heights,
                                       std::size_t count, ProfilePoint* points) {
    const double xScale = line.x_scale, xStart = line.x_start;
    const double zScale = line.z_scale, zOffset = line.z_offset;
    for (std::size_t i = 0; i < count; ++i) {
        const int height = RawAt(heights, i);
        points[i].x = static_cast<double>(i) * xScale + xStart;
        points[i].z = RawValid(height) ? height * zScale + zOffset : kInvalid;
    }
}

// Raw X paired with raw Z by index; either past the limit makes the point missing.
VELNOR_NO_COVERAGE void ConvertPaired(const ProfileLine& line, const std::uint8_t* heights,
                                      const std::uint8_t* rawX, std::size_t count, ProfilePoint* points) {
    const double xScale = line.x_scale, xOffset = line.x_offset;
    const double zScale = line.z_scale, zOffset = line.z_offset;
    for (std::size_t i = 0; i < count; ++i) {
        const int height = RawAt(heights, i);
        const int x = RawAt(rawX, i);
        const bool valid = RawValid(height) && RawValid(x);
        points[i].x = valid ? x * xScale + xOffset : kInvalid;
        points[i].z = valid ? height * zScale + zOffset : kInvalid;
    }
}

// How far a profile record or group was read: whole; the packet ended at a
// field, so the values not read stay 0, false or empty and the frame is still
// given; or a count the remaining bytes cannot hold, which drops the message.
enum class Read { Whole, Ended, Malformed };

Read ReadProfileLine(com::ByteReader& packet, ProfileLine& line) {
    double* const values[] = {&line.x_scale, &line.z_scale, &line.x_start,  &line.value_3,
                              &line.value_4, &line.value_5, &line.x_offset, &line.z_offset};
    if (!packet.ReadBool(line.profile_flag) || !packet.ReadBool(line.uniform_x)) {
        return Read::Ended;
    }
    for (double* value : values) {
        if (!packet.ReadDouble(*value)) {
            return Read::Ended;
        }
    }
    std::uint32_t count = 0;
    if (!packet.ReadU32(count)) {
        return Read::Ended;
    }
    if (count > packet.Remaining() / 2) {
        return Read::Malformed;
    }
    // The raw runs are taken whole and converted in one pass: a read call per
    // value cost more than a client has per profile at the camera's rate.
    const std::uint8_t* heights = packet.Take(std::size_t{count} * 2);
    const std::uint8_t* rawX = nullptr;
    if (!line.uniform_x) {
        std::uint32_t xCount = 0;
        if (!packet.ReadU32(xCount)) {
            return Read::Ended;
        }
        // One raw x per height, or the profile cannot be paired up.
        if (xCount != count || xCount > packet.Remaining() / 2) {
            return Read::Malformed;
        }
        rawX = packet.Take(std::size_t{xCount} * 2);
    }
    line.points.resize(count);
    if (line.uniform_x) {
        ConvertUniform(line, heights, count, line.points.data());
    } else {
        ConvertPaired(line, heights, rawX, count, line.points.data());
    }
    if (!packet.ReadBool(line.has_intensity)) {
        return Read::Ended;
    }
    if (line.has_intensity) {
        const std::uint8_t* bytes = packet.Take(count);
        if (bytes == nullptr) {
            return Read::Malformed;
        }
        line.intensity.assign(bytes, bytes + count);
    }
    return Read::Whole;
}

Read ReadProfileGroup(com::ByteReader& packet, std::vector<ProfileLine>& lines) {
    std::uint32_t count = 0;
    // A profile record takes at least 76 bytes.
    constexpr std::size_t kSmallestRecord = 2 + 8 * 8 + 4 + 1 + 4 + 1;
    if (!packet.ReadU32(count)) {
        return Read::Ended;
    }
    if (count > packet.Remaining() / kSmallestRecord + 1) {
        return Read::Malformed;
    }
    lines.resize(count);
    for (auto& line : lines) {
        if (const Read read = ReadProfileLine(packet, line); read != Read::Whole) {
            return read;
        }
    }
    return Read::Whole;
}

bool ReadBody(com::ByteReader& packet, std::string& body) {
    return packet.ReadText(body);
}

using Objects = Quorvane::utility::MsgPackSequence;

// Nothing the sensor sends nests deeper than a list of points.
constexpr std::size_t kMaxDepth = 16;

// A count of objects to follow, each at least a byte.
std::uint64_t ReadCount(Objects& objects) {
    const auto count = objects.Read<std::uint64_t>();
    if (count > objects.Remaining()) {
        throw msgpack::type_error();
    }
    return count;
}

bool IsText(const msgpack::object& object) {
    return object.type == msgpack::type::STR || object.type == msgpack::type::BIN;
}

// Rows and columns travel as signed 32-bit numbers; the client keeps 16 bits.
void ReadGridSize(Objects& objects, FramePointCloud& cloud) {
    cloud.rows = static_cast<std::uint16_t>(objects.Read<std::int32_t>());
    cloud.columns = static_cast<std::uint16_t>(objects.Read<std::int32_t>());
}

void ReadIntensity(Objects& objects, FramePointCloud& cloud) {
    cloud.has_intensity = objects.Read<bool>();
    const auto bytes = objects.Read<std::string>();
    cloud.intensity.assign(bytes.begin(), bytes.end());
}

void ReadGridBody(Objects& objects, FramePointCloud& cloud) {
    double* const values[] = {&cloud.x_scale,  &cloud.y_scale,  &cloud.z_scale,      &cloud.x_offset,
                              &cloud.value_5,  &cloud.y_offset, &cloud.value_7,      &cloud.value_8,
                              &cloud.z_offset, &cloud.value_10, &cloud.grid_z_offset};
    ReadGridSize(objects, cloud);
    for (double* value : values) {
        *value = objects.Read<double>();
    }
    ReadIntensity(objects, cloud);
    const msgpack::object_array& heights = Objects::Elements(objects.Next());
    cloud.raw_heights.resize(heights.size);
    for (std::uint32_t i = 0; i < heights.size; ++i) {
        cloud.raw_heights[i] = heights.ptr[i].as<std::int16_t>();
    }
}

void ReadRawPoint(Objects& objects, RawPoint& point) {
    const msgpack::object_array& elements = Objects::Elements(objects.Next());
    std::int16_t* const axes[] = {&point.x, &point.y, &point.z};
    for (std::uint32_t i = 0; i < elements.size && i < 3; ++i) {
        *axes[i] = elements.ptr[i].as<std::int16_t>();
    }
}

void ReadPointListBody(Objects& objects, FramePointCloud& cloud) {
    double* const values[] = {&cloud.x_scale,  &cloud.y_scale,      &cloud.z_scale, &cloud.x_offset,
                              &cloud.value_5,  &cloud.y_offset,     &cloud.value_7, &cloud.z_offset,
                              &cloud.value_10, &cloud.grid_z_offset};
    ReadGridSize(objects, cloud);
    for (double* value : values) {
        *value = objects.Read<double>();
    }
    ReadIntensity(objects, cloud);
    const std::uint64_t count = ReadCount(objects);
    cloud.raw_points.resize(count);
    for (auto& point : cloud.raw_points) {
        ReadRawPoint(objects, point);
    }
}

void ReadCloud(Objects& objects, const FramePointCloud& header, FrameMultiPointCloud& clouds) {
    auto cloud = std::make_shared<FramePointCloud>(header);
    if (header.is_grid) {
        ReadGridBody(objects, *cloud);
    } else {
        ReadPointListBody(objects, *cloud);
    }
    clouds.push_back(std::move(cloud));
}

void ReadBlock(Objects& objects, std::vector<std::shared_ptr<BlockData>>& blocks) {
    const auto type = objects.Read<std::uint8_t>();
    auto name = objects.Read<std::string>();
    if (type != 1) {
        return;
    }
    auto block = std::make_shared<Point3DBlockData>();
    block->name = std::move(name);
    block->points.resize(ReadCount(objects));
    for (auto& point : block->points) {
        const msgpack::object_array& elements = Objects::Elements(objects.Next());
        double* const axes[] = {&point.x, &point.y, &point.z};
        point = CloudPoint{0, 0, 0};
        for (std::uint32_t i = 0; i < elements.size && i < 3; ++i) {
            // The sensor sends 32-bit floats; keep exactly what they hold.
            *axes[i] = static_cast<float>(elements.ptr[i].as<double>());
        }
    }
    blocks.push_back(std::move(block));
}

}  // namespace

std::shared_ptr<FrameProfile> DecodeProfile(com::ByteReader& packet) {
    auto frame = std::make_shared<FrameProfile>();
    bool top = false;
    bool bottom = false;
    if (!packet.ReadU64(frame->frame_number) || !packet.ReadU64(frame->time_stamp) ||
        !packet.ReadI64(frame->encoder) || !packet.ReadBool(top) || !packet.ReadBool(bottom)) {
        return frame;
    }
    Read read = top ? ReadProfileGroup(packet, frame->top_profiles) : Read::Whole;
    if (read == Read::Whole && bottom) {
        read = ReadProfileGroup(packet, frame->bottom_profiles);
    }
    return read == Read::Malformed ? nullptr : frame;
}

// msgpack-c throws for malformed bytes, a limit exceeded, a body cut short
// and a value of another type or range than asked for: each decoder catches
// at its entry and refuses the message.
std::shared_ptr<FrameImage> DecodeImage(com::ByteReader& packet) {
    std::string body;
    if (!ReadBody(packet, body)) {
        return nullptr;
    }
    auto frame = std::make_shared<FrameImage>();
    try {
        Objects objects(body.data(), body.size(), kMaxDepth);
        frame->channels = objects.Read<std::uint8_t>();
        frame->width = objects.Read<std::uint16_t>();
        frame->height = objects.Read<std::uint16_t>();
        const auto pixels = objects.Read<std::string>();
        // An image is only what its size says it is.
        if (pixels.size() != static_cast<std::size_t>(frame->width) * frame->height * frame->channels) {
            return nullptr;
        }
        frame->image_data.assign(pixels.begin(), pixels.end());
    } catch (const std::exception&) {
        return nullptr;
    }
    return frame;
}

std::shared_ptr<ToolsBlockDataList> DecodeToolsBlockData(com::ByteReader& packet) {
    std::string body;
    if (!ReadBody(packet, body)) {
        return nullptr;
    }
    auto list = std::make_shared<ToolsBlockDataList>();
    try {
        Objects objects(body.data(), body.size(), kMaxDepth);
        list->frame_number = objects.Read<std::uint64_t>();
        const std::uint64_t tools = ReadCount(objects);
        for (std::uint64_t tool = 0; tool < tools; ++tool) {
            const auto key = objects.Read<std::uint64_t>();
            const std::uint64_t count = ReadCount(objects);
            auto& blocks = list->blocks[key];
            blocks.clear();
            for (std::uint64_t block = 0; block < count; ++block) {
                ReadBlock(objects, blocks);
            }
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    return list;
}

namespace {

// The clouds after the point-cloud message's header.
void ReadClouds(Objects& objects, FrameMultiPointCloud& clouds) {
    for (int i = 0; i < 4; ++i) {
        objects.Read<std::string>();
    }
    FramePointCloud header;
    header.sequence_name = objects.Read<std::string>();
    header.sequence_type = objects.Read<std::uint8_t>();
    header.sequence_id = objects.Read<std::uint64_t>();
    header.cloud_id = objects.Read<std::uint64_t>();
    header.is_grid = objects.Read<bool>();
    const bool top = objects.Read<bool>();
    const bool bottom = objects.Read<bool>();
    const std::uint64_t extras = ReadCount(objects);
    if (top) {
        ReadCloud(objects, header, clouds);
    }
    if (bottom) {
        ReadCloud(objects, header, clouds);
    }
    for (std::uint64_t extra = 0; extra < extras; ++extra) {
        objects.Read<std::string>();
        // The sensor leaves a key's cloud out when it has none for the frame:
        // the next key, or the end, follows at once.
        if (objects.AtEnd() || IsText(objects.Peek())) {
            continue;
        }
        ReadCloud(objects, header, clouds);
    }
}

}  // namespace

std::shared_ptr<FrameMultiPointCloud> DecodePointCloud(com::ByteReader& packet) {
    std::string body;
    if (!ReadBody(packet, body)) {
        return nullptr;
    }
    auto clouds = std::make_shared<FrameMultiPointCloud>();
    if (body.empty()) {
        return clouds;
    }
    try {
        Objects objects(body.data(), body.size(), kMaxDepth);
        ReadClouds(objects, *clouds);
    } catch (const std::exception&) {
        return nullptr;
    }
    return clouds;
}

namespace {

void ConvertToPhysicalValues(FramePointCloud& cloud) {
    if (!cloud.is_grid && !cloud.raw_points.empty()) {
        // The sensor counts a point's x and y from the middle of their ranges
        // (minimum and maximum follow each other) and its z from the Z offset.
        const double xMiddle = (cloud.x_offset + cloud.value_5) / 2.0;
        const double yMiddle = (cloud.y_offset + cloud.value_7) / 2.0;
        cloud.points.assign(cloud.raw_points.size(), CloudPoint{});
        for (std::size_t i = 0; i < cloud.raw_points.size(); ++i) {
            const RawPoint& raw = cloud.raw_points[i];
            if (raw.x < kRawMissing && raw.y < kRawMissing && raw.z < kRawMissing) {
                cloud.points[i] = CloudPoint{raw.x * cloud.x_scale + xMiddle, raw.y * cloud.y_scale + yMiddle,
                                             raw.z * cloud.z_scale + cloud.grid_z_offset};
            }
        }
        cloud.raw_points.clear();
    } else if (cloud.is_grid && !cloud.raw_heights.empty()) {
        cloud.heights.assign(cloud.raw_heights.size(), kInvalid);
        for (std::size_t i = 0; i < cloud.raw_heights.size(); ++i) {
            if (cloud.raw_heights[i] < kRawMissing) {
                cloud.heights[i] = cloud.raw_heights[i] * cloud.z_scale + cloud.grid_z_offset;
            }
        }
        cloud.raw_heights.clear();
    }
}

// Triangles between the previous row (first index previous) and the current
// row (first index current), over the two rows' validity flags.
void AddRowPairTriangles(std::int32_t previous, std::int32_t current, const std::vector<bool>& previousValid,
                         const std::vector<bool>& currentValid, std::vector<Triangle>& triangles) {
    const auto columns = static_cast<std::int32_t>(previousValid.size());
    for (std::int32_t c = 0; c < columns; ++c) {
        if (!previousValid[c]) {
            continue;
        }
        if (c > 0) {
            const bool sharesLast = !triangles.empty() && triangles.back().a == previous + c - 1 &&
                                    triangles.back().c == current + c;
            if (!sharesLast) {
                if (currentValid[c] && currentValid[c - 1]) {
                    triangles.push_back({previous + c, current + c, current + c - 1});
                }
                if (previousValid[c - 1] && currentValid[c - 1]) {
                    triangles.push_back({current + c - 1, previous + c - 1, previous + c});
                }
            }
        }
        if (c < columns - 1) {
            if (currentValid[c] && currentValid[c + 1]) {
                triangles.push_back({current + c + 1, current + c, previous + c});
            }
            if (previousValid[c + 1] && currentValid[c + 1]) {
                triangles.push_back({previous + c, previous + c + 1, current + c + 1});
            }
        }
    }
}

// Keeps only the vertices that triangles use, numbered in the order the
// triangles meet them (third, second, first index of each).
void CompactMesh(FramePointCloud& cloud) {
    std::vector<std::int32_t> newIndex(cloud.mesh_vertices.size(), -1);
    std::vector<CloudPoint> vertices;
    std::vector<std::uint8_t> intensity;
    const bool withIntensity = cloud.vertex_intensity.size() == cloud.mesh_vertices.size();
    for (auto& triangle : cloud.triangles) {
        for (std::int32_t* index : {&triangle.c, &triangle.b, &triangle.a}) {
            if (newIndex[*index] < 0) {
                newIndex[*index] = static_cast<std::int32_t>(vertices.size());
                vertices.push_back(cloud.mesh_vertices[*index]);
                if (withIntensity) {
                    intensity.push_back(cloud.vertex_intensity[*index]);
                }
            }
            *index = newIndex[*index];
        }
    }
    cloud.mesh_vertices = std::move(vertices);
    cloud.vertex_intensity = std::move(intensity);
}

void BuildMeshOf(FramePointCloud& cloud) {
    cloud.mesh_built = true;
    cloud.triangles.clear();
    cloud.vertex_intensity = cloud.intensity;
    const std::int32_t columns = cloud.columns;
    if (cloud.is_grid && columns > 0) {
        // Cells beyond the heights the sensor sent are missing: the walk ends
        // with the row of the last height, as no triangle reaches further.
        const std::size_t cells = static_cast<std::size_t>(cloud.rows) * cloud.columns;
        const std::size_t sentRows = (cloud.heights.size() + columns - 1) / columns;
        cloud.mesh_vertices.assign(std::min(cells, sentRows * columns), CloudPoint{});
    } else if (cloud.is_grid) {
        cloud.mesh_vertices.clear();
    } else {
        cloud.mesh_vertices = cloud.points;
    }
    if (columns == 0) {
        // Points that cannot be placed in rows make no mesh.
        cloud.mesh_vertices.clear();
        cloud.vertex_intensity.clear();
        return;
    }
    std::vector<bool> previousValid(columns, false);
    std::vector<bool> currentValid(columns, false);
    std::size_t previousCount = 0;
    std::size_t currentCount = 0;
    const auto vertexCount = static_cast<std::int32_t>(cloud.mesh_vertices.size());
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        const std::int32_t row = i / columns;
        const std::int32_t column = i % columns;
        if (column == 0) {
            if (previousCount > 0 && currentCount > 0 && row > 1) {
                AddRowPairTriangles((row - 2) * columns, (row - 1) * columns, previousValid, currentValid,
                                    cloud.triangles);
            }
            previousValid.swap(currentValid);
            previousCount = currentCount;
            std::fill(currentValid.begin(), currentValid.end(), false);
            currentCount = 0;
        }
        bool valid = false;
        if (cloud.is_grid) {
            const double height =
                static_cast<std::size_t>(i) < cloud.heights.size() ? cloud.heights[i] : kInvalid;
            valid = height < kValidBelow;
            if (valid) {
                cloud.mesh_vertices[i] = CloudPoint{column * cloud.x_scale + cloud.x_offset,
                                                    row * cloud.y_scale + cloud.y_offset, height};
            }
        } else {
            valid = cloud.mesh_vertices[i].x < kValidBelow;
        }
        if (valid) {
            currentValid[column] = true;
            ++currentCount;
        }
    }
    if (vertexCount > 0 && previousCount > 0 && currentCount > 0) {
        const std::int32_t lastRow = (vertexCount - 1) / columns;
        AddRowPairTriangles((lastRow - 1) * columns, lastRow * columns, previousValid, currentValid,
                            cloud.triangles);
    }
    CompactMesh(cloud);
}

void BuildGridPointsOf(FramePointCloud& cloud, bool keepMesh) {
    cloud.mesh_built = true;
    cloud.grid_points.clear();
    std::vector<std::uint8_t> intensity;
    const std::size_t columns = cloud.columns;
    const std::size_t cells = columns * cloud.rows;
    const bool withIntensity = cloud.has_intensity && cloud.intensity.size() == cells;
    // Only grid data has cells; cells beyond the heights the sensor sent are
    // missing.
    const std::size_t walked = cloud.is_grid ? std::min(cells, cloud.heights.size()) : 0;
    for (std::size_t i = 0; columns > 0 && i < walked; ++i) {
        if (!(cloud.heights[i] < kValidBelow)) {
            continue;
        }
        const auto row = static_cast<std::int16_t>(i / columns);
        const auto column = static_cast<std::int16_t>(i % columns);
        const GridPoint point{static_cast<double>(column) * cloud.x_scale + cloud.x_offset,
                              static_cast<double>(row) * cloud.y_scale + cloud.y_offset, cloud.heights[i],
                              row, column};
        cloud.grid_points.push_back(point);
        if (withIntensity) {
            intensity.push_back(cloud.intensity[i]);
        }
    }
    // A mesh built in the same pass keeps its vertices and their intensity:
    // its triangles index them.
    if (!keepMesh) {
        cloud.vertex_intensity = std::move(intensity);
        cloud.mesh_vertices.clear();
    }
    cloud.heights.clear();
}

}  // namespace

void ApplyPointCloudOptions(FramePointCloud& cloud, int options) {
    const int bits = options & 0xFF;
    if ((bits & ConvertToPhysical) == 0) {
        return;
    }
    ConvertToPhysicalValues(cloud);
    if (bits & BuildMesh) {
        BuildMeshOf(cloud);
    }
    if (bits & BuildGridPoints) {
        BuildGridPointsOf(cloud, (bits & BuildMesh) != 0);
    }
}

}  // namespace FrameDecoding
}  // namespace velnor
