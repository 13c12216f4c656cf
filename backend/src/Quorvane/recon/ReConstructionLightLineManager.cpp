/*
 * Turns light-line data into height profiles by driving one reconstruction object that is built at
 * start-up from a parameter file. Frames arrive as images, laser points, point lists or
 * multi-exposure packets, and each form takes its own route through that object into a profile.
 * Until start-up has built it, and again after shutdown, the frame and calibration calls return 0
 * or false. The manager keeps the stored alignment apart from the one the reconstruction applies,
 * and Realign brings the two and the measuring area together. Points and exposure lines go through
 * member buffers that are reused from frame to frame without a lock here, so frame calls on one
 * instance must not overlap.
 */
#include "Quorvane/recon/ReConstructionLightLineManager.h"

#include "Quorvane/core/EventManager.h"
#include "Quorvane/recon/AutoStaticCalibration.h"
#include "Quorvane/recon/DirectLineSampler.h"
#include "Quorvane/recon/FixedPoint.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/Logger.h"

#include <opencv2/core.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

// Compiles the module base's members for this class here. It stands outside Quorvane::scan because
// an explicit instantiation must be placed in a namespace that encloses its template.
template class Quorvane::utility::Module<Quorvane::scan::ReConstructionLightLineManager>;

namespace Quorvane::scan {
namespace {

// The leading decimal numbers of one line; parsing stops at the first token
// that is not a finite number.
std::vector<double> LeadingNumbers(const std::string& line) {
    std::vector<double> numbers;
    std::istringstream tokens(line);
    for (std::string token; tokens >> token;) {
        // strtod reports overflow only through errno and does not clear it on success, so errno is
        // reset for each token. The end pointer must reach the token's end, which turns away text
        // such as "3mm". A line "1.5 2 abc 4" gives {1.5, 2}: what follows the bad token is
        // dropped, never shifted forward.
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
            break;
        }
        numbers.push_back(value);
    }
    return numbers;
}

// Elements without a matching number keep the value they had, so a short line leaves the rest of
// the array alone. The limit can hold back trailing slots that the array has but the caller does
// not want filled.
template <std::size_t N>
void CopyLeading(const std::vector<double>& numbers, std::array<double, N>& target, std::size_t limit = N) {
    for (std::size_t i = 0; i < numbers.size() && i < limit && i < N; ++i) {
        target[i] = numbers[i];
    }
}

// The whole image coordinate a point is stored with (16 bits, taken as the
// low bits of the whole number, as the processor's own conversion gives
// them); a value out of range is bounded before it is converted.
std::uint16_t StoredImageIndex(float value) {
    // NaN fails both comparisons and becomes 0, as does 70000. A value of -1 passes and is stored
    // as 65535, its low 16 bits.
    const float bounded = (value < 65535.0f && value > -65536.0f) ? value : 0.0f;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(bounded) & 0xFFFF);
}

}  // namespace

// Only stores the sizes and the distortion method; the parameter file is not read until OnStartUp,
// so a new instance cannot make a profile yet.
ReConstructionLightLineManager::ReConstructionLightLineManager(std::uint32_t maxWidth, std::uint32_t maxHeight,
                                                               std::int32_t distortionMethod)
    : max_image_width_(maxWidth),
      max_image_height_(maxHeight),
      distortion_method_(distortionMethod),
      direct_sampler_(std::make_unique<DirectLineSampler>()) {}

// Defined here, where DirectLineSampler is a complete type, because destroying the unique_ptr that
// owns it needs the full definition.
ReConstructionLightLineManager::~ReConstructionLightLineManager() = default;

std::string ReConstructionLightLineManager::ParameterFilePath() {
    return utility::filesystem::GetWorkingDirectory() + "/Data/Vek/exparam.txt";
}

