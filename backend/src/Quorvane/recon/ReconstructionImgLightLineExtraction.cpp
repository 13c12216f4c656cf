// Line points from images and camera line centres: the column scan, the
// choice of one point per column and the conversion into plane coordinates.

#include "Quorvane/recon/FixedPoint.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Quorvane::scan {
namespace {

// An entry counts as empty when either coordinate equals the marker 1e9. The exact comparison
// works because the marker is assigned, never computed, and a float holds 1e9 without rounding.
bool IsEmpty(const ImgLightPoint& p) { return p.x == 1e9f || p.y == 1e9f; }

// The entries of source that carry a point, one after the other into out
// (sized to `size`, as many as fit), each by convert(entry, point).
template <class Source, class Convert>
void ConvertKept(const Source& source, std::size_t size, std::vector<LightPointFPGA>& out, Convert convert) {
    // Resizing keeps elements that are already there, and a converter may leave its slot
    // untouched. The callers here therefore pass a cleared vector, so that an untouched slot holds
    // a default point and not one of the previous frame.
    out.resize(size);
    std::size_t next = 0;
    for (const ImgLightPoint& entry : source) {
        if (IsEmpty(entry) || next >= out.size()) {
            continue;
        }
        convert(entry, out[next++]);
    }
}

}  // namespace

// Points are appended, so the caller clears the list first. Each column is scanned with a sliding
// mean of eight rows: a steep rise opens a peak, rows above its base level are accumulated, and
// the first row back at or below that level closes it. Columns are visited in ascending order, so
// the points come out sorted by x.
void ReconstructionImgLightLine::ScanImageColumns(const cv::Mat& image, const DetectLightLine& thresholds,
                                                  ImgLightPointList& points) {
    const int rows = image.rows, columns = image.cols;
    // The window spans eight rows, so a lower image has no position for it; the pixel access below
    // also relies on one byte per pixel. Other input adds no points.
    if (rows <= 7 || image.type() != CV_8UC1) {
        return;
    }
    const int t0 = thresholds.contrast_threshold;
    const float maxWidth = static_cast<float>(thresholds.max_peak_width);
    // Walking a column down the row-major image would miss the cache at every
    // row: the columns are walked as the rows of a transposed copy.
    thread_local cv::Mat transposed;
    // The buffer is thread-local, so its memory is reused from image to image and threads scanning
    // at the same time do not share it.
    cv::transpose(image, transposed);
    for (int c = 0; c < columns; ++c) {
        const unsigned char* p = transposed.ptr<unsigned char>(c);
        auto pixel = [p](int row) { return static_cast<int>(p[row]); };
        // The threshold doubles as the peak state: it equals t0 outside a peak and is larger
        // inside one, because opening sets it to a rise that has just exceeded it. With t0 = 10, a
        // step from 5 to 40 sets it to 35, and `open` is true from the next row on.
        int threshold = t0;
        float level = 10.0f, sum = 0.0f, moment = 0.0f, n = 0.0f;
        int start = 0;
        // The sum of the eight rows k - 4 .. k + 3.
        const auto windowAt = [&pixel](int k) {
            int sum = 0;
            for (int i = k - 4; i <= k + 3; ++i) {
                sum += pixel(i);
            }
            return sum;
        };
        int window = windowAt(4);
        bool windowCurrent = true;
        // The bounds keep k - 4 and k + 3 inside the column: the first window covers rows 0 to 7,
        // the last one ends at row rows - 1.
        for (int k = 4; k <= rows - 4; ++k) {
            if (!windowCurrent) {
                // Sliding by one row adds the entering pixel and removes the leaving one. This
                // holds only if the window belonged to k - 1, so it is skipped for the first row
                // and after a jump, where the sum was computed afresh.
                window += pixel(k + 3) - pixel(k - 5);
            }
            windowCurrent = false;
            const bool open = threshold > t0;
            // Outside a peak a row can only open one when its lower neighbour
            // is brighter than the threshold (the rise adds a non-negative
            // pixel to it): the dark rows between lines are passed over.
            if (!open && t0 >= 0 && pixel(k + 3) <= t0) {
                int next = k + 1;
                while (next <= rows - 4 && pixel(next + 3) <= t0) {
                    ++next;
                }
                if (next > rows - 4) {
                    break;
                }
                window = windowAt(next);
                windowCurrent = true;
                // The loop's increment brings k to `next`, the row for which the window was just
                // summed.
                k = next - 1;
                continue;
            }
            const int vi = window / 8;
            const float v = static_cast<float>(vi);
            const bool rises = pixel(k + 3) > threshold + pixel(k - 4);
            // An open peak restarts here when a still steeper rise follows, so the start moves to
            // the steepest edge. From a base level of 180 on there are no restarts, and rising
            // rows are accumulated instead.
            if (rises && v > level && level < 180.0f) {
                start = k;
                threshold = pixel(k + 3) - pixel(k - 4);
                // One grey level below the opening mean, so the opening row itself weighs 1. Every
                // accumulated row lies above the level, which keeps the divisor of the centroid at
                // 1 or more.
                level = v - 1.0f;
                sum = v;
                moment = 0.0f;
                n = 1.0f;
                continue;
            }
            if (v > level && ((rises && level >= 180.0f) || open)) {
                sum += v;
                moment += static_cast<float>(k - start) * (v - level);
                n += 1.0f;
                continue;
            }
            if (!open) {
                continue;
            }
            // Peaks of maxWidth rows or more are dropped: with the default 128, a width of 127
            // still gives a point.
            if (n < maxWidth) {
                ImgLightPoint point;
                point.x = static_cast<float>(c);
                // Centroid of the means above the base level. Means 20, 30, 25 from row 100 on
                // give level 19, moment 1 * 11 + 2 * 6 = 23 and divisor 75 - 57 = 18, hence row
                // 101.28; brightness is 75 / 3 = 25.
                point.y = static_cast<float>(start) + moment / (sum - level * n);
                point.brightness = static_cast<std::uint8_t>(std::min(255.0f, sum / n));
                point.width = static_cast<std::uint8_t>(std::min(255.0f, n));
                points.push_back(point);
            }
            threshold = t0, level = 10.0f, sum = 0.0f, moment = 0.0f, n = 0.0f, start = 0;
        }
    }
}

