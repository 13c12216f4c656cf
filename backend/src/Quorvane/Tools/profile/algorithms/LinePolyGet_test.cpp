/*
 * Tests the polynomial fit and the strip search on made-up profiles whose right answers can be
 * worked out by hand. PolyRaisedBands builds a level base with small alternating noise and raised
 * index ranges, PolyStripSearch holds the default limits, and PolySearch hands both to
 * compute_new. The fit is checked on its own against a separate solver; the other tests go through
 * the whole search and vary one condition at a time, such as gap limit, region or band height.
 */
#include "Quorvane/Tools/profile/algorithms/LinePolyGet.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kPolyPitch = 0.1;

// z = 0 over X 0 .. 30 (301 points) with +-0.005 alternating by index, and
// bands raised by `raise` over the index ranges given.
scan::ProfileData PolyRaisedBands(std::vector<std::pair<int, int>> bands, double raise = 2.0) {
    auto profile = testing::UniformProfile(0.0, kPolyPitch, 301, [](double) { return 0.0; });
    for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
        // The noise gives the search the negative residuals it needs to open and close a run. A
        // band over 100..150 has the odd indices 99 and 151 at -0.005 on either side, so the run
        // found is exactly the band, and its even ends lie at raise + 0.005.
        double z = i % 2 == 0 ? 0.005 : -0.005;
        for (const auto& [from, to] : bands) {
            z += static_cast<int>(i) >= from && static_cast<int>(i) <= to ? raise : 0.0;
        }
        profile.profile_data_z32[i] = z;
    }
    return profile;
}

// These defaults suit a band of 51 points: its chord of 5 exceeds minWidth 4, and leaving it out
// of 300 points stays within the 30 percent allowed.
struct PolyStripSearch {
    double minWidth = 4.0;
    double heightThreshold = 1.0;
    double outlier = 30.0;
    std::int32_t maxGap = 0;
    std::int32_t iterations = 10;
};

bool PolySearch(LinePolyGet& fitter, const scan::ProfileData& profile, const PolyStripSearch& s,
                LinePolyGet::Result& result) {
    return fitter.compute_new(profile, s.minWidth, s.heightThreshold, s.outlier, s.maxGap, s.iterations,
                              result);
}

TEST(LinePolyGet, FitMatchesALeastSquaresSolveOfTheNormalisedSystem) {
    std::vector<double> x;
    std::vector<double> z;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(i * 0.1);
        z.push_back(0.5 * std::pow(x.back(), 3) - 2.0 * x.back() * x.back() + x.back() + 3.0 +
                    (i % 3) * 0.01);
    }
    LinePolyGet fitter;
    fitter.order = 3;
    ASSERT_TRUE(fitter.fitpoly(x, z, -1e9, 1e9));
    // The same least squares problem is solved by QR on the powers themselves, without forming the
    // normal matrix. It borrows only the fitter's means and scales, so the coefficients are
    // directly comparable.
    Eigen::MatrixXd vandermonde(x.size(), 4);
    Eigen::VectorXd target(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double xn = (x[i] - fitter.x_mean) / fitter.x_scale;
        for (int j = 0; j < 4; ++j) {
            vandermonde(static_cast<Eigen::Index>(i), j) = std::pow(xn, 3 - j);
        }
        target(static_cast<Eigen::Index>(i)) = (z[i] - fitter.z_mean) / fitter.z_scale;
    }
    const Eigen::VectorXd expected = vandermonde.householderQr().solve(target);
    ASSERT_EQ(fitter.coefficients.size(), 4U);
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(fitter.coefficients[static_cast<std::size_t>(j)], expected(j), 1e-9) << j;
    }
    // The added (i % 3) * 0.01 averages 0.01, so the curve should pass near 20.5 + 0.01 at x = 5.
    EXPECT_NEAR(fitter.CurveAt(5.0), 0.5 * 125 - 50 + 5 + 3 + 0.01, 0.02);
}

TEST(LinePolyGet, RaisedBandGivesItsEndsChordAndMeanHeight) {
    LinePolyGet fitter;
    fitter.order = 6;
    LinePolyGet::Result result{};
    ASSERT_TRUE(PolySearch(fitter, PolyRaisedBands({{100, 150}}, 3.0), PolyStripSearch{}, result));
    // Index 100 at a pitch of 0.1 is X 10 and index 150 is X 15, which also gives the chord of 5.
    EXPECT_NEAR(result[0], 10.0, 1e-9);
    EXPECT_NEAR(result[1], 3.005, 1e-12);
    EXPECT_NEAR(result[2], 15.0, 1e-9);
    EXPECT_NEAR(result[3], 3.005, 1e-12);
    EXPECT_NEAR(result[4], 5.0, 1e-9);
    EXPECT_NEAR(result[5], 3.0, 0.01);
    // The band stood out of every refit: the curve stays on the base.
    EXPECT_NEAR(fitter.CurveAt(12.5), 0.0, 0.01);
}

