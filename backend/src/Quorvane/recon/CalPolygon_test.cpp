/*
 * Checks the polygon calibration in two ways: CalTrans on measurements computed from known
 * placements, and Compute on synthetic peak profiles. PolygonCorners takes neighbours from the
 * real hull routine, and SeenBy applies the inverse of a sensor's transform, so a correct CalTrans
 * has to return the placement that was put in. The remaining tests fix the limits: how far the two
 * edges may disagree, that listing order has no influence, and which inputs are refused.
 */
#include "Quorvane/recon/CalPolygon.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace Quorvane::scan {
namespace {

using testing::kRadian;

double DirectionOf(double dx, double dz) {
    const double angle = std::atan2(dz, dx) / kRadian;
    return angle < 0.0 ? angle + 360.0 : angle;
}

// Corners of the polygon by name, with their hull neighbours.
std::unordered_map<std::string, CalPolygon::CornerInform> PolygonCorners(
    std::vector<CalPolygon::Vertex> vertices) {
    // The vertices arrive by value because the hull routine sorts them in place; the indices are
    // valid for this sorted copy.
    std::vector<int> hull;
    CalPolygon::ConvexHull(vertices, hull);
    std::unordered_map<std::string, CalPolygon::CornerInform> corners;
    const std::size_t n = hull.size();
    for (std::size_t j = 0; j < n; ++j) {
        const auto& v = vertices[hull[j]].second;
        const auto& p = vertices[hull[(j + n - 1) % n]].second;
        const auto& q = vertices[hull[(j + 1) % n]].second;
        // Unlike Compute, this also enters the corner named "None", and a repeated name would keep
        // the last corner rather than the first.
        corners[vertices[hull[j]].first] = {v.first, v.second, p.first, p.second, q.first, q.second};
    }
    return corners;
}

// What a sensor placed by (t, tx, tz) measures of its corner.
CalPolygon::Measured SeenBy(const std::string& id, const CalPolygon::CornerInform& c, double t, double tx,
                            double tz) {
    // The inverse of the placement: subtract the translation, then turn by -t. Edge directions
    // have no position, so they only lose t.
    const double s = std::sin(t * kRadian);
    const double co = std::cos(t * kRadian);
    const double dx = c.x - tx;
    const double dz = c.z - tz;
    // One added turn is enough, as a direction in [0, 360) minus a t below 360 stays above -360.
    const auto wrap = [](double a) { return a < 0.0 ? a + 360.0 : a; };
    return {id, co * dx + s * dz, -s * dx + co * dz,
            wrap(DirectionOf(c.x - c.previous_x, c.z - c.previous_z) - t),
            wrap(DirectionOf(c.x - c.next_x, c.z - c.next_z) - t)};
}

// The corners are listed clockwise from the top, which is not the sorted order: by x they run s4,
// s3, s1, None, s2. The unnamed corner is a neighbour of both s2 and s3, so their edges depend on
// it.
const std::vector<CalPolygon::Vertex> kPentagon{{"s1", {0.0, 40.0}},
                                                {"s2", {38.0, 12.0}},
                                                {"None", {24.0, -32.0}},
                                                {"s3", {-24.0, -32.0}},
                                                {"s4", {-38.0, 12.0}}};

TEST(CalPolygon, SensorsMovedByAKnownTransformGetItBack) {
    const auto corners = PolygonCorners(kPentagon);
    struct Placement {
        const char* id;
        double t, tx, tz;
    };
    // The large rotations exercise the wrap. The second edge of s2 points at 72.35 degrees; a
    // sensor at 300 sees it at 132.35, and the difference of -60 has to come back as 300.
    const Placement placements[] = {{"s1", 12.5, -3.0, 80.0},
                                    {"s2", 300.0, 15.0, -7.5},
                                    {"s3", 0.0, 0.0, 0.0},
                                    {"s4", 181.0, 250.0, 4.0}};
    std::vector<CalPolygon::Measured> measured;
    for (const Placement& p : placements) {
        measured.push_back(SeenBy(p.id, corners.at(p.id), p.t, p.tx, p.tz));
    }
    CalPlaneParam::Output results;
    ASSERT_TRUE(CalPolygon().CalTrans(measured, corners, results));
    ASSERT_EQ(results.size(), 4U);
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.id);
        const auto& [t, tx, tz] = results.at(p.id);
        // No profile is fitted here, so only rounding separates the result from the placement and
        // the tolerance can be this tight.
        EXPECT_NEAR(t, p.t, 1e-9);
        EXPECT_NEAR(tx, p.tx, 1e-9);
        EXPECT_NEAR(tz, p.tz, 1e-9);
    }
}

