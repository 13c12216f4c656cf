/*
 * Builds small clouds for the tests from a height function and gives direct access to their cells.
 */
#pragma once

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace Quorvane::tools::testing {

// A columns x rows grid from (x0, y0) at the pitches; a height that is not
// finite becomes the empty mark 1e9.
inline scan::ScanPointCloudMesh SurfaceGrid(std::int32_t columns, std::int32_t rows, double pitchX,
                                            double pitchY, double x0, double y0,
                                            const std::function<double(double, double)>& z) {
    // Fields not set below, such as the 16-bit heights, keep their defaults.
    scan::ScanPointCloudMesh mesh;
    mesh.width_ = columns;
    mesh.height_ = rows;
    mesh.x_pitch_ = pitchX;
    mesh.y_pitch_ = pitchY;
    mesh.z_pitch_ = 0.001;
    mesh.x_origin_ = x0;
    mesh.y_origin_ = y0;
    // The end is the last column's own coordinate: 61 columns at 0.5 from -10 end at 20.
    mesh.x_end_ = x0 + (columns - 1) * pitchX;
    mesh.y_end_ = y0 + (rows - 1) * pitchY;
    mesh.heights_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // The function is called row by row, so one that draws random numbers depends on this order.
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            const double h = z(x0 + c * pitchX, y0 + r * pitchY);
            mesh.heights_[static_cast<std::size_t>(r) * columns + c] =
                std::isfinite(h) ? static_cast<float>(h) : 1e9F;
        }
    }
    return mesh;
}

// The reference is valid until heights_ is resized. A column at or beyond the width would land in
// a later row.
inline float& CellOf(scan::ScanPointCloudMesh& mesh, std::int32_t column, std::int32_t row) {
    return mesh.heights_[static_cast<std::size_t>(row) * mesh.width_ + column];
}

}  // namespace Quorvane::tools::testing
