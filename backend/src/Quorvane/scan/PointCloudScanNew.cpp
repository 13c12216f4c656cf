/*
 * Writes scan rows into an attached point cloud and, on request, groups their points into labelled
 * parts while the rows arrive. SetCurrentPointCloud comes first: it clears the buffer and copies
 * its geometry, against which later rows are checked. A row of a plain grid is cut into runs, the
 * runs are joined to the open parts of earlier rows, and the codes are stored; a rotated grid is
 * filled by interpolating between the previous row and the current one. Parts stay in parts_ from
 * row to row until a gap, a length limit or a flush ends them. The millimetre entry points encode
 * the row and then take the same path with encoding_ set.
 */
#include "Quorvane/scan/PointCloudScanNew.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr std::int16_t kLargestCode = 31998;  // a Z code is a point only up to this

// NaN fails the first comparison and infinity the second test, so a pitch that passes can be
// divided by.
bool UsablePitch(double pitch) {
    return pitch > 0.0 && std::isfinite(pitch);
}

// floor(distance / pitch) + 1 as a count of cells, held to the int range.
std::int32_t GapCells(double distance, double pitch) {
    // A distance of 2.5 at pitch 1 gives 3 cells. A distance of 0 gives 1, which still joins
    // direct neighbours, because runs split where the step between accepted cells is larger than
    // this count.
    const double cells = std::floor(distance / pitch) + 1.0;
    // The negated comparison also catches NaN. Both bounds are applied before the cast, as
    // converting a double outside the int range is undefined.
    if (!(cells > -1e9)) {
        return std::isnan(cells) ? 0 : -1000000000;
    }
    return static_cast<std::int32_t>(std::min(cells, 1e9));
}

// Clamps before the cast so that a large value ends at the limit of the type instead of
// overflowing. The callers truncate first, so no rounding takes place here.
std::int16_t ClampCode(double value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

std::uint8_t ClampByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

void GrowBox(PointCloudScanNew::ConnectInform& part, double x0, double y0, double x1, double y1) {
    part.boxXMin = std::min(part.boxXMin, x0);
    part.boxYMin = std::min(part.boxYMin, y0);
    part.boxXMax = std::max(part.boxXMax, x1);
    part.boxYMax = std::max(part.boxYMax, y1);
}

}  // namespace

// The doubles are compared exactly. A field added to the struct has to be added here too, or two
// settings that differ in it alone would count as equal.
bool PointCloudScanNew::PartDetectParam::operator==(const PartDetectParam& o) const {
    return enabled == o.enabled && keepAtOrAbove == o.keepAtOrAbove &&
           partFrameOfReference == o.partFrameOfReference && heightThreshold == o.heightThreshold &&
           gapWidth == o.gapWidth && gapLength == o.gapLength && minArea == o.minArea &&
           maxPartLength == o.maxPartLength;
}

// Replaces the buffer and drops what belongs to the old one: the two remembered rows, so that a
// rotated scan does not interpolate across buffers, and the start of a continuous scan. A null
// cloud detaches the scanner, after which StorageFits refuses rows.
void PointCloudScanNew::SetCurrentPointCloud(std::shared_ptr<ScanProPointCloud> cloud) {
    previous_row_ = RotateRow{};
    current_row_ = RotateRow{};
    // Labels start again at 1 together with an empty map. Resetting one without the other could
    // give a new part the label of an old one.
    if (detect_param_.enabled) {
        next_label_ = 1;
        parts_.clear();
    }
    part_started_ = false;
    start_row_ = 0;
    start_y_ = 0.0;
    current_cloud_ = std::move(cloud);
    if (!current_cloud_) {
        return;
    }
    ScanProPointCloud& c = *current_cloud_;
    ResetStorage(c);
    grid_mode_ = c.is_grid_;
    if (grid_mode_) {
        x_pitch_ = c.x_pitch_;
    }
    // A cloud without a positive row pitch leaves the pitch in force as it was.
    if (c.y_pitch_ > 0.0) {
        y_pitch_ = c.y_pitch_;
        y_pitch_set_ = true;
    }
    rotate_x_ = c.rotate_x_;
    rotate_y_ = c.rotate_y_;
    rotate_z_ = c.rotate_z_;
    offset_x_ = c.offset_x_;
    offset_y_ = c.offset_y_;
    offset_z_ = c.offset_z_;
    x_min_ = c.x_min_;
    x_max_ = c.x_max_;
    y_min_ = c.y_min_;
    y_max_ = c.y_max_;
    max_distance_ = c.max_distance_;
    rows_ = c.y_count_;
    columns_ = c.x_count_;
    // The gap distances are turned into cell counts once, from the settings and pitches as they
    // stand now, so that the row loops compare integers.
    if (grid_mode_ && detect_param_.enabled && y_pitch_set_ && y_pitch_ != 0.0 && x_pitch_ != 0.0) {
        gap_columns_ = GapCells(detect_param_.gapWidth, x_pitch_);
        gap_rows_ = GapCells(detect_param_.gapLength, y_pitch_);
    }
}

// Sizes the storage to exactly x_count_ * y_count_ cells, the size StorageFits later insists on,
// and overwrites old content. Negative counts are taken as 0 before the multiplication, as they
// would turn into huge unsigned numbers.
void PointCloudScanNew::ResetStorage(ScanProPointCloud& c) {
    const std::size_t cells =
        static_cast<std::size_t>(std::max(c.x_count_, 0)) * static_cast<std::size_t>(std::max(c.y_count_, 0));
    // A grid holds its heights in heights16_ whether its rows are rotated or not.
    if (c.is_grid_) {
        c.heights16_.assign(cells, SInvalidValue16);
        if (c.rotate_x_ != 0.0 || c.rotate_z_ != 0.0) {
            c.runs_.clear();
        }
    } else {
        c.points16_.assign(cells, ScanPoint16Type{});
        c.runs_.clear();
    }
    if (c.has_intensity_) {
        c.intensity_.assign(cells, 0);
    }
}

