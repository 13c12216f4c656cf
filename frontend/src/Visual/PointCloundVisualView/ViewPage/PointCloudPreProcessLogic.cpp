#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "common/desktop/ErrorObject.h"
#include "common/runtime/TaskFlowManager.h"
#include "common/utility/SanitizerHandOff.h"
#include "shell/UISignalsAndSlots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quorvane::visual {

namespace {

constexpr double kNear = 2.220446049250313e-16;

bool HasValue(double v) {
    return std::fabs(v - kNoValue) > kNear;
}

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

void Log(const QString& text) {
    if (IsAlive<ui::UISignalsAndSlots>()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(2, text));
    }
}

pcl::PointXYZRGB DisplayPoint(double x, double y, double z, std::uint8_t grey) {
    pcl::PointXYZRGB point;
    point.x = static_cast<float>(x);
    point.y = static_cast<float>(z);
    point.z = static_cast<float>(y);
    point.r = point.g = point.b = grey;
    point.a = 1;
    return point;
}

std::uint8_t Grey(bool useIntensity, const std::string& intensity, std::size_t i) {
    return useIntensity && i < intensity.size() ? static_cast<std::uint8_t>(intensity[i]) : 204;
}

// The grid block of a cloud of `cells` heights, or none (and the data set's
// grid dropped) for a ragged last row.
CloudGridBlock* AddGridBlock(const FramePointCloud& cloud, std::size_t cells, PointCloudDataSet& dataSet) {
    if (dataSet.grid && cells % cloud.columns != 0) {
        dataSet.grid.reset();  // a ragged last row: no grid to pick through
    }
    if (!dataSet.grid) {
        return nullptr;
    }
    CloudGridBlock* block = &dataSet.grid->blocks.emplace_back();
    block->columns = cloud.columns;
    block->rows = static_cast<std::uint32_t>(cells / cloud.columns);
    block->x0 = cloud.x_min;
    block->dx = cloud.x_scale;
    block->z0 = cloud.y_min;
    block->dz = cloud.y_scale;
    block->points.assign(std::size_t(block->columns) * block->rows, -1);
    return block;
}

// One cloud's display points and grid block (and, as a mesh, its polygons
// offset by the vertices already in the data set) appended to the data set.
template <class DataSet>
void AddCloud(const FramePointCloud& cloud, bool useIntensity, DataSet& dataSet) {
    if (dataSet.display_kind == 1) {
        const auto base = static_cast<std::uint32_t>(dataSet.cloud->points.size());
        dataSet.cloud->points.reserve(dataSet.cloud->points.size() + cloud.mesh_vertices.size());
        for (std::size_t i = 0; i < cloud.mesh_vertices.size(); ++i) {
            const auto& v = cloud.mesh_vertices[i];
            dataSet.AddPoint(DisplayPoint(v[0], v[1], v[2], Grey(useIntensity, cloud.mesh_intensity, i)));
        }
        for (const auto& t : cloud.mesh_triangles) {
            pcl::Vertices polygon;
            polygon.vertices = {static_cast<pcl::index_t>(base + t[2]),
                                static_cast<pcl::index_t>(base + t[1]),
                                static_cast<pcl::index_t>(base + t[0])};
            dataSet.polygons.push_back(std::move(polygon));
        }
    } else if (cloud.is_grid) {
        if (cloud.columns == 0) {
            return;
        }
        dataSet.cloud->points.reserve(dataSet.cloud->points.size() + cloud.heights.size());
        CloudGridBlock* block = nullptr;
        if constexpr (std::is_same_v<DataSet, PointCloudDataSet>) {
            block = AddGridBlock(cloud, cloud.heights.size(), dataSet);
        }
        // The cell's column and row counted along: a division per cell
        // costs more than the rest of its point.
        std::size_t column = 0;
        std::size_t row = 0;
        for (std::size_t i = 0; i < cloud.heights.size(); ++i) {
            const double h = cloud.heights[i];
            if (HasValue(h)) {
                const double x = static_cast<double>(column) * cloud.x_scale + cloud.x_min;
                const double y = static_cast<double>(row) * cloud.y_scale + cloud.y_min;
                if (block != nullptr && i < block->points.size()) {
                    block->points[i] = static_cast<std::int32_t>(dataSet.cloud->points.size());
                }
                dataSet.AddPoint(DisplayPoint(x, y, h, Grey(useIntensity, cloud.intensity, i)));
            }
            if (++column == cloud.columns) {
                column = 0;
                ++row;
            }
        }
    } else {
        dataSet.cloud->points.reserve(dataSet.cloud->points.size() + cloud.points.size());
        for (std::size_t i = 0; i < cloud.points.size(); ++i) {
            const auto& p = cloud.points[i];
            if (HasValue(p[0]) && HasValue(p[1]) && HasValue(p[2])) {
                dataSet.AddPoint(DisplayPoint(p[0], p[1], p[2], Grey(useIntensity, cloud.intensity, i)));
            }
        }
    }
}

