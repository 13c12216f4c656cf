/*
 * Makes a copy of a profile and blanks the pieces between its gaps that carry no shape worth
 * measuring. The tool's run hands the first profile of the frame to gap_data, which cuts it at the
 * gaps from FindGaps and judges each piece by its length and by the result of Spread. The filtered
 * copy lives in one object that is rewritten per frame, and has_output_ tells whether it belongs
 * to the current one. Other tools reach it through a provider registered with the share manager,
 * which looks at both members at the moment of the request.
 */
#include "Quorvane/Tools/profile/FeaturePointFilterTool.h"

#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Quorvane::tools {

namespace {

// a is the present point before the gap and b the first present point after it. For a jump b is a
// + 1; for a hole the missing points lie between them.
struct Gap {
    int a;
    int b;
};

// Gaps in ascending order: jumps above the step between present
// neighbours, and holes of missing points whose sides differ by more than
// the step in z or in x. A hole opens only at a present point from index 1
// on: one right after the first point is never a gap.
std::vector<Gap> FindGaps(const std::vector<double>& x, const std::vector<double>& z, int count,
                          double step) {
    std::vector<Gap> gaps;
    int hole = -1;
    for (int i = 0; i + 1 < count; ++i) {
        const bool here = IsMeasured(z[static_cast<std::size_t>(i)]);
        const bool next = IsMeasured(z[static_cast<std::size_t>(i + 1)]);
        if (here && next) {
            // The comparison is strict, so with step 1 the heights 0 and 1 stay in one piece.
            if (std::fabs(z[static_cast<std::size_t>(i + 1)] - z[static_cast<std::size_t>(i)]) > step) {
                gaps.push_back({i, i + 1});
            }
        } else if (here) {
            if (i > 0) {
                // With z = 1, 1, missing, missing, 5 and step 2, the hole opens at 1, is carried
                // over the missing points and closes as {1, 4}.
                hole = i;
            }
        } else if (next && hole != -1) {
            const auto h = static_cast<std::size_t>(hole);
            const auto after = static_cast<std::size_t>(i + 1);
            if (std::fabs(z[h] - z[after]) > step || std::fabs(x[h] - x[after]) > step) {
                gaps.push_back({hole, i + 1});
            }
            // The opener is dropped even if the hole was too small to count, so that a later hole
            // cannot pair with it.
            hole = -1;
        }
    }
    return gaps;
}

// The spread of a piece's points [s, e) around their principal axis (the
// orthogonal least-squares line, upright ones included); count := points fitted.
double Spread(const std::vector<double>& x, const std::vector<double>& z, int s, int e, int& count) {
    double sx = 0.0, sz = 0.0, sxx = 0.0, szz = 0.0, sxz = 0.0;
    count = 0;
    for (int k = s; k < e; ++k) {
        const double px = x[static_cast<std::size_t>(k)];
        const double pz = z[static_cast<std::size_t>(k)];
        // The second loop below skips the same points, so the distances are taken for exactly
        // those points that made the mean.
        if (!IsMeasured(px) || !IsMeasured(pz)) {
            continue;
        }
        sx += px, sz += pz, sxx += px * px, szz += pz * pz, sxz += px * pz;
        ++count;
    }
    // Leaves before the division by the count; a piece without points has no spread.
    if (count == 0) {
        return 0.0;
    }
    const double c = count;
    const double mx = sx / c;
    const double mz = sz / c;
    const double vx = sxx / c - mx * mx;
    const double vz = szz / c - mz * mz;
    const double cxz = sxz / c - mx * mz;
    // Direction of largest spread; its normal gives the distances.
    const double theta = 0.5 * std::atan2(2.0 * cxz, vx - vz);
    const double sine = std::sin(theta);
    const double cosine = std::cos(theta);
    // Zero is the distance of the mean itself. The signed distances around a mean sum to zero, so
    // starting both extremes here does not widen the result.
    double high = 0.0;
    double low = 0.0;
    for (int k = s; k < e; ++k) {
        const double px = x[static_cast<std::size_t>(k)];
        const double pz = z[static_cast<std::size_t>(k)];
        if (!IsMeasured(pz) || !IsMeasured(px)) {
            continue;
        }
        // For a level piece theta is 0 and this is the height above the mean; for an upright one
        // the sine is 1 in size and the sideways offset counts instead.
        const double d = (pz - mz) * cosine - (px - mx) * sine;
        high = std::max(high, d);
        low = std::min(low, d);
    }
    return high - low;
}

}  // namespace

FeaturePointFilterTool::FeaturePointFilterTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), output_(std::make_shared<scan::ProfileData>()) {
    SetName("Profile Feature Point Filter tool");
    SetShowNameIdentify("Profile Feature Point Filter tool");
}

