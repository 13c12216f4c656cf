#pragma once

#include "Quorvane/records/LightPoint.h"
#include "common/utility/Module.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace cv {
class Mat;
}  // namespace cv

namespace Quorvane::scan {

class DirectLineSampler;
class ProfileData;
class ReconstructionImgLightLine;

// Owns the backend's one light-line reconstruction: builds it from the
// factory parameter file "exparam.txt" at start-up, keeps the run-time
// settings every reconstruction needs, and turns each kind of camera data
// into a profile. Used on the reconstruction thread only; other modules
// read the public members.
class ReConstructionLightLineManager : public utility::Module<ReConstructionLightLineManager> {
public:
    using ProfilePtr = std::shared_ptr<ProfileData>;
    using Rectangle = std::tuple<double, double, double, double>;

    // What the camera needs to sample and rebuild profiles itself.
    struct FpgaParam {
        std::int32_t z_down_limit = 0;
        std::int32_t z_up_limit = 0;
        std::int32_t point_count = 0;
        std::int32_t resolution = 0;
        std::int32_t x_begin = 0;
        std::int32_t roi_left = 0;
        std::int32_t roi_top = 0;
        double x_resolution = 0.0;
        double z_resolution = 0.0;
        std::int32_t x_code_scale = 0;
        std::int32_t z_code_scale = 0;
        std::array<std::int32_t, 21> strip_rebuild_values{};
    };

    ReConstructionLightLineManager(std::uint32_t maxWidth, std::uint32_t maxHeight, std::int32_t distortionMethod);
    ~ReConstructionLightLineManager() override;

    // Per-frame reconstruction; non-zero on success.
    virtual std::int32_t Vek(const cv::Mat& image, const ProfilePtr& profile);
    virtual std::int32_t Vek(const std::vector<std::shared_ptr<cv::Mat>>& images, const ProfilePtr& profile);
    virtual std::int32_t Vek(const std::vector<LightPointFPGA>& points, const ProfilePtr& profile);
    // Line centres of the processor rebuild; the profile comes with its codes.
    virtual std::int32_t Vek(const ImgLightPointList& points, const ProfilePtr& profile);
    // The same through the per-point list, without the codes: the road for
    // what the direct one does not serve, and its reference.
    std::int32_t VekViaPointList(const ImgLightPointList& points, const ProfilePtr& profile);
    virtual std::int32_t Vek(const std::vector<FpgaLinePointPacket>& exposures, const ProfilePtr& profile);

    // Unaligned profile of an image, then the alignment re-applied.
    std::int32_t ProfileCalibration(const cv::Mat& image, const ProfilePtr& profile);
    std::int32_t ProfileCalibration(const std::vector<LightPointFPGA>& points, const ProfilePtr& profile);
    std::int32_t ProfileCalibration(const std::vector<FpgaLinePointPacket>& exposures, const ProfilePtr& profile);

    // Levels the profile of a flat reference surface: y angle (degrees), x
    // and z shift (mm), written only when a calibration was made (true).
    bool CalAutoStaticCalibration(const cv::Mat& image, double& yAngle, double& xShift, double& zShift);
    bool CalAutoStaticCalibration(const std::vector<FpgaLinePointPacket>& frames, std::uint32_t count,
                                  double& yAngle, double& xShift, double& zShift);
    // A single point list gives no calibration: always false.
    bool CalAutoStaticCalibration(const std::vector<LightPointFPGA>& points, double& yAngle, double& xShift,
                                  double& zShift);

    void CalFpgaAccParam(ProfileData* profile, bool* ok, std::int32_t* xBegin, std::int32_t* resolution,
                         std::int32_t* pointCount, std::int32_t* zUp, std::int32_t* zDown);
    FpgaParam GetFpgaParam() const;