// The cloud is shared, so its owner can resize it between rows. This confirms that the counts and
// vectors still agree with the geometry copied on attaching; the writers index by row * columns_ +
// column without further checks.
bool PointCloudScanNew::StorageFits() const {
    if (!current_cloud_ || rows_ < 0 || columns_ < 0) {
        return false;
    }
    const ScanProPointCloud& c = *current_cloud_;
    const std::size_t cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
    if (c.y_count_ != rows_ || c.x_count_ != columns_) {
        return false;
    }
    if ((grid_mode_ ? c.heights16_.size() : c.points16_.size()) != cells) {
        return false;
    }
    return !c.has_intensity_ || c.intensity_.size() == cells;
}

// Compares three angles and three shifts in the same order on both sides. The test is written as a
// negated <= so that a NaN on either side counts as a mismatch. A tolerance of 0 demands exact
// equality.
bool PointCloudScanNew::TransformMatches(const ProfileData& p, double tolerance) const {
    const double ours[6] = {rotate_x_, rotate_y_, rotate_z_, offset_x_, offset_y_, offset_z_};
    const double theirs[6] = {p.alignment_angle_x, p.alignment_angle_y, p.alignment_angle_z,
                              p.alignment_shift_x, p.alignment_shift_y, p.alignment_shift_z};
    for (int i = 0; i < 6; ++i) {
        if (!(std::fabs(ours[i] - theirs[i]) <= tolerance)) {
            return false;
        }
    }
    return true;
}

std::int16_t PointCloudScanNew::ThresholdCode(const ProfileData& p) const {
    const double q = std::trunc((detect_param_.heightThreshold - p.alignment_shift_z) / p.resolution_z);
    return std::isnan(q) ? 0 : ClampCode(q);
}

// A code equal to the threshold is accepted in both directions. BuildRuns applies the same test
// inline.
bool PointCloudScanNew::Rejected(std::int16_t code, std::int16_t threshold) const {
    return detect_param_.keepAtOrAbove ? code < threshold : code > threshold;
}

// Cuts the row into runs of accepted cells, stored as label 0, first column and last column. It
// also changes codes: rejected cells are overwritten with the invalid code, so a row written
// afterwards holds part points alone. Codes above kLargestCode are passed over as they are.
void PointCloudScanNew::BuildRuns(std::vector<std::int16_t>& codes, const ProfileData& profile,
                                  std::vector<Run>& runs) const {
    runs.clear();
    const std::int16_t threshold = ThresholdCode(profile);
    const bool keepAbove = detect_param_.keepAtOrAbove;
    const auto count = static_cast<std::int32_t>(codes.size());
    std::int16_t* const z = codes.data();
    std::int32_t lastAccepted = 0;
    for (std::int32_t c = 0; c < count; ++c) {
        const std::int16_t code = z[c];
        if (code > kLargestCode) {
            continue;
        }
        if (keepAbove ? code < threshold : code > threshold) {
            z[c] = SInvalidValue16;
            continue;
        }
        // With gap_columns_ 1, accepted cells 0, 1 and 3 give the runs 0..1 and 3..3, since 3 - 1
        // exceeds 1. With 2 they form one run 0..3 that spans the hole. lastAccepted has no
        // meaning until a run exists, hence the empty test in front.
        if (runs.empty() || c - lastAccepted > gap_columns_) {
            runs.emplace_back(0, c, c);
        }
        std::get<2>(runs.back()) = c;
        lastAccepted = c;
    }
}

// Turns pairs of labels found to be the same part into a map from label to survivor. The pairs
// (3,5) and (5,2) first hang 5 under 3, then 3 under 2, so 2, 3 and 5 all map to 2.
void PointCloudScanNew::ReplaceSameLabel(
    std::map<std::int32_t, std::int32_t>& representative,
    const std::vector<std::pair<std::int32_t, std::int32_t>>& sameLabels) {
    // Union-find over the pairs; the smallest label of each joined set wins.
    std::map<std::int32_t, std::int32_t> parent;
    const auto find = [&parent](std::int32_t label) {
        while (parent[label] != label) {
            // Halves the path while climbing, which keeps later lookups short. It changes values
            // but adds no keys, because every label was entered beforehand.
            parent[label] = parent[parent[label]];
            label = parent[label];
        }
        return label;
    };
    for (const auto& [a, b] : sameLabels) {
        parent.emplace(a, a);
        parent.emplace(b, b);
    }
    for (const auto& [a, b] : sameLabels) {
        const std::int32_t ra = find(a), rb = find(b);
        if (ra != rb) {
            // Hanging the larger root under the smaller keeps each root the smallest label of its
            // set.
            parent[std::max(ra, rb)] = std::min(ra, rb);
        }
    }
    // Calling find while walking the map is allowed, since it inserts nothing and the iterators
    // stay valid.
    for (const auto& entry : parent) {
        representative[entry.first] = find(entry.first);
    }
}

