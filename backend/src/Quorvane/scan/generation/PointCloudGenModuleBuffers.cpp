// Buffers of the generation module: the pool of pre-allocated clouds, the
// current buffer, the part records queued to the resample thread and the group
// identity of consecutive clouds.

#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/scan/generation/PointCloudResampleThread.h"
#include "common/runtime/UUID.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace Quorvane {
namespace {

constexpr double kTolerance = 2.220446049250313e-16;
constexpr std::int32_t kFirst = FrameMemoryManager::kSequenceFirst;
constexpr std::int32_t kMiddle = FrameMemoryManager::kSequenceMiddle;
constexpr std::int32_t kSingle = FrameMemoryManager::kSequenceSingle;
constexpr std::int32_t kLastAfterFirst = FrameMemoryManager::kSequenceLastAfterFirst;
constexpr std::int32_t kLast = FrameMemoryManager::kSequenceLast;

PointCloudSequenceInfo SequenceOf(const PointCloudGroupInfo& group) {
    return {group.id, static_cast<FrameMemoryManager::PointCloudSequenceType>(group.type), group.counter};
}

}  // namespace

// All three conditions must hold; in any other trigger source or trace mode the rows run forward
// whatever direction was last seen.
bool PointCloudGenModule::RowsReversed() const {
    return trigger_.source.triggerSource == 1 && trigger_.encoder.traceMode == 2 && encoder_direction_ == 2;
}

// Picks one of three layouts: scattered points, a plain grid for a sensor not turned about x or z,
// and a grid with spare rows for one that is. A key without stored geometry reads as zeros, and
// one without an alignment as no shift or turn.
void PointCloudGenModule::InitCloud(const std::string& key, scan::ScanProPointCloud& cloud) {
    const setting::SensorTransformationSetting transform =
        alignment_table_.count(key) != 0 ? alignment_table_.at(key) : setting::SensorTransformationSetting{};
    const double xStart = x_start_[key];
    const double xEnd = x_end_[key];
    const double zStart = z_start_[key];
    const double zEnd = z_end_[key];
    const std::int32_t columns = column_table_[key];
    const auto sizes = image_size_table_.find(key);
    const std::int32_t points = sizes == image_size_table_.end() ? 0 : sizes->second.first;
    const double& ox = transform[0];
    const double& oy = transform[1];
    const double& oz = transform[2];
    const double& ax = transform[3];
    const double& ay = transform[4];
    const double& az = transform[5];
    if (!uniform_) {
        cloud.InitialSet16Type2(xStart, xEnd, points, y_start_, y_end_, total_rows_, zStart, zEnd,
                                collect_intensity_, ax, ay, az, ox, oy, oz, x_spacing_, y_resolution_);
        return;
    }
    // A turn about y leaves a profile's points in their own row, so ay does not decide the layout.
    if (std::fabs(ax) <= kTolerance && std::fabs(az) <= kTolerance) {
        cloud.InitialSet16Type(xStart, columns, y_start_, total_rows_, zStart, zEnd, x_spacing_,
                               y_resolution_, collect_intensity_, ax, ay, az, ox, oy, oz);
        return;
    }
    // A rotated sensor: the grid keeps a margin of rows on both sides for the
    // profiles its tilt moves out of their row.
    cloud.points64_.clear();
    cloud.points16_.clear();
    cloud.is_grid_ = true;
    cloud.has_intensity_ = collect_intensity_;
    // Zeroed first, so that the early returns below leave a cloud without cells.
    cloud.x_count_ = 0;
    cloud.y_count_ = 0;
    if (columns > cloud.max_x_count_ || total_rows_ > cloud.max_y_count_) {
        return;
    }
    const auto margin = y_offset_table_.find(key);
    const double rowMargin = margin == y_offset_table_.end() ? 0.0 : margin->second;
    // Margin on both sides, cut to whole rows: a margin of 3.2 at spacing 0.5 gives 12.8, so 12
    // rows, and 1000 rows become 1012.
    const double extra = std::trunc(2.0 * rowMargin / y_resolution_);
    // A zero resolution would make the margin infinite or NaN, which counts as no margin. The sum
    // stays a double so that its range is checked before it is narrowed to an integer.
    const double rows = total_rows_ + (std::isfinite(extra) ? extra : 0.0);
    if (!(rows >= 0.0) || rows > cloud.max_y_count_) {
        return;
    }
    cloud.y_count_ = static_cast<std::int32_t>(rows);
    cloud.y_pitch_ = y_resolution_;
    cloud.x_pitch_ = x_spacing_;
    cloud.z_pitch_ = std::max((zEnd - zStart) / cloud.max_z_count_, cloud.min_z_pitch_);
    cloud.x_count_ = columns;
    cloud.x_min_ = xStart;
    // One pitch past the start of the last column: 100 columns from 0 at 0.05 end at 5.0, while
    // the last one starts at 4.95.
    cloud.x_max_ = xStart + columns * x_spacing_;
    cloud.y_min_ = y_start_;
    cloud.y_max_ = y_start_ + cloud.y_count_ * y_resolution_;
    cloud.z_min_ = zStart;
    cloud.z_max_ = zEnd;
    cloud.max_distance_ = rowMargin;
    cloud.extra_distance_ = max_scan_length_;
    // The count without the margin, 1000 in the example above, while y_count_ holds 1012.
    cloud.base_rows_ = total_rows_;
    cloud.offset_x_ = ox;
    cloud.offset_y_ = oy;
    cloud.offset_z_ = oz;
    cloud.rotate_x_ = ax;
    cloud.rotate_y_ = ay;
    cloud.rotate_z_ = az;
    // Widened before multiplying: 60000 by 60000 cells is 3.6 billion, beyond a 32-bit signed
    // integer.
    const std::size_t cells =
        static_cast<std::size_t>(cloud.x_count_) * static_cast<std::size_t>(cloud.y_count_);
    // Every cell starts as invalid, so those no profile reaches are not taken for measured
    // heights.
    cloud.heights16_.assign(cells, scan::SInvalidValue16);
    if (collect_intensity_) {
        cloud.intensity_.assign(cells, 0);
    } else {
        cloud.intensity_.clear();
    }
}