// The ROI offset is added before the doubling, so it counts in down-sampled pixels when both
// apply: x = 100 with an offset of 40 becomes 140, then 280.
void ReconstructionImgLightLine::SensorPixel(float x, float y, float& column, float& row) const {
    column = x, row = y;
    if (roi_active_) {
        column += static_cast<float>(roi_left_);
        row += static_cast<float>(roi_top_);
    }
    if (down_sample_) {
        column *= 2.0f, row *= 2.0f;
    }
}

std::uint16_t ReconstructionImgLightLine::StoredCoordinate(float sensor, double roiOffset) const {
    float value = sensor;
    if (down_sample_) {
        value = sensor / 2.0f;
    } else if (roi_active_) {
        value = sensor - static_cast<float>(roiOffset);
    }
    // The fraction is cut off. NaN, negative values and values that do not fit into 16 bits become
    // 0, since casting them would be undefined.
    return value > 0.0f && value < 65535.0f ? static_cast<std::uint16_t>(value) : 0;
}

// Fills column_buffer_ with at most one point per column and returns how many columns were filled.
// Strategy 0 keeps the brightest point, 1 the smallest y, 2 the largest y; on a tie the first one
// stays. Any other strategy leaves the buffer empty and returns 0.
std::uint32_t ReconstructionImgLightLine::SelectPerColumn(const ImgLightPointList& points,
                                                          std::uint32_t count, std::int32_t strategy) {
    column_buffer_.assign(count, ImgLightPoint{});
    std::uint32_t filled = 0;
    for (const ImgLightPoint& p : points) {
        // Written as a negation so that NaN is rejected too; x must be in range before it is cast
        // to an index.
        if (!(p.x >= 0.0f) || p.x >= static_cast<float>(count)) {
            continue;
        }
        ImgLightPoint& entry = column_buffer_[static_cast<std::size_t>(p.x)];
        if (IsEmpty(entry)) {
            if (strategy >= 0 && strategy <= 2) {
                entry = p;
                ++filled;
            }
            continue;
        }
        const bool replace = (strategy == 0 && p.brightness > entry.brightness) ||
                             (strategy == 1 && p.y < entry.y) || (strategy == 2 && p.y > entry.y);
        if (replace) {
            entry = p;
        }
    }
    return filled;
}

