#pragma once

// Cell ranges of a box region on a grid, shared by the 3-D fits and cuts.

#include "Quorvane/Tools/profile/algorithms/Position.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>

namespace Quorvane::tools {

inline bool GridHeightsUsable(const scan::ScanPointCloudMesh& mesh) {
    return mesh.CellCount() != 0 && mesh.heights_.size() == mesh.CellCount();
}

// Inclusive cell window of [x0, x1] x [y0, y1]; empty when it misses.
struct GridWindow {
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;
    bool Empty() const { return lastColumn < firstColumn || lastRow < firstRow; }
};

inline GridWindow WindowOf(const scan::ScanPointCloudMesh& mesh, double x0, double x1, double y0, double y1) {
    GridWindow w;
    Position::GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, x0, x1, w.firstColumn, w.lastColumn);
    Position::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, y0, y1, w.firstRow, w.lastRow);
    if (w.firstColumn >= mesh.width_ || w.firstRow >= mesh.height_) {
        w.lastColumn = w.firstColumn - 1;
    }
    return w;
}

}  // namespace Quorvane::tools