// Gives each run the label of an open part it touches and merges parts that a run connects. A run
// touching no part keeps label 0, which tells the next step to open a new one. Finished parts are
// left out, so they cannot grow again. Runs and parts_ must go on to UpdateParts or the
// contribution step in the state left here.
void PointCloudScanNew::LabelRuns(std::vector<Run>& runs, bool rotated) {
    // The open parts' last-row runs, widened by the gap, in one flat list
    // grouped by part in label order: each run walks it instead of the map.
    open_runs_.clear();
    for (const auto& [partLabel, part] : parts_) {
        if (part.finished) {
            continue;
        }
        for (const auto& [a, b] : part.lastRowRuns) {
            open_runs_.emplace_back(partLabel, a - gap_columns_, b + gap_columns_);
        }
    }
    std::vector<std::pair<std::int32_t, std::int32_t>>& same = same_labels_;
    same.clear();
    for (Run& run : runs) {
        auto& [label, first, last] = run;
        std::int32_t joined = 0;  // a part counts once per run
        // A part whose last run is 2..3 is listed as 1..4 with a gap of 1, so a run 4..6 touches
        // it and a run 5..6 does not. Because the list is grouped by part, remembering the last
        // joined label is enough to skip that part's further runs.
        for (const auto& [partLabel, from, to] : open_runs_) {
            if (partLabel == joined || partLabel == label || first > to || last < from) {
                continue;
            }
            // The list is in label order, so the first hit is the smallest label touching the run.
            // A later hit is recorded as a pair and resolved after all runs have been looked at.
            if (label == 0) {
                label = partLabel;
            } else {
                same.emplace_back(label, partLabel);
            }
            joined = partLabel;
        }
    }
    if (same.empty()) {
        return;
    }
    // Merging waits until the whole row is labelled, so chains over several runs collapse in one
    // go: if one run joins parts 1 and 2 and another joins 2 and 3, both 2 and 3 fold into 1.
    std::map<std::int32_t, std::int32_t> representative;
    ReplaceSameLabel(representative, same);
    for (const auto& [x, r] : representative) {
        if (x == r) {
            continue;
        }
        // Every run of the row with the merged label goes to the survivor.
        for (Run& run : runs) {
            if (std::get<0>(run) == x) {
                std::get<0>(run) = r;
            }
        }
        const auto from = parts_.find(x);
        // The survivor maps to itself and is skipped above, so it is not erased while other labels
        // still have to be folded into it.
        const auto into = parts_.find(r);
        if (from == parts_.end() || into == parts_.end()) {
            continue;
        }
        ConnectInform& target = into->second;
        ConnectInform& source = from->second;
        // Rotated parts carry single cells and a bounding box in millimetres, parts of plain grids
        // carry runs. The branch has to match the way the part was filled.
        if (rotated) {
            target.cells.insert(target.cells.end(), source.cells.begin(), source.cells.end());
            GrowBox(target, source.boxXMin, source.boxYMin, source.boxXMax, source.boxYMax);
        } else {
            target.runs.insert(target.runs.end(), source.runs.begin(), source.runs.end());
        }
        target.minRow = std::min(target.minRow, source.minRow);
        target.minColumn = std::min(target.minColumn, source.minColumn);
        target.maxRow = std::max(target.maxRow, source.maxRow);
        target.maxColumn = std::max(target.maxColumn, source.maxColumn);
        // Just the runs of the newest row are used for joining. If both parts reached the same row
        // their runs are pooled; otherwise those of the part seen more recently win.
        if (target.lastRow == source.lastRow) {
            target.lastRowRuns.insert(target.lastRowRuns.end(), source.lastRowRuns.begin(),
                                      source.lastRowRuns.end());
        } else if (target.lastRow < source.lastRow) {
            target.lastRow = source.lastRow;
            target.lastRowRuns = source.lastRowRuns;
        }
        // Comes last, because source refers into the element that is erased.
        parts_.erase(from);
    }
}

// Books the labelled runs of a plain grid row on their parts. It relies on LabelRuns having moved
// merged labels to the survivor; a label no longer in the map is passed over. Runs with label 0
// open one new part each, even when several lie on the same row.
void PointCloudScanNew::UpdateParts(const std::vector<Run>& runs, std::int32_t row, double ypos) {
    for (const auto& [label, first, last] : runs) {
        if (label != 0) {
            const auto found = parts_.find(label);
            if (found == parts_.end()) {
                continue;
            }
            ConnectInform& part = found->second;
            part.minColumn = std::min(part.minColumn, first);
            part.maxColumn = std::max(part.maxColumn, last);
            part.lastRowY = ypos;
            part.minRow = std::min(part.minRow, row);
            part.maxRow = std::max(part.maxRow, row);
            part.runs.emplace_back(row, first, last);
            // The first run of a part on a new row replaces the runs of the older row; further
            // runs on that row are added. Replacing each time would lose branches, as when one
            // part continues in both 0..1 and 5..6.
            if (part.lastRow == row) {
                part.lastRowRuns.emplace_back(first, last);
            } else {
                part.lastRow = row;
                part.lastRowRuns = {{first, last}};
            }
            continue;
        }
        ConnectInform part;
        part.label = next_label_++;
        part.partFrameOfReference = detect_param_.partFrameOfReference;
        part.minColumn = first;
        part.maxColumn = last;
        // Makes PartArea work from the row and column limits instead of the box, which is not
        // filled for these parts.
        part.gridGeometry = true;
        part.minRow = part.maxRow = part.lastRow = row;
        part.lastRowY = ypos;
        part.lastRowRuns = {{first, last}};
        part.runs = {{row, first, last}};
        parts_.emplace(part.label, std::move(part));
    }
}

