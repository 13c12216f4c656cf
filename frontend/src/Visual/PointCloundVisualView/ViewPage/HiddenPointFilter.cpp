#include "Visual/PointCloundVisualView/ViewPage/HiddenPointFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Quorvane::visual {

namespace {

// The renderer snaps positions to a fraction of a pixel and computes in
// single precision: nearer than this to a pixel's edge, the pixel is not
// known.
constexpr double kEdge = 1.0 / 64.0;

// Cloud point to clip x, y and w and to the distance in front of the camera.
struct Rows {
    double x[4];
    double y[4];
    double w[4];
    double distance[4];
};

Rows Combine(const HiddenPointFilter::Projection& m) {
    Rows rows{};
    const double* v = m.to_view.data();
    const double* s = m.to_screen.data();
    double* out[3] = {rows.x, rows.y, rows.w};
    const int from[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += s[4 * from[r] + k] * v[4 * k + c];
            }
            out[r][c] = sum;
        }
    }
    // The view matrix is affine: the distance is minus its z row.
    for (int c = 0; c < 4; ++c) {
        rows.distance[c] = -v[8 + c];
    }
    return rows;
}

double Dot(const double* row, const pcl::PointXYZRGB& p) {
    return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3];
}

// The pixel a point certainly draws in, or -1.
std::int64_t Pixel(const pcl::PointXYZRGB& p, const Rows& rows, const HiddenPointFilter::Projection& m,
                   double& distance) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return -1;
    }
    distance = Dot(rows.distance, p);
    const double w = Dot(rows.w, p);
    // A point the near or far plane cuts away hides nothing.
    if (!(w > 0.0) || !(distance >= m.clip[0] && distance <= m.clip[1])) {
        return -1;
    }
    const double x = (Dot(rows.x, p) / w + 1.0) * 0.5 * m.width;
    const double y = (Dot(rows.y, p) / w + 1.0) * 0.5 * m.height;
    if (!(x >= 0.0 && x < m.width && y >= 0.0 && y < m.height)) {
        return -1;
    }
    // Both are at least 0: the cast is the floor.
    const auto ix = static_cast<std::int64_t>(x);
    const auto iy = static_cast<std::int64_t>(y);
    const double fx = x - static_cast<double>(ix);
    const double fy = y - static_cast<double>(iy);
    if (fx < kEdge || fx > 1.0 - kEdge || fy < kEdge || fy > 1.0 - kEdge) {
        return -1;
    }
    return iy * m.width + ix;
}

// Distances closer than this at distance d may land on one step of the
// 24-bit depth buffer or swap in single precision: both points stay. The
// step is `square` d^2 + `flat` (perspective or parallel), the rounding
// `relative` |d|.
struct Tie {
    double square = 0.0;
    double flat = 0.0;
    double relative = 1e-6;
    explicit Tie(const HiddenPointFilter::Projection& m) {
        const double span = 64.0 * (m.clip[1] - m.clip[0]) / 16777216.0;
        if (m.perspective && m.clip[0] > 0.0 && m.clip[1] > 0.0) {
            square = span / (m.clip[0] * m.clip[1]);
        } else {
            flat = span;
        }
    }
    double At(double d) const { return square * d * d + flat + relative * std::fabs(d); }
};

}  // namespace

HiddenPointFilter::Cloud::Ptr HiddenPointFilter::Visible(const Cloud& cloud, const Projection& projection) {
    if (projection.width <= 0 || projection.height <= 0 || cloud.points.empty()) {
        return nullptr;
    }
    const std::size_t pixels =
        static_cast<std::size_t>(projection.width) * static_cast<std::size_t>(projection.height);
    nearest_.assign(pixels, std::numeric_limits<float>::infinity());
    pixel_.resize(cloud.points.size());
    distance_.resize(cloud.points.size());
    const Rows rows = Combine(projection);
    bool any = false;
    for (std::size_t i = 0; i < cloud.points.size(); ++i) {
        double distance = 0.0;
        const std::int64_t pixel = Pixel(cloud.points[i], rows, projection, distance);
        pixel_[i] = pixel;
        distance_[i] = distance;
        if (pixel >= 0) {
            float& nearest = nearest_[static_cast<std::size_t>(pixel)];
            nearest = std::min(nearest, static_cast<float>(distance));
            any = true;
        }
    }
    if (!any) {
        return nullptr;
    }
    const Tie tie(projection);
    // The last result's memory serves again once no one holds it.
    if (!kept_ || kept_.use_count() > 1) {
        kept_ = std::make_shared<Cloud>();
    }
    const Cloud::Ptr& kept = kept_;
    kept->points.clear();
    kept->points.reserve(cloud.points.size());
    for (std::size_t i = 0; i < cloud.points.size(); ++i) {
        const std::int64_t pixel = pixel_[i];
        if (pixel < 0 || distance_[i] <= static_cast<double>(nearest_[static_cast<std::size_t>(pixel)]) +
                                             tie.At(distance_[i])) {
            kept->points.push_back(cloud.points[i]);
        }
    }
    if (kept->points.size() == cloud.points.size()) {
        return nullptr;
    }
    kept->width = static_cast<std::uint32_t>(kept->points.size());
    kept->height = 1;
    kept->is_dense = cloud.is_dense;
    kept->sensor_origin_ = cloud.sensor_origin_;
    kept->sensor_orientation_ = cloud.sensor_orientation_;
    return kept;
}

}  // namespace Quorvane::visual