FeaturePointFilterTool::~FeaturePointFilterTool() = default;

void FeaturePointFilterTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    // The key is the current number of inputs, while CacheParamers reads kStepInput, which is 1.
    // The two agree as long as the base class has added exactly one input before.
    inputs[static_cast<std::uint32_t>(inputs.size())] = edge::MakeFloat("Step Filter", step_, "mm");
    auto shared = MakeNamedParameter<parameter::StringValueParameter>(GetName() + "Filter Profile");
    shared->Value() = kRequestText;
    shared->SetTag(kCrossProfileTag);
    // Stays inactive until CacheParamers switches it on.
    shared->SetActive(false);
    inputs[kSharedProfileInput] = shared;
}

void FeaturePointFilterTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    step_ = edge::FloatOf(GetInputParameterByIndex(kStepInput), step_);
    if (const auto shared = GetInputParameterByIndex(kSharedProfileInput)) {
        shared->SetActive(true);
    }
}

std::int32_t FeaturePointFilterTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Cleared first, so a frame without a profile withdraws the previous result although output_
    // still holds its points.
    has_output_ = false;
    if (!profiles.empty() && profiles.front()) {
        has_output_ = true;
        gap_data(*profiles.front(), step_, *output_);
    }
    return status;
}

void FeaturePointFilterTool::UpdateToolsConfluence() {
    auto& manager = utility::Module<ToolParameterShareManager>::Instance();
    // The lambda keeps this, so it must not be called once the tool is gone. A foreign request
    // leaves the slot as it was, whereas a matching one without output writes null; a caller can
    // tell the two apart.
    auto provider = [this](void* key, void* slot) {
        if (key == nullptr || slot == nullptr || *static_cast<const std::string*>(key) != kRequestText) {
            return;
        }
        *static_cast<scan::ProfileData**>(slot) = has_output_ ? output_.get() : nullptr;
    };
    manager.RegisterParameter(GetRunTimeGuid(), GetShowName() + localization::HString("/Filter").GetValue(),
                              GetInputParameterByIndex(kSharedProfileInput), provider);
}

void FeaturePointFilterTool::gap_data(const scan::ProfileData& input, double step,
                                      scan::ProfileData& output) {
    // The output is reused from frame to frame, so what is not copied has to be emptied here.
    // Fields not named in this method, such as the name, keep their value.
    output.profile_data_x.clear();
    output.profile_data_z.clear();
    output.exposure_index.clear();
    output.has_exposure_index = false;
    output.intensity.clear();
    output.has_intensity = false;
    const std::size_t n = input.profile_data_x32.size();
    output.resolution = input.resolution;
    output.x_begin = input.x_begin;
    output.x_end = input.x_begin + static_cast<double>(n) * input.resolution;
    output.uniform_sampling = input.uniform_sampling;
    output.y_values.assign(n, 0.0);
    output.profile_data_x32 = input.profile_data_x32;
    output.profile_data_z32 = input.profile_data_z32;
    const auto& x = input.profile_data_x32;
    const auto& z = input.profile_data_z32;
    const int count = static_cast<int>(PointCount(input));
    const int heights = static_cast<int>(z.size());
    const std::vector<Gap> gaps = FindGaps(x, z, count, step);
    // Without a gap nothing is judged, so even a wholly straight profile passes unchanged. The
    // front() and back() below also need at least one gap.
    if (gaps.empty()) {
        return;
    }
    const double quarter = 0.25 * static_cast<double>(heights);
    // s and e are the first and last index of a piece. The length is e - s and the fit stops
    // before e, while blanking includes e.
    const auto judge = [&](int s, int e) {
        bool blank = static_cast<double>(e - s) <= quarter;
        if (!blank) {
            int fitted = 0;
            const double spread = Spread(x, z, s, std::min(e, count), fitted);
            // A spread equal to the step keeps the piece. Of 20 heights, at least 5 points must
            // have been fitted.
            blank = step > spread || static_cast<double>(fitted) < quarter;
        }
        for (int k = s; blank && k <= e && k < heights; ++k) {
            // The x value stays, so indexes still match those of the input.
            output.profile_data_z32[static_cast<std::size_t>(k)] = scan::InvalidValue;
        }
    };
    // The pieces run from the start to the first gap, from each gap to the next, and from the last
    // gap to the end.
    judge(0, gaps.front().a);
    for (std::size_t g = 1; g < gaps.size(); ++g) {
        judge(gaps[g - 1].b, gaps[g].a);
    }
    judge(gaps.back().b, heights - 1);
}

}  // namespace Quorvane::tools