// Builds a whole reconstruction in a local pointer and stores it in the member only near the end,
// once the camera model, the laser-plane coordinates and the line detector are in place.
void ReConstructionLightLineManager::OnStartUp() {
    const std::string path = ParameterFilePath();
    std::ifstream file(path);
    if (!file.is_open()) {
        utility::LogError("the reconstruction parameter file {} cannot be read; no profile can be reconstructed",
                          path);
    }
    std::array<std::vector<double>, 3> lines;
    std::string text;
    // The lines are, in order, the pose, the camera and the measuring area. A missing line leaves
    // its list empty, which the size check below catches.
    for (auto& line : lines) {
        if (!std::getline(file, text)) {
            break;
        }
        line = LeadingNumbers(text);
    }
    // Zero parameters would turn every profile into garbage: refuse short lines.
    const std::size_t cameraCount = distortion_method_ == 2 ? 6 : 9;
    if (lines[0].size() < 6 || lines[1].size() < cameraCount || lines[2].size() < 8) {
        utility::LogError(
            "the reconstruction parameter file {} is malformed: it needs 6 pose numbers, {} camera numbers and 8 "
            "measuring-area numbers, and has {}, {} and {}",
            path, cameraCount, lines[0].size(), lines[1].size(), lines[2].size());
    }
    double factor = 1.0;
    CopyLeading(lines[0], coordinate_params_);
    // An optional seventh number on the pose line is the height factor; without it the factor
    // stays 1.
    if (lines[0].size() > 6) {
        factor = lines[0][6];
    }
    // Distortion methods 1 and 4 take a tenth camera number. For the others a tenth number in the
    // file is ignored, even if it is there.
    const std::size_t cameraLimit = distortion_method_ == 1 || distortion_method_ == 4 ? 10 : 9;
    CopyLeading(lines[1], camera_params_, cameraLimit);
    CopyLeading(lines[2], factory_measuring_area_);
    const auto& area = factory_measuring_area_;
    // The area is four corners as x, y pairs: corner 1 must lie beyond corner 0 in x, and corner 2
    // beyond corner 0 in y.
    if (!(area[2] > area[0]) || !(area[5] > area[1]) || !(factor != 0.0)) {
        utility::LogError("the reconstruction parameter file {} gives an empty measuring area or a zero height "
                          "factor",
                          path);
    }

    auto reconstruction = std::make_shared<ReconstructionImgLightLine>(static_cast<std::int32_t>(max_image_width_),
                                                                       static_cast<std::int32_t>(max_image_height_));
    auto model = std::make_shared<TitlCameraParamater>();
    // The Mat is only a view of camera_params_ and copies nothing, so the member array has to stay
    // in place while the model reads it.
    if (!model->setparameter(cv::Mat(1, 10, CV_64F, camera_params_.data()), distortion_method_)) {
        utility::LogError("the camera model of {} (distortion method {}) cannot be built", path,
                          distortion_method_);
    }
    reconstruction->camera_model_ = model;

    const std::array<float, 9>& inverse = model->InverseMatrix();
    for (int i = 0; i < 9; ++i) {
        // The matrix is stored row by row, so indexes 2, 5 and 8 form the third column. They are
        // converted with 2^21, the other six with 2^32, and whoever reads the numbers must apply
        // the same split.
        const bool thirdColumn = i % 3 == 2;
        camera_fixed_point_[i] = FixedPoint(inverse[i], thirdColumn ? 2097152.0 : 4294967296.0,
                                            thirdColumn ? 4194304 : 8388608);
    }
    // The three distortion terms follow the nine matrix entries in slots 9 to 11. GetFpgaParam
    // relies on this order when it sends them on.
    camera_fixed_point_[9] = FixedPoint(model->k, 262144.0, 262144);
    camera_fixed_point_[10] = FixedPoint(model->k1, 262144.0, 262144);
    camera_fixed_point_[11] = FixedPoint(model->k2, 262144.0, 262144);

    for (int i = 0; i < 4; ++i) {
        reconstruction->factory_measuring_area_[i] = {area[2 * i], area[2 * i + 1]};
    }
    // The order here is two x limits, then two y limits, unlike the x, y pairs of the corners
    // above.
    reconstruction->measuring_area_ = {area[0], area[2], area[1], area[7]};

    // The pose line holds the translation in its first three numbers and the rotation vector in
    // the last three.
    const cv::Mat translation = (cv::Mat_<double>(3, 1) << coordinate_params_[0], coordinate_params_[1],
                                 coordinate_params_[2]);
    const cv::Mat rotation = RotationTrans(
        cv::Mat(cv::Matx31d(coordinate_params_[3], coordinate_params_[4], coordinate_params_[5])));
    // The order of the tests matters: the event manager's instance is touched only once it is
    // known to be started and not destroyed. The flag is read this once, so a later change takes
    // effect at the next start-up.
    const bool extendedBound =
        event::EventManager::IsStartedUp() && !event::EventManager::IsDestroyed() &&
        event::EventManager::Instance().external_bound.load();
    const bool built = extendedBound ? reconstruction->SetCoordinateSystem2(rotation, translation, factor)
                                     : reconstruction->SetCoordinateSystem(rotation, translation, factor);
    if (!built) {
        utility::LogError("the camera pose of {} gives no laser-plane coordinate system", path);
    }
    reconstruction->detect_light_line_ = std::make_shared<DetectLightLine>();
    // The member must be set before Realign, which gives up at once without a reconstruction. An
    // alignment stored before start-up is applied at that point.
    reconstruction_ = reconstruction;
    current_image_width_ = max_image_width_;
    current_image_height_ = max_image_height_;
    // The tables are ready before the first frame.
    Realign(alignment_params_);
    spdlog::info("reconstruction parameters read from {}", path);
}

