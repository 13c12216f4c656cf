/*
 * Picks the cloud point under a ray by testing grid cells near the ray. AttachGrid hangs a shared
 * grid on the prop's property keys, and IntersectWithLine fetches it back through GridOf for the
 * prop being tried. With a usable grid, PickGrid narrows the search block by block to rows, then
 * columns, then single points; without one, VTK's own point picker does the work. The pick is
 * written into the picker's state only when it lies nearer the eye than the hits of props tried
 * before.
 */
#include "Visual/PointCloundVisualView/VTKBackend/GridPointPicker.h"

#include <vtkInformation.h>
#include <vtkInformationObjectBaseKey.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp.h>
#include <vtkProp3D.h>
#include <vtkType.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Quorvane::visual {

namespace {

// Keeps a prop's grid in the prop's own information, so that the grid goes
// with the prop and any picker installed later finds it.
class CloudGridHolder : public vtkObject {
public:
    static CloudGridHolder* New();
    vtkTypeMacro(CloudGridHolder, vtkObject);
    static vtkInformationObjectBaseKey* GRID();

    std::shared_ptr<const CloudGrid> grid;

protected:
    CloudGridHolder() = default;
    ~CloudGridHolder() override = default;

public:
    CloudGridHolder(const CloudGridHolder&) = delete;
    void operator=(const CloudGridHolder&) = delete;
};

vtkStandardNewMacro(CloudGridHolder);
vtkInformationKeyMacro(CloudGridHolder, GRID, ObjectBase);

// [low, high] of the cell numbers whose position origin + n * step lies in
// [a, b], clamped to 0 .. count - 1; empty when low > high.
std::pair<long, long> CellRange(double a, double b, double origin, double step, std::uint32_t count) {
    // The range is rounded outwards, so it may hold one cell too many at each end, and min and max
    // serve a negative step. With origin 10, step -1, a = 2.3 and b = 4.1, u is 7.7 and v is 5.9,
    // which gives cells 5 to 8.
    const double u = (a - origin) / step;
    const double v = (b - origin) / step;
    const double low = std::floor(std::min(u, v));
    const double high = std::ceil(std::max(u, v));
    const double last = static_cast<double>(count) - 1.0;
    // The negated comparisons also turn a NaN low or high into the empty range, as casting NaN to
    // long is undefined.
    if (!(high >= 0.0) || !(low <= last)) {
        return {1, 0};
    }
    // Clamping comes before the cast, so a far-off value cannot overflow long.
    return {static_cast<long>(std::max(low, 0.0)), static_cast<long>(std::min(high, last))};
}

// The columns of row r whose cells may lie within margin of the ray's shadow
// on the grid plane (X, Z); false when none.
bool RowColumns(const CloudGridBlock& b, long r, const double p1[3], const double ray[3], double margin,
                std::pair<long, long>& columns) {
    const double z = b.z0 + static_cast<double>(r) * b.dz;
    double t0 = 0.0;
    double t1 = 1.0;
    // The ray keeps its Z, so it is over this row for its whole length or not at all.
    if (ray[2] == 0.0) {
        if (std::fabs(z - p1[2]) > margin) {
            return false;
        }
    } else {
        // Solves for the stretch of the ray within margin of the row. With p1 at X 0 and Z 0, ray
        // X 20 and Z 10, a row at Z 5 and margin 1, t runs from 0.4 to 0.6, so X runs from 8 to 12
        // and is widened to 7 to 13 below.
        t0 = (z - margin - p1[2]) / ray[2];
        t1 = (z + margin - p1[2]) / ray[2];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        // Only the part between p1 and p2 counts; a row wholly before or behind it drops out.
        t0 = std::max(t0, 0.0);
        t1 = std::min(t1, 1.0);
        if (t0 > t1) {
            return false;
        }
    }
    const double xa = p1[0] + t0 * ray[0];
    const double xb = p1[0] + t1 * ray[0];
    columns = CellRange(std::min(xa, xb) - margin, std::max(xa, xb) + margin, b.x0, b.dx, b.columns);
    return columns.first <= columns.second;
}

}  // namespace

vtkStandardNewMacro(GridPointPicker);

void GridPointPicker::AttachGrid(vtkProp* prop, std::shared_ptr<const CloudGrid> grid) {
    if (prop == nullptr) {
        return;
    }
    vtkInformation* keys = prop->GetPropertyKeys();
    if (!grid) {
        if (keys != nullptr) {
            keys->Remove(CloudGridHolder::GRID());
        }
        return;
    }
    if (keys == nullptr) {
        vtkNew<vtkInformation> created;
        // The prop takes its own reference, so keys stays valid after created goes out of scope.
        prop->SetPropertyKeys(created);
        keys = created;
    }
    vtkNew<CloudGridHolder> holder;
    holder->grid = std::move(grid);
    // Replaces the holder of an earlier grid, if there is one.
    keys->Set(CloudGridHolder::GRID(), holder);
}

