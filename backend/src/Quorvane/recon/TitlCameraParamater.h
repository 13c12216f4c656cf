#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>

namespace Quorvane::scan {

// The camera of the sensor head: a lens with radial distortion in front of
// an image sensor tilted against it. Turns a full-sensor pixel into the
// undistorted normalised direction of its viewing ray and back. Five
// variants, the distortion method 0..4, chosen by the series. Written once
// at start-up, read-only afterwards; single precision throughout.
class TitlCameraParamater {
public:
    TitlCameraParamater() = default;

    // Fills the fields the method uses from the values (a row or a column
    // vector) and builds the matrices. False, leaving the model unusable,
    // for a method outside 0..4 or a singular matrix.
    bool setparameter(cv::InputArray values, int method);
    // Builds the forward and inverse matrices from the fields.
    bool K();

    // Pixel -> undistorted normalised coordinates; outputs untouched while
    // the model is unusable.
    void undistort(float u, float v, float& x, float& y) const;
    // undistort of the pixels (uOffset + j, v), j = 0 .. count - 1, into x[j]
    // and y[j]: the same values, the method chosen once for the row.
    void UndistortRow(float uOffset, float v, std::int32_t count, float* x, float* y) const;
    // Undistorted normalised coordinates -> pixel; NaN outside the model's
    // valid radius.
    void distort(float x, float y, float& u, float& v) const;

    bool IsValid() const { return valid_; }
    const std::array<float, 9>& InverseMatrix() const { return inverse_; }
    const std::array<float, 9>& ForwardMatrix() const { return forward_; }

    float k = 0.0f;
    float k1 = 0.0f;
    float k2 = 0.0f;
    std::int32_t method = 0;
    float fx = 3.33024e-06f;
    float fy = 3.45e-06f;
    float cx = 992.154f;
    float cy = 510.394f;
    float s = 0.0244834f;
    float d = 0.0509574f;
    float tilt_angle = 47.3423f;
    float tilt_axis = 359.675f;
    std::array<float, 8> h{};

private:
    template <int Method>
    void UndistortBy(float u, float v, float& x, float& y) const;
    template <int Method>
    void UndistortRowBy(float uOffset, float v, std::int32_t count, float* x, float* y) const;

    std::array<float, 9> inverse_{};
    std::array<float, 9> forward_{};
    bool valid_ = false;
};

// Three angles in degrees about x, y and z (a 3-vector) -> the rotation
// Rz Ry Rx as a 3x3 float matrix, or a 3x3 rotation -> its three angles;
// an empty matrix for any other shape.
cv::Mat RotationTrans(cv::InputArray input);

}  // namespace Quorvane::scan
