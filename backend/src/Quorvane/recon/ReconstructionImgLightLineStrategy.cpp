// One point per column from line points with several candidates, the merge
// of several exposures, and the grid with which the FPGA samples profiles.

#include "Quorvane/recon/LineChoice.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Quorvane::scan {
namespace {

// As a double this limit lies below 1e9, so a coordinate holding 1e9 tests as invalid. As a float
// it would round to 1e9 itself, since floats there lie 64 apart, and the same test would let it
// pass.
constexpr double kLastValidValue = 999999999.0;

// Both coordinates must pass; NaN fails the comparison and so counts as no point too.
bool ValidMillimetre(const LightPoint& p) { return p.x <= kLastValidValue && p.z <= kLastValidValue; }
// Both codes must hold a point: a point with one code only is no point.
bool ValidCodes(const LightPoint& p) { return p.x_code < 31999 && p.z_code < 31999; }
bool EmptyCodes(const LightPoint& p) { return p.x_code >= 31999 || p.z_code >= 31999; }

int RowDistance(int a, int b) { return std::abs(a - b); }

// Tolerances of one continuity pass.
struct ContinuityRules {
    // Inclusive row limit between O and a candidate of the adjacent column.
    int row_closeness;     // a candidate continues the previous choice
    int repair_closeness;  // a lost column between two choices is repaired
    // A strict limit: 5 accepts differences up to 4, the same reach as a row_closeness of 4, and
    // 11 matches 10 in the same way.
    int keep_row_limit;    // continuity kept after an output: row difference below this
    bool advanced;         // the extra midpoint rules of the advanced strategy
};

constexpr ContinuityRules kContinuity{4, 4, 5, false};
constexpr ContinuityRules kAdvancedContinuity{10, 10, 11, true};
// Backward choices within this many rows of the forward choice take it.
constexpr int kMirrorRowTolerance = 9;

int ColumnDistance(const LightPointFPGA& a, const LightPointFPGA& b) {
    return std::abs(static_cast<int>(a.column) - static_cast<int>(b.column));
}

// The point between a and b, two columns apart, written into target; the
// target keeps its millimetre values. The midpoint column serves both
// directions of a pass.
void MakeMidpoint(LightPointFPGA& target, const LightPointFPGA& a, const LightPointFPGA& b) {
    // Columns 10 and 12 give 11 in either order. The row average is truncated: 100 and 103 give
    // 101.
    target.column = static_cast<std::uint16_t>((a.column + b.column) / 2);
    target.row = static_cast<std::uint16_t>((a.row + b.row) / 2);
    // With SInvalidValue16 in either x code the target keeps both of its own codes, while its
    // column, row and brightness still change.
    if (a.x_code != SInvalidValue16 && b.x_code != SInvalidValue16) {
        // Each half is truncated before the sum: codes 3 and 5 give 1 + 2 = 3, not 4.
        target.x_code = static_cast<std::int16_t>(a.x_code / 2 + b.x_code / 2);
        target.z_code = static_cast<std::int16_t>(a.z_code / 2 + b.z_code / 2);
    }
    target.brightness = static_cast<std::uint8_t>(a.brightness / 2 + b.brightness / 2);
}

// Midpoint repair of the last choice O when the choice P before it and the
// candidate c are two columns apart with rows close enough.
bool Repair(std::vector<LightPointFPGA>& out, std::size_t chosen, const LightPointFPGA& c, int tolerance) {
    // O is out[chosen - 1] and P is out[chosen - 2], so two choices must already be written.
    if (chosen < 2) {
        return false;
    }
    const LightPointFPGA& p = out[chosen - 2];
    // Exactly two columns apart means that O is the single column between them. A wider hole is
    // left as it is.
    if (ColumnDistance(c, p) != 2 || RowDistance(c.row, p.row) > tolerance) {
        return false;
    }
    // O is overwritten whatever it held, which is why the callers first check that continuity is
    // lost.
    MakeMidpoint(out[chosen - 1], p, c);
    return true;
}

// One pass over points ordered by column (either direction); chooses one
// point per column into out and returns how many. With a mirror (the
// forward result), a backward choice close to the forward one takes it.
template <typename Iterator>
std::size_t ContinuityPass(Iterator first, Iterator last, std::vector<LightPointFPGA>& out,
                           const ContinuityRules& rules, const std::vector<LightPointFPGA>* mirror = nullptr) {
    // Room for one output per candidate, the upper bound; the caller cuts out down to the returned
    // count. The range must hold at least one point, since its first is read at once.
    out.resize(static_cast<std::size_t>(std::distance(first, last)));
    LightPointFPGA c = *first;
    // Column and row of O. At -11 no column counts as adjacent (column 0 is 11 away), so the first
    // column is decided by brightness.
    int pc = -11, pr = -11;
    bool continuous = false;
    std::size_t j = 0;
    auto adoptMirror = [&]() {
        if (mirror == nullptr || j >= mirror->size()) {
            return;
        }
        // The backward pass writes from the far end, so its output j belongs to position size - 1
        // - j of the forward result: of 20 choices, output 0 pairs with 19.
        const LightPointFPGA& f = (*mirror)[mirror->size() - 1 - j];
        if (f.column == c.column && RowDistance(f.row, c.row) <= kMirrorRowTolerance) {
            // The whole forward point is taken, so both lists hold the same point here instead of
            // two a few rows apart.
            c = f;
        }
    };
    // c is the standing choice of its column and q the next candidate. A column is written when q
    // enters a new one, so equal columns must lie side by side in the input.
    for (Iterator it = std::next(first); it != last; ++it) {
        const LightPointFPGA& q = *it;
        if (q.column == c.column) {
            // Continuity lost: a candidate of this column nearer to P makes
            // O the midpoint of P and the current candidate.
            if (rules.advanced && j >= 2 && !continuous) {
                const LightPointFPGA& p = out[j - 2];
                // With P at row 100, c at 250 and q at 102, O gets row 175 from the old c and q
                // becomes c; the Repair call below then sets O to 101.
                if (ColumnDistance(c, p) == 2 && RowDistance(q.row, p.row) < RowDistance(c.row, p.row)) {
                    MakeMidpoint(out[j - 1], p, c);
                    c = q;
                    // pc and pr must follow the moved O, or the closeness tests below would
                    // measure against its old row.
                    pc = out[j - 1].column;
                    pr = out[j - 1].row;
                }
            }
            // Tried before c and q are compared, so that both are measured against the corrected O
            // instead of the outlier.
            if (j >= 2 && !continuous && Repair(out, j, c, rules.repair_closeness)) {
                pr = out[j - 1].row;
                pc = out[j - 1].column;
            }
            const bool adjacent = std::abs(static_cast<int>(c.column) - pc) <= 1;
            // c already continues the line: brightness no longer counts, and q wins just by being
            // nearer to O. A tie keeps c.
            if (adjacent && RowDistance(c.row, pr) <= rules.row_closeness) {
                continuous = true;
                if (RowDistance(q.row, pr) < RowDistance(c.row, pr)) {
                    c = q;
                }
            } else if (adjacent && RowDistance(q.row, pr) <= rules.row_closeness) {
                // q continues the line and c does not, so q wins even when it is dimmer.
                c = q;
                continuous = true;
            } else if (q.brightness > c.brightness) {
                c = q;
            }
            continue;
        }
        // The mirror comes first, because the repair, the stored point and the comparison with O
        // must see the final c.
        adoptMirror();
        if (j >= 2 && !continuous) {
            continuous = Repair(out, j, c, rules.repair_closeness);
        }
        out[j] = c;
        if (j > 0) {
            const LightPointFPGA& o = out[j - 1];
            const bool continues = ColumnDistance(c, o) <= 1 && RowDistance(c.row, o.row) < rules.keep_row_limit;
            if (rules.advanced) {
                // The advanced pass judges continuity afresh at each output. The plain pass can
                // lose it here but not regain it; there it returns through a repair or a close
                // candidate in a column with several.
                continuous = continues;
                // An outlier between O and a next candidate that fits O again
                // becomes their midpoint.
                if (!continues && ColumnDistance(q, o) == 2 &&
                    RowDistance(q.row, o.row) <= rules.repair_closeness) {
                    // With O at row 100, c at 200 and q at 108, the stored point gets row 104.
                    MakeMidpoint(out[j], o, q);
                }
            } else if (!continues) {
                continuous = false;
            }
        }
        // Read back from out, because the stored point may now be a midpoint and differ from c.
        pr = out[j].row;
        pc = out[j].column;
        ++j;
        c = q;
    }
    // No later candidate triggers the write of the last column, so it happens here.
    adoptMirror();
    out[j++] = c;
    return j;
}

}  // namespace

