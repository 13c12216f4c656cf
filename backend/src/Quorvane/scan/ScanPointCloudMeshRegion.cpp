/*
 * Cuts regions out of a mesh as a list of cell points, as a new grid aligned with the region, or
 * as height profiles along section lines. Point lists read the cells directly within index ranges
 * from GetRectIndex, while grids and profiles interpolate through GetPoint. Grid and profile sizes
 * pass CappedCount and ResampledCellLimit before their arrays are allocated. The grid overloads
 * end in the one with a turned pitch, which prepares out completely and then hands row ranges to
 * ResampleRows, on the caller's thread or as executor tasks. The source mesh is read throughout,
 * so it must not change until the call returns.
 */
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/runtime/TaskFlowManager.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace Quorvane::scan {
namespace {

// Output grids, section counts and sample counts are held to the count limit.
constexpr double kCountLimit = 60000.0;

// NaN fails the first comparison and infinity the second.
bool UsablePitch(double pitch) {
    return pitch > 0.0 && std::isfinite(pitch);
}

// The cap comes before the cast, so a huge or infinite quotient gives 60000 and does not overflow.
// Negative values and NaN fail the comparison and give 0; 24.9 gives 24.
std::int32_t CappedCount(double value) {
    return value >= 0.0 ? static_cast<std::int32_t>(std::min(std::floor(value), kCountLimit)) : 0;
}

// A resampled region may hold this many cells per cell of the cloud it
// comes from (a turned region at a finer pitch holds more than the cloud),
// and never fewer than the floor, which small clouds would make too tight.
// Each side alone is held to the count limit; their product is held here,
// so a mistyped region cannot ask for billions of cells.
constexpr std::size_t kResampledCellsPerCloudCell = 4;
constexpr std::size_t kResampledCellsFloor = std::size_t{1} << 20;

// A cloud of 80 x 60 cells would get 19200 by the factor, so the floor of 1048576 applies; the
// factor takes over above 262144 cells.
std::size_t ResampledCellLimit(std::size_t cloudCells) {
    return std::max(kResampledCellsFloor, cloudCells * kResampledCellsPerCloudCell);
}

void EmptyGrid(ScanPointCloudMesh& out) {
    out.width_ = out.height_ = 0;
    out.heights_.clear();
    out.intensity_.clear();
}

// Gathers extremes and sums of the collected points.
class PositionSums {
public:
    // Keeps a reference to the caller's position, which must outlive this object. Extremes go on
    // from a position that arrives valid, while sums and count start at 0, so pass a fresh one to
    // describe a single collection.
    explicit PositionSums(ScanPointCloudMesh::Position& position) : position_(position) {}

    void Add(double x, double y, double z) {
        const ScanPointCloudMesh::Position::Point point{x, y, z};
        auto& p = position_;
        if (!p.valid_) {
            p.x_max_point_ = p.x_min_point_ = p.y_max_point_ = p.y_min_point_ = p.z_max_point_ =
                p.z_min_point_ = p.centre_ = point;
            p.valid_ = true;
        } else {
            // The strict comparisons keep the first of several points with an equal extreme, so
            // the order in which points are added decides which one is reported.
            if (x > std::get<0>(p.x_max_point_))
                p.x_max_point_ = point;
            if (x < std::get<0>(p.x_min_point_))
                p.x_min_point_ = point;
            if (y > std::get<1>(p.y_max_point_))
                p.y_max_point_ = point;
            if (y < std::get<1>(p.y_min_point_))
                p.y_min_point_ = point;
            if (z > std::get<2>(p.z_max_point_))
                p.z_max_point_ = point;
            if (z < std::get<2>(p.z_min_point_))
                p.z_min_point_ = point;
        }
        sx_ += x, sy_ += y, sz_ += z;
        ++count_;
    }

    // Must follow the last Add: until then centre_ holds the first point, not the mean. With no
    // points it leaves the position alone and avoids a division by 0.
    void Finish() {
        if (position_.valid_ && count_ > 0) {
            const double n = static_cast<double>(count_);
            position_.centre_ = {sx_ / n, sy_ / n, sz_ / n};
        }
    }

private:
    ScanPointCloudMesh::Position& position_;
    double sx_ = 0.0, sy_ = 0.0, sz_ = 0.0;
    std::size_t count_ = 0;
};

// NaN is caught first because std::clamp would pass it on to a cast that is undefined for it.
std::int32_t ClampIndex(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(value, -2147483647.0, 2147483647.0));
}

}  // namespace

void GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count, const double& low,
                  const double& high, std::int32_t& first, std::int32_t& last) {
    if (pitch == 0.0 || !std::isfinite(pitch)) {
        first = 0;
        last = -1;  // no step: an empty range
        return;
    }
    // Rounding the low end up and the high end down keeps to nodes inside the interval. For 2.2 ..
    // 2.8 at pitch 1 this gives first = 3 and last = 2, which a loop reads as empty. last is not
    // raised to 0, so it can be negative.
    first = std::max(ClampIndex(std::ceil((low - origin) / pitch)), 0);
    last = ClampIndex(std::floor((high - origin) / pitch));
    if (last >= count) {
        last = count - 1;
    }
}

void ScanPointCloudMesh::GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                                      const double& low, const double& high, std::int32_t& first,
                                      std::int32_t& last) const {
    // The scan:: is needed: the bare name would find this member again and recurse without end.
    scan::GetRectIndex(origin, pitch, count, low, high, first, last);
}

std::uint32_t ScanPointCloudMesh::SetRegion(Points& points, Position& position) const {
    const std::size_t cells = CellCount();
    // The arrays are indexed without further checks below, so their size has to match the grid
    // first. On a mismatch position stays untouched.
    if (heights_.size() != cells) {
        points.clear();
        return 0;
    }
    // Sized for the case that no cell is empty and cut back to n at the end, so the loop does not
    // reallocate.
    points.resize(cells);
    PositionSums sums(position);
    std::size_t n = 0;
    // Columns run outside and rows inside, although storage is row by row. The order of the
    // points, the choice among equal extremes and the rounding of the sums depend on it.
    for (std::int32_t c = 0; c < width_; ++c) {
        for (std::int32_t r = 0; r < height_; ++r) {
            const double z = heights_[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * width_];
            if (z == InvalidValue) {
                continue;
            }
            const double x = x_origin_ + c * x_pitch_, y = y_origin_ + r * y_pitch_;
            points[n++] = {x, y, z};
            sums.Add(x, y, z);
        }
    }
    sums.Finish();
    points.resize(n);
    return static_cast<std::uint32_t>(n);
}

std::uint32_t ScanPointCloudMesh::SetRegion(Points& points, const RegionInform& region,
                                            Position& position) const {
    const std::size_t cells = CellCount();
    if (!region.valid_ || heights_.size() != cells) {
        points.clear();
        return 0;
    }
    points.resize(cells);
    std::int32_t c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    // The index ranges limit the work to the region's box; the polygon and height tests then
    // decide cell by cell.
    GetRectIndex(x_origin_, x_pitch_, width_, region.x_min_, region.x_max_, c0, c1);
    GetRectIndex(y_origin_, y_pitch_, height_, region.y_min_, region.y_max_, r0, r1);
    PositionSums sums(position);
    std::size_t n = 0;
    for (std::int32_t c = c0; c <= c1; ++c) {
        for (std::int32_t r = r0; r <= r1; ++r) {
            const double z = heights_[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * width_];
            const double x = x_origin_ + c * x_pitch_, y = y_origin_ + r * y_pitch_;
            // The cheap empty test comes before the polygon test. Both ends of the height window
            // are included here, whereas ResampleRows leaves them out.
            if (z == InvalidValue ||
                (region.has_polygon_ && !RegionInform::IsInterPolygon(x, y, region.polygon_)) ||
                (region.has_z_range_ && !(region.z_min_ <= z && z <= region.z_max_))) {
                continue;
            }
            points[n++] = {x, y, z};
            sums.Add(x, y, z);
        }
    }
    sums.Finish();
    points.resize(n);
    return static_cast<std::uint32_t>(n);
}

// Writes just the cells it finds a height for, so the caller must have sized out and filled it
// with empty heights and zero levels. Calls for separate row ranges can run at the same time,
// because they share out's header for reading and write different cells.
void ScanPointCloudMesh::ResampleRows(const RegionInform& region, ScanPointCloudMesh& out,
                                      std::int32_t firstRow, std::int32_t endRow, double xs,
                                      double ys) const {
    const auto& m = out.rotation_;
    const bool intensity = out.has_intensity_;
    for (std::int32_t r = firstRow; r < endRow; ++r) {
        for (std::int32_t c = 0; c < out.width_; ++c) {
            const std::size_t index = static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * out.width_;
            // Computed from the indices and not summed up step by step, so a cell gets the same
            // position whichever row its block starts at.
            const double x = out.x_origin_ + c * xs * m[0] + r * ys * m[2];
            const double y = out.y_origin_ + c * xs * m[1] + r * ys * m[3];
            double z = InvalidValue;
            std::uint8_t level = 0;
            const bool found = intensity ? GetPoint(x, y, z, level) : GetPoint(x, y, z);
            // The height window counts only for a region that has one.
            const bool inWindow = !region.has_z_range_ || (region.z_min_ < z && z < region.z_max_);
            if (found && inWindow) {
                out.heights_[index] = static_cast<float>(z);
                if (intensity) {
                    out.intensity_[index] = level;
                }
            }
        }
    }
}