// Adds two buffers, so one can be filled while the other is with the resample thread. It appends
// to the pool, hence DirtyUpdate clears the pool first.
void PointCloudGenModule::PreAllocateBuffer() {
    const bool reversed = RowsReversed();
    if (!reversed) {
        encoder_direction_ = 1;
    }
    for (int set = 0; set < 2; ++set) {
        CloudBuffer buffer;
        const auto add = [&](const std::string& key, std::uint32_t first, std::uint32_t second) {
            auto cloud = std::make_shared<scan::ScanProPointCloud>();
            InitCloud(key, *cloud);
            cloud->rows_reversed_ = reversed;
            buffer[key] = std::make_tuple(first, second, std::move(cloud));
        };
        const auto& own = std::get<2>(sensor_layout_);
        add(std::get<1>(sensor_layout_), std::get<1>(own), std::get<2>(own));
        for (const auto& [key, assist] : std::get<3>(sensor_layout_)) {
            add(key, std::get<1>(assist), std::get<2>(assist));
        }
        // Locked only for the insertion; the large clouds are built beforehand without holding up
        // other users of the pool.
        std::lock_guard<std::mutex> lock(pool_mutex_);
        pool_.push_back(std::move(buffer));
        ++pool_count_;
    }
}

void PointCloudGenModule::ClearAllocatedBuffer() {
    cur_buffer_.clear();
    if (adapter_) {
        // The adapter points into the current buffer's clouds, so it must let go of them too.
        adapter_->ResetCurrentPointCloudPtr();
    }
    std::lock_guard<std::mutex> lock(pool_mutex_);
    pool_.clear();
    pool_count_ = 0;
}

std::int32_t PointCloudGenModule::PoolCount() {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    return pool_count_;
}