// Converts through the camera model and the plane matrix into integer codes. Without points or a
// camera model it returns false and leaves `out` as it was, so callers must not rely on it to
// clear old content.
bool ReconstructionImgLightLine::ReconstructionLightLineNoEncode(const ImgLightPointList& points,
                                                                 std::vector<LightPointFPGA>& out,
                                                                 std::uint32_t count, std::int32_t strategy) {
    if (points.empty() || !camera_model_) {
        return false;
    }
    const std::array<float, 9>& m = aligned_plane_matrix_;
    // The points themselves (strategy 3) or the one chosen per column.
    const auto convert = [&](const ImgLightPoint& entry, LightPointFPGA& point) {
        float column = 0.0f, row = 0.0f;
        SensorPixel(entry.x, entry.y, column, row);
        float u = 0.0f, v = 0.0f;
        camera_model_->undistort(column, row, u, v);
        // The homogeneous denominator: both plane coordinates are divided by it before they are
        // scaled to codes. At a resolution of 0.001, x = 12.3456 is rounded to 12346.
        const float w = m[6] * u + m[7] * v + m[8];
        const float x = (m[0] * u + m[1] * v + m[2]) / w;
        const float z = (m[3] * u + m[4] * v + m[5]) / w;
        point.x_code = CodeOf(std::round(x / x_resolution_));
        point.z_code = CodeOf(std::round(z / z_resolution_));
        point.column = StoredCoordinate(column, roi_left_);
        point.row = StoredCoordinate(row, roi_top_);
        point.brightness = entry.brightness;
    };
    // Strategy 3 passes on several points per column and does not check them against count; the
    // choice is left to a later step.
    if (strategy == 3) {
        ConvertKept(points, points.size(), out, convert);
    } else {
        // The buffer is bound by reference, and SelectPerColumn, being an argument, has filled it
        // before ConvertKept starts to read it. The returned count is the size of the output.
        ConvertKept(column_buffer_, SelectPerColumn(points, count, strategy), out, convert);
    }
    return true;
}

// Returns false, with x and z untouched, for a pixel outside the grid or a NaN coordinate. True
// does not promise finite results: a cell without an affine map yields NaN.
bool ReconstructionImgLightLine::AffineAt(float column, float row, float& x, float& z) const {
    if (!(column >= 0.0f) || !(row >= 0.0f)) {
        return false;
    }
    const std::int32_t cellColumn = static_cast<std::int32_t>(column) / affine_cell_width_;
    const std::int32_t cellRow = static_cast<std::int32_t>(row) / affine_cell_height_;
    if (cellColumn >= affine_columns_ || cellRow >= affine_rows_) {
        return false;
    }
    // With 16 x 16 cells and 80 grid columns, pixel (100, 40) lies in cell (6, 2), index 2 * 80 +
    // 6 = 166.
    const std::size_t index = static_cast<std::size_t>(cellRow) * affine_columns_ + cellColumn;
    if (index >= affine_grid_.size()) {
        return false;
    }
    const AffineCell& a = affine_grid_[index];
    x = a[0] * column + a[1] * row + a[2];
    z = a[3] * column + a[4] * row + a[5];
    return true;
}

// The counterpart of ReconstructionLightLineNoEncode that reads the affine grid instead of the
// camera model and gives plane coordinates instead of codes. A point outside the grid still
// occupies its slot, unconverted.
bool ReconstructionImgLightLine::ReconstructionLightLine6(const ImgLightPointList& points,
                                                          std::vector<LightPointFPGA>& out,
                                                          std::uint32_t count, std::int32_t strategy) {
    if (points.empty()) {
        return false;
    }
    // The points themselves (strategy 3) or the one chosen per column.
    const auto convert = [&](const ImgLightPoint& entry, LightPointFPGA& point) {
        float column = 0.0f, row = 0.0f;
        SensorPixel(entry.x, entry.y, column, row);
        float x = 0.0f, z = 0.0f;
        if (AffineAt(column, row, x, z)) {
            point.x = x, point.z = z;
            point.brightness = entry.brightness;
            point.column = StoredCoordinate(column, roi_left_);
            point.row = StoredCoordinate(row, roi_top_);
        }
    };
    if (strategy == 3) {
        ConvertKept(points, points.size(), out, convert);
    } else {
        ConvertKept(column_buffer_, SelectPerColumn(points, count, strategy), out, convert);
    }
    return true;
}