// Dropping the reconstruction is what makes later calls refuse their work. The stored alignment
// and scan settings stay in the manager, while the detector limits, region and down-sampling flag
// go with the object.
void ReConstructionLightLineManager::OnShutDown() { reconstruction_.reset(); }

// Applies an alignment without storing it. The array holds shifts first and angles last, but the
// calibration takes the angles first: {1, 2, 3, 10, 20, 30} is passed as 10, 20, 30, 1, 2, 3. On
// failure the measuring area falls back to the factory one and the y extent to 0, so neither keeps
// values of an earlier alignment.
bool ReConstructionLightLineManager::Realign(const std::array<double, 6>& p) {
    if (!reconstruction_) {
        return false;
    }
    const bool ok = reconstruction_->SetStaticCalibration(p[3], p[4], p[5], p[0], p[1], p[2]);
    if (ok) {
        CopyMeasuringArea();
        alignment_y_extent_ = reconstruction_->alignment_y_extent_;
    } else {
        current_measuring_area_ = factory_measuring_area_;
        alignment_y_extent_ = 0.0;
    }
    return ok;
}

// Flattens the four aligned corners into x, y pairs, so corner 3 lands in slots 6 and 7. The
// caller must have checked that a reconstruction exists.
void ReConstructionLightLineManager::CopyMeasuringArea() {
    const auto& corners = reconstruction_->aligned_measuring_area_;
    for (int i = 0; i < 4; ++i) {
        current_measuring_area_[2 * i] = corners[i].first;
        current_measuring_area_[2 * i + 1] = corners[i].second;
    }
}

std::int32_t ReConstructionLightLineManager::Vek(const cv::Mat&, const ProfilePtr&) {
    return reconstruction_ ? 1 : 0;
}

std::int32_t ReConstructionLightLineManager::Vek(const std::vector<std::shared_ptr<cv::Mat>>& images,
                                                 const ProfilePtr& profile) {
    if (!reconstruction_) {
        return 0;
    }
    return reconstruction_->GenProfile(images, profile, scan_solution_, sample_method_, scan_strategy_) ? 1 : 0;
}