TEST(LinePolyGet, NormalAngleIsSquareToTheCurvesChord) {
    // A band on the line z = 0.5 x: the chord's normal points up and back.
    auto profile = PolyRaisedBands({{100, 150}}, 3.0);
    // Base and band are tilted alike, so the band still stands 3 above the line while the curve
    // rises 2.5 between X 10 and 15.
    for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
        profile.profile_data_z32[i] += 0.5 * profile.profile_data_x32[i];
    }
    LinePolyGet fitter;
    fitter.order = 1;
    LinePolyGet::Result result{};
    ASSERT_TRUE(PolySearch(fitter, profile, PolyStripSearch{}, result));
    EXPECT_NEAR(result[6], std::atan(-5.0 / 2.5), 1e-3);
}

TEST(LinePolyGet, CasesWithoutAStrip) {
    struct Case {
        const char* name;
        scan::ProfileData profile;
        PolyStripSearch search;
    };
    PolyStripSearch noIterations;
    noIterations.iterations = 0;
    PolyStripSearch narrow;
    narrow.minWidth = 5.0 + 1e-9;  // the chord is 5
    auto tenPoints = PolyRaisedBands({{3, 5}});
    tenPoints.profile_data_z32.resize(11);
    tenPoints.profile_data_x32.resize(11);  // 10 selected: the last index is never taken
    auto offGrid = PolyRaisedBands({{100, 150}}, 3.0);
    // The resolution no longer agrees with the 0.1 spacing of the X values.
    offGrid.resolution = 0.0004;
    // A band reaching the last point has no negative residual after it to close the run. The low
    // band's mean of about 0.4 stays under half the threshold, 0.5.
    const Case cases[] = {
        {"band to the last point", PolyRaisedBands({{260, 300}}, 3.0), PolyStripSearch{}},
        {"no iterations", PolyRaisedBands({{100, 150}}, 3.0), noIterations},
        {"chord not wider", PolyRaisedBands({{100, 150}}, 3.0), narrow},
        {"ten points", tenPoints, PolyStripSearch{}},
        {"band too low", PolyRaisedBands({{100, 150}}, 0.4), PolyStripSearch{}},
        {"not on a grid", offGrid, PolyStripSearch{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePolyGet fitter;
        fitter.order = 6;
        LinePolyGet::Result result{};
        // A marker value: it must still be there afterwards, since a failed search may not write
        // the result.
        result[0] = 42.0;
        EXPECT_FALSE(PolySearch(fitter, c.profile, c.search, result));
        EXPECT_EQ(result[0], 42.0);
    }
}

TEST(LinePolyGet, HigherBandIsChosenAndGapsAreFilledUpToTheLimit) {
    LinePolyGet fitter;
    fitter.order = 2;
    LinePolyGet::Result result{};
    // The extra 0.5 goes to the left band first and then to the right one, so neither always
    // taking the first run nor always the last would pass.
    for (const auto& [raised, left] : {std::pair<int, double>{40, 4.0}, std::pair<int, double>{180, 18.0}}) {
        auto uneven = PolyRaisedBands({{40, 90}, {180, 230}});
        for (int i = raised; i <= raised + 50; ++i) {
            uneven.profile_data_z32[static_cast<std::size_t>(i)] += 0.5;
        }
        ASSERT_TRUE(PolySearch(fitter, uneven, PolyStripSearch{}, result));
        EXPECT_NEAR(result[0], left, 1e-9);
    }

    // Six points missing right of the band: filled, they extend it.
    auto holed = PolyRaisedBands({{100, 150}}, 3.0);
    for (std::size_t i = 151; i <= 156; ++i) {
        holed.profile_data_z32[i] = scan::InvalidValue;
    }
    struct Case {
        std::int32_t maxGap;
        double right;
    };
    // The gap spans 7 steps from 150 to 157, so a limit of 7 fills it and 6 does not, while 1
    // turns filling off. The filled heights stay above the curve up to index 156, X 15.6, and
    // index 157 at -0.005 closes the run.
    for (const Case& c : {Case{7, 15.6}, Case{6, 15.0}, Case{1, 15.0}}) {
        SCOPED_TRACE(c.maxGap);
        PolyStripSearch search;
        search.maxGap = c.maxGap;
        ASSERT_TRUE(PolySearch(fitter, holed, search, result));
        EXPECT_NEAR(result[0], 10.0, 1e-9);
        EXPECT_NEAR(result[2], c.right, 1e-9);
    }
}

TEST(LinePolyGet, RegionLimitsThePointsAndTheBand) {
    LinePolyGet fitter;
    fitter.order = 2;
    fitter.use_region = true;
    LinePolyGet::Result result{};
    // Heights from -1 to 4 let the band at about 3 through. The last region below ends at 1.5 and
    // drops the band's points before the fit, leaving only the base.
    fitter.region = {0.0, -1.0, 20.0, 5.0};
    ASSERT_TRUE(PolySearch(fitter, PolyRaisedBands({{100, 150}}, 3.0), PolyStripSearch{}, result));
    EXPECT_NEAR(result[2], 15.0, 1e-9);
    fitter.region = {40.0, -1.0, 5.0, 4.0};  // beside the profile
    EXPECT_FALSE(PolySearch(fitter, PolyRaisedBands({{100, 150}}, 3.0), PolyStripSearch{}, result));
    fitter.region = {0.0, -1.0, 20.0, 2.5};  // the band above the band of heights
    EXPECT_FALSE(PolySearch(fitter, PolyRaisedBands({{100, 150}}, 3.0), PolyStripSearch{}, result));
}

}  // namespace
}  // namespace Quorvane::tools