// Counterpart of UpdateParts for rotated grids, working from the cells that interpolation really
// wrote. The row limits therefore come from those cells, while lastRow records the scan row, the
// value that the gap tests compare with the next row.
void PointCloudScanNew::AddContributions(const Contributions& contributions, std::int32_t row, double ypos) {
    for (const auto& [label, contribution] : contributions) {
        ConnectInform* part = nullptr;
        if (label != 0) {
            const auto found = parts_.find(label);
            if (found == parts_.end()) {
                continue;
            }
            part = &found->second;
            part->minRow = std::min(part->minRow, contribution.minRow);
            part->maxRow = std::max(part->maxRow, contribution.maxRow);
            part->minColumn = std::min(part->minColumn, contribution.minColumn);
            part->maxColumn = std::max(part->maxColumn, contribution.maxColumn);
            if (part->lastRow == row) {
                part->lastRowRuns.emplace_back(contribution.minColumn, contribution.maxColumn);
            } else {
                part->lastRow = row;
                part->lastRowRuns = {{contribution.minColumn, contribution.maxColumn}};
            }
        } else {
            ConnectInform fresh;
            fresh.label = next_label_++;
            fresh.partFrameOfReference = detect_param_.partFrameOfReference;
            fresh.minColumn = contribution.minColumn;
            fresh.maxColumn = contribution.maxColumn;
            fresh.minRow = contribution.minRow;
            fresh.maxRow = contribution.maxRow;
            fresh.lastRow = row;
            fresh.lastRowY = ypos;
            fresh.lastRowRuns = {{contribution.minColumn, contribution.maxColumn}};
            // Map elements do not move when others are added, so the pointer stays good for the
            // cells and the box below.
            part = &parts_.emplace(fresh.label, std::move(fresh)).first->second;
        }
        part->cells.insert(part->cells.end(), contribution.cells.begin(), contribution.cells.end());
        // The box grows by the cells written, so the minimum area applies to these parts too.
        for (const auto& [r, c] : contribution.cells) {
            // A cell counts with its full extent: at origin 0 and pitch 1, row 2 and column 1
            // cover X 1..2 and Y 2..3.
            const double x0 = x_min_ + c * x_pitch_, y0 = y_min_ + r * y_pitch_;
            GrowBox(*part, x0, y0, x0 + x_pitch_, y0 + y_pitch_);
        }
    }
}

// Both end rows count: rows -2 to 3 at pitch 1 are 6 long. The start can be negative after rows
// were renumbered.
double PointCloudScanNew::PartLength(const ConnectInform& part) const {
    return std::abs(part.maxRow - part.minRow + 1) * y_pitch_;
}

// For columns 0..2 and rows 0..5 at pitch 1 a grid part has 2 * 5 = 10. A rotated part is measured
// by its box, which covers whole cells, so a single cell has an area there.
double PointCloudScanNew::PartArea(const ConnectInform& part) const {
    // The spans between the outer cells, not their counts: a part one row
    // long or one column wide has no area.
    if (part.gridGeometry) {
        return std::abs(part.maxColumn - part.minColumn) * x_pitch_ * y_pitch_ *
               std::abs(part.maxRow - part.minRow);
    }
    return std::fabs(part.boxYMax - part.boxYMin) * std::fabs(part.boxXMax - part.boxXMin);
}

// Ends one part and moves the iterator on in both outcomes, so callers must not advance it again.
// A part with enough area stays in the map, marked as finished, and its label is reported; a
// smaller one is erased without a report.
bool PointCloudScanNew::EndPart(std::map<std::int32_t, ConnectInform>::iterator& it,
                                std::vector<std::int32_t>& finishedLabels) {
    if (PartArea(it->second) >= detect_param_.minArea) {
        it->second.finished = true;
        finishedLabels.push_back(it->first);
        ++it;
        return true;
    }
    it = parts_.erase(it);
    return false;
}

// Ends the open parts that the row about to be added can no longer belong to. It has to run before
// the row is labelled, otherwise the row could join a part across a gap that is too long.
void PointCloudScanNew::CompletionPass(std::int32_t rowIndex, std::vector<std::int32_t>& finishedLabels) {
    for (auto it = parts_.begin(); it != parts_.end();) {
        const ConnectInform& part = it->second;
        if (part.finished) {
            ++it;
            continue;
        }
        const double length = PartLength(part);
        const double limit = detect_param_.maxPartLength;
        // With gap_rows_ 1, a part last seen on row 0 survives row 1 and ends at row 2. A maximum
        // length of 0 means no limit; otherwise a part ends once it is longer than the limit, a
        // part of exactly that length not yet.
        const bool ends = (limit != 0.0 && limit < length) || rowIndex - part.lastRow > gap_rows_;
        if (ends) {
            EndPart(it, finishedLabels);
        } else {
            ++it;
        }
    }
}

// Ends the parts still open, for use when no further row will close them. The area test applies
// here too, so small parts vanish. The return value is the size of the whole vector and includes
// labels the caller had already put in.
std::int32_t PointCloudScanNew::GetNoFinishedPartLables(std::vector<std::int32_t>& labels) {
    for (auto it = parts_.begin(); it != parts_.end();) {
        if (it->second.finished) {
            ++it;
        } else {
            EndPart(it, labels);
        }
    }
    return static_cast<std::int32_t>(labels.size());
}

// Copies a full row into the grid. The callers have checked that the codes number columns_ and
// that the row lies inside the buffer.
void PointCloudScanNew::WriteRow(const std::vector<std::int16_t>& codes, const ProfileData& profile,
                                 std::int32_t row) {
    ScanProPointCloud& c = *current_cloud_;
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    std::copy(codes.begin(), codes.end(), c.heights16_.begin() + static_cast<std::ptrdiff_t>(base));
    // A profile with fewer intensities than columns fills the front of the row; the remaining
    // cells keep the value they had.
    if (c.has_intensity_ && profile.has_intensity && !profile.intensity.empty()) {
        const std::size_t n = std::min(profile.intensity.size(), static_cast<std::size_t>(columns_));
        std::copy_n(profile.intensity.begin(), n, c.intensity_.begin() + static_cast<std::ptrdiff_t>(base));
    }
}

