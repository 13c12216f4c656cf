#pragma once

#include "Quorvane/recon/TitlCameraParamater.h"
#include "Quorvane/records/LightPoint.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class ProfileData;

// Thresholds of the column scan that finds the line in an image.
struct DetectLightLine {
    std::int32_t contrast_threshold = 10;
    std::int32_t max_peak_width = 128;
};

// The light-line reconstruction: the laser-plane coordinate system and the
// sensor ROI, the static calibration with its lookup tables, the extraction
// of line points from images and camera buffers, the per-column choice of
// one point, and the sampling into profiles. One object per backend, owned
// by the reconstruction manager and used on the reconstruction thread only.
class ReconstructionImgLightLine {
public:
    using ProfilePtr = std::shared_ptr<ProfileData>;
    // Number of points and the per-column list (index = image column).
    using LightPointLine = std::pair<std::uint32_t, std::vector<LightPoint>>;
    using ImgExposures = std::vector<ImgLinePointPacket>;
    using FpgaExposures = std::vector<FpgaLinePointPacket>;
    using Rectangle = std::tuple<double, double, double, double>;
    using Corners = std::array<std::pair<double, double>, 4>;
    using AffineCell = std::array<float, 6>;

    // Sized for the sensor's maximum image; the tables start zero.
    ReconstructionImgLightLine(std::int32_t imageWidth, std::int32_t imageHeight);

    // Image size of the tables: the per-pixel map and the affine grid.
    void ResizeTables(std::int32_t imageWidth, std::int32_t imageHeight);

    // --- Coordinate system and ROI ---
    // Installs a plane matrix as it is; false when it is singular.
    bool SetCoordinateSystem(const cv::Mat& plane);
    // Plane matrix from the camera pose (R, t) and the height factor, scaled
    // so that the homogeneous denominator stays in its bounds; false (and
    // nothing installed) when a matrix is singular.
    bool SetCoordinateSystem(const cv::Mat& rotation, const cv::Mat& translation, const double& zscale);
    bool SetCoordinateSystem2(const cv::Mat& rotation, const cv::Mat& translation, const double& zscale);
    // Sensor ROI covering a plane rectangle (x begin, z begin, width, height).
    bool SetRoi(const std::pair<bool, Rectangle>& roi, const std::int32_t& sensorWidth,
                const std::int32_t& sensorHeight);

    // --- Static calibration ---
    bool SetStaticCalibration(const double& angleX, const double& angleY, const double& angleZ,
                              const double& shiftX, const double& shiftY, const double& shiftZ);
    bool GenAffineIndex();
    // Least-squares affine transform (3x3 float) from source to destination.
    static bool CalAffine(cv::Mat& affine, const std::vector<std::pair<float, float>>& source,
                          const std::vector<std::pair<float, float>>& destination);

    // --- Extraction from images and image points ---
    // Sub-pixel line centres of every column of an 8-bit image.
    static void ScanImageColumns(const cv::Mat& image, const DetectLightLine& thresholds,
                                 ImgLightPointList& points);
    bool GenProfile(const std::vector<std::shared_ptr<cv::Mat>>& images, const ProfilePtr& profile,
                    double step, std::int32_t sampleMethod, std::int32_t strategy);
    std::int32_t GenProfileStrategy(const ImgLightPointList& points, const ProfilePtr& profile,
                                    std::uint32_t count, double step, std::int32_t sampleMethod,
                                    std::int32_t strategy, bool collectBrightness);
    std::int32_t GenProfileStrategy(const ImgExposures& exposures, const ProfilePtr& profile, double step,
                                    std::uint32_t count, std::int32_t sampleMethod, std::int32_t strategy,
                                    std::pair<bool, std::int32_t> brightnessSelection);
    bool ReconstructionLightLineNoEncode(const ImgLightPointList& points, std::vector<LightPointFPGA>& out,
                                         std::uint32_t count, std::int32_t strategy);
    bool ReconstructionLightLine6(const ImgLightPointList& points, std::vector<LightPointFPGA>& out,
                                  std::uint32_t count, std::int32_t strategy);
    bool ReconstructionLightLine4(const ImgLightPointList& points, LightPointLine& out, std::uint32_t count,
                                  std::int32_t strategy);
    bool ReconstructionLightLine5(const ImgLightPointList& points, LightPointLine& out, std::uint32_t count,
                                  std::int32_t strategy);
    static bool XBAscend(const ImgLightPoint& a, const ImgLightPoint& b) { return a.x < b.x; }