// The caller must have sized and reset the list: entries are written only at existing indexes, and
// columns without a point keep what they held.
void ReconstructionImgLightLine::ConvertColumnBuffer(LightPointLine& out, std::uint32_t count) {
    const std::size_t columns = std::min<std::size_t>({count, out.second.size(), column_buffer_.size()});
    for (std::size_t j = 0; j < columns; ++j) {
        const ImgLightPoint& entry = column_buffer_[j];
        if (IsEmpty(entry)) {
            continue;
        }
        float column = 0.0f, row = 0.0f;
        SensorPixel(entry.x, entry.y, column, row);
        float x = 0.0f, z = 0.0f;
        if (AffineAt(column, row, x, z)) {
            LightPoint& point = out.second[j];
            point.x = x, point.z = z;
            point.row = row > 0.0f && row < 65535.0f ? static_cast<std::uint16_t>(row) : 0;
            point.brightness = entry.brightness;
        }
    }
    if (NeedsReversedOrder()) {
        // Done after the conversion, because until then the index must equal the image column. In
        // a list of 1280 entries, column 0 ends up at index 1279.
        std::reverse(out.second.begin(), out.second.end());
    }
}

bool ReconstructionImgLightLine::ReconstructionLightLine4(const ImgLightPointList& points,
                                                          LightPointLine& out, std::uint32_t count,
                                                          std::int32_t strategy) {
    if (points.empty()) {
        out.first = 0;
        return false;
    }
    std::uint32_t filled = 0;
    if (strategy == 3) {
        column_buffer_.assign(count, ImgLightPoint{});
        sorted_image_points_.assign(points.begin(), points.end());
        // The loop below compares neighbours only, so points of one column must be adjacent. The
        // stable sort keeps their input order, which decides ties in brightness.
        std::stable_sort(sorted_image_points_.begin(), sorted_image_points_.end(), XBAscend);
        ImgLightPoint candidate = sorted_image_points_.front();
        // Far enough from column 0 that the first column has no neighbour and is decided by
        // brightness alone.
        float previousColumn = -11.0f, previousRow = -11.0f;
        auto write = [&](const ImgLightPoint& p) {
            if (p.x >= 0.0f && p.x < static_cast<float>(count)) {
                column_buffer_[static_cast<std::size_t>(p.x)] = p;
                ++filled;
            }
        };
        for (std::size_t i = 1; i < sorted_image_points_.size(); ++i) {
            const ImgLightPoint& q = sorted_image_points_[i];
            if (q.x != candidate.x) {
                write(candidate);
                previousColumn = candidate.x, previousRow = candidate.y;
                candidate = q;
                continue;
            }
            const bool adjacent = std::fabs(candidate.x - previousColumn) <= 1.0f;
            // Continuity goes before brightness: if the previous column ended at row 200, a point
            // at row 203 beats a brighter one at row 260. Only when neither point is within 5
            // rows, or the previous column is not adjacent, does the brighter one win.
            if (adjacent && std::fabs(candidate.y - previousRow) <= 5.0f) {
                continue;
            }
            if (adjacent && std::fabs(q.y - previousRow) <= 5.0f) {
                candidate = q;
            } else if (q.brightness > candidate.brightness) {
                candidate = q;
            }
        }
        // A candidate is written when the next column begins, so the last one has to be written
        // here.
        write(candidate);
    } else {
        filled = SelectPerColumn(points, count, strategy);
    }
    ConvertColumnBuffer(out, count);
    out.first = filled;
    return true;
}

