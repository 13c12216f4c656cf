#pragma once

// One decoded point cloud of a point-cloud message and the frame that holds
// them, with the triangle mesh the 3-D view builds from a cloud. Plain
// standard types only: the decoder's users include this without msgpack,
// PCL or Qt.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::visual {

// A double coordinate or height without value.
inline constexpr double kNoValue = 1e9;
// A 16-bit coordinate or height at or above this has no value.
inline constexpr std::int16_t kNoValue16 = 31999;

struct FramePointCloud {
    using Raw16 = std::array<std::int16_t, 3>;
    using Point = std::array<double, 3>;
    using Triangle = std::array<std::uint32_t, 3>;

    std::uint64_t frame_id = 0;
    std::uint64_t group_index = 0;
    std::uint8_t sequence_type = 0;
    std::string sequence_key;
    bool is_grid = true;
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    double x_scale = 0;
    double y_scale = 0;
    double z_scale = 0;
    double x_min = 0;
    double x_max = 0;
    double y_min = 0;
    double y_max = 0;
    double aux_value = 0;
    double z_min = 0;
    double z_max = 0;
    double z_offset = 0;
    std::vector<Raw16> raw_points;
    std::vector<Point> points;
    std::vector<std::int16_t> raw_heights;
    std::vector<double> heights;
    bool has_intensity = false;
    std::string intensity;
    bool mesh_built = false;
    std::vector<Point> mesh_vertices;
    std::vector<Triangle> mesh_triangles;
    std::string mesh_intensity;

    // One row of the mesh build: how many cells hold a value, and which.
    struct RowRecord {
        std::size_t count = 0;
        std::vector<std::uint8_t> mask;
    };

    // Triangles of the grid's (or the point list's, row by row) valid
    // neighbours, then only the vertices they use. A cloud without columns
    // gets an empty mesh. Always true.
    bool BuildGridMesh();
    // The triangles between rows R - 2 (previous) and R - 1 (current).
    static void TriangulateRowPair(const RowRecord& previous, const RowRecord& current,
                                   std::vector<Triangle>& buffer, std::uint32_t row, std::uint32_t columns);
    // Keeps the vertices the triangles use, numbered in order of first use; a
    // triangle naming a vertex that does not exist is dropped.
    void CompactMesh();
};

struct FrameMulitPointCloud {
    std::vector<std::shared_ptr<FramePointCloud>> clouds;
};

// One entry of a tool's regenerated-cloud message.
struct ToolCloudEntry {
    std::string cloud_id;
    std::uint8_t bind_target = 0;
    std::string bind_key;
    std::string second_text;
    float offset_x = 0;
    float offset_y = 0;
    float offset_z = 0;
    // Absent when the entry's nested stream was empty.
    std::shared_ptr<FramePointCloud> cloud;
};

}  // namespace Quorvane::visual
