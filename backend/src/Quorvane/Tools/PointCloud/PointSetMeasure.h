#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {
class ScanPointCloudMesh;
}

namespace Quorvane::tools {

// The numeric steps of the point set to plane measurement, one function a
// step: which published point a region takes, the grid window around it,
// the moving averages of its rows and the local plane fit.
class PointSetMeasure {
public:
    using Point = std::array<float, 3>;
    // x, y, z (the lowest corner), width, length, height.
    struct Box {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double width = 0.0;
        double length = 0.0;
        double height = 0.0;
    };
    // Half-open cell ranges [first, end) of columns and rows.
    struct CellRange {
        std::int32_t first = 0;
        std::int32_t end = 0;
        std::int32_t Size() const { return end > first ? end - first : 0; }
        bool Empty() const { return end <= first; }
    };
    struct Window {
        CellRange columns;
        CellRange rows;
    };
    // Sums of the points of a plane fit, taken relative to the first point
    // added, so that clouds far from the origin keep their precision.
    struct FitSums {
        double origin_x = 0.0;
        double origin_y = 0.0;
        double origin_z = 0.0;
        bool has_origin = false;
        double n = 0.0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double xx = 0.0;
        double yy = 0.0;
        double xy = 0.0;
        double xz = 0.0;
        double yz = 0.0;
        // Weight -1 takes a point added before out again.
        void Add(double px, double py, double pz, double weight = 1.0);
        double MeanZ() const { return origin_z + z / n; }
    };
    // z = a x + b y + c.
    struct FittedPlane {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
    };

    // The published point nearest the box's centre that lies strictly
    // inside it (in x and y, and also in z when testZ); of equally near
    // points the earlier one. -1 when none does.
    static std::int32_t SelectPoint(const std::vector<Point>& points, const Box& box, bool testZ);

    // The grid cells within [low, high] on origin + k pitch, count cells,
    // as a half-open range [first, end) whose end cell is left out. With
    // thousandths, both edges and the origin are rounded to micrometres
    // first. A pitch too small for a grid gives an empty range.
    static CellRange Cells(double low, double high, double origin, double pitch, std::int32_t count,
                           bool thousandths);
    // The square of side size around (px, py).
    static Window MeasuringWindow(const scan::ScanPointCloudMesh& mesh, double px, double py, double size,
                                  bool thousandths);

    // The height of a cell when the mesh holds one there.
    static bool HeightAt(const scan::ScanPointCloudMesh& mesh, std::int32_t column, std::int32_t row,
                         double& z);

    // Per window row, running sums of the heights within (zFrom, zTo), so
    // that the mean of columns col - filter .. col + filter inside the
    // window is one difference.
    class RowAverages {
    public:
        RowAverages(const scan::ScanPointCloudMesh& mesh, const Window& window, std::int32_t filter,
                    double zFrom, double zTo);
        // Mean at window cell (column, row), both counted from the window's
        // first cell; false where no height counts.
        bool Average(std::int32_t column, std::int32_t row, double& mean) const;

    private:
        std::int32_t filter_;
        std::int32_t length_;
        std::vector<double> sums_;
        std::vector<std::int32_t> counts_;
    };

    // Cells left out at each end of a window side of `cells` cells, so that
    // a region smaller than the point keeps the window's middle part.
    static std::int32_t InnerMargin(std::int32_t cells, float regionSize, float pointSize);

    // The least-squares plane of the sums, fitted on centred sums; a
    // direction the points do not span gets slope 0. False for fewer than
    // three points or sums that are not finite.
    static bool FitPlane(const FitSums& sums, FittedPlane& plane);
};

}  // namespace Quorvane::tools