std::int32_t ReConstructionLightLineManager::Vek(const std::vector<LightPointFPGA>& points,
                                                 const ProfilePtr& profile) {
    if (!reconstruction_) {
        return 0;
    }
    ReconstructionImgLightLine& r = *reconstruction_;
    // A pointer selects the source, so a frame that needs neither selection nor reversal is
    // sampled straight from the caller's points without a copy.
    const std::vector<LightPointFPGA>* chosen = &points;
    if (scan_strategy_ == 3 || scan_strategy_ == 8) {
        // Strategies 3 and 8 choose among the candidate points, and their result has one slot for
        // each image column.
        frame_points_.resize(current_image_width_);
        if (scan_strategy_ == 3) {
            r.LightLineStrategyFPGA(points, frame_points_, current_image_width_, scan_strategy_);
        } else {
            r.AdvanceContinuityLightLineStrategyFPGA(points, frame_points_, current_image_width_, scan_strategy_);
        }
        chosen = &frame_points_;
    }
    if (r.NeedsReversedOrder()) {
        // The caller's points are const, so they are copied before being reversed. If a strategy
        // has already filled the buffer, copying again would overwrite its selection.
        if (chosen != &frame_points_) {
            frame_points_ = points;
        }
        std::reverse(frame_points_.begin(), frame_points_.end());
        chosen = &frame_points_;
    }
    return r.SampleLightLineNoEncode(*chosen, profile, current_image_width_, scan_solution_, sample_method_,
                                     collect_intensity_);
}

std::int32_t ReConstructionLightLineManager::Vek(const ImgLightPointList& points, const ProfilePtr& profile) {
    if (!reconstruction_ || !profile) {
        return 0;
    }
    // The direct sampler goes first. Any result other than kNotServed is final, including 0 for no
    // profile; only kNotServed sends the points down the longer road.
    const std::int32_t made =
        direct_sampler_->Sample(*reconstruction_, points, *profile, scan_solution_, sample_method_,
                                scan_strategy_, collect_intensity_, current_image_width_);
    if (made != DirectLineSampler::kNotServed) {
        return made;
    }
    const std::int32_t done = VekViaPointList(points, profile);
    // The longer road leaves the 16-bit form unmade, so it is encoded here, and only when a
    // profile was produced.
    if (done != 0) {
        profile->EncodeData16();
    }
    return done;
}

// Converts each image point to laser-plane coordinates through the grid of affine cells, then
// hands the list to the profile generator. The profile is cleared first, so a frame without usable
// points leaves nothing of the previous one.
std::int32_t ReConstructionLightLineManager::VekViaPointList(const ImgLightPointList& points,
                                                             const ProfilePtr& profile) {
    if (!reconstruction_ || !profile) {
        return 0;
    }
    ReconstructionImgLightLine& r = *reconstruction_;
    profile->Clear();
    // Every slot is reset, not just resized: a point off the grid is later skipped without being
    // written and must read as empty, not as a point of the last frame.
    frame_points_.assign(points.size(), LightPointFPGA{});
    std::size_t next = 0;
    const float roiLeft = static_cast<float>(r.roi_left_), roiTop = static_cast<float>(r.roi_top_);
    // A grid without all its cells refuses every point.
    const std::size_t gridColumns = static_cast<std::size_t>(std::max(r.affine_columns_, 0));
    // A row count of 0 makes the range test below fail for each point. A grid of 100 columns by 50
    // rows needs 5000 cells; with 4999 no cell is read at all, which keeps the index inside the
    // array.
    const std::size_t gridRows =
        r.affine_grid_.size() >= gridColumns * static_cast<std::size_t>(std::max(r.affine_rows_, 0))
            ? static_cast<std::size_t>(std::max(r.affine_rows_, 0))
            : 0;
    // Straight from the list's arrays: the fields this road reads, no more.
    const float* const columns = points.columns();
    const float* const rows = points.rows();
    const std::uint8_t* const brightness = points.brightness();
    const bool choose = scan_strategy_ == 3 || scan_strategy_ == 8;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A value of 1e9 in either coordinate marks an entry without a point. It is skipped before
        // a slot is taken, so the points after it move up.
        if (columns[i] == 1e9f || rows[i] == 1e9f) {
            continue;
        }
        LightPointFPGA& out = frame_points_[next++];
        float column = columns[i], row = rows[i];
        // The region offset is added before doubling, so the order of the two steps matters. With
        // a region starting at column 100 and down-sampling on, column 10 becomes (10 + 100) * 2 =
        // 220 on the full-size grid.
        if (r.roi_active_) {
            column += roiLeft, row += roiTop;
        }
        if (r.down_sample_) {
            column *= 2.0f, row *= 2.0f;
        }
        // Off the cell grid (or not a number): bounded before it is converted.
        if (!(column >= 0.0f) || !(row >= 0.0f) || !(column < static_cast<float>(gridColumns * 16)) ||
            !(row < static_cast<float>(gridRows * 16))) {
            // The slot was taken above but not written, so giving it back is enough to drop the
            // point; the next point reuses it.
            next -= choose ? 1 : 0;
            continue;
        }
        // A cell covers 16 by 16 pixels. Column 40 and row 20 fall in cell column 2 and cell row
        // 1; with 100 grid columns that is index 1 * 100 + 2 = 102.
        const std::size_t cellRow = static_cast<std::size_t>(row) / 16, cellColumn = static_cast<std::size_t>(column) / 16;
        const ReconstructionImgLightLine::AffineCell& c = r.affine_grid_[cellRow * gridColumns + cellColumn];
        // Each cell holds two rows of three coefficients, the first for x and the second for z,
        // with the constant term last.
        out.x = c[0] * column + c[1] * row + c[2];
        out.z = c[3] * column + c[4] * row + c[5];
        out.brightness = brightness[i];
        // The stored image position is in the generator's pixels, not the grid's. Down-sampling
        // only halves again, so 220 becomes 110 with the region offset still in it; without
        // down-sampling the offset is taken off and column 10 is stored as 10.
        float imageColumn = column, imageRow = row;
        if (r.down_sample_) {
            imageColumn = column / 2.0f, imageRow = row / 2.0f;
        } else if (r.roi_active_) {
            imageColumn = column - roiLeft, imageRow = row - roiTop;
        }
        out.column = StoredImageIndex(imageColumn);
        out.row = StoredImageIndex(imageRow);
    }
    // The entries with no point are left out; a point off the grid stays as
    // an empty point that breaks the line, except where points are chosen
    // by continuity: there it would stand as a candidate in column 0, row 0.
    frame_points_.resize(next);
    return r.GenProfileStrategyFPGA(frame_points_, profile, current_image_width_, scan_solution_, sample_method_,
                                    scan_strategy_, collect_intensity_);
}

