#pragma once

// Synthetic gridded clouds for the point-cloud algorithm tests.

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace Quorvane::tools::testing {

// columns x rows cells from (x0, y0) at the given pitches; heights from
// height(x, y) (NaN leaves a cell empty), with 16-bit codes of 1 µm
// about zOffset beside them.
inline scan::ScanPointCloudMesh GridCloud(std::int32_t columns, std::int32_t rows, double pitchX,
                                          double pitchY, double x0, double y0,
                                          const std::function<double(double, double)>& height,
                                          double zOffset = 0.0) {
    scan::ScanPointCloudMesh mesh;
    mesh.width_ = columns;
    mesh.height_ = rows;
    mesh.x_pitch_ = pitchX;
    mesh.y_pitch_ = pitchY;
    mesh.z_pitch_ = 0.001;
    mesh.z_offset_ = zOffset;
    mesh.x_origin_ = x0;
    mesh.y_origin_ = y0;
    mesh.x_end_ = x0 + (columns - 1) * pitchX;
    mesh.y_end_ = y0 + (rows - 1) * pitchY;
    mesh.z_min_ = zOffset - 30000 * mesh.z_pitch_;
    mesh.z_max_ = zOffset + 30000 * mesh.z_pitch_;
    mesh.heights_.assign(mesh.CellCount(), static_cast<float>(scan::InvalidValue));
    mesh.heights16_.assign(mesh.CellCount(), scan::SInvalidValue16);
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            const double z = height(x0 + c * pitchX, y0 + r * pitchY);
            if (std::isnan(z)) {
                continue;
            }
            const auto code = static_cast<std::int16_t>(std::lround((z - zOffset) / mesh.z_pitch_));
            const std::size_t k = static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * columns;
            mesh.heights16_[k] = code;
            mesh.heights_[k] = static_cast<float>(z);
        }
    }
    return mesh;
}

}  // namespace Quorvane::tools::testing