// A display point's packed colour word (`rgba`) with alpha 1, as the
// points of a frame carry it; built through the point's own fields, so the
// byte order is the point's.
std::uint32_t PackedColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    pcl::PointXYZRGB point;
    point.r = red;
    point.g = green;
    point.b = blue;
    point.a = 1;
    return point.rgba;
}

// A grid cloud's raw heights and where its points start in the data set.
struct FilledGrid {
    // The colour of each raw height from `low` on.
    struct Colours {
        std::int32_t low = 0;
        std::vector<ColorEntry> of;
    };

    const FramePointCloud* cloud = nullptr;
    std::size_t first = 0;
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
};

// The display height of a raw height; false when the cell has no value.
inline bool GridHeight(std::int16_t raw, double scale, double offset, double& h) {
    if (raw >= kNoValue16) {
        return false;
    }
    h = raw * scale + offset;
    return HasValue(h);
}

// A grid cloud shown as points, straight from its raw heights in one pass:
// the points, the cells' grid block and the bounds (`low`, `high`, in point
// order). The same points as converting the heights and adding the cloud.
// With `cellHeights`, each cell's height (its point's y) is written there too.
FilledGrid FillGridPoints(const FramePointCloud& cloud, bool useIntensity, PointCloudDataSet& dataSet,
                          std::array<float, 3>& low, std::array<float, 3>& high,
                          std::vector<std::vector<float>>* cellHeights, const FilledGrid::Colours* colours) {
    auto& points = dataSet.cloud->points;
    FilledGrid filled{&cloud, points.size()};
    const std::vector<std::int16_t>& raw = cloud.raw_heights;
    const std::size_t cells = raw.size();
    if (cloud.columns == 0) {
        return filled;
    }
    points.reserve(points.size() + cells);
    CloudGridBlock* block = AddGridBlock(cloud, cells, dataSet);
    std::int32_t* cellPoint = block != nullptr ? block->points.data() : nullptr;
    const std::size_t blockCells = block != nullptr ? block->points.size() : 0;
    float* heights = nullptr;
    if (block != nullptr && cellHeights != nullptr) {
        heights = cellHeights->emplace_back(blockCells).data();
    }
    std::vector<float> columnX(cloud.columns);
    for (std::size_t c = 0; c < columnX.size(); ++c) {
        columnX[c] = static_cast<float>(static_cast<double>(c) * cloud.x_scale + cloud.x_min);
    }
    const unsigned char* intensity = reinterpret_cast<const unsigned char*>(cloud.intensity.data());
    const std::size_t intensityCells = useIntensity ? cloud.intensity.size() : 0;
    const double scale = cloud.z_scale;
    const double offset = cloud.z_offset;
    // Each raw height's colour as the point's packed colour word (alpha 1),
    // so a point takes its colour in one store instead of four.
    std::vector<std::uint32_t> colourOf;
    if (colours != nullptr) {
        colourOf.reserve(colours->of.size());
        for (const ColorEntry& c : colours->of) {
            colourOf.push_back(PackedColour(c.red, c.green, c.blue));
        }
    }
    const std::uint32_t defaultGrey = PackedColour(204, 204, 204);
    // A grey level times this, plus the alpha word, is the packed grey.
    const std::uint32_t greyUnit = PackedColour(1, 1, 1) - PackedColour(0, 0, 0);
    const std::uint32_t alphaOnly = PackedColour(0, 0, 0);
    const std::int32_t colourLow = colours != nullptr ? colours->low : 0;
    std::int32_t rawLow = filled.low;
    std::int32_t rawHigh = filled.high;
    // Bounds in locals: the point stores below could alias the caller's arrays.
    std::array<float, 3> lows = low;
    std::array<float, 3> highs = high;
    for (std::size_t i = 0, row = 0; i < cells; ++row) {
        const auto z = static_cast<float>(static_cast<double>(row) * cloud.y_scale + cloud.y_min);
        const std::size_t rowEnd = std::min(cells, i + cloud.columns);
        for (std::size_t column = 0; i < rowEnd; ++i, ++column) {
            const std::int16_t r = raw[i];
            double h = 0;
            if (!GridHeight(r, scale, offset, h)) {
                continue;
            }
            const float x = columnX[column];
            const auto y = static_cast<float>(h);
            std::uint32_t colour = defaultGrey;
            if (!colourOf.empty()) {
                colour = colourOf[static_cast<std::size_t>(r - colourLow)];
            } else if (i < intensityCells) {
                colour = intensity[i] * greyUnit + alphaOnly;
            }
            if (i < blockCells) {
                cellPoint[i] = static_cast<std::int32_t>(points.size());
                if (heights != nullptr) {
                    heights[i] = y;
                }
            }
            rawLow = std::min<std::int32_t>(rawLow, r);
            rawHigh = std::max<std::int32_t>(rawHigh, r);
            const float values[3] = {x, y, z};
            for (int k = 0; k < 3; ++k) {
                lows[k] = std::min(lows[k], values[k]);
                highs[k] = std::max(highs[k], values[k]);
            }
            // Built in place: a point put together field by field on the
            // stack and then copied stalls on every copy.
            points.emplace_back(x, y, z).rgba = colour;
        }
    }
    low = lows;
    high = highs;
    if (points.size() > filled.first) {
        dataSet.cloud->width = static_cast<std::uint32_t>(points.size());
        dataSet.cloud->height = 1;
    }
    filled.low = rawLow;
    filled.high = rawHigh;
    return filled;
}

