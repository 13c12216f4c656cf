/*
 * Judges up to three bound points of a panel against four bound lines and reports which to remove,
 * where they lie in a turned frame, and a direction flag. InitTool builds the inputs,
 * CacheParamers binds the features and copies the numbers into bands_, and Vek reads both when it
 * runs, so caching has to come first. Vek collects the usable points and hands them to Judge,
 * which works on its arguments alone and asks JudgePoint for one verdict per point. The results go
 * to the cached outputs, whose keys follow a fixed layout of three values per point.
 */
#include "Quorvane/Tools/surface/SurfacePhotovoltaicPanel.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Quorvane::tools {

using namespace surface_parameters;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::uint64_t kFeatureTag = 1;
// Indexed by output key, so the order has to follow the Output enum: the three values of the
// second point sit at 4, 5 and 6.
constexpr std::array<const char*, SurfacePhotovoltaicPanel::kOutputCount> kOutputNames{
    "Direction", "First X", "First Y",      "Remove First", "Second X",      "Second Y",      "Remove Second",
    "Three X",   "Three Y", "Remove Three", "Number",       "Remove Number", "Remaind Number"};
// In input order from LeftXInput on, the same order as the pointers in CacheParamers.
constexpr std::array<const char*, 8> kBandNames{"Left X",         "Left Corner X",  "Left Corner Y",
                                                "Right Corner X", "Right Corner Y", "Rotation Angle",
                                                "Translation X",  "Translation Y"};

// The grade, 1 or 2, counts only for a flagged point and feeds the direction in Judge.
struct Verdict {
    bool flagged = false;
    std::int32_t grade = 0;
};

// One point's distances d1 .. d4 from lines 1 .. 4; drops the all-clear
// flag where the bands say so.
Verdict JudgePoint(const std::array<double, 4>& d, const SurfacePhotovoltaicPanel::Bands& bands,
                   bool& allClear) {
    const auto& [d1, d2, d3, d4] = d;
    const double s = bands.rightCornerX, t3 = bands.rightCornerY;
    if (bands.leftX > 1.0F) {
        const double t1 = bands.leftX;
        if (d1 <= t1) {
            return {};
        }
        if (d3 > t3) {
            return {true, d2 < s || d4 < s ? 1 : 2};
        }
        if (d2 > s && d4 > s) {
            allClear = false;
            return {true, 1};
        }
        return {};
    }
    const double t1 = bands.leftCornerY, s2 = bands.leftCornerX;
    // An exact hit on a band leaves the point unflagged, so the tests below see it strictly inside
    // or outside: d1 2 at a band of 2 stays.
    if (d1 == t1 || d3 == t3) {
        return {};
    }
    if (d1 > t1 && d3 > t3) {
        return {true, d2 < s || d4 < s || d2 < s2 || d4 < s2 ? 1 : 2};
    }
    bool drops = false;
    if (d1 > t1) {
        drops = d2 > s && d4 > s;
    } else if (d3 > t3) {
        drops = d2 > s2 && d4 > s2;
    } else {
        drops = d2 > s && d2 > s2 && d4 > s && d4 > s2;
    }
    if (!drops) {
        return {};
    }
    allClear = false;
    return {true, 1};
}

}  // namespace

SurfacePhotovoltaicPanel::SurfacePhotovoltaicPanel(const std::string& typeGuid,
                                                   const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Photovoltaic Panel");
    SetShowNameIdentify("Surface Photovoltaic Panel");
}

SurfacePhotovoltaicPanel::~SurfacePhotovoltaicPanel() = default;

void SurfacePhotovoltaicPanel::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    for (std::uint32_t n = 0; n < kPointCount; ++n) {
        inputs[FirstPointInput + n] =
            ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>(
                "Point " + std::to_string(n + 1));
    }
    for (std::uint32_t n = 0; n < kLineCount; ++n) {
        inputs[FirstLineInput + n] =
            ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>(
                "Line3D " + std::to_string(n + 1));
    }
    for (std::uint32_t n = 0; n < kBandNames.size(); ++n) {
        // The five bands, keys 8 to 12, are lengths; the angle and translations from key 13 on
        // carry no unit.
        inputs[LeftXInput + n] =
            MakeFloat(kBandNames[n], 0.0, LeftXInput + n < RotationAngleInput ? "mm" : "");
    }
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::AddOutput(*this, key, kOutputNames[key], key == DirectionOutput);
    }
}

void SurfacePhotovoltaicPanel::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    // Slots 0 to 2 are the points at input keys 1 to 3, slots 3 to 6 the lines at keys 4 to 7.
    for (std::uint32_t slot = 0; slot < kPointCount + kLineCount; ++slot) {
        const auto list = ToolReferenceChoice::TypedAs<parameter::StringListOneActiveValueParameter>(
            ToolReferenceChoice::At(inputs, slot + 1));
        // A stored tree without the list has no slot to bind.
        if (!list || IsFeatureReferenceExisted(slot)) {
            continue;
        }
        if (slot < kPointCount) {
            AddFeatureReference(slot, list, {{Point3DFeature::kFeatureType, kFeatureTag}},
                                [this, slot](Feature* feature) { points_[slot].Bind(feature); });
        } else {
            AddFeatureReference(slot, list, {{LineFeature::kFeatureType, kFeatureTag}},
                                [this, slot](Feature* feature) { lines_[slot - kPointCount].Bind(feature); });
        }
    }
    std::array<float*, 8> bands{&bands_.leftX,        &bands_.leftCornerX,  &bands_.leftCornerY,
                                &bands_.rightCornerX, &bands_.rightCornerY, &bands_.rotationAngle,
                                &bands_.translationX, &bands_.translationY};
    for (std::uint32_t n = 0; n < bands.size(); ++n) {
        ReadFloat(ToolReferenceChoice::At(inputs, LeftXInput + n), *bands[n]);
    }
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
}