std::shared_ptr<const CloudGrid> GridPointPicker::GridOf(vtkProp* prop) {
    vtkInformation* keys = prop != nullptr ? prop->GetPropertyKeys() : nullptr;
    if (keys == nullptr) {
        return nullptr;
    }
    // The cast gives null for a missing entry too, so a prop without a grid needs no separate
    // check.
    auto* holder = CloudGridHolder::SafeDownCast(keys->Get(CloudGridHolder::GRID()));
    return holder != nullptr ? holder->grid : nullptr;
}

GridPointPicker::Hit GridPointPicker::PickGrid(const CloudGrid& grid, const double p1[3], const double p2[3],
                                               double tol, bool everyCell, std::size_t* visited) {
    Hit hit;
    const double ray[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double rayFactor = ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2];
    // A ray of no length would make the division for t below a division by zero.
    if (rayFactor == 0.0 || !grid.Usable()) {
        return hit;
    }
    double tMin = std::numeric_limits<double>::max();
    double distMin = std::numeric_limits<double>::max();
    std::size_t tested = 0;
    // A point within tol of the ray (largest coordinate difference) is within
    // tol * sqrt(3) of it, so its cell lies within that of the ray's shadow on
    // the grid plane; the margin adds half a cell for the points' rounding.
    for (const CloudGridBlock& b : grid.blocks) {
        // Worked out per block, as spacings may differ: tol 0.1 with spacings 0.4 and 0.2 gives
        // about 0.173 + 0.2 = 0.373.
        const double margin = tol * std::sqrt(3.0) + 0.5 * std::max(std::fabs(b.dx), std::fabs(b.dz));
        auto rows =
            CellRange(std::min(p1[2], p2[2]) - margin, std::max(p1[2], p2[2]) + margin, b.z0, b.dz, b.rows);
        if (everyCell) {
            rows = {0, static_cast<long>(b.rows) - 1};
        }
        for (long r = rows.first; r <= rows.second; ++r) {
            std::pair<long, long> columns{0, static_cast<long>(b.columns) - 1};
            if (!everyCell && !RowColumns(b, r, p1, ray, margin, columns)) {
                continue;
            }
            // Cells are stored row by row, so row 2 of a block with 100 columns starts at cell
            // 200.
            const std::int32_t* cells = b.points.data() + static_cast<std::size_t>(r) * b.columns;
            for (long c = columns.first; c <= columns.second; ++c) {
                const std::int32_t index = cells[c];
                // A negative index marks an empty cell; the upper bound is checked before Point
                // reads the coordinates.
                if (index < 0 || static_cast<std::size_t>(index) >= grid.count) {
                    continue;
                }
                ++tested;
                const float* p = grid.Point(index);
                const double x[3] = {p[0], p[1], p[2]};
                // Projects the point onto the ray: t is 0 at p1 and 1 at p2.
                const double t =
                    (ray[0] * (x[0] - p1[0]) + ray[1] * (x[1] - p1[1]) + ray[2] * (x[2] - p1[2])) / rayFactor;
                if (t < 0.0 || t > 1.0) {
                    continue;
                }
                double maxDist = 0.0;
                for (int i = 0; i < 3; ++i) {
                    maxDist = std::max(maxDist, std::fabs(x[i] - (p1[i] + t * ray[i])));
                }
                // Nearest the ray, then nearest the eye, then the first.
                if (maxDist <= tol && (maxDist < distMin || (maxDist == distMin && t < tMin))) {
                    distMin = maxDist;
                    tMin = t;
                    hit.point = index;
                    hit.t = t;
                    std::copy(x, x + 3, hit.position);
                }
            }
        }
    }
    if (visited != nullptr) {
        *visited = tested;
    }
    return hit;
}

void GridPointPicker::Initialize() {
    // Cleared at the start of a pick, so one that meets no grid reports zero cells.
    visited_cells_ = 0;
    Superclass::Initialize();
}

double GridPointPicker::IntersectWithLine(const double p1[3], const double p2[3], double tol,
                                          vtkAssemblyPath* path, vtkProp3D* prop,
                                          vtkAbstractMapper3D* mapper) {
    const std::shared_ptr<const CloudGrid> grid = GridOf(prop);
    if (!grid || !grid->Usable()) {
        return Superclass::IntersectWithLine(p1, p2, tol, path, prop, mapper);
    }
    Hit hit = PickGrid(*grid, p1, p2, tol, every_cell_, &visited_cells_);
    if (hit.point < 0) {
        return VTK_DOUBLE_MAX;
    }
    // Between props the smaller t wins, whereas within one grid the distance to the ray comes
    // first.
    if (hit.t < GlobalTMin) {
        MarkPicked(path, prop, mapper, hit.t, hit.position);
        PointId = hit.point;
    }
    return hit.t;
}

}  // namespace Quorvane::visual
