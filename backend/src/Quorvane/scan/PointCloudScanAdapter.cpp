/*
 * Keeps one row scanner per data source and finds it by key for each call. InitiatePcGenImpl
 * creates the scanners, so it has to run before rows, buffers or detection parameters can reach
 * one. A row call encodes the profile to 16-bit codes in place and then passes it to its scanner.
 * When a buffer is full, the hand-over calls copy the rows still needed into the next one and move
 * the open parts along with them. Parts are collected from the scanner of the layout's own key.
 */
#include "Quorvane/scan/PointCloudScanAdapter.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

// round((value - offset) / pitch), halves away from zero, when it fits the code range.
// The rounded value fits exactly when |q| < limit + 0.5; within that range
// the rounding is done on the truncated integer and the exact remainder,
// which gives what std::round gives without a library call per point.
bool Code(double value, double offset, double pitch, std::int16_t& code) {
    // The caller makes sure that pitch is not 0. The negated test also turns away NaN, for which
    // any comparison is false. On false the code is left alone, so a cell prefilled as invalid
    // stays invalid.
    const double q = (value - offset) / pitch;
    if (!(std::fabs(q) < CodeLimit16 + 0.5)) {
        return false;
    }
    // The cast cuts toward zero, so rest has the sign of q: 2.5 gives 2 and 0.5 and becomes 3,
    // while -2.5 gives -2 and -0.5 and becomes -3.
    auto whole = static_cast<std::int32_t>(q);
    const double rest = q - whole;
    if (rest >= 0.5) {
        ++whole;
    } else if (rest <= -0.5) {
        --whole;
    }
    code = static_cast<std::int16_t>(whole);
    return true;
}

std::size_t Cells(std::int32_t rows, std::int32_t columns) {
    return static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
}

// Moves rows [from, to) of one row-major array to row 0 of another of the same shape.
template <class T>
void CarryRows(const std::vector<T>& from, std::vector<T>& into, std::size_t columns, std::size_t first,
               std::size_t last) {
    const std::size_t begin = first * columns, end = last * columns;
    // A range that does not fit copies nothing and reports nothing; the target keeps its contents.
    // If begin is past end the difference wraps to a huge value, and the test returns as well.
    if (end > from.size() || end - begin > into.size() || begin > end) {
        return;
    }
    std::copy(from.begin() + static_cast<std::ptrdiff_t>(begin),
              from.begin() + static_cast<std::ptrdiff_t>(end), into.begin());
}

}  // namespace

// The other members are read from layout_, not from the moved argument. Members are initialised in
// the order of their declaration, so layout_ must stay declared before them.
PointCloudScanAdapter::PointCloudScanAdapter(SensorLayoutInfoType layout)
    : layout_(std::move(layout)),
      own_key_(std::get<1>(layout_)),
      has_other_sensors_(!std::get<3>(layout_).empty()) {}

// A second call replaces the scanners, and with them their attached clouds and parts. Detection
// parameters are not passed on here; SetPartDetectParam reaches the scanners that exist when it
// runs.
void PointCloudScanAdapter::InitiatePcGenImpl() {
    scanners_[own_key_] = std::make_unique<PointCloudScanNew>();
    for (const auto& entry : std::get<3>(layout_)) {
        scanners_[entry.first] = std::make_unique<PointCloudScanNew>();
    }
}

PointCloudScanNew* PointCloudScanAdapter::FindScanner(const std::string& key) const {
    const auto found = scanners_.find(key);
    return found == scanners_.end() ? nullptr : found->second.get();
}

void PointCloudScanAdapter::SetPartDetectParam(const PointCloudScanNew::PartDetectParam& param) {
    // Parameters equal to the stored ones end the call before any scanner is looked at.
    if (param == detect_param_) {
        return;
    }
    detect_param_ = param;
    for (auto& entry : scanners_) {
        if (entry.second->GetDetectParam() != param) {
            entry.second->SetDetectParam(param);
        }
    }
}