// Stores a row of free points, one slot per point. Slots of skipped points, and those after a row
// shorter than columns_, are left as they were. The caller has checked that X and Z codes are
// equal in number and that y_pitch_ can be divided by.
void PointCloudScanNew::WriteScatteredRow(const ProfileData& profile, std::int32_t row, double ypos) {
    ScanProPointCloud& c = *current_cloud_;
    if (c.x_pitch_ != profile.resolution_x) {
        c.x_pitch_ = profile.resolution_x;
    }
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    const double centre = (c.y_min_ + c.y_max_) * 0.5;
    for (std::size_t i = 0; i < profile.profile_data_z.size(); ++i) {
        const std::int16_t xc = profile.profile_data_x[i], zc = profile.profile_data_z[i];
        if (xc > CodeLimit16 || zc > CodeLimit16) {
            continue;
        }
        const double offset = i < profile.y_values.size() ? profile.y_values[i] : 0.0;
        // Y is coded relative to the middle of the range, so both signs of the 16-bit code are
        // used: with limits 0 and 60, pitch 0.5 and ypos 10 the code is (10 - 30) / 0.5 = -40. Out
        // of range or NaN, Y alone becomes invalid and the point is still stored.
        const double yv = (ypos - centre + offset) / c.y_pitch_;
        const std::int16_t yc = yv >= -CodeLimit16 && std::fabs(yv) <= CodeLimit16
                                    ? static_cast<std::int16_t>(yv)
                                    : SInvalidValue16;
        c.points16_[base + i] = ScanPoint16Type{xc, yc, zc};
    }
    if (c.has_intensity_ && profile.has_intensity && !profile.intensity.empty()) {
        const std::size_t n = std::min(profile.intensity.size(), static_cast<std::size_t>(columns_));
        std::copy_n(profile.intensity.begin(), n, c.intensity_.begin() + static_cast<std::ptrdiff_t>(base));
    }
}

// Reversed rows apply to scattered and rotated data; a plain grid ignores them, as it is stored by
// row index. With limits 0 and 60 and max_distance_ 2, y = -5 gives 53 when reversed and 7
// otherwise, where the sign is dropped.
double PointCloudScanNew::YPosition(double y) const {
    if ((!grid_mode_ || Rotated()) && current_cloud_->rows_reversed_) {
        return y + y_max_ - max_distance_;
    }
    return max_distance_ + y_min_ + std::fabs(y);
}

// Stores a coded row at the given index of the buffer. The checks come first, so a row refused for
// its size, transform, sampling or index changes neither buffer nor parts. After that, old parts
// are ended, and the row is either interpolated, or labelled and copied.
bool PointCloudScanNew::GenScanPointCloudNoEncode(bool continues, const ProfileData& profile,
                                                  const std::int32_t& rowIndex, const double& y,
                                                  std::vector<std::int32_t>& finishedLabels) {
    if (!StorageFits()) {
        return false;
    }
    if (grid_mode_) {
        if (!y_pitch_set_ || y_pitch_ == 0.0) {
            return false;
        }
    } else if (detect_param_.enabled) {
        // Parts are found by columns and rows, so detection is refused for scattered points.
        return false;
    }
    if (!TransformMatches(profile, 1e-5) || profile.uniform_sampling != grid_mode_) {
        return false;
    }
    const std::size_t points = profile.profile_data_z.size();
    // A grid row must fill the columns exactly. A scattered row may be shorter but needs one X
    // code for each Z code.
    if (grid_mode_ ? points != static_cast<std::size_t>(columns_)
                   : points > static_cast<std::size_t>(columns_) || profile.profile_data_x.size() != points) {
        return false;
    }
    // A row that does not fit the buffer, or a threshold that cannot be coded, is refused.
    if (rowIndex < 0 || rowIndex >= rows_ || (detect_param_.enabled && !UsablePitch(profile.resolution_z))) {
        return false;
    }
    if (current_cloud_->z_pitch_ != profile.resolution_z) {
        current_cloud_->z_pitch_ = profile.resolution_z;
    }
    const double ypos = YPosition(y);
    if (!grid_mode_) {
        if (!UsablePitch(current_cloud_->y_pitch_)) {
            return false;
        }
        WriteScatteredRow(profile, rowIndex, ypos);
        return true;
    }
    if (detect_param_.enabled && !parts_.empty()) {
        CompletionPass(rowIndex, finishedLabels);
    }
    if (Rotated()) {
        return RotatedRow(continues, profile, rowIndex, ypos);
    }
    // Works on a copy because BuildRuns blanks the rejected codes, and the caller's profile is to
    // stay as it is.
    row_codes_.assign(profile.profile_data_z.begin(), profile.profile_data_z.end());
    if (detect_param_.enabled) {
        BuildRuns(row_codes_, profile, row_runs_);
        LabelRuns(row_runs_, false);
        UpdateParts(row_runs_, rowIndex, ypos);
    }
    // Written after BuildRuns, so the rejected cells reach the grid as invalid.
    WriteRow(row_codes_, profile, rowIndex);
    return true;
}