// The colours of the raw heights low to high of a grid cloud.
FilledGrid::Colours HeightColours(const FramePointCloud& grid, std::int32_t low, std::int32_t high,
                                  const PointCloudDataSet::Palette& palette) {
    FilledGrid::Colours colours;
    colours.low = low;
    colours.of.resize(static_cast<std::size_t>(high - low) + 1);
    for (std::int32_t v = low; v <= high; ++v) {
        double h = 0;
        if (GridHeight(static_cast<std::int16_t>(v), grid.z_scale, grid.z_offset, h)) {
            colours.of[static_cast<std::size_t>(v - low)] = palette.Of(static_cast<float>(h));
        }
    }
    return colours;
}

// The lowest and highest raw height below the no-value code.
std::pair<std::int32_t, std::int32_t> RawHeightRange(const std::vector<std::int16_t>& raw) {
    // In 16 bits, each bound a plain select the compiler takes for a
    // reduction, so the loop runs in vector registers. The no-value codes lie
    // above every value: the lowest is one only when no cell has a value.
    std::int16_t low = std::numeric_limits<std::int16_t>::max();
    std::int16_t high = std::numeric_limits<std::int16_t>::min();
    const std::int16_t* at = raw.data();
    const std::size_t n = raw.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int16_t r = at[i];
        low = r < low ? r : low;
        const std::int16_t valued = r < kNoValue16 ? r : std::numeric_limits<std::int16_t>::min();
        high = valued > high ? valued : high;
    }
    if (low >= kNoValue16) {
        return {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    }
    return {low, high};
}