void PointCloudScanAdapter::EncodeProfile(ProfileData& p) {
    if (p.uniform_sampling) {
        // With uniform sampling only heights are encoded and the x codes are left alone. A height
        // of 13 with shift 10 and resolution 0.5 becomes code 6.
        if (p.resolution_z == 0.0 || p.profile_data_z32.empty()) {
            return;
        }
        p.profile_data_z.assign(p.profile_data_z32.size(), SInvalidValue16);
        for (std::size_t i = 0; i < p.profile_data_z32.size(); ++i) {
            // The result can be ignored: a height that does not fit keeps the invalid code written
            // above.
            Code(p.profile_data_z32[i], p.alignment_shift_z, p.resolution_z, p.profile_data_z[i]);
        }
        return;
    }
    if (p.resolution_z == 0.0 || p.resolution_x == 0.0 || p.profile_data_z32.empty() ||
        p.profile_data_x32.empty()) {
        return;
    }
    const std::size_t count = p.profile_data_z32.size();
    p.profile_data_z.assign(count, SInvalidValue16);
    p.profile_data_x.assign(count, SInvalidValue16);
    // Both code arrays have the length of the heights. If there are fewer x values, the points
    // beyond them stay invalid.
    for (std::size_t i = 0; i < count && i < p.profile_data_x32.size(); ++i) {
        std::int16_t z = SInvalidValue16, x = SInvalidValue16;
        // Both coordinates go through locals, so a point whose x does not fit loses its height too
        // and is never half valid.
        if (Code(p.profile_data_z32[i], p.alignment_shift_z, p.resolution_z, z) &&
            Code(p.profile_data_x32[i], p.alignment_shift_x, p.resolution_x, x)) {
            p.profile_data_z[i] = z;
            p.profile_data_x[i] = x;
        }
    }
}

bool PointCloudScanAdapter::GenScanPointCloudNoEncode(const Frame& frame, const std::int32_t& rowIndex,
                                                      const double& y,
                                                      std::vector<std::int32_t>& finishedLabels) {
    // Part detection works on the own source alone, so with further sensors in the layout the
    // frame is refused before anything is encoded.
    if (detect_param_.enabled && has_other_sensors_) {
        return false;
    }
    bool result = !frame.second.empty();
    for (const auto& [key, entry] : frame.second) {
        PointCloudScanNew* scanner = FindScanner(key);
        const auto& profile = std::get<2>(entry);
        if (scanner == nullptr || !profile) {
            result = false;  // a source outside the layout is not written anywhere
            continue;
        }
        // Encoded where it lies: the scanner reads the profile, nothing copies it.
        EncodeProfile(*profile);
        // The scanner is called before result is tested, so one failed source does not cost the
        // others their row.
        result =
            scanner->GenScanPointCloudNoEncode(frame.first, *profile, rowIndex, y, finishedLabels) && result;
    }
    return result;
}

bool PointCloudScanAdapter::GenScanPointCloudNoEncode(const Frame& frame, const std::int32_t& rowIndex,
                                                      const double& y,
                                                      std::vector<std::int32_t>& finishedLabels,
                                                      std::int32_t& openPartCount, std::int32_t& rowOffset,
                                                      PointCloudScanNew::CarryRange& carryRange) {
    if (frame.second.size() != 1) {
        return false;
    }
    const auto& [key, entry] = *frame.second.begin();
    PointCloudScanNew* scanner = FindScanner(key);
    const auto& profile = std::get<2>(entry);
    // The single profile must come from the layout's own source; a profile of another sensor is
    // refused before it is encoded.
    if (scanner == nullptr || scanner != FirstScanner() || !profile) {
        return false;
    }
    EncodeProfile(*profile);
    return scanner->GenScanPointCloudNoEncode(frame.first, *profile, rowIndex, y, finishedLabels,
                                              openPartCount, rowOffset, carryRange);
}