// Rebuilds each exposure as its own line, merges the lines into one, and samples the profile from
// that. The merge also fills merged_indexes_, which the sampler needs, so the three steps cannot
// change places.
std::int32_t ReConstructionLightLineManager::Vek(const std::vector<FpgaLinePointPacket>& exposures,
                                                 const ProfilePtr& profile) {
    if (!reconstruction_) {
        return 0;
    }
    ReconstructionImgLightLine& r = *reconstruction_;
    exposure_lines_.resize(exposures.size());
    for (std::size_t i = 0; i < exposures.size(); ++i) {
        // The line buffers survive between frames, so the count is zeroed and the points are
        // blanked to keep the last frame out of this one.
        exposure_lines_[i].first = 0;
        exposure_lines_[i].second.assign(current_image_width_, LightPoint{});
        r.ReconstructionLightLineStrategyFPGANoEncode(std::get<3>(exposures[i]), exposure_lines_[i],
                                                      current_image_width_, scan_strategy_);
    }
    r.MergeExposuresNoEncode(exposure_lines_, merged_line_, merged_indexes_, current_image_width_, scan_strategy_,
                             collect_intensity_, multi_exposure_selection_index_);
    r.SampleLightLineNoEncode(merged_line_, profile, merged_indexes_, current_image_width_, scan_solution_,
                              sample_method_, collect_intensity_);
    return 1;
}