TEST(CalPolygon, EdgeCorrectionsAreComparedByTheirPlainDifference) {
    const auto corners = PolygonCorners(kPentagon);
    const auto& c = corners.at("s1");
    const double up = DirectionOf(c.x - c.previous_x, c.z - c.previous_z);
    const double down = DirectionOf(c.x - c.next_x, c.z - c.next_z);
    // Each row names the two rotations the edges should yield. 10 and 30 lie exactly on the 20
    // degree limit, which is included, and 30.5 is just beyond it. An accepted pair gives its
    // mean: 359 and 358 make 358.5.
    struct Case {
        double h;  // the rotation the first edge gives
        double o;  // the second edge's
        bool accepted;
        double t;
    };
    // 359 and 1 differ by 358, 350 and 8 by 342: both over 20 degrees.
    const Case cases[] = {{359.0, 1.0, false, 0.0},    {1.0, 359.0, false, 0.0},   {350.0, 8.0, false, 0.0},
                          {10.0, 30.0, true, 20.0},    {10.0, 30.5, false, 0.0},   {0.0, 180.0, false, 0.0},
                          {355.0, 345.0, true, 350.0}, {359.0, 358.0, true, 358.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.h << " / " << k.o);
        // Works backwards from the wanted rotation to the measured edge. The 720 keeps the
        // argument of fmod positive: up is 36.4, so h = 350 gives 406.4, hence 46.4, and CalTrans
        // turns 36.4 - 46.4 back into 350.
        const double first = std::fmod(up - k.h + 720.0, 360.0);
        const double second = std::fmod(down - k.o + 720.0, 360.0);
        CalPlaneParam::Output results;
        // The measured position (1, 2) is arbitrary; it affects the translation alone, which is
        // not checked here.
        EXPECT_EQ(CalPolygon().CalTrans({{"s1", 1.0, 2.0, first, second}}, corners, results), k.accepted);
        if (k.accepted) {
            EXPECT_NEAR(std::get<0>(results.at("s1")), k.t, 1e-9);
        }
    }
}

TEST(CalPolygon, HullNeighboursDoNotDependOnTheListingOrder) {
    // The same square in three orders. Sorting brings each to a, b, d, c, so the hull and its
    // neighbours must come out alike.
    const std::vector<CalPolygon::Vertex> orders[] = {
        {{"a", {0, 0}}, {"b", {0, 10}}, {"c", {10, 10}}, {"d", {10, 0}}},
        {{"c", {10, 10}}, {"a", {0, 0}}, {"d", {10, 0}}, {"b", {0, 10}}},
        {{"d", {10, 0}}, {"c", {10, 10}}, {"b", {0, 10}}, {"a", {0, 0}}},
    };
    for (const auto& order : orders) {
        const auto corners = PolygonCorners(order);
        ASSERT_EQ(corners.size(), 4U);
        // Clockwise with z up: a (0,0) -> b (0,10) -> c (10,10) -> d (10,0).
        const auto& a = corners.at("a");
        EXPECT_EQ(std::make_pair(a.previous_x, a.previous_z), std::make_pair(10.0, 0.0));
        EXPECT_EQ(std::make_pair(a.next_x, a.next_z), std::make_pair(0.0, 10.0));
        const auto& c = corners.at("c");
        EXPECT_EQ(std::make_pair(c.previous_x, c.previous_z), std::make_pair(0.0, 10.0));
        EXPECT_EQ(std::make_pair(c.next_x, c.next_z), std::make_pair(10.0, 0.0));
    }
}

