#pragma once

// What the 3-D widget draws for one frame (a scan frame, or a cloud a tool
// regenerated): coloured display points (x, height, scan y), an optional
// polygon list, bounds, centre, colour legend and the frame's key. Filled and
// finished by one pre-processing job, then only read.

#include "Visual/PointCloundVisualView/VTKBackend/CloudGrid.h"

#include <pcl/Vertices.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::visual {

class CloudTilePyramid;

struct ColorEntry {
    float value = 0;
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
};

// The primitive manipulator's colour-range box, in scan order.
struct ColorRangeBox {
    double min_x = 0, min_y = 0, min_z = 0;
    double size_x = 0, size_y = 0, size_z = 0;
};

// Mode-0 colour of a level 0 to 255: blue over green to red.
ColorEntry HeightColor(long level);

class PointCloudDataSet {
public:
    using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

    PointCloudDataSet();

    // Appends a point; the cloud stays one row high.
    void AddPoint(const pcl::PointXYZRGB& point);
    // A new mode stores the range and finishes again; the same mode keeps
    // the range stored first.
    void SetColorRange(std::uint8_t mode, float minimum, float maximum);
    // Bounds, centre, scale, colours (modes 0 and 1) and legend.
    void Finish();
    // Finish with the lowest and highest of every point already gathered
    // (outside a colour range box, the points' own bounds): a frame job finds
    // them while it fills the cloud. Without `paint` the points keep their
    // colours; the caller paints them from Palette().
    void FinishWithBounds(const std::array<float, 3>& low, const std::array<float, 3>& high, bool paint);

    // The colour a point of display height y gets in modes 0 and 1, from the
    // bounds of a finished data set.
    class Palette {
    public:
        Palette(std::uint8_t mode, float minimum, float maximum);
        ColorEntry Of(float y) const;

    private:
        std::uint8_t mode_;
        double low_;
        double high_;
        double range_;
        double k_;
    };
    Palette HeightPalette() const { return Palette(color_mode, minimum[1], maximum[1]); }

    float display_scale = 1.0f;
    Cloud::Ptr cloud;
    std::vector<pcl::Vertices> polygons;
    // Set when every cloud of the frame came as a height grid shown as
    // points: where each cell's point lies in `cloud` (picking, decimation).
    std::shared_ptr<CloudGrid> grid;
    // Built with the grid by the frame job: each tile's highest and lowest
    // cell, so the GUI thread need not scan every cell to decimate.
    std::shared_ptr<const CloudTilePyramid> tiles;
    // Set by the owner: false when the view draws every cell of the last
    // cloud, so no tile of this one is likely to be read (a view that comes
    // to need them scans the cells for that frame).
    bool build_tiles = true;
    // Set by the owner when it hands the data set to a job: the tile side at
    // which the view last drew a whole cloud in view (0: none). The job then
    // decimates the whole cloud at that side, so a view that has not moved
    // draws the frame without decimating on its own thread.
    int whole_view_tile_side = 0;
    Cloud::Ptr whole_view_cloud;
    bool fit = false;
    std::array<float, 3> target_size{50, 50, 50};
    std::array<float, 3> centre{0, 0, 0};
    std::array<float, 3> minimum{1e9f, 1e9f, 1e9f};
    std::array<float, 3> maximum{-1e9f, -1e9f, -1e9f};
    std::array<ColorEntry, 6> side_table{};
    std::array<ColorEntry, 20> legend{};
    std::uint8_t legend_grey = 178;
    std::uint8_t color_mode = 0;
    std::uint8_t display_kind = 0;
    std::vector<std::array<double, 3>> point_list;
    std::vector<float> value_list;
    std::uint64_t sequence_number = 0;
    std::uint64_t group_index = 0;
    std::uint8_t sequence_type = 0;
    std::string sequence_key;
    std::uint64_t frame_id = 0;
    std::uint8_t color_range_mode = 0;
    float color_min = -10.0f;
    float color_max = 10.0f;
    // Size along display z, y, x, then minimum along display z, y, x.
    std::array<double, 6> color_range_box{};
    // Set by the owner on its own thread when it hands the data set to a job:
    // the manipulator's box at that moment (none while the manipulator does
    // not run). Finish never reaches the manipulator itself.
    std::optional<ColorRangeBox> manipulator_box;
    // The box Finish proposes for a manipulator whose box is still empty; the
    // owner writes it back on its own thread.
    std::optional<ColorRangeBox> proposed_box;

private:
    void ProposeBox(const std::array<float, 3>& low, const std::array<float, 3>& high);
    void Close(bool paint);
};

class PointToolReGenPointCloudDataSet {
public:
    using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

    PointToolReGenPointCloudDataSet();

    void AddPoint(const pcl::PointXYZRGB& point);
    // Bounds from every point, then colours in modes 0 and 1.
    void Finish();

    Cloud::Ptr cloud;
    std::vector<pcl::Vertices> polygons;
    std::array<float, 3> minimum{1e9f, 1e9f, 1e9f};
    std::array<float, 3> maximum{-1e9f, -1e9f, -1e9f};
    std::uint8_t legend_grey = 178;
    std::uint8_t color_mode = 0;
    std::uint8_t display_kind = 0;
    std::uint8_t bind_target = 0;
    std::string bind_key;
    std::string cloud_id;
    std::string second_text;
    float offset_x = 0;
    float offset_y = 0;
    float offset_z = 0;
};

}  // namespace Quorvane::visual