void PointCloudGenModule::EnqueuePreAllocatedBufferList(CloudBuffer buffer) {
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(pool_mutex_);
        wasEmpty = pool_count_ == 0;
        pool_.push_back(std::move(buffer));
        ++pool_count_;
    }
    // Only a pool that was empty can have someone waiting on it. The lock is released by now, so
    // the woken thread can take it at once.
    if (wasEmpty) {
        pool_condition_.notify_one();
    }
}

CloudBuffer PointCloudGenModule::PopPoolFront() {
    if (pool_.empty()) {
        return {};
    }
    CloudBuffer buffer = std::move(pool_.front());
    pool_.pop_front();
    --pool_count_;
    return buffer;
}

CloudBuffer PointCloudGenModule::DequeuePreAllocatedBufferList() {
    std::unique_lock<std::mutex> lock(pool_mutex_);
    if (pool_.empty()) {
        // The wait can end without a buffer, since a condition variable may wake on its own; the
        // result is then empty and the caller has to test for that.
        pool_condition_.wait(lock);
    }
    return PopPoolFront();
}

CloudBuffer PointCloudGenModule::DequeuePreAllocatedBufferListNoBlock() {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    return PopPoolFront();
}

void PointCloudGenModule::PushAndResetCurBuffer() {
    // An empty buffer must not enter the pool: PopAndSetCurBuffer would take it as a sign that no
    // buffer is left.
    if (cur_buffer_.empty()) {
        return;
    }
    // Copies the map but not the clouds, which are held by shared pointers.
    EnqueuePreAllocatedBufferList(cur_buffer_);
    cur_buffer_.clear();
}

// Makes a free pool buffer current and tells the adapter which rows go on: (-1, -1) starts afresh,
// (-1, n) keeps the rows up to n, and two row numbers give a range. On false cur_buffer_ is empty
// and the caller must retry later.
bool PointCloudGenModule::PopAndSetCurBuffer(std::int32_t first, std::int32_t second) {
    auto* resample = PointCloudResampleThread::GetIns();
    // A buffer still used by a queued part goes back to the pool rather than
    // being lost; each pool entry is tried once.
    std::int32_t tries = PoolCount();
    cur_buffer_.clear();
    while (true) {
        // The count is fixed at the start because rejected buffers rejoin the pool: with two
        // buffers both in use, the third pass ends the search instead of circling for ever.
        if (tries-- <= 0) {
            return false;
        }
        CloudBuffer buffer = DequeuePreAllocatedBufferListNoBlock();
        if (buffer.empty()) {
            return false;
        }
        // A highest part row of -1 means that no queued part needs this buffer any more.
        if (resample == nullptr || resample->GetMaxPartRowIndex(buffer) == -1) {
            cur_buffer_ = std::move(buffer);
            break;
        }
        EnqueuePreAllocatedBufferList(std::move(buffer));
    }
    // The encoder direction may have turned since the buffer was allocated or last used, so its
    // reverse flag is set anew.
    SetReverseProperty();
    // A buffer taken afresh has lost nothing yet; one that carries rows on
    // (a part still open, the rows an encoder restart keeps) keeps what the
    // buffer before lost, which may lie in those rows.
    if (first == -1 && second == -1) {
        buffer_rows_lost_ = 0;
    }
    for (auto& [key, entry] : cur_buffer_) {
        if (const auto& cloud = std::get<2>(entry)) {
            cloud->rows_lost_ = buffer_rows_lost_;
        }
    }
    if (first == -1 && second == -1) {
        adapter_->SetCurrentPointCloud(cur_buffer_);
    } else if (first == -1 && second >= 0) {
        adapter_->SetCurrentPointCloud(cur_buffer_, second);
    } else if (first >= 0 && second >= 0) {
        adapter_->SetCurrentPointCloud(cur_buffer_, first, second);
    }
    return true;
}

void PointCloudGenModule::SetReverseProperty() {
    const bool reversed = RowsReversed();
    for (auto& [key, entry] : cur_buffer_) {
        if (const auto& cloud = std::get<2>(entry)) {
            cloud->rows_reversed_ = reversed;
        }
    }
}