// The height colours of a filled grid cloud: a cell's colour depends on its
// raw height only, so each raw height present is coloured once.
void PaintGridPoints(const FilledGrid& filled, const PointCloudDataSet::Palette& palette,
                     PointCloudDataSet::Cloud& cloud) {
    if (filled.low > filled.high) {
        return;
    }
    const FramePointCloud& grid = *filled.cloud;
    const double scale = grid.z_scale;
    const double offset = grid.z_offset;
    const FilledGrid::Colours colours = HeightColours(grid, filled.low, filled.high, palette);
    auto* point = cloud.points.data() + filled.first;
    for (const std::int16_t r : grid.raw_heights) {
        double h = 0;
        if (GridHeight(r, scale, offset, h)) {
            const ColorEntry& colour = colours.of[static_cast<std::size_t>(r - filled.low)];
            point->r = colour.red;
            point->g = colour.green;
            point->b = colour.blue;
            ++point;
        }
    }
}

}  // namespace

// The point buffers of frames no longer shown, for the next frames' clouds:
// a buffer of a million points is mapped afresh for every frame otherwise,
// and its pages faulted in one by one. A few large ones are kept, for as
// long as the logic lives.
class PointCloudPreProcessLogic::CloudBuffers : public std::enable_shared_from_this<CloudBuffers> {
public:
    using Cloud = PointCloudDataSet::Cloud;
    using Points = decltype(Cloud::points);

    static constexpr std::size_t kKept = 2;
    static constexpr std::size_t kLargePoints = 1 << 16;

    // An empty cloud on a kept buffer when there is one; its buffer comes back when it goes.
    Cloud::Ptr Take() {
        auto* cloud = new Cloud();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                cloud->points.swap(spare_.back());
                spare_.pop_back();
            }
        }
        std::weak_ptr<CloudBuffers> pool = weak_from_this();
        return Cloud::Ptr(cloud, [pool](Cloud* gone) {
            if (auto buffers = pool.lock()) {
                buffers->Give(std::move(gone->points));
            }
            delete gone;
        });
    }

private:
    void Give(Points&& points) {
        if (points.capacity() < kLargePoints) {
            return;
        }
        points.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.size() < kKept) {
            spare_.push_back(std::move(points));
        }
    }

    std::mutex mutex_;
    std::vector<Points> spare_;
};

// One job's handle: its payload until a worker starts it (a newer frame may
// take the payload's place until then), and whether it has finished.
struct PointCloudPreProcessLogic::Job {
    std::mutex mutex;
    std::condition_variable finished_changed;
    bool started = false;
    bool finished = false;
    bool tool = false;
    std::shared_ptr<std::string> raw;
    std::shared_ptr<PointCloudDataSet> data_set;
    std::shared_ptr<PointToolReGenPointCloudDataSet> model;
    std::shared_ptr<CloudBuffers> buffers;

    void Run() {
        std::shared_ptr<std::string> message;
        std::shared_ptr<PointCloudDataSet> frameSet;
        std::shared_ptr<PointToolReGenPointCloudDataSet> toolModel;
        {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
            message = std::move(raw);
            frameSet = std::move(data_set);
            toolModel = std::move(model);
        }
        try {
            std::string error;
            if (toolModel) {
                ToolDataSets results;
                if (RunToolCloudJob(message, *toolModel, results, &error)) {
                    if (IsAlive<ui::UISignalsAndSlots>()) {
                        emit ui::UISignalsAndSlots::Instance().UpdatePcToolReGenPointPostProcessedInfo(
                            results);
                    }
                } else {
                    Log(QStringLiteral("Tool point-cloud message dropped: %1")
                            .arg(QString::fromStdString(error)));
                }
            } else if (frameSet) {
                if (buffers && frameSet->cloud && frameSet->cloud->points.empty()) {
                    frameSet->cloud = buffers->Take();
                }
                if (RunFrameJob(message, *frameSet, &error)) {
                    if (IsAlive<ui::UISignalsAndSlots>()) {
                        emit ui::UISignalsAndSlots::Instance().UpdatePointPostProcessedInfo(frameSet);
                    }
                } else if (!error.empty()) {
                    Log(QStringLiteral("Point-cloud message dropped: %1").arg(QString::fromStdString(error)));
                }
            }
        } catch (const std::exception& e) {
            Log(QStringLiteral("Point-cloud job failed: %1").arg(e.what()));
        } catch (...) {
            Log(QStringLiteral("Point-cloud job failed"));
        }
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        finished_changed.notify_all();
    }

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        finished_changed.wait(lock, [this] { return finished; });
    }

    bool IsFinished() {
        std::lock_guard<std::mutex> lock(mutex);
        return finished;
    }
};