bool ReconstructionImgLightLine::NeedsReversedOrder() const {
    // The sign of the angle does not matter. At exactly 90 degrees both conditions fail and the
    // order stays, whatever reversed_ says.
    const double angle = std::fabs(angle_y_);
    return (reversed_ && angle < 90.0) || (!reversed_ && angle > 90.0);
}

void ReconstructionImgLightLine::ChooseByContinuity(const std::vector<LightPointFPGA>& sorted,
                                                    std::vector<LightPointFPGA>& out,
                                                    std::vector<LightPointFPGA>& backward, bool advanced) {
    if (!advanced) {
        out.resize(ContinuityPass(sorted.cbegin(), sorted.cend(), out, kContinuity));
        return;
    }
    // sorted must be ordered by column and hold at least one point. out has to be trimmed before
    // the backward pass, which finds its mirror positions from out's size.
    out.resize(ContinuityPass(sorted.cbegin(), sorted.cend(), out, kAdvancedContinuity));
    backward.resize(ContinuityPass(sorted.crbegin(), sorted.crend(), backward, kAdvancedContinuity, &out));
    // The backward pass produced falling columns; turned round, index k can mean the same column
    // in both lists.
    std::reverse(backward.begin(), backward.end());
    // Both passes choose one point in each column that has candidates, so the
    // lists match position by position; anything else is left unreconciled.
    if (backward.size() != out.size()) {
        return;
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].column != backward[k].column) {
            return;
        }
    }
    ReconcileChoices(out.data(), backward.data(), out.size());
}

