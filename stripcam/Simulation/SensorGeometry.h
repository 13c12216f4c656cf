#pragma once

// The geometry of a sensor head: where the camera sits relative to the laser
// plane, how it images the plane, and which part of the plane is measured.
// It is the content of the calibration file "exparam.txt" that the backend
// reads (three lines: pose, camera model, measuring area), so the simulated
// head and the backend's reconstruction share one definition.
//
// Frames: the laser plane is y = 0 of the sensor frame, x across the line and
// z the height, in millimetres. The camera pose is its position t and the
// rotation R = Rz(c) Ry(b) Rx(a) of its axes (angles a, b, c in degrees), so a
// point p lies at Q (p - t) in camera coordinates with Q = R transposed. The
// camera model is the homography form (distortion method 1): pixel
// (u, v, 1) ~ M (x_d, y_d, 1) with M = [[h0, h3, h6], [h1, h4, h7], [h2, h5, 1]]
// and the radial correction x = x_d (1 + (k1 + k2 r2) r2), r2 = |x_d|^2.
// Pixels are those of the image the head delivers in its start-up window.
//
// Header only, standard library only: the camera library's simulation and
// the backend both include it.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Quorvane::geometry {

using Matrix3 = std::array<double, 9>;  // row-major
using Vector3 = std::array<double, 3>;

struct PlanePoint {
    double x = 0;
    double z = 0;
};

struct Pixel {
    double u = 0;
    double v = 0;
};

inline constexpr double kDegree = 0.017453292519943295;

inline Vector3 Multiply(const Matrix3& m, const Vector3& p) {
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
            m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}

inline Matrix3 Transposed(const Matrix3& m) {
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

// Empty when the matrix is singular.
inline std::optional<Matrix3> Inverted(const Matrix3& m) {
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) {
        return std::nullopt;
    }
    const double f = 1.0 / det;
    return Matrix3{c0 * f, (m[2] * m[7] - m[1] * m[8]) * f, (m[1] * m[5] - m[2] * m[4]) * f,
                   c1 * f, (m[0] * m[8] - m[2] * m[6]) * f, (m[2] * m[3] - m[0] * m[5]) * f,
                   c2 * f, (m[1] * m[6] - m[0] * m[7]) * f, (m[0] * m[4] - m[1] * m[3]) * f};
}

// R = Rz(c) Ry(b) Rx(a), angles in degrees.
inline Matrix3 RotationFromAngles(const Vector3& degrees) {
    const double sa = std::sin(degrees[0] * kDegree), ca = std::cos(degrees[0] * kDegree);
    const double sb = std::sin(degrees[1] * kDegree), cb = std::cos(degrees[1] * kDegree);
    const double sc = std::sin(degrees[2] * kDegree), cc = std::cos(degrees[2] * kDegree);
    return {cb * cc,
            sb * cc * sa - ca * sc,
            sa * sc + sb * cc * ca,
            cb * sc,
            ca * cc + sa * sb * sc,
            ca * sb * sc - sa * cc,
            -sb,
            sa * cb,
            ca * cb};
}

class SensorGeometry {
public:
    // "exparam.txt" line 1: camera position (mm), rotation angles (degrees), height factor.
    struct Pose {
        Vector3 position{};
        Vector3 angles{};
        double zscale = 1.0;
    };
    // "exparam.txt" line 2 for distortion method 1.
    struct CameraModel {
        std::array<double, 8> h{};
        double k1 = 0;
        double k2 = 0;
    };
    // "exparam.txt" line 3, written as its four corners (x min, z min),
    // (x max, z min), (x min, z max), (x max, z max).
    struct MeasuringArea {
        double x_min = 0;
        double x_max = 0;
        double z_min = 0;
        double z_max = 0;
    };
    // How a simulated head is laid out: a camera `standoff` millimetres from
    // the middle of the measuring area, looking at it at `triangulation`
    // degrees from the laser plane, with a focal length that fits the area
    // into the image with `margin` pixels to spare.
    struct Layout {
        uint32_t image_width = 2048;
        uint32_t image_height = 1536;
        MeasuringArea area{-40.0, 40.0, -10.0, 90.0};
        double standoff = 220.0;
        double triangulation = 30.0;
        double margin = 24.0;
        // Rows the measuring area may use from the top, 0 for all: a head
        // whose points carry rows in 16 bits cannot express more than 999.
        uint32_t usable_height = 0;
    };

