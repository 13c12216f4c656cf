/*
 * Checks the camera model by running distort and undistort against each other for all five
 * methods, and UndistortRow against undistort bit by bit. Further cases cover the value layout,
 * rejected parameters, the fallback of an iteration that does not settle, and RotationTrans in
 * both directions. Most models share one homography, to which With appends the distortion
 * coefficients of the method.
 */
#include "Quorvane/recon/TitlCameraParamater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Quorvane::scan {
namespace {

// The values stand in the order setparameter reads them for that method, so a case cannot be moved
// to another method by changing the number alone.
struct MethodCase {
    int method;
    std::vector<double> values;
    double tolerance;  // normalised units
};

// Homography of a 2048-column head: focal length 4000 px, centre (1024, 768).
const std::vector<double> kHomography{4000, 0, 0, 0, 4000, 0, 1024, 768};

// Takes the vector by value, so the shared kHomography stays as it is.
std::vector<double> With(std::vector<double> values, std::initializer_list<double> more) {
    values.insert(values.end(), more);
    return values;
}

// Each parameterised test below runs once per MethodCase.
class DistortionRoundTrip : public ::testing::TestWithParam<MethodCase> {};

// Starts from the normalised point because distort is the approximate direction for methods 1 and
// 4; undistort then evaluates its formula directly. The farthest point has radius 0.25, within
// reach of the square roots for these coefficients.
TEST_P(DistortionRoundTrip, UndistortInvertsDistortInsideTheValidRadius) {
    const MethodCase& c = GetParam();
    TitlCameraParamater model;
    ASSERT_TRUE(model.setparameter(cv::Mat(c.values), c.method));
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.1f, -0.05f}, {-0.2f, 0.15f}}) {
        float u = 0, v = 0, bx = 0, by = 0;
        model.distort(x, y, u, v);
        ASSERT_TRUE(std::isfinite(u) && std::isfinite(v));
        model.undistort(u, v, bx, by);
        // The tolerance is in normalised units: at a focal length of 4000 px, 2e-5 is 0.08 px and
        // method 4's 2e-3 is 8 px.
        EXPECT_NEAR(bx, x, c.tolerance) << c.method;
        EXPECT_NEAR(by, y, c.tolerance) << c.method;
    }
}

// A row at a time gives each pixel's own undistort, bit for bit, also from
// a fractional first column (a region of interest's offset).
TEST_P(DistortionRoundTrip, ARowIsEachPixelsUndistort) {
    const MethodCase& c = GetParam();
    TitlCameraParamater model;
    ASSERT_TRUE(model.setparameter(cv::Mat(c.values), c.method));
    constexpr int kColumns = 2048;
    for (const float offset : {0.0f, 24.0f, 0.5f}) {
        for (const float v : {0.0f, 511.0f, 1535.0f}) {
            std::vector<float> x(kColumns, 0.0f), y(kColumns, 0.0f);
            model.UndistortRow(offset, v, kColumns, x.data(), y.data());
            for (int j = 0; j < kColumns; ++j) {
                float px = 0.0f, py = 0.0f;
                model.undistort(static_cast<float>(j) + offset, v, px, py);
                // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
                ASSERT_TRUE(std::memcmp(&px, &x[j], sizeof px) == 0 && std::memcmp(&py, &y[j], sizeof py) == 0)
                    << "method " << c.method << " column " << j << " row " << v;
            }
        }
    }
}

// Method 0 gets fx and fy as small lengths, since K takes their reciprocals, while method 2 gets
// its focal length in pixels. The name generator makes the test names end in Method0 to Method4.
INSTANTIATE_TEST_SUITE_P(
    Methods, DistortionRoundTrip,
    ::testing::Values(MethodCase{0, {3.45e-06, 3.45e-06, 1024, 768, 1.0, 1.0, 2.0, 30.0, -0.05}, 2e-5},
                      MethodCase{1, With(kHomography, {-0.08, 0.02}), 2e-5},
                      MethodCase{2, {4000, 1024, 768, 1.5, 20.0, -0.1}, 2e-5},
                      MethodCase{3, With(kHomography, {0.05}), 2e-5},
                      // The row estimate makes method 4 approximate.
                      MethodCase{4, With(kHomography, {-0.05, 1e-6}), 2e-3}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return "Method" + std::to_string(info.param.method); });

TEST(TitlCameraParamater, RowAndColumnVectorsGiveTheSameModel) {
    const std::vector<double> values = With(kHomography, {-0.08, 0.02});
    TitlCameraParamater column, row;
    ASSERT_TRUE(column.setparameter(cv::Mat(values), 1));
    // The transposed vector is 1x10 and has to be turned back into a column before its elements
    // are read.
    ASSERT_TRUE(row.setparameter(cv::Mat(values).t(), 1));
    EXPECT_EQ(column.InverseMatrix(), row.InverseMatrix());
    EXPECT_EQ(column.k2, row.k2);
}