    // --- Per-column strategies of line points ---
    bool LightLineStrategyFPGA(const std::vector<LightPointFPGA>& points, std::vector<LightPointFPGA>& out,
                               std::uint32_t count, std::int32_t strategy);
    bool AdvanceContinuityLightLineStrategyFPGA(const std::vector<LightPointFPGA>& points,
                                                std::vector<LightPointFPGA>& out, std::uint32_t count,
                                                std::int32_t strategy);
    bool ReconstructionLightLineStrategyFPGA(const std::vector<LightPointFPGA>& points, LightPointLine& out,
                                             std::uint32_t count, std::int32_t strategy);
    bool ReconstructionLightLineStrategyFPGANoEncode(const std::vector<LightPointFPGA>& points,
                                                     LightPointLine& out, std::uint32_t count,
                                                     std::int32_t strategy);
    std::int32_t GenProfileStrategyFPGA(std::vector<LightPointFPGA>& points, const ProfilePtr& profile,
                                        std::uint32_t count, double step, std::int32_t sampleMethod,
                                        std::int32_t strategy, bool collectBrightness);
    std::int32_t GenProfileStrategyFPGA(const FpgaExposures& exposures, const ProfilePtr& profile, double step,
                                        std::uint32_t count, std::int32_t sampleMethod, std::int32_t strategy,
                                        std::pair<bool, std::int32_t> brightnessSelection);
    // Merges per-column lists of several exposures into one; codes or mm.
    void MergeExposuresNoEncode(const std::vector<LightPointLine>& lines, LightPointLine& merged,
                                std::vector<std::uint32_t>& exposureIndexes, std::uint32_t count,
                                std::int32_t strategy, bool collectBrightness, std::int32_t selected) const;
    void MergeExposures(const std::vector<LightPointLine>& lines, LightPointLine& merged,
                        std::vector<std::uint32_t>& exposureIndexes, std::uint32_t count, std::int32_t strategy,
                        bool collectBrightness, std::int32_t selected) const;
    // Grid and template with which the FPGA samples profiles itself.
    bool AccFPGAParam(ProfileData* profile, std::int32_t& xBegin, std::int32_t& resolution, std::int32_t& zUp,
                      std::int32_t& zDown, std::int32_t& pointCount, std::uint32_t count, double step,
                      std::int32_t strategy, std::int32_t sampleMethod, bool collectBrightness);
    static bool XBAscendFF(const LightPointFPGA& a, const LightPointFPGA& b) {
        return a.column < b.column || (a.column == b.column && a.brightness > b.brightness);
    }
    // One point per column of points sorted by XBAscendFF, by continuity
    // along the line (strategy 3), or by the advanced rules (strategy 8) in
    // both directions, `backward` holding the backward pass. `sorted` is
    // not empty.
    static void ChooseByContinuity(const std::vector<LightPointFPGA>& sorted,
                                   std::vector<LightPointFPGA>& out, std::vector<LightPointFPGA>& backward,
                                   bool advanced);
    // Whether per-column lists run mirrored for the current flag and y angle.
    bool NeedsReversedOrder() const;

    // --- Sampling into profiles ---
    std::int32_t SampleLightLine(const LightPointLine& line, const ProfilePtr& profile,
                                 const std::vector<std::uint32_t>& exposureIndexes, std::uint32_t count,
                                 double step, std::int32_t sampleMethod, bool collectBrightness);
    std::int32_t SampleLightLine(const LightPointLine& line, const ProfilePtr& profile, std::uint32_t count,
                                 double step, std::int32_t sampleMethod, bool collectBrightness);
    std::int32_t SampleLightLine2(const std::vector<LightPointFPGA>& points, const ProfilePtr& profile,
                                  std::uint32_t count, double step, std::int32_t sampleMethod,
                                  bool collectBrightness);
    std::int32_t SampleLightLineNoEncode(const std::vector<LightPointFPGA>& points, const ProfilePtr& profile,
                                         std::uint32_t count, double step, std::int32_t sampleMethod,
                                         bool collectBrightness);
    std::int32_t SampleLightLineNoEncode(const LightPointLine& line, const ProfilePtr& profile,
                                         const std::vector<std::uint32_t>& exposureIndexes, std::uint32_t count,
                                         double step, std::int32_t sampleMethod, bool collectBrightness);
    std::int32_t SampleXDirect(const LightPointLine& line, const ProfilePtr& profile,
                               const std::vector<std::uint32_t>* exposureIndexes, std::uint32_t count,
                               double step, bool collectBrightness);
    std::int32_t SampleXDirectNoEncode(const LightPointLine& line, const ProfilePtr& profile,
                                       const std::vector<std::uint32_t>& exposureIndexes, std::uint32_t count,
                                       double step, bool collectBrightness);

