#pragma once

// What the 3-D view draws of a grid cloud: what the screen can show of it.
// Cells smaller than the screen's pixels are drawn by square tiles of a few
// cells, each by its highest and its lowest point, so the drawn cloud keeps
// the cloud's extent (to within a tile) and its exact highest and lowest
// heights with about two points a tile; a zoom that makes the cells large
// enough on screen brings the tiles down to one cell. Parts of the grid
// outside the camera's view are left out while the view does not show the
// whole cloud.

#include "Visual/PointCloundVisualView/VTKBackend/CloudGrid.h"

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <cstdint>
#include <vector>

namespace Quorvane::visual {

class CloudTilePyramid;

class CloudDisplayDecimation {
public:
    using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

    // Side of the tiles, in cells, for cells of `cellsPerPixel` cells a
    // screen pixel: two points a tile keep at most about one point a pixel.
    static int TileSide(double cellsPerPixel);
    // Cells a pixel of a grid's cells seen by a camera: parallel projection
    // with parallelScale, or perspective at `distance` with the view angle
    // (degrees), on a viewport `heightPixels` high. 0 when unknown.
    static double CellsPerPixel(const CloudGrid& grid, bool parallel, double parallelScale, double distance,
                                double viewAngle, int heightPixels);
    // The tile side and the square groups of tiles (about 64 cells a side,
    // in grid block order, row-major) that may be in view.
    struct Selection {
        int tile_side = 1;
        std::vector<std::uint8_t> in_view;
        bool operator==(const Selection& other) const {
            return tile_side == other.tile_side && in_view == other.in_view;
        }
        bool operator!=(const Selection& other) const { return !(*this == other); }
    };
    // `planes`: the camera's six frustum planes (a, b, c, d each, inside
    // where a x + b y + c z + d >= 0) in the grid's coordinates, or null for
    // the whole grid; heights from lowest to highest bound the groups.
    static Selection Select(const CloudGrid& grid, int tileSide, const double* planes, double lowest,
                            double highest);
    // The selected tiles' highest and lowest points (scene Y), copied from
    // `cloud`, whose points the grid's cells name. Null when the selection is
    // every point (tiles of one cell, all in view): draw the cloud itself.
    // With `tiles` built for this grid and cloud, each tile is read from it
    // instead of from its cells: the same points, fewer visits.
    static Cloud::Ptr Decimate(const CloudGrid& grid, const Cloud& cloud, const Selection& selection,
                               const CloudTilePyramid* tiles = nullptr);
    static Cloud::Ptr Decimate(const CloudGrid& grid, const Cloud& cloud, int tileSide);
};

}  // namespace Quorvane::visual