// A peak seen by the sensor: its left edge rising at `left` degrees, its
// right edge at `right` degrees (inclinations), meeting at (10, 12).
std::shared_ptr<ProfileData> CornerPeak(double left, double right) {
    // An inclination above 90 degrees has a negative tangent, so the right side falls: with 35 and
    // 125, x = 9 gives 11.30 and x = 11 gives 10.57, both below the peak at 12.
    return std::make_shared<ProfileData>(tools::testing::UniformProfile(0.0, 0.02, 1000, [=](double x) {
        return 12.0 + std::tan((x < 10.0 ? left : right) * kRadian) * (x - 10.0);
    }));
}

TEST(CalPolygon, ComputeFindsTheCornerInTheProfileAndPlacesTheSensor) {
    // The triangle's top corner has edges at 45 and 135 degrees; a sensor
    // turned by 10 degrees sees them at 35 and 125.
    const std::vector<CalPolygon::Vertex> triangle{
        {"None", {-20.0, -20.0}}, {"s1", {0.0, 0.0}}, {"None", {20.0, -20.0}}};
    CalPlaneParam::Input profiles{{"s1", {0, 0, 0, CornerPeak(35.0, 125.0)}}};
    CalPlaneParam::Output results;
    // Both edges ask for the same turn, 45 - 35 and 135 - 125. With the corner known to be at the
    // origin, the shift works out to about (-7.76, -13.55).
    ASSERT_TRUE(CalPolygon().Compute(profiles, triangle, results));
    const auto& [t, tx, tz] = results.at("s1");
    // The tolerances are wider than for CalTrans alone because the corner and its edges are found
    // from sampled points.
    EXPECT_NEAR(t, 10.0, 1e-4);
    // The measured corner (10, 12) turned by t and moved lands on (0, 0).
    const double s = std::sin(t * kRadian);
    const double c = std::cos(t * kRadian);
    EXPECT_NEAR(10.0 * c - 12.0 * s + tx, 0.0, 1e-3);
    EXPECT_NEAR(10.0 * s + 12.0 * c + tz, 0.0, 1e-3);
}

TEST(CalPolygon, ComputeRefusesWhatCannotBeMatched) {
    // These edges match the triangle's own 45 and 135 degrees, so a disagreement between edges is
    // not what the cases below are refused for.
    const auto peak = CornerPeak(45.0, 135.0);
    auto flat = std::make_shared<ProfileData>(
        tools::testing::UniformProfile(0.0, 0.02, 1000, [](double) { return 1.0; }));
    const std::vector<CalPolygon::Vertex> triangle{
        {"None", {-20.0, -20.0}}, {"s1", {0.0, 0.0}}, {"None", {20.0, -20.0}}};
    // The cases stop at different stages. Two corners fail before a profile is looked at and the
    // flat profile fails in the detector. Inside, edge and repeated corners leave three hull
    // points for four vertices, and the NaN leaves none. The unknown name and the empty profile
    // list get as far as CalTrans.
    struct Case {
        const char* name;
        CalPlaneParam::Input profiles;
        std::vector<CalPolygon::Vertex> vertices;
    };
    const Case cases[] = {
        {"two corners", {{"s1", {0, 0, 0, peak}}}, {{"s1", {0.0, 0.0}}, {"None", {20.0, -20.0}}}},
        {"a corner inside",
         {{"s1", {0, 0, 0, peak}}},
         {triangle[0], triangle[1], triangle[2], {"None", {0.0, -10.0}}}},
        {"a corner on an edge",
         {{"s1", {0, 0, 0, peak}}},
         {triangle[0], triangle[1], triangle[2], {"None", {0.0, -20.0}}}},
        {"a repeated corner",
         {{"s1", {0, 0, 0, peak}}},
         {triangle[0], triangle[1], triangle[2], triangle[1]}},
        {"a corner that is not finite",
         {{"s1", {0, 0, 0, peak}}},
         {triangle[0], triangle[1], triangle[2], {"None", {NAN, 0.0}}}},
        {"a sensor without a corner of its name", {{"s2", {0, 0, 0, peak}}}, triangle},
        {"a profile without a corner", {{"s1", {0, 0, 0, flat}}}, triangle},
        {"no profile at all", {}, triangle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalPlaneParam::Output results;
        EXPECT_FALSE(CalPolygon().Compute(c.profiles, c.vertices, results));
    }
}

}  // namespace
}  // namespace Quorvane::scan