// Variant for a continuous scan: storage begins at the first row with a part point, and rowOffset
// tells where the row went. Unlike the other overload it needs a grid with detection on and an
// exactly equal transform, and it ends parts after adding the row, not before.
bool PointCloudScanNew::GenScanPointCloudNoEncode(bool continues, const ProfileData& profile,
                                                  const std::int32_t& rowIndex, const double& y,
                                                  std::vector<std::int32_t>& finishedLabels,
                                                  std::int32_t& openPartCount, std::int32_t& rowOffset,
                                                  CarryRange& carryRange) {
    // Set before any check, so that a refused row reports no open parts, offset -1 and nothing to
    // carry.
    openPartCount = 0;
    rowOffset = -1;
    carryRange.first = false;
    if (!StorageFits() || !grid_mode_ || !y_pitch_set_ || y_pitch_ == 0.0 || !detect_param_.enabled ||
        !profile.uniform_sampling || !TransformMatches(profile, 0.0) ||
        !(std::fabs(x_min_ - profile.x_begin) <= 0.001) ||
        profile.profile_data_z.size() != static_cast<std::size_t>(columns_) ||
        !UsablePitch(profile.resolution_z)) {
        return false;
    }
    row_codes_.assign(profile.profile_data_z.begin(), profile.profile_data_z.end());
    BuildRuns(row_codes_, profile, row_runs_);
    // Rows before the first part point are not stored, which keeps empty lead-in from using up the
    // buffer.
    if (!part_started_ && row_runs_.empty()) {
        return false;
    }
    // If the first stored row had index 100, row 103 goes to offset 3. An index before the start
    // gives a negative offset and is refused.
    const std::int32_t offset = part_started_ ? rowIndex - start_row_ : 0;
    if (offset < 0 || offset >= rows_) {
        return false;  // beyond the buffer: refused, not wrapped
    }
    if (!part_started_) {
        part_started_ = true;
        start_row_ = rowIndex;
        start_y_ = y;
    }
    rowOffset = offset;
    if (current_cloud_->z_pitch_ != profile.resolution_z) {
        current_cloud_->z_pitch_ = profile.resolution_z;
    }
    // Same formulas as YPosition, but with the distance measured from the first stored row.
    const double travelled = std::fabs(y - start_y_);
    const double ypos = Rotated() && current_cloud_->rows_reversed_ ? y_max_ - max_distance_ + travelled
                                                                    : max_distance_ + y_min_ + travelled;
    if (Rotated()) {
        // RotatedRow builds its own runs from the profile, so row_runs_ served just the start test
        // here.
        RotatedRow(continues, profile, rowOffset, ypos);
    } else {
        LabelRuns(row_runs_, false);
        UpdateParts(row_runs_, rowOffset, ypos);
        WriteRow(row_codes_, profile, rowOffset);
    }
    for (auto it = parts_.begin(); it != parts_.end();) {
        const ConnectInform& part = it->second;
        if (part.finished) {
            ++it;
            continue;
        }
        const double length = PartLength(part);
        const double limit = detect_param_.maxPartLength;
        // A part of exactly the maximum length is dropped already, with 0.001 to absorb rounding,
        // and its label is not reported. CompletionPass, by contrast, ends over-long parts through
        // EndPart.
        if (limit != 0.0 && length >= limit - 0.001) {
            it = parts_.erase(it);  // over-long parts of a continuous scan are dropped
        } else if (rowOffset - part.lastRow <= gap_rows_) {
            ++openPartCount;
            ++it;
        } else {
            EndPart(it, finishedLabels);
        }
    }
    // The buffer is full while a part is still growing. The range is half open and starts at the
    // earliest row of an open part: with 6 rows and a part open since row 4 it is 4 to 6, the rows
    // a following buffer needs to continue.
    if (rowOffset >= rows_ - 1 && openPartCount >= 1) {
        std::int32_t first = rows_;
        for (const auto& [label, part] : parts_) {
            if (!part.finished) {
                first = std::min(first, part.minRow);
            }
        }
        carryRange = {true, {first, rows_}};
    }
    return true;
}

// Handles a row whose points do not fall on grid rows. The accepted points are collected in
// current_row_, and cells are filled between them and previous_row_, so the first row after
// attaching writes nothing and is just remembered.
bool PointCloudScanNew::RotatedRow(bool continues, const ProfileData& profile, std::int32_t storeRow,
                                   double ypos) {
    const ScanProPointCloud& cloud = *current_cloud_;
    current_row_.count = 0;
    current_row_.points.assign(static_cast<std::size_t>(columns_), RotatePoint{});
    const std::int16_t threshold = ThresholdCode(profile);
    const bool withIntensity = cloud.has_intensity_ && profile.has_intensity;
    std::vector<Run> runs;
    std::int32_t lastAccepted = 0;
    for (std::int32_t c = 0; c < columns_; ++c) {
        const double x =
            static_cast<std::size_t>(c) < profile.profile_data_x32.size() ? profile.profile_data_x32[c] : 0.0;
        const std::int16_t code = profile.profile_data_z[c];
        // Heights are millimetres or codes depending on encoding_; the tests below and the writing
        // in SampleColumn follow the same flag. In millimetre mode profile_data_z was sized from
        // profile_data_z32, so the column is valid for both.
        const double height = encoding_ ? profile.profile_data_z32[c] : code;
        if (!(x < 999999999.0) || (encoding_ ? !(height < 999999999.0) : code > kLargestCode)) {
            continue;
        }
        if (detect_param_.enabled) {
            if (encoding_ ? RejectedHeight(height) : Rejected(code, threshold)) {
                continue;
            }
            // Same splitting rule as BuildRuns, but the profile is left unchanged: a rejected
            // point is simply not taken into current_row_.
            if (runs.empty() || c - lastAccepted > gap_columns_) {
                runs.emplace_back(0, c, c);
            }
            std::get<2>(runs.back()) = c;
            lastAccepted = c;
        }
        RotatePoint& point = current_row_.points[c];
        point.y = static_cast<std::size_t>(c) < profile.y_values.size() ? profile.y_values[c] : 0.0;
        point.z = height;
        if (withIntensity && static_cast<std::size_t>(c) < profile.intensity.size()) {
            point.intensity = profile.intensity[c];
        }
        ++current_row_.count;
    }
    if (detect_param_.enabled) {
        LabelRuns(runs, true);
    }
    // A break in the scan or an empty row on either side prevents filling, so surfaces are not
    // stretched across missing rows.
    if (continues && previous_row_.count >= 1 && current_row_.count > 0) {
        const bool reversed = cloud.rows_reversed_;
        if (detect_param_.enabled) {
            Contributions contributions;
            SampleYDirectNoEncode(previous_row_, current_row_, runs, contributions, ypos, y_pitch_, reversed);
            // Parts are extended from the cells written, so a run that filled none opens no part.
            AddContributions(contributions, storeRow, ypos);
        } else {
            SampleYDirectNoEncode(previous_row_, current_row_, ypos, y_pitch_, reversed);
        }
    }
    // Done even if nothing was written, and with an empty row too. Keeping the older row instead
    // would make the next call treat it as just one step away.
    previous_row_ = current_row_;
    return true;
}