void PointCloudGenModule::InsertProfile(const MatchedProfileTypePtr& frame) {
    if (!frame) {
        return;
    }
    // Staying in a row or moving to the next is continuous; from row 10, both 12 and 9 break the
    // sequence.
    const bool continuous = cur_row_ == pre_row_ || cur_row_ == pre_row_ + 1;
    double y = cur_row_ * y_resolution_;
    if (trigger_.source.triggerSource == 1 && trigger_.encoder.traceMode == 2 && encoder_direction_ == 2) {
        // Only the coordinate changes sign: row 50 at 0.1 mm lies at -5.0 mm, while the row index
        // passed to the adapter stays 50.
        y = -y;
    }
    labels_.clear();
    // Assigned into a kept frame, so the map's nodes are reused from profile to profile.
    scan::PointCloudScanAdapter::Frame& row = scratch_frame_;
    row.first = continuous;
    row.second = frame->second;
    bool answered = false;
    const std::int32_t type = surface_gen_.mode;
    if (type == 0) {
        answered = adapter_->GenScanPointCloudNoEncode(row, cur_row_, y, labels_, open_parts_, row_offset_,
                                                       carry_range_);
        // No part open: the row the cloud starts at moves with the scan.
        if (row_offset_ == 0 || row_offset_ == -1) {
            base_row_ = cur_row_;
        }
    } else if (type >= 1 && type <= 3) {
        answered = adapter_->GenScanPointCloudNoEncode(row, cur_row_, y, labels_);
    }
    // Releases the profile pointers but keeps the map entries for reuse by the next frame.
    for (auto& [key, entry] : row.second) {
        std::get<2>(entry).reset();  // the profile goes back to its producer
    }
    if (answered && !labels_.empty()) {
        std::cout << "222 std::get<0>(tempPtr->first): " << std::get<0>(frame->first) << std::endl;
        // The group is advanced first, because each queued entry records the id, type and counter
        // as they stand at that moment.
        UpdatePointCloudGroupInfo(false);
        InsertPartInfo(true, false);
    }
}

// Queues one part or a whole cloud with the state of this moment. handBack belongs on the last
// entry of a buffer only, since it lets the buffer return to the pool.
void PointCloudGenModule::QueueEntry(bool part, bool handBack,
                                     std::shared_ptr<scan::PointCloudScanNew::ConnectInform> info,
                                     std::int32_t rowValue) {
    // Counted here, on the thread that counts them: a part of a buffer still
    // being filled carries the rows lost up to now, whose count goes on moving.
    auto entry = std::make_shared<PartListEntry>(cur_buffer_, part, handBack, std::move(info), rowValue,
                                                 restart_key_, SequenceOf(group_info_), buffer_rows_lost_);
    if (auto* resample = PointCloudResampleThread::GetIns()) {
        resample->EnqueuePartList(std::move(entry));
    } else if (handBack) {
        // Nobody to sample it: the buffer goes straight back.
        EnqueuePreAllocatedBufferList(std::get<0>(*entry));
    }
}