    SensorGeometry() = default;
    SensorGeometry(const Pose& pose, const CameraModel& model, const MeasuringArea& area) {
        Set(pose, model, area);
    }

    static std::optional<SensorGeometry> FromLayout(const Layout& layout) {
        const MeasuringArea& area = layout.area;
        if (layout.image_width == 0 || layout.image_height == 0 || !(area.x_max > area.x_min) ||
            !(area.z_max > area.z_min) || !(layout.standoff > 0) || !(layout.triangulation > 0) ||
            !(layout.triangulation < 90)) {
            return std::nullopt;
        }
        const double theta = layout.triangulation * kDegree;
        const double x_mid = 0.5 * (area.x_min + area.x_max);
        const double z_mid = 0.5 * (area.z_min + area.z_max);
        Pose pose;
        pose.position = {x_mid, -layout.standoff * std::sin(theta),
                         z_mid + layout.standoff * std::cos(theta)};
        // The optical axis (third column of R) points from the camera to the area's middle.
        pose.angles = {std::atan2(-std::sin(theta), -std::cos(theta)) / kDegree, 0.0, 0.0};
        CameraModel unit;
        unit.h = {1, 0, 0, 0, 1, 0, 0, 0};
        SensorGeometry probe(pose, unit, area);
        double u_min = 1e300, u_max = -1e300, v_min = 1e300, v_max = -1e300;
        for (double x : {area.x_min, x_mid, area.x_max}) {
            for (double z : {area.z_min, z_mid, area.z_max}) {
                const std::optional<Pixel> p = probe.ToPixel({x, z});
                if (!p) {
                    return std::nullopt;
                }
                u_min = std::fmin(u_min, p->u);
                u_max = std::fmax(u_max, p->u);
                v_min = std::fmin(v_min, p->v);
                v_max = std::fmax(v_max, p->v);
            }
        }
        const double rows = layout.usable_height != 0 && layout.usable_height < layout.image_height
                                ? layout.usable_height
                                : layout.image_height;
        const double width = layout.image_width - 2 * layout.margin;
        const double height = rows - 2 * layout.margin;
        if (!(width > 0) || !(height > 0)) {
            return std::nullopt;
        }
        const double f = std::fmin(width / (u_max - u_min), height / (v_max - v_min));
        const double cx = 0.5 * layout.image_width - f * 0.5 * (u_min + u_max);
        const double cy = 0.5 * rows - f * 0.5 * (v_min + v_max);
        CameraModel model;
        model.h = {f, 0, 0, 0, f, 0, cx, cy};
        return SensorGeometry(pose, model, area);
    }

    const Pose& GetPose() const { return pose_; }
    const CameraModel& GetCameraModel() const { return model_; }
    const MeasuringArea& GetMeasuringArea() const { return area_; }
    bool IsValid() const { return valid_; }

    // Where a point of the laser plane appears; empty behind the camera.
    std::optional<Pixel> ToPixel(const PlanePoint& p) const {
        if (!valid_) {
            return std::nullopt;
        }
        const Vector3 c = Multiply(world_to_camera_, {p.x - t_[0], -t_[1], p.z - t_[2]});
        if (!(c[2] > 0)) {
            return std::nullopt;
        }
        const std::array<double, 2> d = Distort(c[0] / c[2], c[1] / c[2]);
        const Vector3 q = Multiply(forward_, {d[0], d[1], 1.0});
        if (q[2] == 0) {
            return std::nullopt;
        }
        return Pixel{q[0] / q[2], q[1] / q[2]};
    }

    // The point of the laser plane a pixel sees; empty for a ray parallel to the plane.
    std::optional<PlanePoint> ToPlane(const Pixel& pixel) const {
        if (!valid_) {
            return std::nullopt;
        }
        const Vector3 n = Multiply(inverse_, {pixel.u, pixel.v, 1.0});
        if (n[2] == 0) {
            return std::nullopt;
        }
        const double xn = n[0] / n[2];
        const double yn = n[1] / n[2];
        const double r2 = xn * xn + yn * yn;
        const double f = 1 + (model_.k1 + model_.k2 * r2) * r2;
        const Vector3 w = Multiply(plane_, {xn * f, yn * f, 1.0});
        if (w[2] == 0) {
            return std::nullopt;
        }
        return PlanePoint{w[0] / w[2], w[1] / w[2] / pose_.zscale};
    }

    // The camera's position in the sensor frame.
    const Vector3& CameraPosition() const { return t_; }