PointCloudPreProcessLogic::PointCloudPreProcessLogic(Submitter submit)
    : submit_(std::move(submit)), buffers_(std::make_shared<CloudBuffers>()) {
    if (!submit_) {
        submit_ = [](Task task) { TaskFlowManager::Instance().GetExecutor().SilentAsync(std::move(task)); };
    }
}

PointCloudPreProcessLogic::~PointCloudPreProcessLogic() {
    WaitForAllJobs();
}

void PointCloudPreProcessLogic::DropFinished() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        it = (*it)->IsFinished() ? pending_.erase(it) : it + 1;
    }
}

std::size_t PointCloudPreProcessLogic::PendingJobs() {
    DropFinished();
    return pending_.size();
}

void PointCloudPreProcessLogic::NoteDrop() {
    ++dropped_total_;
    ++dropped_unlogged_;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_drop_log_ >= std::chrono::seconds(1)) {
        Log(QStringLiteral("Point-cloud view dropped %1 frames: the jobs do not keep up")
                .arg(dropped_unlogged_));
        dropped_unlogged_ = 0;
        last_drop_log_ = now;
    }
}

void PointCloudPreProcessLogic::Submit(std::shared_ptr<Job> job) {
    DropFinished();
    if (pending_.size() >= kMaxPending) {
        // The oldest job of the same kind not yet started runs the newer message instead.
        for (const auto& waiting : pending_) {
            std::lock_guard<std::mutex> lock(waiting->mutex);
            if (!waiting->started && waiting->tool == job->tool) {
                waiting->raw = std::move(job->raw);
                waiting->data_set = std::move(job->data_set);
                waiting->model = std::move(job->model);
                NoteDrop();
                return;
            }
        }
        NoteDrop();
        return;
    }
    pending_.push_back(job);
    try {
        submit_([job] { job->Run(); });
    } catch (const std::exception& e) {
        // No executor (before start-up or after shut-down): the job never runs, so nobody waits for it.
        pending_.pop_back();
        Log(QStringLiteral("Point-cloud message dropped: %1").arg(e.what()));
    }
}

void PointCloudPreProcessLogic::SubmitFrameJob(std::shared_ptr<std::string> raw,
                                               std::shared_ptr<PointCloudDataSet> dataSet) {
    auto job = std::make_shared<Job>();
    job->raw = std::move(raw);
    job->data_set = std::move(dataSet);
    job->buffers = buffers_;
    Submit(std::move(job));
}

void PointCloudPreProcessLogic::SubmitToolCloudJob(std::shared_ptr<std::string> raw,
                                                   std::shared_ptr<PointToolReGenPointCloudDataSet> model) {
    auto job = std::make_shared<Job>();
    job->tool = true;
    job->raw = std::move(raw);
    job->model = std::move(model);
    Submit(std::move(job));
}

void PointCloudPreProcessLogic::WaitForAllJobs() {
    while (!pending_.empty()) {
        pending_.front()->Wait();
        pending_.pop_front();
    }
}

