/*
 * Cuts a polygon ring into triangles by taking off, one at a time, a corner whose triangle holds
 * no other remaining point, where such a corner can be found. The signed area of the whole ring
 * gives its winding, and that sign is applied to the later cross products so that one set of tests
 * serves both directions. A ring of n finite points yields n - 2 triangles, so five points give
 * nine indices.
 */
#include "Visual/plot/EarClipping.h"

#include <cmath>
#include <numeric>

namespace Quorvane::visual::plot {
namespace {

using P = std::array<float, 2>;

double Cross(const P& a, const P& b, const P& c) {
    // The products are taken in double, since rounding in float could flip the sign for nearly
    // collinear points.
    return (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[1]) - a[1]) -
           (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(c[0]) - a[0]);
}

bool InTriangle(const P& p, const P& a, const P& b, const P& c, double sign) {
    return sign * Cross(a, b, p) >= 0 && sign * Cross(b, c, p) >= 0 && sign * Cross(c, a, p) >= 0;
}

}  // namespace

std::vector<std::uint32_t> EarClip(const std::vector<P>& ring) {
    std::vector<std::uint32_t> triangles;
    if (ring.size() < 3) {
        return triangles;
    }
    double area2 = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const P& a = ring[i];
        const P& b = ring[(i + 1) % ring.size()];
        if (!std::isfinite(a[0]) || !std::isfinite(a[1])) {
            return triangles;
        }
        area2 += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    const double sign = area2 >= 0 ? 1.0 : -1.0;
    std::vector<std::uint32_t> left(ring.size());
    std::iota(left.begin(), left.end(), 0u);
    triangles.reserve((ring.size() - 2) * 3);
    while (left.size() > 3) {
        const std::size_t n = left.size();
        std::size_t ear = 0;
        bool found = false;
        for (std::size_t i = 0; i < n && !found; ++i) {
            const P& a = ring[left[(i + n - 1) % n]];
            const P& b = ring[left[i]];
            const P& c = ring[left[(i + 1) % n]];
            // Reflex and collinear corners are passed over: their triangle lies outside the ring
            // or has no area.
            if (sign * Cross(a, b, c) <= 0) {
                continue;
            }
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) {
                    continue;
                }
                // Border points count as inside, so a remaining point on an edge also blocks the
                // ear.
                empty = !InTriangle(ring[left[j]], a, b, c, sign);
            }
            if (empty) {
                ear = i;
                found = true;
            }
        }
        triangles.insert(triangles.end(), {left[(ear + n - 1) % n], left[ear], left[(ear + 1) % n]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    triangles.insert(triangles.end(), {left[0], left[1], left[2]});
    return triangles;
}

}  // namespace Quorvane::visual::plot