    // True when the alignment tilts the profile out of its plane.
    bool IsRotating() const { return angle_x_ != 0.0 || angle_z_ != 0.0; }
    // Points of the uniform grid over [xMin, xMax] for a step of at least
    // one X code; false (nothing divided by) for any other step.
    static bool UniformGridCount(double step, double xResolution, double xMin, double xMax, std::int32_t& count);

    // --- Calibration members (millimetres, pixels, degrees) ---
    double x_resolution_ = 0.001;
    double z_resolution_ = 0.001;
    double x_code_scale_ = 0.001;
    double z_code_scale_ = 0.001;
    std::array<double, 2> homogeneous_scale_bounds_{0.001, 0.01};
    double code_span_ = 60000.0;
    std::int32_t min_roi_height_ = 24;
    std::int32_t min_roi_width_ = 560;
    std::int32_t image_height_ = 0;
    std::int32_t image_width_ = 0;
    std::int32_t affine_cell_width_ = 16;
    std::int32_t affine_cell_height_ = 16;
    std::int32_t affine_columns_ = 0;
    std::int32_t affine_rows_ = 0;
    // Plane (X, Z) of sensor pixel (j, i) at i * image width + j.
    std::vector<std::pair<float, float>> pixel_map_;
    // Per 16 x 16 cell: X = a0 u + a1 v + a2, Z = a3 u + a4 v + a5; NaN for a
    // cell that has no affine map.
    std::vector<AffineCell> affine_grid_;
    bool reversed_ = false;
    bool down_sample_ = false;
    bool roi_requested_ = false;
    bool roi_active_ = false;
    double roi_height_ = 0.0, roi_width_ = 0.0, roi_top_ = 0.0, roi_left_ = 0.0;
    Corners roi_area_{};
    std::shared_ptr<DetectLightLine> detect_light_line_ = std::make_shared<DetectLightLine>();
    std::shared_ptr<TitlCameraParamater> camera_model_;

    cv::Mat plane_matrix_;
    std::array<float, 9> aligned_plane_matrix_{};
    std::array<float, 9> inverse_plane_matrix_{};
    std::array<std::int32_t, 9> aligned_plane_matrix_fixed_{};

    // Measuring area: x min, x max, z min, z max.
    std::array<double, 4> measuring_area_{};
    Corners aligned_measuring_area_{};
    Corners factory_measuring_area_{};
    std::array<double, 4> rotated_bounds_{};

    double angle_x_ = 0.0, angle_y_ = 0.0, angle_z_ = 0.0;
    double shift_x_ = 0.0, shift_y_ = 0.0, shift_z_ = 0.0;
    double alignment_y_extent_ = 0.0;
    std::array<float, 9> tilt_rotation_{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 9> tilt_rotation_codes_{1, 0, 0, 0, 1, 0, 0, 0, 1};

private:
    bool BuildCoordinateSystem(const cv::Mat& rotation, const cv::Mat& translation, double zscale,
                               bool extendedBound);
    // Sensor pixel of an image point (ROI offset and down-sampling applied)
    // and the whole image column and row it is stored with.
    void SensorPixel(float x, float y, float& column, float& row) const;
    std::uint16_t StoredCoordinate(float sensor, double roiOffset) const;
    // The per-column selection of strategies 0, 1, 2; strategy 3 keeps all.
    std::uint32_t SelectPerColumn(const ImgLightPointList& points, std::uint32_t count,
                                  std::int32_t strategy);
    bool AffineAt(float column, float row, float& x, float& z) const;
    // Converts the filled column buffer into the per-column list.
    void ConvertColumnBuffer(LightPointLine& out, std::uint32_t count);

    // Working buffers, reused from frame to frame.
    std::vector<ImgLightPoint> column_buffer_;
    std::vector<ImgLightPoint> sorted_image_points_;
    std::vector<LightPointFPGA> sorted_points_;
    std::vector<LightPointFPGA> strategy_points_;
    std::vector<LightPointFPGA> backward_points_;
    std::vector<LightPointFPGA> rotated_points_;
    std::vector<LightPointLine> exposure_lines_;
    LightPointLine merged_line_;
    std::vector<std::uint32_t> merged_indexes_;
    std::vector<ImgLightPointList> image_points_;
    std::vector<std::vector<LightPointFPGA>> image_fpga_points_;
};

}  // namespace Quorvane::scan