bool PointCloudPreProcessLogic::RunFrameJob(const std::shared_ptr<std::string>& raw,
                                            PointCloudDataSet& dataSet, std::string* error) {
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(raw, error);
    if (!ok || frame->clouds.empty()) {
        return false;
    }
    const FramePointCloud& first = *frame->clouds.front();
    dataSet.frame_id = first.frame_id;
    dataSet.sequence_key = first.sequence_key;
    dataSet.sequence_type = first.sequence_type;
    dataSet.group_index = first.group_index;
    // Cells are numbered by point index in 32 bits; a frame of points only.
    bool grid = dataSet.display_kind != 1;
    std::size_t cells = 0;
    for (const auto& cloud : frame->clouds) {
        grid = grid && cloud->is_grid && cloud->columns > 0;
        cells += cloud->is_grid ? cloud->raw_heights.size() + cloud->heights.size() : 0;
    }
    dataSet.grid = grid && cells < std::size_t(std::numeric_limits<std::int32_t>::max())
                       ? std::make_shared<CloudGrid>()
                       : nullptr;
    // Bounds are gathered as the points are filled; the colours come after.
    std::array<float, 3> low{1e9f, 1e9f, 1e9f};
    std::array<float, 3> high{-1e9f, -1e9f, -1e9f};
    std::vector<FilledGrid> filled;
    std::vector<std::pair<std::size_t, std::size_t>> added;
    // The tiles are built from the cells' heights, not from the points again.
    const bool withTiles = dataSet.build_tiles || dataSet.whole_view_tile_side > 1;
    std::vector<std::vector<float>> cellHeights;
    // Height colours of grids shown as points are foretold from the raw
    // heights' range and written as the points are filled; a foretelling
    // that proves wrong (a cell whose height is exactly the no-value mark)
    // paints them again below.
    std::vector<FilledGrid::Colours> foretold;
    std::array<float, 2> foretoldRange{dataSet.minimum[1], dataSet.maximum[1]};
    const bool heightColours = dataSet.color_mode == 0 || dataSet.color_mode == 1;
    if (heightColours && dataSet.display_kind != 1 && dataSet.color_range_mode != 2 &&
        std::all_of(frame->clouds.begin(), frame->clouds.end(), [](const auto& c) { return c->is_grid; })) {
        std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
        for (const auto& cloud : frame->clouds) {
            ranges.push_back(RawHeightRange(cloud->raw_heights));
            const auto [rawLow, rawHigh] = ranges.back();
            if (rawLow <= rawHigh && cloud->columns > 0) {
                for (const std::int32_t v : {rawLow, rawHigh}) {
                    const auto y =
                        static_cast<float>(static_cast<std::int16_t>(v) * cloud->z_scale + cloud->z_offset);
                    foretoldRange[0] = std::min(foretoldRange[0], y);
                    foretoldRange[1] = std::max(foretoldRange[1], y);
                }
            }
        }
        if (dataSet.color_range_mode == 1) {
            foretoldRange = {std::min(dataSet.color_min, dataSet.color_max),
                             std::max(dataSet.color_min, dataSet.color_max)};
        }
        const PointCloudDataSet::Palette palette(dataSet.color_mode, foretoldRange[0], foretoldRange[1]);
        for (std::size_t c = 0; c < frame->clouds.size(); ++c) {
            const auto [rawLow, rawHigh] = ranges[c];
            foretold.push_back(rawLow <= rawHigh ? HeightColours(*frame->clouds[c], rawLow, rawHigh, palette)
                                                 : FilledGrid::Colours{});
        }
    }
    for (std::size_t c = 0; c < frame->clouds.size(); ++c) {
        const auto& cloud = frame->clouds[c];
        const bool useIntensity = dataSet.color_mode == 3 && cloud->has_intensity;
        if (dataSet.display_kind != 1 && cloud->is_grid) {
            filled.push_back(FillGridPoints(*cloud, useIntensity, dataSet, low, high,
                                            withTiles ? &cellHeights : nullptr,
                                            foretold.empty() ? nullptr : &foretold[c]));
            continue;
        }
        PointCloudFrameDecoder::ConvertRawValues(*cloud);
        if (dataSet.display_kind == 1 && !cloud->BuildGridMesh()) {
            return false;
        }
        const std::size_t first = dataSet.cloud->points.size();
        AddCloud(*cloud, useIntensity, dataSet);
        added.emplace_back(first, dataSet.cloud->points.size());
        for (std::size_t i = first; i < dataSet.cloud->points.size(); ++i) {
            const auto& p = dataSet.cloud->points[i];
            const float values[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], values[k]);
                high[k] = std::max(high[k], values[k]);
            }
        }
    }
    if (dataSet.color_range_mode == 2) {
        dataSet.Finish();  // bounds inside the colour range box only
    } else {
        dataSet.FinishWithBounds(low, high, false);
        const bool foretoldRight = !foretold.empty() && dataSet.minimum[1] == foretoldRange[0] &&
                                   dataSet.maximum[1] == foretoldRange[1];
        if (heightColours && !foretoldRight) {
            const PointCloudDataSet::Palette palette = dataSet.HeightPalette();
            for (const FilledGrid& grid : filled) {
                PaintGridPoints(grid, palette, *dataSet.cloud);
            }
            for (const auto& [first, end] : added) {
                for (std::size_t i = first; i < end; ++i) {
                    auto& p = dataSet.cloud->points[i];
                    const ColorEntry colour = palette.Of(p.y);
                    p.r = colour.red;
                    p.g = colour.green;
                    p.b = colour.blue;
                }
            }
        }
    }
    if (dataSet.grid) {
        CloudGrid& g = *dataSet.grid;
        g.owner = dataSet.cloud;
        g.first = reinterpret_cast<const unsigned char*>(dataSet.cloud->points.data());
        g.stride = sizeof(pcl::PointXYZRGB);
        g.count = dataSet.cloud->points.size();
        if (withTiles && cellHeights.size() == g.blocks.size()) {
            std::vector<const float*> heights;
            for (const auto& block : cellHeights) {
                heights.push_back(block.data());
            }
            dataSet.tiles = CloudTilePyramid::Build(g, *dataSet.cloud, heights);
        } else if (withTiles) {
            dataSet.tiles = CloudTilePyramid::Build(g, *dataSet.cloud);
        }
        if (dataSet.whole_view_tile_side > 1) {
            dataSet.whole_view_cloud = CloudDisplayDecimation::Decimate(
                g, *dataSet.cloud,
                CloudDisplayDecimation::Select(g, dataSet.whole_view_tile_side, nullptr, 0.0, 0.0),
                dataSet.tiles.get());
        }
        // Read by the GUI thread once the data set is emitted.
        utility::MarkHandedOver(dataSet.tiles.get());
    }
    return true;
}