std::int32_t ReConstructionLightLineManager::ProfileCalibration(const cv::Mat& image, const ProfilePtr& profile) {
    if (!reconstruction_) {
        return 0;
    }
    // The alignment the reconstruction applies now (shifts first, as the stored parameters).
    ReconstructionImgLightLine& r = *reconstruction_;
    // Must be read before the next call, which overwrites these values with zeros. The order
    // matches alignment_params_, so the array can be stored there directly at the end.
    const std::array<double, 6> remembered{r.shift_x_, r.shift_y_, r.shift_z_, r.angle_x_, r.angle_y_, r.angle_z_};
    // The profile is taken with no alignment applied, so it shows the line as the bare camera pose
    // gives it.
    if (!r.SetStaticCalibration(0.0, 0.0, 0.0, 0.0, 0.0, 0.0)) {
        return 0;
    }
    bool extracted = false;
    if (ScanImage(image)) {
        frame_points_.clear();
        // The width comes from the calibration image itself, which need not be as wide as the
        // current frames. The fixed arguments further on select sample method 1, strategy 0 and no
        // intensity, whatever the scan settings say.
        const std::uint32_t columns = static_cast<std::uint32_t>(image.cols);
        reconstruction_->ReconstructionLightLine6(image_points_, frame_points_, columns, 0);
        extracted = reconstruction_->GenProfileStrategyFPGA(frame_points_, profile, columns, scan_solution_, 1, 0,
                                                            false) != 0;
    }
    if (!extracted) {
        return 0;
    }
    // On success the remembered alignment is stored and applied again, which also refreshes the
    // measuring area. A return of 0 from the check above comes before this, with the stored
    // parameters unchanged.
    alignment_params_ = remembered;
    return Realign(alignment_params_) ? 1 : 0;
}

std::int32_t ReConstructionLightLineManager::ProfileCalibration(const std::vector<LightPointFPGA>&,
                                                                const ProfilePtr&) {
    ClearAlignmentParams();
    return RefreshAlignmentParams() ? 1 : 0;
}

std::int32_t ReConstructionLightLineManager::ProfileCalibration(const std::vector<FpgaLinePointPacket>&,
                                                                const ProfilePtr&) {
    ClearAlignmentParams();
    return RefreshAlignmentParams() ? 1 : 0;
}

bool ReConstructionLightLineManager::ScanImage(const cv::Mat& image) {
    // Cleared before the size check, so an empty image leaves no points of an earlier one behind.
    image_points_.clear();
    if (image.rows == 0 || image.cols == 0) {
        std::cout << "No Input Img!" << std::endl;
        return false;
    }
    ReconstructionImgLightLine::ScanImageColumns(image, *reconstruction_->detect_light_line_, image_points_);
    return true;
}