bool ScanPointCloudMesh::SetRegion(const RegionInform& region, ScanPointCloudMesh& out) const {
    std::size_t threads = 1;
    // The executor is asked for its worker count only once it has started; otherwise the work
    // stays on one thread.
    if (TaskFlowManager::IsStartedUp().load()) {
        threads = std::max<std::size_t>(TaskFlowManager::Instance().GetExecutor().NumWorkers(), 1);
    }
    return SetRegion(region, out, threads);
}

bool ScanPointCloudMesh::SetRegion(const RegionInform& region, ScanPointCloudMesh& out,
                                   std::size_t threads) const {
    // A pitch of 0 is not usable, which selects the coarser grid pitch for a turned region.
    return SetRegion(region, out, threads, 0.0);
}

bool ScanPointCloudMesh::SetRegion(const RegionInform& region, ScanPointCloudMesh& out, std::size_t threads,
                                   double turnedPitch) const {
    // Written as negated comparisons so that a NaN pitch is refused too. out must be another mesh,
    // since its arrays are cleared while this one is still being read.
    if (&out == this || !(y_pitch_ >= 0.00001) || !(x_pitch_ > 0.00001) || !std::isfinite(x_pitch_) ||
        !std::isfinite(y_pitch_)) {
        return false;
    }
    // With the flag set and heights16_ cleared below, TransToPoints32 on the result leaves the
    // float heights as they are.
    out.is_16bit_type_ = true;
    out.angle_ = region.angle_;
    double xs = x_pitch_, ys = y_pitch_;
    // After a quarter turn the columns of out run along the source's y axis, so the pitches change
    // places: 0.5 by 0.25 becomes 0.25 by 0.5. At other angles a step mixes both axes, and one
    // pitch serves for both.
    if (region.angle_ == 90.0 || region.angle_ == 270.0) {
        std::swap(xs, ys);
    } else if (region.angle_ != 0.0 && region.angle_ != 180.0) {
        xs = ys = UsablePitch(turnedPitch) ? turnedPitch : std::max(x_pitch_, y_pitch_);
    }
    out.x_pitch_ = xs;
    out.y_pitch_ = ys;
    out.heights16_.clear();
    // A region beside the mesh is a success with an empty grid, not a failure. The test relies on
    // x_end_ and y_end_ being set, and angle and pitches of out have already changed by now.
    if (region.x_max_ < x_origin_ || region.x_min_ > x_end_ || region.y_min_ > y_end_ ||
        region.y_max_ < y_origin_) {
        EmptyGrid(out);
        return true;
    }
    const bool freePolygon = region.IsFreePolygon();
    const double sizeX = freePolygon ? region.x_max_ - region.x_min_ : region.size_x_;
    const double sizeY = freePolygon ? region.y_max_ - region.y_min_ : region.size_y_;
    // Counts whole steps without a closing node: 12 at pitch 0.5 gives 24 columns, the last one
    // 11.5 from the origin. The profile overload adds 1 and covers both ends.
    const std::int32_t width = CappedCount(sizeX / xs), height = CappedCount(sizeY / ys);
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) >
        ResampledCellLimit(CellCount())) {
        EmptyGrid(out);
        return false;
    }
    out.width_ = width;
    out.height_ = height;
    out.rotation_ = region.rotation_;
    out.x_origin_ = region.x_min_;
    out.y_origin_ = region.y_min_;
    // A turned region starts at its first polygon vertex, from which rotation_ leads along columns
    // and rows; x_min_ and y_min_ serve the other cases.
    if (region.angle_ != 0.0 && !region.polygon_.empty()) {
        out.x_origin_ = region.polygon_[0].first;
        out.y_origin_ = region.polygon_[0].second;
    }
    out.has_intensity_ = has_intensity_;
    const std::size_t cells = out.CellCount();
    out.heights_.assign(cells, static_cast<float>(InvalidValue));
    if (out.has_intensity_) {
        out.intensity_.assign(cells, 0);
    } else {
        out.intensity_.clear();
    }
    // At most one block per row. The inner max keeps the upper bound at 1 for a grid without rows,
    // as std::clamp needs ordered bounds.
    const std::size_t blocks = std::clamp<std::size_t>(threads, 1, std::max<std::int32_t>(out.height_, 1));
    if (blocks == 1 || !TaskFlowManager::IsStartedUp().load()) {
        ResampleRows(region, out, 0, out.height_, xs, ys);
        return true;
    }
    // Contiguous row blocks, one per worker; each writes only its own rows.
    TaskExecutor& executor = TaskFlowManager::Instance().GetExecutor();
    std::vector<std::future<void>> pending;
    const std::int32_t rows = out.height_;
    for (std::size_t b = 0; b < blocks; ++b) {
        // Neighbouring blocks share the same quotient as end and start, so no row is lost or done
        // twice. Ten rows in four blocks give 0-2, 2-5, 5-7 and 7-10, with the end excluded.
        const auto first = static_cast<std::int32_t>(rows * b / blocks);
        const auto end = static_cast<std::int32_t>(rows * (b + 1) / blocks);
        pending.push_back(executor.Async(
            [this, &region, &out, first, end, xs, ys] { ResampleRows(region, out, first, end, xs, ys); }));
    }
    // The tasks hold references to region and out, so they must finish before this returns; get
    // also passes on an exception thrown in a task.
    for (auto& task : pending) {
        task.get();
    }
    return true;
}

