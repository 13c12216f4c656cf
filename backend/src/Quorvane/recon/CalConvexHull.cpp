/*
 * Builds a convex hull from four partial scans over the sorted points. Two scans run from the left
 * and right ends to the highest point, two from the same ends to the lowest. ConvexHull then
 * strings them together clockwise, reading the second and fourth backwards and dropping the ends
 * they share. The scans work on indices, so the points must be sorted first and stay unchanged
 * until the hull is read.
 */
#include "Quorvane/recon/CalConvexHull.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

int SignOf(double value) {
    return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0);
}

bool SamePoint(const CalConvexHull::Point& a, const CalConvexHull::Point& b) {
    return a.first == b.first && a.second == b.second;
}

// One monotone chain from start towards end into the stack (n + 2 entries);
// returns its length. nsign skips points that move the wrong way in y,
// sign2 is the turn a hull corner must make.
int ScanChain(const std::vector<CalConvexHull::Point>& p, int start, int end, int nsign, int sign2, int* stack) {
    const int incr = end > start ? 1 : -1;
    stack[0] = start;
    if (start == end || SamePoint(p[static_cast<std::size_t>(start)], p[static_cast<std::size_t>(end)])) {
        return 1;
    }
    const auto x = [&](int i) { return p[static_cast<std::size_t>(i)].first; };
    const auto y = [&](int i) { return p[static_cast<std::size_t>(i)].second; };
    int prev = start;
    int cur = start + incr;
    int next = start + 2 * incr;
    stack[1] = cur;
    stack[2] = next;
    int count = 3;
    // next runs one step past end, so that end itself is still taken in as cur. That overshooting
    // index lies on top of the stack and is left out of the returned length.
    const int stop = end + incr;
    while (next != stop) {
        const double by = y(next) - y(cur);
        if (SignOf(by) != nsign) {
            const double ax = x(cur) - x(prev);
            const double bx = x(next) - x(cur);
            const double ay = y(cur) - y(prev);
            // Positive for a clockwise turn with y up, zero for points on one line. A zero never
            // equals sign2, so points inside an edge drop out.
            const double convexity = ay * bx - ax * by;
            if (SignOf(convexity) == sign2 && (ax != 0.0 || ay != 0.0)) {
                prev = cur;
                cur = next;
                next += incr;
                stack[count++] = next;
            } else if (prev == start) {
                cur = next;
                stack[1] = cur;
                next += incr;
                stack[2] = next;
            } else {
                // With count 3 prev is always start, so this never reads below the stack.
                stack[count - 2] = next;
                cur = prev;
                prev = stack[count - 4];
                --count;
            }
        } else {
            // cur stays while next moves on. end cannot be skipped here, as no point lies beyond
            // it in y.
            next += incr;
            stack[count - 1] = next;
        }
    }
    return count - 1;
}

}  // namespace

void CalConvexHull::ConvexHull(std::vector<Point>& points, std::vector<int>& hull) const {
    // A NaN would break the sort's ordering.
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const Point& p) { return !std::isfinite(p.first) || !std::isfinite(p.second); }),
                 points.end());
    const int n = static_cast<int>(points.size());
    if (n == 0) {
        hull.clear();
        return;
    }
    std::sort(points.begin(), points.end(), HullCmp);
    // Strict comparisons keep the lowest index among equal y. For (0,0), (1,0), (2,0) both stay 0,
    // and the chains from the right end cover the line.
    int imin = 0;
    int imax = 0;
    for (int i = 1; i < n; ++i) {
        if (points[static_cast<std::size_t>(i)].second < points[static_cast<std::size_t>(imin)].second) {
            imin = i;
        }
        if (points[static_cast<std::size_t>(i)].second > points[static_cast<std::size_t>(imax)].second) {
            imax = i;
        }
    }
    std::vector<int> emitted;
    // After the sort, equal ends mean that all points coincide, so index 0 alone is the hull.
    if (SamePoint(points.front(), points.back())) {
        emitted.push_back(0);
    } else {
        const std::size_t size = static_cast<std::size_t>(n) + 2;
        std::vector<int> tl(size), tr(size), bl(size), br(size);
        const int cTl = ScanChain(points, 0, imax, -1, 1, tl.data());
        const int cTr = ScanChain(points, n - 1, imax, -1, -1, tr.data());
        int cBl = ScanChain(points, 0, imin, 1, -1, bl.data());
        int cBr = ScanChain(points, n - 1, imin, 1, 1, br.data());
        emitted.reserve(static_cast<std::size_t>(n));
        // For (0,0), (1,-1), (1,1), (2,0) the chains are {0,2}, {3,2}, {0,1} and {3,1}; the four
        // loops add 0, then 2, then 3, then 1. Each leaves off one end, so no shared point appears
        // twice.
        for (int i = 0; i < cTl - 1; ++i) {
            emitted.push_back(tl[static_cast<std::size_t>(i)]);
        }
        for (int i = cTr - 1; i >= 1; --i) {
            emitted.push_back(tr[static_cast<std::size_t>(i)]);
        }
        // In a chain of three or more entries from the right end, entry 1 is that end's neighbour.
        // If the upper and lower candidates are the same point, both halves follow the same line;
        // -1 means that there is no candidate.
        const int stop = cTr > 2 ? tr[1] : (cTl > 2 ? tl[static_cast<std::size_t>(cTl - 2)] : -1);
        if (stop >= 0) {
            const int check = cBr > 2 ? br[1] : (cBr + cBl > 2 ? bl[static_cast<std::size_t>(2 - cBr)] : -1);
            if (check >= 0 && (check == stop || SamePoint(points[static_cast<std::size_t>(check)],
                                                          points[static_cast<std::size_t>(stop)]))) {
                // All points on one line: the lower half must not repeat the upper one.
                cBr = std::min(cBr, 2);
                cBl = std::min(cBl, 2);
            }
        }
        for (int i = 0; i < cBr - 1; ++i) {
            emitted.push_back(br[static_cast<std::size_t>(i)]);
        }
        for (int i = cBl - 1; i >= 1; --i) {
            emitted.push_back(bl[static_cast<std::size_t>(i)]);
        }
    }
    hull.insert(hull.begin(), emitted.begin(), emitted.end());
}

}  // namespace Quorvane::scan