SurfacePhotovoltaicPanel::Judgement SurfacePhotovoltaicPanel::Judge(
    const std::vector<std::array<double, 2>>& points, const std::array<XYLine, kLineCount>& lines,
    const Bands& bands) {
    Judgement judgement;
    bool allClear = true;
    std::vector<Verdict> verdicts;
    for (const auto& [x, y] : points) {
        std::array<double, 4> d{};
        for (std::size_t j = 0; j < kLineCount; ++j) {
            d[j] = lines[j].DistanceTo(x, y);
        }
        verdicts.push_back(JudgePoint(d, bands, allClear));
    }
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    const auto spread = [&points](std::size_t axis) {
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(), [axis](const auto& a, const auto& b) { return a[axis] < b[axis]; });
        // An empty list gives end iterators, which must not be read.
        return points.empty() ? 0.0 : (*high)[axis] - (*low)[axis];
    };
    // The points run along the axis of larger spread; equal spreads, as with a single point, take
    // y.
    const bool byX = spread(1) < spread(0);
    const std::size_t axis = byX ? 0 : 1;
    // Sorts indices rather than points, so each verdict stays matched to its point; points level
    // on the axis keep their input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return points[a][axis] < points[b][axis]; });
    std::int32_t flagged = 0, gradeTwo = 0;
    for (const Verdict& v : verdicts) {
        flagged += v.flagged ? 1 : 0;
        gradeTwo += v.flagged && v.grade == 2 ? 1 : 0;
    }
    if (byX) {
        judgement.direction = allClear ? 1.0 : 0.0;
    } else {
        // Along y the direction also falls to 0 when two or more points are flagged and all of
        // those are grade 2; one such point alone leaves it at 1.
        judgement.direction = !allClear || (flagged > 1 && gradeTwo == flagged) ? 0.0 : 1.0;
    }
    const double theta = bands.rotationAngle * kRadiansPerDegree;
    const double c = std::cos(theta), s = std::sin(theta);
    const double tx = bands.translationX, ty = bands.translationY;
    for (const std::size_t i : order) {
        const auto& [x, y] = points[i];
        // Shifts first, then turns: at 90 degrees with translation (1, 2), the point (5, 5)
        // becomes (3, -4).
        judgement.points.push_back(
            {(x - tx) * c + (y - ty) * s, (tx - x) * s + (y - ty) * c, verdicts[i].flagged ? 1.0 : 0.0});
    }
    judgement.removed = flagged;
    return judgement;
}

std::int32_t SurfacePhotovoltaicPanel::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    // Anchoring does not stop the judgement: the panel is read from features.
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    // Without every line or a usable point nothing is judged: every output
    // reports 0, so a reader always finds a value.
    const auto nothingJudged = [this, status] {
        for (const auto& output : outputs_) {
            ResultValues::Write(output.get(), 0.0);
        }
        return status;
    };
    std::array<XYLine, kLineCount> lines{};
    for (std::size_t j = 0; j < kLineCount; ++j) {
        const auto line = lines_[j].Read();
        if (!line) {
            // Judge needs the distance to all four lines, so one unreadable line ends the run.
            return nothingJudged();
        }
        lines[j] = *line;
    }
    std::vector<std::array<double, 2>> points;
    for (const auto& point : points_) {
        // An unusable point is left out and the later ones move up a place.
        if (const auto xy = point.ReadXY()) {
            points.push_back(*xy);
        }
    }
    if (points.empty()) {
        return nothingJudged();
    }
    const Judgement judgement = Judge(points, lines, bands_);
    for (std::uint32_t n = 0; n < kPointCount; ++n) {
        // Places beyond the judged points are written as 0, not left without a value.
        const std::array<double, 3> place =
            n < judgement.points.size() ? judgement.points[n] : std::array<double, 3>{0.0, 0.0, 0.0};
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            ResultValues::Write(outputs_[FirstPointOutput + 3 * n + slot].get(), place[slot]);
        }
    }
    const auto count = static_cast<double>(points.size());
    ResultValues::Write(outputs_[DirectionOutput].get(), judgement.direction);
    ResultValues::Write(outputs_[NumberOutput].get(), count);
    ResultValues::Write(outputs_[RemoveNumberOutput].get(), static_cast<double>(judgement.removed));
    ResultValues::Write(outputs_[RemaindNumberOutput].get(), count - judgement.removed);
    return status;
}

}  // namespace Quorvane::tools