std::int32_t ScanPointCloudMesh::SetRegion(const RegionInform& region, Profiles& profiles) const {
    if (!UsablePitch(y_pitch_)) {
        return 0;
    }
    // The 1 adds the line at the far edge: a size of 9 at pitch 0.5 gives 19 lines.
    const std::int32_t n = CappedCount(region.size_y_ / y_pitch_ + 1.0);
    if (UsablePitch(x_pitch_)) {
        const std::int32_t samples = CappedCount(region.size_x_ / x_pitch_ + 1.0);
        if (static_cast<std::size_t>(n) * static_cast<std::size_t>(samples) >
            ResampledCellLimit(CellCount())) {
            profiles.clear();
            return 0;
        }
    }
    double bx = region.x_min_, by = region.y_min_;
    if (region.angle_ != 0.0 && !region.polygon_.empty()) {
        bx = region.polygon_[0].first;
        by = region.polygon_[0].second;
    }
    const double c = region.rotation_[0], s = region.rotation_[1];
    std::vector<SectionInformation> sections(static_cast<std::size_t>(n));
    for (std::int32_t l = 0; l < n; ++l) {
        SectionInformation& section = sections[l];
        // Lines run along (c, s) and are stacked along (-s, c), at right angles to that. At 90
        // degrees they run up in y and step towards smaller x.
        section.start_x_ = bx - l * y_pitch_ * s;
        section.start_y_ = by + l * y_pitch_ * c;
        section.end_x_ = section.start_x_ + region.size_x_ * c;
        section.end_y_ = section.start_y_ + region.size_x_ * s;
        section.dir_x_ = c;
        section.dir_y_ = s;
    }
    GenSection(sections, profiles);
    return n;
}

// The end points set just the number of samples; the positions follow dir_x_ and dir_y_, which
// therefore must be a unit vector pointing from start to end.
bool ScanPointCloudMesh::GenSection(const std::vector<SectionInformation>& sections,
                                    Profiles& profiles) const {
    if (sections.empty() || !UsablePitch(x_pitch_)) {
        return false;
    }
    // Comes after the first refusal and before the second: unusable input leaves the caller's
    // profiles alone, while too many samples leave none.
    profiles.clear();
    const auto samplesOf = [this](const SectionInformation& section) {
        const double length =
            std::hypot(section.end_x_ - section.start_x_, section.end_y_ - section.start_y_);
        return CappedCount(length / x_pitch_ + 1.0);
    };
    // The sections are added up before anything is allocated, since many lines can pass the limit
    // together though none does alone.
    std::size_t samples = 0;
    for (const SectionInformation& section : sections) {
        samples += static_cast<std::size_t>(samplesOf(section));
    }
    if (samples > ResampledCellLimit(CellCount())) {
        return false;
    }
    profiles.resize(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionInformation& section = sections[i];
        const std::int32_t n = samplesOf(section);
        auto profile = std::make_shared<ProfileData>();
        profile->order_ = true;
        profile->uniform_sampling = true;
        profile->resolution = x_pitch_;
        profile->x_begin = 0.0;
        // One pitch past the last sample: 25 samples at 0.5 end at 12.0, and x_end is 12.5.
        profile->x_end = n * x_pitch_;
        profile->profile_data_x32.resize(static_cast<std::size_t>(n));
        profile->profile_data_z32.assign(static_cast<std::size_t>(n), InvalidValue);
        profile->y_values.assign(static_cast<std::size_t>(n), 0.0);
        profile->has_intensity = true;
        profile->intensity.assign(static_cast<std::size_t>(n), 0);
        for (std::int32_t t = 0; t < n; ++t) {
            profile->profile_data_x32[t] = t * x_pitch_;
            const double x = section.start_x_ + t * x_pitch_ * section.dir_x_;
            const double y = section.start_y_ + t * x_pitch_ * section.dir_y_;
            double z = InvalidValue;
            // A miss keeps InvalidValue in its place, so gaps do not shift the samples that
            // follow.
            if (GetPoint(x, y, z)) {
                profile->profile_data_z32[t] = z;
            }
        }
        profiles[i] = std::move(profile);
    }
    return true;
}

}  // namespace Quorvane::scan