// Fills the grid rows between two successive points of one column by linear interpolation. With
// y_min_ 0, pitch 1, step 1, ypos 3 and both offsets 0.25, the points lie at 2.25 and 3.25; row 3
// is between them at u = 0.75, so heights 10 and 14 give 13.
template <bool Labelled>
void PointCloudScanNew::SampleColumn(const RotatePoint& a, const RotatePoint& b, std::int32_t column,
                                     double ypos, double yStep, bool reversed,
                                     RotateRowConnectInform* contribution, bool& any) {
    if (!(a.y < 999999999.0 && b.y < 999999999.0)) {
        return;
    }
    // a comes from the previous row and lies one step back, or one step ahead when rows are
    // reversed. Swapping the roles makes start the lower Y in both cases; pairs still out of order
    // are dropped below.
    const RotatePoint start = reversed ? RotatePoint{b.y + ypos, b.z, b.intensity}
                                       : RotatePoint{a.y + ypos - yStep, a.z, a.intensity};
    const RotatePoint end = reversed ? RotatePoint{a.y + ypos + yStep, a.z, a.intensity}
                                     : RotatePoint{b.y + ypos, b.z, b.intensity};
    if (!(start.y <= end.y)) {
        return;
    }
    const double fs = (start.y - y_min_) / y_pitch_;
    const double fe = (end.y - y_min_) / y_pitch_;
    // Bounds the rows before they are cast to int; the negation also turns NaN away.
    if (!(std::fabs(fs) < 1e9) || !(std::fabs(fe) < 1e9)) {
        return;
    }
    double first = std::ceil(fs), last = std::floor(fe);
    if (!Labelled) {
        // Within 0.001 of a whole row counts as that row.
        if (std::fabs(fs - std::nearbyint(fs)) <= 0.001) {
            first = std::nearbyint(fs);
        }
        if (std::fabs(fe - std::nearbyint(fe)) <= 0.001) {
            last = std::nearbyint(fe);
        }
    }
    const auto r0 = static_cast<std::int32_t>(first), r1 = static_cast<std::int32_t>(last);
    // A pair starting outside the grid is left out whole. The end may equal rows_, as the loop
    // stops before that row.
    if (r0 < 0 || r0 >= rows_ || r1 > rows_ || r0 > r1) {
        return;
    }
    ScanProPointCloud& cloud = *current_cloud_;
    // Distance between the points in grid rows. When it is almost zero, dividing by it would be
    // meaningless, so the loop below takes the mean of the two points.
    const double t = (end.y - start.y) / y_pitch_;
    const auto write = [&](std::int32_t r, double u) {
        const std::size_t index = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + column;
        const double z = start.z + (end.z - start.z) * u;
        // The interpolated value is in millimetres in encoding mode and has to be coded; otherwise
        // it is already in code units and is truncated.
        cloud.heights16_[index] = encoding_ ? cloud.Trans2Point16(z) : ClampCode(std::trunc(z));
        if (cloud.has_intensity_) {
            cloud.intensity_[index] =
                ClampByte(std::trunc(start.intensity + (end.intensity - start.intensity) * u));
        }
        if (contribution != nullptr) {
            // The first cell sets the limits, so they do not depend on the initial values. This
            // has to precede adding the cell, which ends the empty state.
            if (contribution->cells.empty()) {
                contribution->minColumn = contribution->maxColumn = column;
                contribution->minRow = contribution->maxRow = r;
            }
            contribution->minColumn = std::min(contribution->minColumn, column);
            contribution->maxColumn = std::max(contribution->maxColumn, column);
            contribution->minRow = std::min(contribution->minRow, r);
            contribution->maxRow = std::max(contribution->maxRow, r);
            contribution->cells.emplace_back(r, column);
        }
        any = true;
    };
    for (std::int32_t r = r0; r <= r1 && r < rows_; ++r) {
        if (std::fabs(t) <= 0.001) {
            write(r, 0.5);
            continue;
        }
        const double u = (r - fs) / t;
        if (u >= -0.001 && u <= 1.001) {
            write(r, u);
        } else if (Labelled) {
            break;
        }
    }
}

// Interpolates all columns without regard to parts. The width is the smallest of both rows and the
// grid, which keeps the indices valid for rows of unequal size. True is returned even if nothing
// could be sampled.
bool PointCloudScanNew::SampleYDirectNoEncode(const RotateRow& previous, const RotateRow& current,
                                              const double& ypos, const double& yStep, const bool& reversed) {
    if (!current_cloud_ || !StorageFits() || !UsablePitch(y_pitch_)) {
        return true;
    }
    const std::size_t columns =
        std::min({previous.points.size(), current.points.size(), static_cast<std::size_t>(columns_)});
    bool any = false;
    for (std::size_t c = 0; c < columns; ++c) {
        SampleColumn<false>(previous.points[c], current.points[c], static_cast<std::int32_t>(c), ypos, yStep,
                            reversed, nullptr, any);
    }
    return true;
}

// Does the same for the columns inside the runs and collects the cells written, one contribution
// per run. Runs with label 0 stay separate, so each can become a part of its own.
bool PointCloudScanNew::SampleYDirectNoEncode(const RotateRow& previous, const RotateRow& current,
                                              const std::vector<Run>& runs, Contributions& out,
                                              const double& ypos, const double& yStep, const bool& reversed) {
    if (!current_cloud_ || !StorageFits() || !UsablePitch(y_pitch_)) {
        return true;
    }
    const std::int32_t columns = static_cast<std::int32_t>(
        std::min({previous.points.size(), current.points.size(), static_cast<std::size_t>(columns_)}));
    for (const auto& [label, first, last] : runs) {
        RotateRowConnectInform contribution;
        contribution.label = label;
        bool any = false;
        for (std::int32_t c = std::max(first, 0); c <= last && c < columns; ++c) {
            SampleColumn<true>(previous.points[c], current.points[c], c, ypos, yStep, reversed, &contribution,
                               any);
        }
        if (any) {
            out.emplace_back(label, std::move(contribution));
        }
    }
    return true;
}