    // The three lines of "exparam.txt".
    std::string ExparamText() const {
        std::string text;
        auto line = [&text](const std::vector<double>& values) {
            char number[32];
            for (size_t i = 0; i < values.size(); ++i) {
                snprintf(number, sizeof(number), "%s%.12g", i == 0 ? "" : " ", values[i]);
                text += number;
            }
            text += '\n';
        };
        line({pose_.position[0], pose_.position[1], pose_.position[2], pose_.angles[0], pose_.angles[1],
              pose_.angles[2], pose_.zscale});
        const auto& h = model_.h;
        line({h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], model_.k1, model_.k2});
        line({area_.x_min, area_.z_min, area_.x_max, area_.z_min, area_.x_min, area_.z_max, area_.x_max,
              area_.z_max});
        return text;
    }

    // Reads the three lines; empty when a line lacks numbers or the result is singular.
    static std::optional<SensorGeometry> FromExparamText(const std::string& text) {
        std::istringstream lines(text);
        std::vector<std::vector<double>> rows;
        for (std::string row; rows.size() < 3 && std::getline(lines, row);) {
            std::istringstream tokens(row);
            std::vector<double> values;
            for (double value; tokens >> value;) {
                values.push_back(value);
            }
            rows.push_back(values);
        }
        if (rows.size() < 3 || rows[0].size() < 6 || rows[1].size() < 8 || rows[2].size() < 8) {
            return std::nullopt;
        }
        Pose pose;
        pose.position = {rows[0][0], rows[0][1], rows[0][2]};
        pose.angles = {rows[0][3], rows[0][4], rows[0][5]};
        pose.zscale = rows[0].size() > 6 ? rows[0][6] : 1.0;
        CameraModel model;
        for (size_t i = 0; i < 8; ++i) {
            model.h[i] = rows[1][i];
        }
        model.k1 = rows[1].size() > 8 ? rows[1][8] : 0.0;
        model.k2 = rows[1].size() > 9 ? rows[1][9] : 0.0;
        const MeasuringArea area{rows[2][0], rows[2][2], rows[2][1], rows[2][7]};
        SensorGeometry geometry(pose, model, area);
        if (!geometry.IsValid()) {
            return std::nullopt;
        }
        return geometry;
    }

private:
    void Set(const Pose& pose, const CameraModel& model, const MeasuringArea& area) {
        pose_ = pose;
        model_ = model;
        area_ = area;
        t_ = pose.position;
        world_to_camera_ = Transposed(RotationFromAngles(pose.angles));
        const auto& h = model.h;
        forward_ = {h[0], h[3], h[6], h[1], h[4], h[7], h[2], h[5], 1.0};
        // Plane (x, z, 1) to camera: G = [Q col 0, Q col 2, -Q t].
        const Matrix3& q = world_to_camera_;
        const Vector3 c = Multiply(q, t_);
        const Matrix3 g{q[0], q[2], -c[0], q[3], q[5], -c[1], q[6], q[8], -c[2]};
        const std::optional<Matrix3> inverse = Inverted(forward_);
        std::optional<Matrix3> plane = Inverted(g);
        valid_ = inverse && plane && std::isfinite(pose.zscale) && pose.zscale != 0;
        if (valid_) {
            inverse_ = *inverse;
            plane_ = *plane;
            for (size_t i = 3; i < 6; ++i) {
                plane_[i] *= pose.zscale;
            }
        }
    }

    // Undistorted normalised coordinates to distorted ones, by the fixed-point
    // iteration the backend uses; the point itself when it does not settle.
    std::array<double, 2> Distort(double x, double y) const {
        if (model_.k1 == 0 && model_.k2 == 0) {
            return {x, y};
        }
        double px = x, py = y;
        for (int i = 0; i < 100; ++i) {
            const double q2 = px * px + py * py;
            const double d = (model_.k1 + model_.k2 * q2) * q2;
            const double rx = px * (1 + d) - x, ry = py * (1 + d) - y;
            px = x - d * px;
            py = y - d * py;
            if (std::sqrt(rx * rx + ry * ry) < 1e-12) {
                return {px, py};
            }
        }
        return {x, y};
    }

    Pose pose_;
    CameraModel model_;
    MeasuringArea area_;
    bool valid_ = false;
    Vector3 t_{};
    Matrix3 world_to_camera_{};
    Matrix3 forward_{};
    Matrix3 inverse_{};
    Matrix3 plane_{};
};

}  // namespace Quorvane::geometry