// With k2 = 0 the row drops out of method 4. Here the normalised point is (0.194, 0.158), so r2 =
// 0.0626 and both methods divide by about 1.00438. One multiplies by the reciprocal and the other
// divides directly, so the last bits may differ and the comparison allows a few units of rounding.
TEST(TitlCameraParamater, MethodFourWithoutRowTermIsTheDivisionModel) {
    TitlCameraParamater four, three;
    ASSERT_TRUE(four.setparameter(cv::Mat(With(kHomography, {0.07, 0.0})), 4));
    ASSERT_TRUE(three.setparameter(cv::Mat(With(kHomography, {0.07})), 3));
    float x4 = 0, y4 = 0, x3 = 0, y3 = 0;
    four.undistort(1800.0f, 1400.0f, x4, y4);
    three.undistort(1800.0f, 1400.0f, x3, y3);
    EXPECT_FLOAT_EQ(x4, x3);
    EXPECT_FLOAT_EQ(y4, y3);
}

TEST(TitlCameraParamater, MethodTwoUsesOnlyItsSixValues) {
    TitlCameraParamater model;
    const float fy = model.fy, s = model.s, d = model.d;
    // The trailing 7, 8 and 9 lie past the six values method 2 reads; fy, s and d must keep their
    // defaults.
    ASSERT_TRUE(model.setparameter(cv::Mat(std::vector<double>{4000, 1024, 768, 1.5, 20, -0.1, 7, 8, 9}), 2));
    EXPECT_EQ(model.fy, fy);
    EXPECT_EQ(model.s, s);
    EXPECT_EQ(model.d, d);
    EXPECT_FLOAT_EQ(model.k, -0.1f);
}

TEST(TitlCameraParamater, UnknownMethodOrSingularMatrixLeavesNoUsableModel) {
    TitlCameraParamater model;
    EXPECT_FALSE(model.setparameter(cv::Mat(kHomography), 5));
    // Arbitrary marker values that show whether undistort wrote to its outputs.
    float x = 42, y = 43;
    model.undistort(10, 10, x, y);
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 43);
    // All zeros leave only the fixed 1 in the matrix's corner, so the determinant is 0.
    EXPECT_FALSE(model.setparameter(cv::Mat(std::vector<double>(10, 0.0)), 1));
    EXPECT_FALSE(model.IsValid());
}

TEST(TitlCameraParamater, UnsettledIterationReturnsThePixelOfThePointItself) {
    TitlCameraParamater model, plain;
    // At (0.5, 0.5) the squared radius is 0.5 and dd is (50 + 25) * 0.5 = 37.5, so the first step
    // already jumps to -18.25 and the iteration diverges. The expected pixel is the undistorted
    // one, (3024, 2768).
    ASSERT_TRUE(model.setparameter(cv::Mat(With(kHomography, {50.0, 50.0})), 1));
    ASSERT_TRUE(plain.setparameter(cv::Mat(With(kHomography, {0.0, 0.0})), 1));
    float u = 0, v = 0, pu = 0, pv = 0;
    model.distort(0.5f, 0.5f, u, v);
    plain.distort(0.5f, 0.5f, pu, pv);
    EXPECT_FLOAT_EQ(u, pu);
    EXPECT_FLOAT_EQ(v, pv);
}

TEST(RotationTrans, AnglesAndMatrixConvertBothWays) {
    const cv::Mat identity = RotationTrans(cv::Mat(cv::Matx31d(0, 0, 0)));
    EXPECT_LT(cv::norm(identity, cv::Mat::eye(3, 3, CV_32F)), 1e-7);
    // Passed as a row, whereas the other calls pass columns. The y angle has to stay within 90
    // degrees either way to come back unchanged, because it is recovered with asin; x and z use
    // atan2 and cover the full circle.
    const cv::Mat r = RotationTrans(cv::Mat(cv::Matx13d(-120.0, 12.5, 33.0)));
    const cv::Mat back = RotationTrans(r);
    ASSERT_EQ(back.rows, 3);
    EXPECT_NEAR(back.at<float>(0), -120.0f, 1e-3);
    EXPECT_NEAR(back.at<float>(1), 12.5f, 1e-3);
    EXPECT_NEAR(back.at<float>(2), 33.0f, 1e-3);
    EXPECT_TRUE(RotationTrans(cv::Mat::eye(2, 2, CV_32F)).empty());
    // Gimbal lock gives a finite answer that still reproduces the matrix.
    const cv::Mat locked = RotationTrans(cv::Mat(cv::Matx31d(10, 90, 0)));
    const cv::Mat anglesLocked = RotationTrans(locked);
    // The matrices are compared, not the angles, because at 90 degrees about y different angle
    // triples give the same rotation.
    EXPECT_LT(cv::norm(RotationTrans(anglesLocked), locked), 1e-4);
}

}  // namespace
}  // namespace Quorvane::scan