bool ReconstructionImgLightLine::LightLineStrategyFPGA(const std::vector<LightPointFPGA>& points,
                                                       std::vector<LightPointFPGA>& out, std::uint32_t,
                                                       std::int32_t) {
    // Empty input must stop here, since ContinuityPass reads its first point unchecked. Clearing
    // out removes the result of an earlier call.
    if (points.empty()) {
        out.clear();
        return false;
    }
    // The copy leaves the caller's order alone. sorted_points_ and backward_points_ are members
    // shared by calls on the same object, so such calls must not overlap.
    sorted_points_ = points;
    std::stable_sort(sorted_points_.begin(), sorted_points_.end(), XBAscendFF);
    ChooseByContinuity(sorted_points_, out, backward_points_, false);
    return true;
}

bool ReconstructionImgLightLine::AdvanceContinuityLightLineStrategyFPGA(const std::vector<LightPointFPGA>& points,
                                                                        std::vector<LightPointFPGA>& out,
                                                                        std::uint32_t, std::int32_t) {
    if (points.empty()) {
        out.clear();
        return false;
    }
    sorted_points_ = points;
    std::stable_sort(sorted_points_.begin(), sorted_points_.end(), XBAscendFF);
    ChooseByContinuity(sorted_points_, out, backward_points_, true);
    return true;
}