// Differs from ReconstructionLightLine4 only for strategies other than 3: the last point of a
// column in input order wins, whatever the strategy number.
bool ReconstructionImgLightLine::ReconstructionLightLine5(const ImgLightPointList& points,
                                                          LightPointLine& out, std::uint32_t count,
                                                          std::int32_t strategy) {
    if (strategy == 3 || points.empty()) {
        return ReconstructionLightLine4(points, out, count, strategy);
    }
    column_buffer_.assign(count, ImgLightPoint{});
    std::uint32_t filled = 0;
    for (const ImgLightPoint& p : points) {
        if (!(p.x >= 0.0f) || p.x >= static_cast<float>(count)) {
            continue;
        }
        ImgLightPoint& entry = column_buffer_[static_cast<std::size_t>(p.x)];
        // Counted before the entry is overwritten, so a column with several points counts once.
        filled += IsEmpty(entry) ? 1 : 0;
        entry = p;
    }
    ConvertColumnBuffer(out, count);
    out.first = filled;
    return true;
}

bool ReconstructionImgLightLine::GenProfile(const std::vector<std::shared_ptr<cv::Mat>>& images,
                                            const ProfilePtr& profile, double step, std::int32_t sampleMethod,
                                            std::int32_t strategy) {
    if (images.empty() || !images.front() || !profile) {
        return false;
    }
    // The first image sets the column count for all exposures.
    const std::uint32_t width = static_cast<std::uint32_t>(images.front()->cols);
    image_points_.resize(images.size());
    image_fpga_points_.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const cv::Mat* image = images[i].get();
        if (image == nullptr || image->rows == 0 || image->cols == 0) {
            std::cout << "No Input Img!" << std::endl;
            return false;
        }
        image_points_[i].clear();
        ScanImageColumns(*image, *detect_light_line_, image_points_[i]);
        // Needed because the conversion leaves its output alone when the image gave no points; the
        // previous frame's points would otherwise be used again.
        image_fpga_points_[i].clear();
        ReconstructionLightLineNoEncode(image_points_[i], image_fpga_points_[i], width, strategy);
    }
    exposure_lines_.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        exposure_lines_[i].second.assign(width, LightPoint{});
        ReconstructionLightLineStrategyFPGANoEncode(image_fpga_points_[i], exposure_lines_[i], width, strategy);
    }
    MergeExposuresNoEncode(exposure_lines_, merged_line_, merged_indexes_, width, strategy, true, 0);
    SampleLightLineNoEncode(merged_line_, profile, merged_indexes_, width, step, sampleMethod, true);
    // True means that the images were processed, not that the profile received points: the
    // sampler's result is not passed on.
    return true;
}

std::int32_t ReconstructionImgLightLine::GenProfileStrategy(const ImgLightPointList& points,
                                                            const ProfilePtr& profile, std::uint32_t count,
                                                            double step, std::int32_t sampleMethod,
                                                            std::int32_t strategy, bool collectBrightness) {
    if (!profile) {
        return 0;
    }
    profile->Clear();
    // ReconstructionLightLine6 does not touch the list when there are no points, so clearing it
    // makes such a frame go on as an empty list.
    strategy_points_.clear();
    ReconstructionLightLine6(points, strategy_points_, count, strategy);
    return GenProfileStrategyFPGA(strategy_points_, profile, count, step, sampleMethod, strategy,
                                  collectBrightness);
}

std::int32_t ReconstructionImgLightLine::GenProfileStrategy(const ImgExposures& exposures,
                                                            const ProfilePtr& profile, double step,
                                                            std::uint32_t count, std::int32_t sampleMethod,
                                                            std::int32_t strategy,
                                                            std::pair<bool, std::int32_t> brightnessSelection) {
    exposure_lines_.resize(exposures.size());
    for (std::size_t i = 0; i < exposures.size(); ++i) {
        exposure_lines_[i].first = 0;
        // Gives every exposure `count` default entries, which the conversion needs as slots to
        // write into; columns without a point stay default for the merge.
        exposure_lines_[i].second.assign(count, LightPoint{});
        ReconstructionLightLine5(std::get<3>(exposures[i]), exposure_lines_[i], count, strategy);
    }
    MergeExposures(exposure_lines_, merged_line_, merged_indexes_, count, strategy, brightnessSelection.first,
                   brightnessSelection.second);
    SampleLightLine(merged_line_, profile, merged_indexes_, count, step, sampleMethod, brightnessSelection.first);
    return 1;
}

}  // namespace Quorvane::scan