bool ReConstructionLightLineManager::CalAutoStaticCalibration(const cv::Mat& image, double& yAngle,
                                                              double& xShift, double& zShift) {
    if (!reconstruction_) {
        return false;
    }
    // Any alignment still applied would shift and turn the points, so it is zeroed and the angle
    // and shifts are found relative to the camera pose alone.
    reconstruction_->SetStaticCalibration(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // An empty image goes on with no points, which the calibration refuses.
    ScanImage(image);
    const bool made = AutoStaticCalibration::SetAutoStaticCalibration(
        *reconstruction_, image_points_, current_image_width_, scan_solution_, yAngle, xShift, zShift);
    // The measuring area is copied only on success. The angle and shifts go back to the caller and
    // are not put into alignment_params_; SetAlignmentParms does that.
    if (made) {
        CopyMeasuringArea();
    }
    return made;
}

bool ReConstructionLightLineManager::CalAutoStaticCalibration(const std::vector<FpgaLinePointPacket>& frames,
                                                              std::uint32_t count, double& yAngle,
                                                              double& xShift, double& zShift) {
    if (!reconstruction_) {
        return false;
    }
    const bool made = AutoStaticCalibration::SetAutoStaticCalibration(*reconstruction_, frames, count,
                                                                      scan_solution_, yAngle, xShift, zShift);
    if (made) {
        CopyMeasuringArea();
    }
    return made;
}

bool ReConstructionLightLineManager::CalAutoStaticCalibration(const std::vector<LightPointFPGA>&, double&,
                                                              double&, double&) {
    return false;
}

void ReConstructionLightLineManager::CalFpgaAccParam(ProfileData* profile, bool* ok, std::int32_t* xBegin,
                                                     std::int32_t* resolution, std::int32_t* pointCount,
                                                     std::int32_t* zUp, std::int32_t* zDown) {
    // Stands in when the caller passes no profile, so the computation has somewhere to write and
    // its result is dropped on return.
    ProfileData fresh;
    ProfileData* target = profile != nullptr ? profile : &fresh;
    std::int32_t values[5] = {0, 0, 0, 0, 0};  // x begin, resolution, point count, z up, z down
    // The call takes the two z limits before the point count, while the array keeps the count
    // third, which is why the indexes run 0, 1, 3, 4, 2. Without a reconstruction the zeros remain
    // and are still recorded and handed out.
    const bool done = reconstruction_ &&
                      reconstruction_->AccFPGAParam(target, values[0], values[1], values[3], values[4], values[2],
                                                    current_image_width_, scan_solution_, scan_strategy_,
                                                    sample_method_, collect_intensity_);
    for (int i = 0; i < 5; ++i) {
        fpga_sampling_[i] = values[i];
    }
    if (ok != nullptr) *ok = done;
    if (xBegin != nullptr) *xBegin = values[0];
    if (resolution != nullptr) *resolution = values[1];
    if (pointCount != nullptr) *pointCount = values[2];
    if (zUp != nullptr) *zUp = values[3];
    if (zDown != nullptr) *zDown = values[4];
}

// Collects the numbers the hardware needs. The sampling values are those of the last
// CalFpgaAccParam call, so that has to run first after a settings change.
ReConstructionLightLineManager::FpgaParam ReConstructionLightLineManager::GetFpgaParam() const {
    FpgaParam param;
    param.x_begin = fpga_sampling_[0];
    param.resolution = fpga_sampling_[1];
    param.point_count = fpga_sampling_[2];
    param.z_up_limit = fpga_sampling_[3];
    param.z_down_limit = fpga_sampling_[4];
    for (int i = 0; i < 9; ++i) {
        param.strip_rebuild_values[i] = camera_fixed_point_[i];
    }
    // The distortion terms go behind the plane matrix, slots 9 to 11 moving to 18 to 20. Slots 9
    // to 17 are filled further down and keep their defaults when there is no reconstruction.
    for (int i = 9; i < 12; ++i) {
        param.strip_rebuild_values[9 + i] = camera_fixed_point_[i];
    }
    if (!reconstruction_) {
        return param;
    }
    const ReconstructionImgLightLine& r = *reconstruction_;
    // Drops the fraction, so -12.7 becomes -12. NaN and values too large for 32 bits give 0, since
    // converting them directly would be undefined behaviour.
    const auto whole = [](double value) {
        return std::fabs(value) < 2147483647.0 ? static_cast<std::int32_t>(value) : 0;
    };
    param.roi_left = r.roi_active_ ? whole(r.roi_left_) : 0;
    param.roi_top = r.roi_active_ ? whole(r.roi_top_) : 0;
    param.x_resolution = r.x_resolution_;
    param.z_resolution = r.z_resolution_;
    param.x_code_scale = whole(r.x_code_scale_);
    param.z_code_scale = whole(r.z_code_scale_);
    for (int i = 0; i < 9; ++i) {
        param.strip_rebuild_values[9 + i] = r.aligned_plane_matrix_fixed_[i];
    }
    return param;
}

// Before start-up only the sizes are stored, and OnStartUp builds its tables from them.
void ReConstructionLightLineManager::SetInitImageSize(std::uint32_t width, std::uint32_t height) {
    max_image_width_ = width;
    max_image_height_ = height;
    if (!reconstruction_) {
        return;
    }
    reconstruction_->ResizeTables(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // The tables of the new size are filled at once, not at the next alignment.
    Realign(alignment_params_);
}

bool ReConstructionLightLineManager::SetROI(bool enable, const Rectangle& roi) {
    if (!reconstruction_) {
        return false;
    }
    // Switching off clears the flags but not the rectangle, so GetImageROIValues still returns the
    // last one, marked inactive.
    if (!enable) {
        reconstruction_->roi_active_ = false;
        reconstruction_->roi_requested_ = false;
        return true;
    }
    return reconstruction_->SetRoi({true, roi}, static_cast<std::int32_t>(max_image_width_),
                                   static_cast<std::int32_t>(max_image_height_));
}

std::pair<bool, ReConstructionLightLineManager::Rectangle> ReConstructionLightLineManager::GetImageROIValues(
    bool mirrorX, bool mirrorY) const {
    if (!reconstruction_) {
        return {false, {0.0, 0.0, 0.0, 0.0}};
    }
    const ReconstructionImgLightLine& r = *reconstruction_;
    double left = r.roi_left_, top = r.roi_top_;
    const double width = r.roi_width_, height = r.roi_height_;
    // Mirroring measures the region from the opposite edge: on an image 2064 wide, a region at 100
    // with width 500 moves to 2064 - (500 + 100) = 1464.
    if (mirrorX) {
        left = max_image_width_ - (width + left);
    }
    if (mirrorY) {
        top = max_image_height_ - (height + top);
    }
    // This check only prints a message, for this one image size, and uses the mirrored position.
    // The region is returned as it is.
    if (max_image_width_ == 2064 && max_image_height_ == 1544 &&
        (left < 8 || top < 4 || left + width > 2056 || top + height > 1540)) {
        std::cout << "this cmos max img size is " << max_image_width_ << " * " << max_image_height_
                  << ", recommended img range is (left, top, right, bottom)(8, 4, 2056, 1540)" << std::endl;
        std::cout << "cur calculated roi value error (left top right bottom):  " << left << '\t' << top << '\t'
                  << left + width << '\t' << top + height << std::endl;
    }
    return {r.roi_active_, {left, top, width, height}};
}

bool ReConstructionLightLineManager::SetAlignmentParms(const std::array<double, 6>& parameters) {
    // Stored before it is applied, so the parameters are kept even when Realign fails or start-up
    // has not happened yet.
    alignment_params_ = parameters;
    return Realign(alignment_params_);
}

bool ReConstructionLightLineManager::RefreshAlignmentParams() { return Realign(alignment_params_); }

// Applies zeros but leaves alignment_params_ as it is, so RefreshAlignmentParams can bring the
// stored alignment back.
bool ReConstructionLightLineManager::ClearAlignmentParams() { return Realign({}); }

bool ReConstructionLightLineManager::SetReversed(bool reversed) {
    if (!reconstruction_) {
        return false;
    }
    // The calibration call that follows applies zero alignment, while alignment_params_ keeps its
    // values; RefreshAlignmentParams puts them into effect together with the new direction.
    reconstruction_->reversed_ = reversed;
    // Only what the reconstruction applies changes; the manager's area follows the next re-alignment.
    return reconstruction_->SetStaticCalibration(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// The flag lives in the reconstruction, so a call before start-up has no effect and the setting
// has to be made again after a restart.
void ReConstructionLightLineManager::SetDownSample() {
    if (reconstruction_) {
        reconstruction_->down_sample_ = true;
    }
}

void ReConstructionLightLineManager::ClearDownSample() {
    if (reconstruction_) {
        reconstruction_->down_sample_ = false;
    }
}

// The two detector limits are set whether or not the feature is enabled, and only when a
// reconstruction exists. The strategy is kept in the manager in either case: enable 0 with
// strategy 3 stores 0.
void ReConstructionLightLineManager::SetAdvanceMaterialSetting(std::int32_t enable, std::int32_t contrast,
                                                               std::int32_t width, std::int32_t strategy) {
    if (reconstruction_) {
        reconstruction_->detect_light_line_->contrast_threshold = contrast;
        reconstruction_->detect_light_line_->max_peak_width = width;
    }
    scan_strategy_ = enable > 0 ? strategy : 0;
}

std::tuple<std::int32_t, std::int32_t, std::int32_t> ReConstructionLightLineManager::GetAdvanceMaterialSetting()
    const {
    if (!reconstruction_) {
        return {0, 0, scan_strategy_};
    }
    return {reconstruction_->detect_light_line_->contrast_threshold,
            reconstruction_->detect_light_line_->max_peak_width, scan_strategy_};
}

}  // namespace Quorvane::scan