// Plain attachment, with no rows carried and no comparison with the old cloud. Keys without a
// scanner are passed over silently.
void PointCloudScanAdapter::SetCurrentPointCloud(const CloudBuffer& buffer) {
    for (const auto& [key, entry] : buffer) {
        if (PointCloudScanNew* scanner = FindScanner(key)) {
            scanner->SetCurrentPointCloud(std::get<2>(entry));
        }
    }
}

// Tells whether rows can be carried from the scanner's cloud to the next one. Equal row and column
// counts let the hand-over use one column count for both arrays. The x pitch matters for grids
// only. A scanner without a cloud never matches, so its first buffer has to come through the plain
// attachment.
bool PointCloudScanAdapter::Compatible(const PointCloudScanNew& s, const ScanProPointCloud& n) {
    if (!s.current_cloud_) {
        return false;
    }
    const ScanProPointCloud& old = *s.current_cloud_;
    return n.is_grid_ == s.grid_mode_ && (!n.is_grid_ || n.x_pitch_ == s.x_pitch_) &&
           n.y_count_ == old.y_count_ && n.x_count_ == old.x_count_ && n.rotate_x_ == old.rotate_x_ &&
           n.rotate_y_ == old.rotate_y_ && n.rotate_z_ == old.rotate_z_ && n.offset_x_ == old.offset_x_ &&
           n.has_intensity_ == old.has_intensity_;
}

bool PointCloudScanAdapter::SetCurrentPointCloud(const CloudBuffer& buffer, const std::int32_t& lastRow) {
    bool result = !buffer.empty();
    for (const auto& [key, entry] : buffer) {
        PointCloudScanNew* s = FindScanner(key);
        const auto& next = std::get<2>(entry);
        if (s == nullptr || !next || !s->detect_param_.enabled) {
            result = false;
            continue;
        }
        // The reset comes before the comparison, so a buffer that is then refused has been reset
        // too. Entries handed over earlier in the loop stay handed over.
        PointCloudScanNew::ResetStorage(*next);
        // A lastRow of -1 is valid and carries no rows; lastRow + 1 is the number of rows kept.
        if (!Compatible(*s, *next) || lastRow < -1 || lastRow >= next->y_count_) {
            result = false;
            continue;
        }
        const ScanProPointCloud& old = *s->current_cloud_;
        if (next->is_grid_) {
            // Rotated grids keep their heights in heights16_ too.
            const auto columns = static_cast<std::size_t>(next->x_count_);
            const auto rows = static_cast<std::size_t>(lastRow + 1);
            // If the old heights do not fill the grid, nothing is carried, but the new buffer is
            // still attached.
            if (old.heights16_.size() == Cells(old.y_count_, old.x_count_)) {
                CarryRows(old.heights16_, next->heights16_, columns, 0, rows);
            }
            if (next->has_intensity_ && old.intensity_.size() == Cells(old.y_count_, old.x_count_)) {
                CarryRows(old.intensity_, next->intensity_, columns, 0, rows);
            }
        }
        // old refers to the cloud held by this pointer and may be gone after the assignment, so
        // all copying has to be done by now.
        s->current_cloud_ = next;
        s->start_row_ = 0;
    }
    return result;
}