namespace {

template <bool Codes>
bool PerColumn(const std::vector<LightPointFPGA>& points, ReconstructionImgLightLine::LightPointLine& out,
               std::int32_t strategy, std::vector<LightPointFPGA>& sorted, bool reverse) {
    if (points.empty()) {
        // Just the count is reset. The entries of out.second keep their content, so a caller that
        // wants an empty line must clear them first.
        out.first = 0;
        return false;
    }
    std::vector<LightPoint>& line = out.second;
    auto write = [&line](const LightPointFPGA& p) {
        // The caller sizes the line; a point past its end is dropped.
        if (p.column >= line.size()) {
            return false;
        }
        LightPoint& entry = line[p.column];
        const bool wasEmpty = Codes ? entry.x_code > 31998 : entry.x >= 999999999.0f;
        if (Codes) {
            entry.x_code = p.x_code, entry.z_code = p.z_code;
        } else {
            entry.x = p.x, entry.z = p.z;
        }
        entry.brightness = p.brightness;
        entry.row = p.row;
        return wasEmpty;
    };
    std::uint32_t n = 0;
    if (strategy == 3) {
        sorted = points;
        std::stable_sort(sorted.begin(), sorted.end(), ReconstructionImgLightLine::XBAscendFF);
        LightPointFPGA c = sorted.front();
        int pc = -11, pr = -11;
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            const LightPointFPGA& q = sorted[i];
            if (q.column == c.column) {
                const bool adjacent = std::abs(static_cast<int>(c.column) - pc) <= 1;
                // Unlike in ContinuityPass, c stays as soon as it lies within 5 rows of the
                // previous choice, even if q is nearer.
                if (adjacent && RowDistance(c.row, pr) <= 5) {
                    continue;
                }
                if ((adjacent && RowDistance(q.row, pr) <= 5) || q.brightness > c.brightness) {
                    c = q;
                }
                continue;
            }
            write(c);
            ++n;
            pc = c.column, pr = c.row;
            c = q;
        }
        write(c);
        ++n;
    } else {
        for (const LightPointFPGA& p : points) {
            // Here the last point of a column in input order wins. Two valid points in column 7
            // leave the second one there and raise n once.
            n += write(p) ? 1 : 0;
        }
    }
    if (reverse) {
        // Turned round after the writes, since they index by p.column: entry i moves to size - 1 -
        // i.
        std::reverse(line.begin(), line.end());
    }
    out.first = n;
    return true;
}

template <bool Codes>
void Merge(const std::vector<ReconstructionImgLightLine::LightPointLine>& lines,
           ReconstructionImgLightLine::LightPointLine& merged, std::vector<std::uint32_t>& indexes,
           std::uint32_t count, std::int32_t strategy, bool collectBrightness, std::int32_t selected) {
    merged.first = 0;
    for (const auto& line : lines) {
        // One line of another length empties both outputs and leaves the count at 0.
        if (line.second.size() != count) {
            merged.second.clear();
            indexes.clear();
            return;
        }
    }
    merged.second.assign(count, LightPoint{});
    indexes.assign(count, InvalidExposureIndex);
    std::uint32_t n = 0;
    // -11 stands for no previous row, at the start and after a column without a point, so
    // continuity does not reach across an empty column.
    int pr = -11;
    for (std::uint32_t i = 0; i < count; ++i) {
        LightPoint& entry = merged.second[i];
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const LightPoint& r = lines[k].second[i];
            if (!(Codes ? ValidCodes(r) : ValidMillimetre(r))) {
                continue;
            }
            const auto take = [&] {
                entry = r;
                // When brightness is collected, it is kept from the selected exposure and set to 0
                // for the others, so values of different exposures do not mix.
                if (collectBrightness && static_cast<std::int32_t>(k) != selected) {
                    entry.brightness = 0;
                }
                indexes[i] = static_cast<std::uint32_t>(k);
            };
            // The first valid exposure fills the entry and is counted; a later take replaces it
            // without raising n.
            if (Codes ? EmptyCodes(entry) : !ValidMillimetre(entry)) {
                take();
                ++n;
            }
            if (pr < 0 || strategy != 3) {
                break;
            }
            // With previous row 100 and exposure rows 200 and 101, the first is taken
            // provisionally and the second replaces it. If none lies within 5 rows, the first one
            // stays.
            if (RowDistance(r.row, pr) < 6) {
                take();
                break;
            }
        }
        pr = (Codes ? ValidCodes(entry) : ValidMillimetre(entry)) ? entry.row : -11;
    }
    merged.first = n;
}

}  // namespace