    // Resizes the lookup tables and rebuilds them for the new size.
    void SetInitImageSize(std::uint32_t width, std::uint32_t height);
    std::pair<std::uint32_t, std::uint32_t> GetInitImageSize() const {
        return {max_image_width_, max_image_height_};
    }
    bool SetROI(bool enable, const Rectangle& roi);
    std::pair<bool, Rectangle> GetImageROIValues(bool mirrorX, bool mirrorY) const;
    // x, y, z shift (mm), x, y, z angle (degrees).
    bool SetAlignmentParms(const std::array<double, 6>& parameters);
    bool RefreshAlignmentParams();
    bool ClearAlignmentParams();
    bool SetReversed(bool reversed);
    void SetDownSample();
    void ClearDownSample();
    void SetSampleMethod(std::int32_t method) { sample_method_ = method; }
    void SetIsCollectIntensity(bool collect) { collect_intensity_ = collect; }
    void SetMultiExeIntensitySelIndex(std::int32_t index) { multi_exposure_selection_index_ = index; }
    void SetAdvanceMaterialSetting(std::int32_t enable, std::int32_t contrast, std::int32_t width,
                                   std::int32_t strategy);
    std::tuple<std::int32_t, std::int32_t, std::int32_t> GetAdvanceMaterialSetting() const;

    std::int32_t GetSampleMethod() const { return sample_method_; }
    bool GetIsCollectIntensity() const { return collect_intensity_; }
    std::int32_t GetMultiExeIntensitySelIndex() const { return multi_exposure_selection_index_; }
    std::int32_t GetScanStrategy() const { return scan_strategy_; }
    std::int32_t GetDistortionMethod() const { return distortion_method_; }
    const std::array<double, 6>& GetAlignmentParams() const { return alignment_params_; }
    const std::array<double, 6>& GetCoordinateParams() const { return coordinate_params_; }
    const std::array<double, 10>& GetCameraParams() const { return camera_params_; }
    const std::array<double, 8>& GetFactoryMeasuringArea() const { return factory_measuring_area_; }
    const std::array<std::int32_t, 12>& GetCameraFixedPoint() const { return camera_fixed_point_; }
    std::shared_ptr<ReconstructionImgLightLine> GetReconstruction() const { return reconstruction_; }

    // The parameter file read at start-up, below the working folder.
    static std::string ParameterFilePath();

    double scan_solution_ = 0.05;
    std::array<double, 8> current_measuring_area_{};
    std::uint32_t current_image_width_ = 0;
    std::uint32_t current_image_height_ = 0;
    double alignment_y_extent_ = 0.0;

protected:
    // Reads "exparam.txt" and builds the reconstruction with its static
    // calibration; a missing or malformed file raises an error and leaves
    // no reconstruction.
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<ReConstructionLightLineManager>;

    bool Realign(const std::array<double, 6>& parameters);
    void CopyMeasuringArea();
    // Line centres of the image into image_points_; false for an empty image.
    bool ScanImage(const cv::Mat& image);

    std::shared_ptr<ReconstructionImgLightLine> reconstruction_;
    std::int32_t sample_method_ = 1;
    bool collect_intensity_ = false;
    std::int32_t multi_exposure_selection_index_ = 0;
    std::int32_t scan_strategy_ = 1;
    std::array<double, 8> factory_measuring_area_{};
    std::array<double, 6> coordinate_params_{};
    std::array<double, 10> camera_params_{};
    std::uint32_t max_image_width_;
    std::uint32_t max_image_height_;
    std::array<double, 6> alignment_params_{};
    std::int32_t distortion_method_;
    // Inverse camera matrix (9) and distortion coefficients (3) in the
    // FPGA's fixed point.
    std::array<std::int32_t, 12> camera_fixed_point_{};
    // Last CalFpgaAccParam results: x begin, resolution, point count, z up, z down.
    std::array<std::int32_t, 5> fpga_sampling_{};

    // Working lists, reused from frame to frame.
    std::vector<LightPointFPGA> frame_points_;
    std::vector<std::pair<std::uint32_t, std::vector<LightPoint>>> exposure_lines_;
    std::pair<std::uint32_t, std::vector<LightPoint>> merged_line_;
    std::vector<std::uint32_t> merged_indexes_;
    ImgLightPointList image_points_;
    std::unique_ptr<DirectLineSampler> direct_sampler_;
};

}  // namespace Quorvane::scan

extern template class Quorvane::utility::Module<Quorvane::scan::ReConstructionLightLineManager>;
