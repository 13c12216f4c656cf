#pragma once

#include "VelnorExport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velnor {

// One profile point; 1e9 marks a missing coordinate.
struct VELNOR_SDK_EXPORT ProfilePoint {
    double x = 0;
    double z = 0;

    static double GetInvalidValue() { return 1e9; }
    static bool is_invalid_value(double value);
};

struct VELNOR_SDK_EXPORT ProfileLine {
    bool profile_flag = false;
    bool uniform_x = false;
    double x_scale = 0;
    double z_scale = 0;
    double x_start = 0;
    double value_3 = 0;
    double value_4 = 0;
    double value_5 = 0;
    double x_offset = 0;
    double z_offset = 0;
    std::vector<ProfilePoint> points;
    bool has_intensity = false;
    std::vector<std::uint8_t> intensity;
};

struct VELNOR_SDK_EXPORT FrameProfile {
    std::uint64_t frame_number = 0;
    std::uint64_t time_stamp = 0;
    std::int64_t encoder = 0;
    std::vector<ProfileLine> top_profiles;
    std::vector<ProfileLine> bottom_profiles;
};

struct VELNOR_SDK_EXPORT FrameImage {
    std::vector<std::uint8_t> image_data;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t channels = 0;
};

struct CloudPoint {
    double x = 1e9;
    double y = 1e9;
    double z = 1e9;
};

struct RawPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;
};

struct GridPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    std::int16_t row = 0;
    std::int16_t column = 0;
};

// Indices into mesh_vertices, first, second and third.
struct Triangle {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
};

struct VELNOR_SDK_EXPORT FramePointCloud {
    std::uint64_t cloud_id = 0;
    std::uint64_t sequence_id = 0;
    std::uint8_t sequence_type = 0;
    std::string sequence_name;
    bool is_grid = true;
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    double x_scale = 0;
    double y_scale = 0;
    double z_scale = 0;
    double x_offset = 0;
    double value_5 = 0;
    double y_offset = 0;
    double value_7 = 0;
    double value_8 = 0;
    double z_offset = 0;
    double value_10 = 0;
    double grid_z_offset = 0;
    double value_12 = 0;
    double value_13 = 0;
    double value_14 = 0;
    std::vector<RawPoint> raw_points;
    std::vector<CloudPoint> points;
    std::vector<std::int16_t> raw_heights;
    std::vector<double> heights;
    bool has_intensity = false;
    std::vector<std::uint8_t> intensity;
    bool mesh_built = false;
    std::vector<CloudPoint> mesh_vertices;
    std::vector<GridPoint> grid_points;
    std::vector<Triangle> triangles;
    std::vector<std::uint8_t> vertex_intensity;
};

using FrameMultiPointCloud = std::vector<std::shared_ptr<FramePointCloud>>;

struct VELNOR_SDK_EXPORT BlockData {
    virtual ~BlockData() = default;
    std::string name;
    std::uint8_t type = 0;
};

struct VELNOR_SDK_EXPORT Point3DBlockData : BlockData {
    Point3DBlockData() { type = 1; }
    std::vector<CloudPoint> points;
};

struct VELNOR_SDK_EXPORT ToolsBlockDataList {
    std::map<std::uint64_t, std::vector<std::shared_ptr<BlockData>>> blocks;
    std::uint64_t frame_number = 0;
};

}  // namespace velnor
