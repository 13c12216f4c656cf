/*
 * Answers height lookups on the grid, by cell or interpolated at a metric position, and fills the
 * float heights from the 16-bit ones. The interpolating overloads share one template: it turns the
 * position into fractional cells, lets Choose pick one, two or four of them, tests them by the
 * rules of the height form and blends them. Intensity goes through the same stencil, so it comes
 * from the same cells with the same weights. A mesh that holds only 16-bit heights needs
 * TransToPoints32 before its float lookups can succeed.
 */
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cmath>

namespace Quorvane::scan {
namespace {

enum class Near { Zero, One, Between };

// Snaps a position that misses a node by rounding to that node, so that it does not need a
// neighbour that may be empty or off the grid. 0.00005 gives Zero, 0.99995 gives One, 0.5 gives
// Between.
Near Classify(double fraction) {
    if (fraction < 0.0001) {
        return Near::Zero;
    }
    return fraction > 0.9999 ? Near::One : Near::Between;
}

// The cells of one interpolation case and how they combine.
struct Stencil {
    int count = 0;
    std::int64_t columns[4]{};
    std::int64_t rows[4]{};
    double t = 0.0;   // blend weight of the second cell
    double tx = 0.0;  // bilinear weights
    double ty = 0.0;

    // The order of the calls matters, since Combine weights the cells by their place; there is
    // room for four.
    void Add(std::int64_t column, std::int64_t row) {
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

// Uses as few cells as the position allows. With tx = 0.25 and ty = 0.00005 the result is (ix, iy)
// and (ix + 1, iy) with t = 0.25, and row iy + 1 is not touched, so the last row of the grid can
// still be read.
Stencil Choose(std::int64_t ix, std::int64_t iy, double tx, double ty) {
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
        s.Add(ix, iy), s.Add(ix + 1, iy), s.t = tx;
    } else if (nx == Near::One && ny == Near::One) {
        s.Add(ix + 1, iy + 1);
    } else if (nx == Near::Between && ny == Near::Between) {
        // The row iy + 1 goes in first because Combine gives the first pair the weight ty and the
        // second pair 1 - ty.
        s.Add(ix, iy + 1), s.Add(ix + 1, iy + 1), s.Add(ix, iy), s.Add(ix + 1, iy);
        s.tx = tx, s.ty = ty;
    } else if (nx == Near::One) {
        s.Add(ix + 1, iy), s.Add(ix + 1, iy + 1), s.t = ty;
    } else {
        s.Add(ix, iy + 1), s.Add(ix + 1, iy + 1), s.t = tx;
    }
    return s;
}

// Validity rules of the two height forms.
struct FloatRules {
    using Out = double;
    static constexpr double kEmpty = InvalidValue;
    static bool SingleValid(double v) { return v < 999999999.0; }
    static bool CellUsable(double v) { return v <= 999999999.0; }
    static bool BlendValid(double v) { return v < 999999999.0; }
    static double Store(double v) { return v; }
};

struct Int16Rules {
    using Out = std::int16_t;
    static constexpr std::int16_t kEmpty = SInvalidValue16;
    // A lone cell of 31999 is refused here, yet CellUsable lets it take part in a blend, whose
    // stored result is then held to 31998 when two cells are used.
    static bool SingleValid(double v) { return v <= 31998.0; }
    static bool CellUsable(double v) { return v < 32000.0; }
    static bool BlendValid(double v) { return v <= 31998.0; }
    // The cast drops the fraction towards zero: 12.9 becomes 12 and -12.9 becomes -12.
    static std::int16_t Store(double v) { return static_cast<std::int16_t>(v); }
};

template <class Value>
struct RulesOf;
template <>
struct RulesOf<float> : FloatRules {};
template <>
struct RulesOf<std::int16_t> : Int16Rules {};

}  // namespace

// Column and row are tested separately, because column = width_ would otherwise land on the first
// cell of the next row. On false, index is left as it was.
bool ScanPointCloudMesh::CellIndex(std::int64_t column, std::int64_t row, std::size_t& index) const {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) {
        return false;
    }
    index =
        static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
    return true;
}

template <class Value, class Out>
bool ScanPointCloudMesh::Interpolate(const std::vector<Value>& values, double x, double y, Out& out,
                                     std::uint8_t* intensity) const {
    using Rules = RulesOf<Value>;
    out = Rules::kEmpty;
    const double fx = (x - x_origin_) / x_pitch_;
    const double fy = (y - y_origin_) / y_pitch_;
    // Also refuses a zero pitch and a non-finite position.
    if (!(std::fabs(fx) < 1e9) || !(std::fabs(fy) < 1e9) || values.size() != CellCount()) {
        return false;
    }
    // floor, unlike a plain cast, sends -0.3 to column -1, which CellIndex refuses, while -0.00005
    // has the fraction 0.99995 and snaps up to column 0. The bound of 1e9 above keeps the cast
    // within range.
    const auto ix = static_cast<std::int64_t>(std::floor(fx));
    const auto iy = static_cast<std::int64_t>(std::floor(fy));
    const Stencil stencil = Choose(ix, iy, fx - static_cast<double>(ix), fy - static_cast<double>(iy));
    std::size_t index[4];
    double cells[4];
    for (int i = 0; i < stencil.count; ++i) {
        if (!CellIndex(stencil.columns[i], stencil.rows[i], index[i])) {
            return false;
        }
        cells[i] = values[index[i]];
        // One unusable neighbour spoils a blend, so it ends the lookup here; a lone cell is judged
        // by SingleValid further down.
        if (stencil.count > 1 && !Rules::CellUsable(cells[i])) {
            return false;
        }
    }
    const double combined = stencil.Combine(cells);
    // Written before the final test, so a lookup that fails there leaves the combined value in out
    // and not kEmpty. Callers must go by the returned bool.
    out = Rules::Store(combined);
    bool valid = true;
    if (stencil.count == 1) {
        valid = Rules::SingleValid(cells[0]);
    } else if (stencil.count == 2) {
        valid = Rules::BlendValid(static_cast<double>(out));
    }
    if (!valid) {
        return false;
    }
    // Without a full set of levels the height still counts as found and *intensity keeps the
    // caller's value.
    if (intensity != nullptr && has_intensity_ && intensity_.size() == CellCount()) {
        for (int i = 0; i < stencil.count; ++i) {
            cells[i] = intensity_[index[i]];
        }
        *intensity = static_cast<std::uint8_t>(stencil.Combine(cells));
    }
    return true;
}

bool ScanPointCloudMesh::GetPoint(std::int32_t index, double& x, double& y, double& z) const {
    // CellCount() is 0 for a width of 0, so this test also guards the division below. On 80
    // columns, index 165 is column 5 of row 2.
    if (index < 0 || static_cast<std::size_t>(index) >= CellCount()) {
        return false;
    }
    return GetPoint(index % width_, index / width_, x, y, z);
}

bool ScanPointCloudMesh::GetPoint(std::int32_t column, std::int32_t row, double& x, double& y,
                                  double& z) const {
    std::size_t index = 0;
    if (!CellIndex(column, row, index) || heights_.size() != CellCount()) {
        return false;
    }
    x = x_origin_ + column * x_pitch_;
    y = y_origin_ + row * y_pitch_;
    z = heights_[index];
    return z != InvalidValue;
}

bool ScanPointCloudMesh::GetPoint(std::int32_t column, std::int32_t row, double& x, double& y) const {
    std::size_t index = 0;
    if (!CellIndex(column, row, index)) {
        return false;
    }
    // With the quarter-turn matrix 0, 1, -1, 0 and a pitch of 0.5, cell (2, 0) lies at the origin
    // plus (0, 1).
    x = x_origin_ + column * x_pitch_ * rotation_[0] + row * y_pitch_ * rotation_[2];
    y = y_origin_ + column * x_pitch_ * rotation_[1] + row * y_pitch_ * rotation_[3];
    return true;
}

bool ScanPointCloudMesh::GetPoint(std::int32_t column, std::int32_t row, double& z) const {
    std::size_t index = 0;
    if (!CellIndex(column, row, index) || heights_.size() != CellCount()) {
        return false;
    }
    z = heights_[index];
    return z != InvalidValue;
}

bool ScanPointCloudMesh::GetZPosition(std::int32_t column, std::int32_t row, double& z) const {
    return GetPoint(column, row, z);
}

bool ScanPointCloudMesh::GetPoint(double x, double y, double& z) const {
    return Interpolate(heights_, x, y, z, nullptr);
}

bool ScanPointCloudMesh::GetPoint(double x, double y, double& z, std::uint8_t& intensity) const {
    return Interpolate(heights_, x, y, z, &intensity);
}

bool ScanPointCloudMesh::GetPoint16(double x, double y, std::int16_t& z16) const {
    return Interpolate(heights16_, x, y, z16, nullptr);
}

bool ScanPointCloudMesh::GetPoint16(double x, double y, std::int16_t& z16, std::uint8_t& intensity) const {
    return Interpolate(heights16_, x, y, z16, &intensity);
}

bool ScanPointCloudMesh::TransToPoints32() {
    if (!is_16bit_type_) {
        return false;
    }
    // Float heights that are already there count as converted and stay unchanged.
    if (heights16_.empty()) {
        return !heights_.empty();
    }
    heights_.assign(heights16_.size(), static_cast<float>(InvalidValue));
    for (std::size_t i = 0; i < heights16_.size(); ++i) {
        // Cells at or above the empty mark keep the empty value from assign. With z_offset_ = 1
        // and z_pitch_ = 0.01, a value of 250 becomes 3.5.
        if (heights16_[i] < SInvalidValue16) {
            heights_[i] = static_cast<float>(z_offset_ + heights16_[i] * z_pitch_);
        }
    }
    return true;
}

}  // namespace Quorvane::scan