bool ReconstructionImgLightLine::ReconstructionLightLineStrategyFPGA(const std::vector<LightPointFPGA>& points,
                                                                     LightPointLine& out, std::uint32_t,
                                                                     std::int32_t strategy) {
    return PerColumn<false>(points, out, strategy, sorted_points_, NeedsReversedOrder());
}

bool ReconstructionImgLightLine::ReconstructionLightLineStrategyFPGANoEncode(
    const std::vector<LightPointFPGA>& points, LightPointLine& out, std::uint32_t, std::int32_t strategy) {
    return PerColumn<true>(points, out, strategy, sorted_points_, NeedsReversedOrder());
}

void ReconstructionImgLightLine::MergeExposuresNoEncode(const std::vector<LightPointLine>& lines,
                                                        LightPointLine& merged,
                                                        std::vector<std::uint32_t>& exposureIndexes,
                                                        std::uint32_t count, std::int32_t strategy,
                                                        bool collectBrightness, std::int32_t selected) const {
    Merge<true>(lines, merged, exposureIndexes, count, strategy, collectBrightness, selected);
}

void ReconstructionImgLightLine::MergeExposures(const std::vector<LightPointLine>& lines, LightPointLine& merged,
                                                std::vector<std::uint32_t>& exposureIndexes, std::uint32_t count,
                                                std::int32_t strategy, bool collectBrightness,
                                                std::int32_t selected) const {
    Merge<false>(lines, merged, exposureIndexes, count, strategy, collectBrightness, selected);
}

std::int32_t ReconstructionImgLightLine::GenProfileStrategyFPGA(std::vector<LightPointFPGA>& points,
                                                                const ProfilePtr& profile, std::uint32_t count,
                                                                double step, std::int32_t sampleMethod,
                                                                std::int32_t strategy, bool collectBrightness) {
    if (strategy == 3 || strategy == 8) {
        // rotated_points_ serves as scratch. After the swap the caller's points hold the chosen
        // line and the scratch vector holds the original candidates.
        std::vector<LightPointFPGA>& chosen = rotated_points_;
        if (strategy == 3) {
            LightLineStrategyFPGA(points, chosen, count, strategy);
        } else {
            AdvanceContinuityLightLineStrategyFPGA(points, chosen, count, strategy);
        }
        points.swap(chosen);
    }
    if (NeedsReversedOrder()) {
        // Turned after the choice, because the choice sorts by column and would undo an earlier
        // reversal.
        std::reverse(points.begin(), points.end());
    }
    return SampleLightLine2(points, profile, count, step, sampleMethod, collectBrightness);
}

std::int32_t ReconstructionImgLightLine::GenProfileStrategyFPGA(const FpgaExposures& exposures,
                                                                const ProfilePtr& profile, double step,
                                                                std::uint32_t count, std::int32_t sampleMethod,
                                                                std::int32_t strategy,
                                                                std::pair<bool, std::int32_t> brightnessSelection) {
    exposure_lines_.resize(exposures.size());
    for (std::size_t i = 0; i < exposures.size(); ++i) {
        exposure_lines_[i].first = 0;
        // Exactly count empty entries: Merge rejects other lengths, and an exposure without points
        // leaves its line untouched, which would otherwise still show the previous call's points.
        exposure_lines_[i].second.assign(count, LightPoint{});
        ReconstructionLightLineStrategyFPGA(std::get<3>(exposures[i]), exposure_lines_[i], count, strategy);
    }
    MergeExposures(exposure_lines_, merged_line_, merged_indexes_, count, strategy, brightnessSelection.first,
                   brightnessSelection.second);
    // PerColumn already put each exposure into output order, so the merged line is not reversed
    // again.
    SampleLightLine(merged_line_, profile, merged_indexes_, count, step, sampleMethod, brightnessSelection.first);
    return 1;
}