// Queues what the current buffer holds, in three cases: parts finished during the scan, parts
// still open when the buffer ends, or, with detection off, the cloud as a whole. The caller has
// already advanced the group for the first entry.
void PointCloudGenModule::InsertPartInfo(bool hasFinishedParts, bool handBack) {
    if (cur_buffer_.empty()) {
        std::cout << std::string(36, '!') << std::endl;
        return;
    }
    using ConnectInform = scan::PointCloudScanNew::ConnectInform;
    const auto makeRecords = [&]() {
        // The adapter fills existing records, so one is created for each label before the call,
        // and records[i] belongs to labels_[i].
        std::vector<std::shared_ptr<ConnectInform>> records(labels_.size());
        for (auto& record : records) {
            record = std::make_shared<ConnectInform>();
        }
        adapter_->GetFinishedPart(labels_, records);
        return records;
    };
    if (detect_param_.enabled && hasFinishedParts) {
        if (!labels_.empty()) {
            const auto records = makeRecords();
            const std::size_t n = records.size();
            for (std::size_t k = 1; k <= n; ++k) {
                // The first part uses the counter the caller set, later ones count on: three parts
                // opening a group become first 1, middle 2 and middle 3.
                if (n > 1 && k >= 2) {
                    if (group_info_.type == kFirst) {
                        group_info_.type = kMiddle;
                    }
                    ++group_info_.counter;
                }
                QueueEntry(true, handBack && k == n, records[k - 1], cur_row_);
            }
            // Without handBack the buffer stays current and the scan goes on writing to it.
            if (handBack) {
                cur_buffer_.clear();
            }
            frame_period_info_.sample_count += static_cast<std::int32_t>(n);
        }
        return;
    }
    if (detect_param_.enabled) {
        adapter_->GetNoFinishedPartLables(labels_);
        // No part is left open, so there is nothing to sample and the buffer returns to the pool
        // directly.
        if (labels_.empty()) {
            PushAndResetCurBuffer();
            return;
        }
        const auto records = makeRecords();
        const std::size_t n = records.size();
        for (std::size_t k = 1; k <= n; ++k) {
            // A lone part keeps the type the caller set. Several parts spread it out: a single
            // cloud with three parts becomes first, middle and last, with two parts first and
            // last-after-first.
            if (n > 1) {
                const bool last = k == n;
                switch (group_info_.type) {
                    case kFirst:
                        group_info_.type = last ? kLastAfterFirst : kMiddle;
                        break;
                    case kMiddle:
                        if (last) {
                            group_info_.type = kLast;
                        }
                        break;
                    case kSingle:
                        group_info_.type = kFirst;
                        break;
                    case kLastAfterFirst:
                    case kLast:
                        // The group was already closed for one entry; with several to come it is
                        // reopened, and the final part closes it again.
                        group_info_.type = kMiddle;
                        break;
                    default:
                        break;
                }
                if (k >= 2) {
                    ++group_info_.counter;
                }
            }
            QueueEntry(true, k == n, records[k - 1], cur_row_);
        }
        // The last entry carries the buffer back to the pool, so it must not stay current as well.
        cur_buffer_.clear();
        frame_period_info_.sample_count += static_cast<std::int32_t>(n);
        return;
    }
    if (!hasFinishedParts) {
        // The value is a row count, hence the + 1: stopping in row 249 gives 250. A full buffer is
        // noticed one row late, so the count is capped, 1001 to 1000.
        QueueEntry(false, true, nullptr, std::min(cur_row_ + 1, total_rows_));
        cur_buffer_.clear();
        frame_period_info_.sample_count = 1;
    }
}

// Advances the group by one cloud; the counter tested is the one before this cloud. Calls with
// false, false, true give first 1, middle 2, last 3; false, true gives first 1, last-after-first
// 2; a lone true gives single 1. After an end the group must be reset, or the next cloud would
// join it.
void PointCloudGenModule::UpdatePointCloudGroupInfo(const bool isEnd) {
    if (!group_info_.id.empty()) {
        if (isEnd) {
            if (group_info_.counter == 1) {
                group_info_.type = kLastAfterFirst;
            } else if (group_info_.counter >= 2) {
                group_info_.type = kLast;
            }
        } else if (group_info_.counter == 1) {
            group_info_.type = kMiddle;
        }
        ++group_info_.counter;
        return;
    }
    if (group_info_.counter == 0) {
        group_info_.id = utility::UUID::GenerateUUID();
        group_info_.type = isEnd ? kSingle : kFirst;
        group_info_.counter = 1;
        if (!isEnd) {
            std::cout << "-----------" << std::endl;
        }
        return;
    }
    // Reached only with a counter but no id; the group is left as it is and the state is printed.
    std::cout << "UpdatePointCloudGroupInfo error is_end = " << (isEnd ? 1 : 0) << std::endl;
}

}  // namespace Quorvane