bool PointCloudScanAdapter::SetCurrentPointCloud(const CloudBuffer& buffer, const std::int32_t& fromRow,
                                                 const std::int32_t& toRow) {
    bool result = !buffer.empty();
    for (const auto& [key, entry] : buffer) {
        PointCloudScanNew* s = FindScanner(key);
        const auto& next = std::get<2>(entry);
        if (s == nullptr || !next) {
            result = false;
            continue;
        }
        PointCloudScanNew::ResetStorage(*next);
        // toRow is exclusive: it may equal the row count, and toRow equal to fromRow carries no
        // rows unless the cloud is rotated.
        if (!Compatible(*s, *next) || fromRow < 0 || toRow < fromRow || toRow > next->y_count_) {
            result = false;
            continue;
        }
        const ScanProPointCloud& old = *s->current_cloud_;
        const bool detection = s->detect_param_.enabled;
        const bool rotated = next->rotate_x_ != 0.0 || next->rotate_z_ != 0.0;
        if (next->is_grid_) {
            const auto columns = static_cast<std::size_t>(next->x_count_);
            std::size_t first = static_cast<std::size_t>(fromRow);
            std::size_t last = static_cast<std::size_t>(toRow);
            // Intensity is carried up to the last kept row only, rotated or not.
            const std::size_t lastIntensity = last;
            if (rotated) {
                // Rotated rows write cells ahead of their row, so the grid is
                // carried to its end, from the base rows when nothing is detected.
                if (!detection) {
                    // With fromRow 40 and base_rows_ 5 the copy starts at row 5; a negative
                    // base_rows_ gives 0. The test above ensures fromRow >= 0, which std::clamp
                    // needs for its limits.
                    first =
                        static_cast<std::size_t>(std::clamp(std::min(fromRow, old.base_rows_), 0, fromRow));
                }
                last = static_cast<std::size_t>(old.y_count_);
            }
            const std::size_t cells = Cells(old.y_count_, old.x_count_);
            if (old.heights16_.size() == cells) {
                CarryRows(old.heights16_, next->heights16_, columns, first, last);
            }
            if (next->has_intensity_ && old.intensity_.size() == cells) {
                // For a rotated grid of 50 rows with detection, fromRow 10 and toRow 14, heights
                // of rows 10 to 49 move to 0 to 39, but intensity only from rows 10 to 13 to 0 to
                // 3.
                CarryRows(old.intensity_, next->intensity_, columns, first, std::max(first, lastIntensity));
            }
            // Open parts must shift by the same amount as the rows, or later rows would be joined
            // at the wrong place. With fromRow 10 a part on rows 12 to 15 moves to 2 to 5.
            // Finished parts keep the row numbers they had.
            if (detection) {
                for (auto& [label, part] : s->parts_) {
                    if (part.finished) {
                        continue;
                    }
                    part.minRow -= fromRow;
                    part.maxRow -= fromRow;
                    part.lastRow -= fromRow;
                    for (auto& run : part.runs) {
                        std::get<0>(run) -= fromRow;
                    }
                    for (auto& cell : part.cells) {
                        cell.first -= fromRow;
                    }
                }
            }
        }
        // As in the other hand-over, old must not be used after this assignment.
        s->current_cloud_ = next;
        s->start_row_ = 0;
    }
    return result;
}

// Labels and records are matched by position. The vector is a copy, but its pointers lead to the
// caller's records, which are filled in place.
void PointCloudScanAdapter::GetFinishedPart(const std::vector<std::int32_t>& labels,
                                            std::vector<ConnectInformPtr> records) {
    PointCloudScanNew* first = FirstScanner();
    if (first == nullptr || labels.empty() || labels.size() != records.size()) {
        return;
    }
    for (std::size_t j = 0; j < labels.size(); ++j) {
        const auto found = first->parts_.find(labels[j]);
        // Stops at the first label that cannot be served; the records before it are already filled
        // and their parts removed. A label given twice stops at its second use.
        if (found == first->parts_.end() || !found->second.finished || !records[j]) {
            return;
        }
        *records[j] = found->second;
        // Erased only after the copy, since found points into the map. Each part can therefore be
        // collected once.
        first->parts_.erase(found);
    }
}

// Without a scanner the labels stay as they are and their present number is returned.
std::int32_t PointCloudScanAdapter::GetNoFinishedPartLables(std::vector<std::int32_t>& labels) {
    PointCloudScanNew* first = FirstScanner();
    return first == nullptr ? static_cast<std::int32_t>(labels.size())
                            : first->GetNoFinishedPartLables(labels);
}

// Lets go of the clouds but keeps the scanners with their parts and parameters. Both hand-over
// forms then fail until a cloud is attached again.
void PointCloudScanAdapter::ResetCurrentPointCloudPtr() {
    for (auto& entry : scanners_) {
        entry.second->current_cloud_.reset();
    }
}

}  // namespace Quorvane::scan
