/*
 * Looks up a 16-bit height, and on request an intensity, at a metric position in the grid.
 * Lookup16 turns the position into fractional cell coordinates, Choose picks the one, two or four
 * cells that matter, and Stencil::Combine blends their values. The height decides whether the
 * lookup succeeds; intensity is blended afterwards with the same cells and weights. Both
 * GetPoint16 overloads only forward to Lookup16, and a lookup changes nothing in the mesh.
 */
#include "Quorvane/camera/ScanPointCloudMesh.h"

#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr std::int16_t kEmpty16 = 32000;
constexpr std::int16_t kLargestValid16 = 31998;

enum class Near { Zero, One, Between };

// Snaps a fraction within 0.0001 of a cell line to that line, so a position on the last column or
// row does not ask for a neighbour beyond the grid. At -0.00005 floor gives -1 and the fraction
// 0.99995 counts as One, which selects column 0.
Near Classify(double fraction) {
    if (fraction < 0.0001) {
        return Near::Zero;
    }
    return fraction > 0.9999 ? Near::One : Near::Between;
}

// The cells of one interpolation case and how they combine.
struct Stencil {
    int count = 0;
    long columns[4]{};
    long rows[4]{};
    double t = 0.0;   // blend weight of the second cell
    double tx = 0.0;  // bilinear weights
    double ty = 0.0;

    void Add(long column, long row) {
        columns[count] = column;
        rows[count] = row;
        ++count;
    }
    // a = (ix, iy+1), b = (ix+1, iy+1), c = (ix, iy), d = (ix+1, iy) for the bilinear case.
    double Combine(const double* v) const {
        if (count == 1) {
            return v[0];
        }
        if (count == 2) {
            return v[0] + (v[1] - v[0]) * t;
        }
        return (v[0] + (v[1] - v[0]) * tx) * ty + (v[2] + (v[3] - v[2]) * tx) * (1.0 - ty);
    }
};

Stencil Choose(long ix, long iy, double tx, double ty) {
    const Near nx = Classify(tx), ny = Classify(ty);
    Stencil s;
    if (nx == Near::Zero && ny == Near::Zero) {
        s.Add(ix, iy);
    } else if (nx == Near::Zero && ny == Near::One) {
        s.Add(ix, iy + 1);
    } else if (ny == Near::Zero && nx == Near::One) {
        s.Add(ix + 1, iy);
    } else if (nx == Near::Zero) {
        s.Add(ix, iy), s.Add(ix, iy + 1), s.t = ty;
    } else if (ny == Near::Zero) {
        // At fx = 2.25 and fy = 3 this takes cells (2, 3) and (3, 3) with t = 0.25; heights 100
        // and 200 then blend to 125.
        s.Add(ix, iy), s.Add(ix + 1, iy), s.t = tx;
    } else if (nx == Near::One && ny == Near::One) {
        s.Add(ix + 1, iy + 1);
    } else if (nx == Near::Between && ny == Near::Between) {
        s.Add(ix, iy + 1), s.Add(ix + 1, iy + 1), s.Add(ix, iy), s.Add(ix + 1, iy);
        s.tx = tx, s.ty = ty;
    } else if (nx == Near::One) {
        s.Add(ix + 1, iy), s.Add(ix + 1, iy + 1), s.t = ty;
    } else {
        s.Add(ix, iy + 1), s.Add(ix + 1, iy + 1), s.t = tx;
    }
    return s;
}

}  // namespace

bool ScanPointCloudMesh::GetPoint16(double x, double y, std::int16_t& z16) const {
    return Lookup16(x, y, z16, nullptr);
}

bool ScanPointCloudMesh::GetPoint16(double x, double y, std::int16_t& z16, std::uint8_t& intensity) const {
    return Lookup16(x, y, z16, &intensity);
}

bool ScanPointCloudMesh::Lookup16(double x, double y, std::int16_t& z16, std::uint8_t* intensity) const {
    z16 = kEmpty16;
    const double fx = (x - x_origin_) / x_pitch_;
    const double fy = (y - y_origin_) / y_pitch_;
    // Also refuses a zero pitch (infinite or NaN position).
    if (!(std::fabs(fx) < 1e9) || !(std::fabs(fy) < 1e9)) {
        return false;
    }
    const long ix = static_cast<long>(std::floor(fx));
    const long iy = static_cast<long>(std::floor(fy));
    const Stencil stencil = Choose(ix, iy, fx - ix, fy - iy);
    const std::size_t cells = CellCount();
    std::size_t index[4];
    double values[4];
    for (int i = 0; i < stencil.count; ++i) {
        // Columns are checked before the index is formed, because column width_ would otherwise
        // land on the first cell of the next row.
        if (stencil.columns[i] < 0 || stencil.columns[i] >= width_ || stencil.rows[i] < 0 ||
            stencil.rows[i] >= height_) {
            return false;
        }
        index[i] = static_cast<std::size_t>(stencil.columns[i]) +
                   static_cast<std::size_t>(stencil.rows[i]) * static_cast<std::size_t>(width_);
        if (index[i] >= cells || index[i] >= heights16_.size()) {
            return false;
        }
        values[i] = heights16_[index[i]];
        // One empty cell spoils a blend, so the pair or group is refused; a lone cell is judged by
        // kLargestValid16 below.
        if (stencil.count > 1 && values[i] >= kEmpty16) {
            return false;
        }
    }
    z16 = static_cast<std::int16_t>(stencil.Combine(values));
    const bool valid = stencil.count == 4 || z16 <= kLargestValid16;
    if (!valid) {
        return false;
    }
    // Missing intensity does not fail the lookup; the caller's intensity is then left unwritten.
    if (intensity != nullptr && has_intensity_) {
        for (int i = 0; i < stencil.count; ++i) {
            if (index[i] >= intensity_.size()) {
                return true;  // no intensity kept for this cell
            }
            values[i] = intensity_[index[i]];
        }
        *intensity = static_cast<std::uint8_t>(stencil.Combine(values));
    }
    return true;
}

}  // namespace Quorvane::scan
