#include "Quorvane/Tools/PointCloud/SphereFit.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

unsigned int Collect(const scan::ScanPointCloudMesh& mesh, const SphereFit::InputParm& input,
                     SphereFit::Points& points) {
    scan::ScanPointCloudMesh::Position position;
    return input.useRegion ? mesh.SetRegion(points, input.region, position)
                           : mesh.SetRegion(points, position);
}

// A radius that is not a number is no sphere: the callers read 0 as failure.
void Finish(unsigned int count, const SphereFit::Points& points, SphereFit::SphereFitResult& result) {
    if (!std::isfinite(result.radius)) {
        result.radius = 0.0;
        result.deviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    SphereFit::GetResult(count, points, result);
}

// Points on a plane make the normal equations singular, and rounding can
// leave a pivot that solves them into a sphere that is not there.
template <int N>
bool Solvable(const cv::Matx<double, N, N>& a) {
    if (!cv::checkRange(cv::Mat(a))) {
        return false;
    }
    cv::Mat singular;
    cv::SVD::compute(cv::Mat(a), singular, cv::SVD::NO_UV);
    const double largest = singular.at<double>(0);
    return largest > 0.0 && singular.at<double>(N - 1) > largest * 1e-12;
}

}  // namespace

void SphereFit::getSphere(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                          SphereFitResult& result) {
    Points points;
    const unsigned int count = Collect(mesh, input, points);
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    double sxr = 0, syr = 0, szr = 0, sr = 0;
    for (unsigned int i = 0; i < count && i < points.size(); ++i) {
        const auto& [x, y, z] = points[i];
        const double r2 = x * x + y * y + z * z;
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
        sxr += x * r2;
        syr += y * r2;
        szr += z * r2;
        sr += r2;
    }
    const cv::Matx44d a(sxx, sxy, sxz, -sx, sxy, syy, syz, -sy, sxz, syz, szz, -sz, -sx, -sy, -sz,
                        static_cast<double>(count));
    const cv::Vec4d b(sxr, syr, szr, -sr);
    const cv::Vec4d s = Solvable(a) ? a.inv(cv::DECOMP_LU) * b : cv::Vec4d::all(0.0);
    result.centerX = s[0] / 2.0;
    result.centerY = s[1] / 2.0;
    result.centerZ = s[2] / 2.0;
    result.radius = std::sqrt(result.centerX * result.centerX + result.centerY * result.centerY +
                              result.centerZ * result.centerZ - s[3]);
    Finish(count, points, result);
}

void SphereFit::getSphere1(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                           SphereFitResult& result) {
    Points points;
    const unsigned int count = Collect(mesh, input, points);
    double mx = 0, my = 0, mz = 0, mxx = 0, myy = 0, mzz = 0, mxy = 0, mxz = 0, myz = 0, mxr = 0, myr = 0,
           mzr = 0;
    for (unsigned int i = 0; i < count && i < points.size(); ++i) {
        const auto& [x, y, z] = points[i];
        const double r2 = x * x + y * y + z * z;
        mx += x;
        my += y;
        mz += z;
        mxx += x * x;
        myy += y * y;
        mzz += z * z;
        mxy += x * y;
        mxz += x * z;
        myz += y * z;
        mxr += x * r2;
        myr += y * r2;
        mzr += z * r2;
    }
    const double k = 1.0 / static_cast<double>(count);
    for (double* m : {&mx, &my, &mz, &mxx, &myy, &mzz, &mxy, &mxz, &myz, &mxr, &myr, &mzr}) {
        *m *= k;
    }
    const cv::Matx33d a(mxx - mx * mx, mxy - mx * my, mxz - mx * mz, mxy - mx * my, myy - my * my,
                        myz - my * mz, mxz - mx * mz, myz - my * mz, mzz - mz * mz);
    const double m2 = mxx + myy + mzz;
    const cv::Vec3d b((mxr - mx * m2) / 2.0, (myr - my * m2) / 2.0, (mzr - mz * m2) / 2.0);
    if (!Solvable(a)) {
        result = {};
        Finish(count, points, result);
        return;
    }
    const cv::Vec3d c = a.inv(cv::DECOMP_LU) * b;
    result.centerX = c[0];
    result.centerY = c[1];
    result.centerZ = c[2];
    result.radius =
        std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + m2 - 2.0 * (c[0] * mx + c[1] * my + c[2] * mz));
    Finish(count, points, result);
}

void SphereFit::GetResult(unsigned int count, const Points& points, SphereFitResult& result) {
    if (count == 0) {
        result.deviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double sum = 0.0;
    unsigned int used = 0;
    for (; used < count && used < points.size(); ++used) {
        const auto& [x, y, z] = points[used];
        const double d = std::sqrt((x - result.centerX) * (x - result.centerX) +
                                   (y - result.centerY) * (y - result.centerY) +
                                   (z - result.centerZ) * (z - result.centerZ)) -
                         result.radius;
        sum += d * d;
    }
    result.deviation = std::sqrt(sum / count);
}

}  // namespace Quorvane::tools