bool ReconstructionImgLightLine::AccFPGAParam(ProfileData* profile, std::int32_t& xBegin, std::int32_t& resolution,
                                              std::int32_t& zUp, std::int32_t& zDown, std::int32_t& pointCount,
                                              std::uint32_t, double step, std::int32_t strategy,
                                              std::int32_t sampleMethod, bool collectBrightness) {
    // Without resolutions there is no code grid at all; a step that rounds to
    // no whole X code is refused below, once the outputs are written.
    if (strategy == 3 || sampleMethod == 0 || angle_x_ != 0.0 || angle_z_ != 0.0 || profile == nullptr ||
        !(x_resolution_ > 0.0) || !(z_resolution_ > 0.0)) {
        // The outputs are untouched on this path, while the later refusal leaves the code bounds
        // and header fields written.
        return false;
    }
    const double xMin = measuring_area_[0], xMax = measuring_area_[1];
    const double zMin = measuring_area_[2], zMax = measuring_area_[3];
    profile->alignment_angle_x = 0.0;
    profile->alignment_angle_z = 0.0;
    profile->alignment_angle_y = angle_y_;
    profile->alignment_shift_x = shift_x_;
    profile->alignment_shift_y = shift_y_;
    profile->alignment_shift_z = shift_z_;
    profile->has_exposure_index = false;
    profile->z_bottom = zMin;
    profile->z_top = zMax;
    const auto toInt = [](double value) {
        // Converting a double outside the int32 range is undefined, so such values and NaN become
        // 0. For the code step, 0 leads to the refusal below.
        return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<std::int32_t>(value) : 0;
    };
    // Codes count from the shift: xMin -10, shift 2 and resolution 0.001 give -12000.
    xBegin = toInt(std::round((xMin - shift_x_) / x_resolution_));
    resolution = toInt(std::round(step / x_resolution_));
    zUp = toInt(std::trunc((zMax - shift_z_) / z_resolution_));
    zDown = toInt(std::trunc((zMin - shift_z_) / z_resolution_));
    // The spacing follows the whole number of codes: a step of 0.0504 at 0.001 becomes 50 codes,
    // which is 0.05.
    const double effective = resolution * x_resolution_;
    const double n = (xMax - xMin) / effective;
    // Written as !(n >= 0.0) so that NaN is refused as well. The limit of 1e7 also keeps the cast
    // below within int32.
    if (resolution <= 0 || !(n >= 0.0) || n > 1e7) {
        return false;
    }
    // 20 / 0.05 gives 400 points; 20.03 / 0.05 = 400.6 gives 401. A fraction up to 0.001 is taken
    // as rounding noise.
    pointCount = static_cast<std::int32_t>(n) + (n - std::trunc(n) > 0.001 ? 1 : 0);
    const std::size_t points = static_cast<std::size_t>(pointCount);
    if (profile->uniform_sampling && profile->x_begin == xMin && profile->profile_data_x32.size() == points &&
        profile->has_intensity == collectBrightness) {
        // The grid already in the profile is kept with its x positions and y values; just the
        // measured values are reset.
        std::fill(profile->profile_data_z.begin(), profile->profile_data_z.end(), SInvalidValue16);
        if (collectBrightness) {
            profile->intensity.assign(points, 0);
        }
        profile->uniform_sampling = true;
        return true;
    }
    profile->Clear();
    profile->resolution = effective;
    profile->uniform_sampling = true;
    profile->has_intensity = collectBrightness;
    profile->resolution_z = z_resolution_;
    profile->x_begin = xMin;
    profile->x_end = xMin + pointCount * effective;
    profile->profile_data_z.assign(points, SInvalidValue16);
    profile->profile_data_x32.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
        // Computed from the index instead of summed up, so rounding errors do not grow along the
        // line.
        profile->profile_data_x32[i] = xMin + static_cast<double>(i) * effective;
    }
    profile->y_values.assign(points, 0.0);
    if (collectBrightness) {
        profile->intensity.assign(points, 0);
    }
    return true;
}

}  // namespace Quorvane::scan