// Millimetre counterpart of Rejected, with equality accepted again. NaN would pass as not
// rejected, so callers sort it out beforehand.
bool PointCloudScanNew::RejectedHeight(double z) const {
    return detect_param_.keepAtOrAbove ? z < detect_param_.heightThreshold
                                       : z > detect_param_.heightThreshold;
}

// Fills the height codes of the row from its millimetres. Cells with no usable X or Z, or rejected
// by the threshold, stay invalid; a missing X counts as 0 and does not exclude the point. An
// unequal transform, however small the difference, fails the row.
bool PointCloudScanNew::EncodeRow(Row& row) const {
    ProfileData& p = row.second;
    if (!current_cloud_ || !TransformMatches(p, 0.0)) {
        return false;
    }
    // The cloud's encoding once its height step follows the profile's.
    ScanProPointCloud encoder;
    // A temporary cloud does the encoding, so the attached one keeps its height step if the row is
    // refused later.
    encoder.offset_z_ = offset_z_;
    encoder.z_pitch_ = p.resolution_z;
    p.profile_data_z.assign(p.profile_data_z32.size(), SInvalidValue16);
    for (std::size_t c = 0; c < p.profile_data_z32.size(); ++c) {
        const double x = c < p.profile_data_x32.size() ? p.profile_data_x32[c] : 0.0;
        const double z = p.profile_data_z32[c];
        if (x < 999999999.0 && z < 999999999.0 && !(detect_param_.enabled && RejectedHeight(z))) {
            p.profile_data_z[c] = encoder.Trans2Point16(z);
        }
    }
    return true;
}

// Millimetre entry for a row at a given index. It encodes a copy, so the caller's codes stay as
// they were. Scattered points are encoded directly from the millimetres; for a grid the copy goes
// through the coded path.
bool PointCloudScanNew::GenScanPointCloud(const Row& row, const std::int32_t& rowIndex, const double& y,
                                          std::vector<std::int32_t>& finishedLabels) {
    Row coded = row;
    if (!EncodeRow(coded)) {
        return false;
    }
    if (!grid_mode_) {
        // Scattered points take the three-value encoding of the cloud.
        const ProfileData& p = row.second;
        if (detect_param_.enabled || p.uniform_sampling || !StorageFits() || rowIndex < 0 ||
            rowIndex >= rows_ || p.profile_data_z32.size() > static_cast<std::size_t>(columns_) ||
            p.profile_data_x32.size() != p.profile_data_z32.size()) {
            return false;
        }
        ScanProPointCloud& c = *current_cloud_;
        // The cloud takes over the pitches of the row before its points are encoded.
        c.z_pitch_ = p.resolution_z;
        c.x_pitch_ = p.resolution_x;
        const double ypos = YPosition(y);
        const std::size_t base = static_cast<std::size_t>(rowIndex) * static_cast<std::size_t>(columns_);
        for (std::size_t i = 0; i < p.profile_data_z32.size(); ++i) {
            const double x = p.profile_data_x32[i], z = p.profile_data_z32[i];
            if (x < 999999999.0 && z < 999999999.0) {
                const double offset = i < p.y_values.size() ? p.y_values[i] : 0.0;
                c.points16_[base + i] = c.Trans2Point16(x, ypos + offset, z);
            }
        }
        if (c.has_intensity_ && p.has_intensity && !p.intensity.empty()) {
            const std::size_t n = std::min(p.intensity.size(), static_cast<std::size_t>(columns_));
            std::copy_n(p.intensity.begin(), n, c.intensity_.begin() + static_cast<std::ptrdiff_t>(base));
        }
        return true;
    }
    // Tells RotatedRow and SampleColumn to read millimetres. It is cleared whether or not the row
    // was accepted, because a later direct call with codes would otherwise be misread.
    encoding_ = true;
    const bool result = GenScanPointCloudNoEncode(coded, rowIndex, y, finishedLabels);
    encoding_ = false;
    return result;
}

// Continuous-scan form of the millimetre entry. If encoding fails the inner call is not reached,
// so the outputs get the same refusal values here.
bool PointCloudScanNew::GenScanPointCloud(const Row& row, const std::int32_t& rowIndex, const double& y,
                                          std::vector<std::int32_t>& finishedLabels,
                                          std::int32_t& openPartCount, std::int32_t& rowOffset,
                                          CarryRange& carryRange) {
    Row coded = row;
    if (!EncodeRow(coded)) {
        openPartCount = 0;
        rowOffset = -1;
        carryRange.first = false;
        return false;
    }
    encoding_ = true;
    const bool result =
        GenScanPointCloudNoEncode(coded, rowIndex, y, finishedLabels, openPartCount, rowOffset, carryRange);
    encoding_ = false;
    return result;
}

// Samples two rows whose heights are in millimetres, so the cells are encoded on writing.
bool PointCloudScanNew::SampleYDirect(const RotateRow& previous, const RotateRow& current, const double& ypos,
                                      const double& yStep, const bool& reversed) {
    encoding_ = true;
    SampleYDirectNoEncode(previous, current, ypos, yStep, reversed);
    encoding_ = false;
    return true;
}

// Labelled form: the contributions name the cells written, and booking them on parts is left to
// the caller.
bool PointCloudScanNew::SampleYDirect(const RotateRow& previous, const RotateRow& current,
                                      const std::vector<Run>& runs, Contributions& out, const double& ypos,
                                      const double& yStep, const bool& reversed) {
    encoding_ = true;
    SampleYDirectNoEncode(previous, current, runs, out, ypos, yStep, reversed);
    encoding_ = false;
    return true;
}

}  // namespace Quorvane::scan