bool PointCloudPreProcessLogic::RunToolCloudJob(const std::shared_ptr<std::string>& raw,
                                                const PointToolReGenPointCloudDataSet& model,
                                                ToolDataSets& results, std::string* error) {
    std::vector<ToolCloudEntry> entries;
    if (!PointCloudFrameDecoder::DecodeToolStream(raw, entries, error)) {
        return false;
    }
    results.clear();
    results.reserve(entries.size());
    for (const ToolCloudEntry& entry : entries) {
        auto dataSet = std::make_shared<PointToolReGenPointCloudDataSet>();
        dataSet->display_kind = model.display_kind;
        dataSet->color_mode = model.color_mode;
        dataSet->cloud_id = entry.cloud_id;
        dataSet->bind_target = entry.bind_target;
        dataSet->bind_key = entry.bind_key;
        dataSet->second_text = entry.second_text;
        dataSet->offset_x = entry.offset_x;
        dataSet->offset_y = entry.offset_y;
        dataSet->offset_z = entry.offset_z;
        results.push_back(dataSet);
        if (!entry.cloud) {
            break;
        }
        if (dataSet->display_kind == 1 && !entry.cloud->BuildGridMesh()) {
            break;
        }
        AddCloud(*entry.cloud, entry.cloud->has_intensity, *dataSet);
        dataSet->Finish();
    }
    return true;
}

}  // namespace Quorvane::visual
