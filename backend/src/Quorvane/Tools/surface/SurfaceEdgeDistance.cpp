/*
 * Measures how far apart two edges in a point cloud lie and how their directions differ. Vek voids
 * the last results, refreshes both boxes, searches one edge per region, reads the optional plane
 * and hands over to Measure, which fits the lines and writes the two outputs. Measure also leaves
 * lines_ and points_ behind, and PostVek turns these into the output features. Both searches share
 * the record edge_input_, so the left search must come before the right one. CacheParamers copies
 * the parameters into members, and a run works mostly from those copies.
 */
#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDetection.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::StringListOneActiveValueParameter;

constexpr double kDistanceDegreesPerRadian = 57.29577951308232;
// The key under which CacheParamers registers the plane reference and ReadPlane looks it up again,
// so both must use the same one.
constexpr std::uint32_t kPlaneReference = 1;
constexpr std::uint64_t kPlaneSubType = 1;
std::shared_ptr<GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(parameter);
}

// The check handed to the JSON conversion. It sets why only when it returns false, and it looks at
// the regions and the detection mode alone, so a tree without a path width passes it.
bool DistanceTreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    for (const std::uint32_t index :
         {SurfaceEdgeDistance::kLeftRegionInput, SurfaceEdgeDistance::kRightRegionInput}) {
        if (!SurfaceParameters::HasBoxValues(GroupOf(ToolReferenceChoice::At(inputs, index)), 6)) {
            why = "region " + std::to_string(index) + " or one of its values is missing";
            return false;
        }
    }
    // Child 0 of the detection group carries the mode, so a first child of another type is refused
    // like a missing one.
    const auto detection = GroupOf(ToolReferenceChoice::At(inputs, SurfaceEdgeDistance::kDetectionInput));
    if (!detection ||
        !ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(detection->GetParameter(0))) {
        why = "the detection mode is missing";
        return false;
    }
    return true;
}

// Perpendicular least squares over the points named by use. Working on indices lets getLine fit a
// subset again without copying points. The named points must have finite x and y, which getLine
// sees to.
std::optional<SurfaceEdgeDistance::NormalLine> FitNormal(const CloudEdge::Points& points,
                                                         const std::vector<std::size_t>& use) {
    if (use.size() < 2) {
        return std::nullopt;
    }
    double mx = 0.0, my = 0.0;
    for (const std::size_t i : use) {
        mx += points[i].x, my += points[i].y;
    }
    const double n = static_cast<double>(use.size());
    mx /= n, my /= n;
    // The spreads are taken about the mean, since the best perpendicular line runs through it.
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const std::size_t i : use) {
        const double dx = points[i].x - mx, dy = points[i].y - my;
        sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
    }
    // The direction of largest spread; the normal is across it.
    const double theta = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    // When all points coincide, both spreads are zero and atan2(0, 0) still gives a finite 0, so
    // that case needs its own test. Without it a single repeated point would yield a level line.
    if (!std::isfinite(theta) || (sxx == 0.0 && syy == 0.0)) {
        return std::nullopt;
    }
    // For (0, 1), (1, 0), (2, -1) the mean is (1, 0), sxx = syy = 2 and sxy = -2, so theta is -45
    // degrees and a = b = 0.7071. The orientation below turns both to -0.7071, and c becomes
    // 0.7071.
    SurfaceEdgeDistance::NormalLine line{-std::sin(theta), std::cos(theta), 0.0};
    // Oriented as k x - y + b: the side below the line is positive.
    if (line.b > 0.0 || (line.b == 0.0 && line.a < 0.0)) {
        line.a = -line.a, line.b = -line.b;
    }
    // Computed after the orientation, so that its sign matches a and b and the line passes through
    // the mean.
    line.c = -(line.a * mx + line.b * my);
    return line;
}

// The plain line fit of the edge points, y = k x + b by the straight-line
// measurement; an edge searched along X runs along Y and is fitted as
// x = k y + b, which a fit of y on x cannot give.
std::optional<SurfaceEdgeDistance::NormalLine> PlainLine(const CloudEdge::Points& points, bool edgeAlongY) {
    // Works on a filtered copy, because points with a non-finite x or y must not reach the fit and
    // the swap must not touch the caller's points.
    CloudEdge::Points fitted;
    for (const auto& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            fitted.push_back(p);
            // Swapping turns a vertical edge into a level one: points at x = -5 become y = -5 with
            // slope 0 and offset -5, and the line built below is then x + 5 = 0.
            if (edgeAlongY) {
                std::swap(fitted.back().x, fitted.back().y);
            }
        }
    }
    if (fitted.size() < 2) {
        return std::nullopt;
    }
    CloudEdge edge;
    CloudEdge::Profiles profiles;
    edge.getProfileData(fitted, profiles);
    StraightLine::StraightLineResult result;
    // A return of 0 means no line was found. Slope and offset are checked as well, so a non-finite
    // fit is reported as none.
    if (edge.getFitLine(profiles, result) == 0 || !std::isfinite(result.slope) ||
        !std::isfinite(result.offset)) {
        return std::nullopt;
    }
    const double k = result.slope, b = result.offset;
    // Dividing by this length makes a² + b² = 1, without which SignedDistance would not be a
    // distance.
    const double length = std::sqrt(1.0 + k * k);
    // y = k x + b is k x - y + b = 0; x = k y + b is x - k y - b = 0.
    SurfaceEdgeDistance::NormalLine line =
        edgeAlongY ? SurfaceEdgeDistance::NormalLine{1.0 / length, -k / length, -b / length}
                   : SurfaceEdgeDistance::NormalLine{k / length, -1.0 / length, b / length};
    // Here c exists before the orientation, so it has to change sign along with a and b. Only an
    // edge along Y with a negative slope gets here, since the other form already has a negative b.
    if (line.b > 0.0 || (line.b == 0.0 && line.a < 0.0)) {
        line.a = -line.a, line.b = -line.b, line.c = -line.c;
    }
    return line;
}

}  // namespace

// fmod keeps the sign and leaves a value between -180 and 180, so one shift by 180 is enough: 135
// becomes -45, and -90 becomes 90. NaN passes both comparisons unchanged, and Measure tests for it
// afterwards.
double SurfaceEdgeDistance::WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 180.0);
    if (wrapped > 90.0) {
        wrapped -= 180.0;
    } else if (wrapped <= -90.0) {
        wrapped += 180.0;
    }
    return wrapped;
}

// For an oriented line b is not positive, so -b is a non-negative x part and the angle comes out
// within -90 to 90 degrees. With a = b = -0.7071 it is -45.
double SurfaceEdgeDistance::NormalLine::Degrees() const {
    // Direction (-b, a) of a x + b y + c = 0.
    return WrapDegrees(std::atan2(a, -b) * kDistanceDegreesPerRadian);
}

// Measure uses this fit when a plane is chosen and outliers are to be dropped. Unlike the trimmed
// fit in the cloud's plan, it reports no mask of the dropped points.
std::optional<SurfaceEdgeDistance::NormalLine> SurfaceEdgeDistance::getLine(const CloudEdge::Points& points,
                                                                            double fraction) {
    std::vector<std::size_t> use;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) {
            use.push_back(i);
        }
    }
    auto line = FitNormal(points, use);
    if (!line) {
        return std::nullopt;
    }
    // The count is truncated: of 5 points, a fraction of 0.1 drops none and 0.2 drops one. A
    // negative fraction counts as zero.
    const double cut = std::trunc(std::max(fraction, 0.0) * static_cast<double>(use.size()));
    // Capped as a double before the cast, so a fraction above 1 drops all points at most and the
    // subtraction below cannot wrap around.
    const auto drop = static_cast<std::size_t>(std::min(cut, static_cast<double>(use.size())));
    if (drop == 0) {
        return line;
    }
    // Nearest first, among equal distances the lower index first.
    std::stable_sort(use.begin(), use.end(), [&](std::size_t p, std::size_t q) {
        return std::abs(line->SignedDistance(points[p].x, points[p].y)) <
               std::abs(line->SignedDistance(points[q].x, points[q].y));
    });
    // The list is sorted by distance from the first line, so cutting its tail removes the farthest
    // points. If fewer than two are left, the second fit returns none.
    use.resize(use.size() - drop);
    return FitNormal(points, use);
}

SurfaceEdgeDistance::SurfaceEdgeDistance(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Edge Distance tool");
    SetShowNameIdentify("Surface Edge Distance tool");
    SurfaceEdgeDetection::SetStepDefaults(edge_input_.edge_par);
    // Boxes until the first CacheParamers replaces them with the regions'.
    const auto area = CloudToolDrawing::ReadMeasureArea();
    // With z_from = 0 and z_to = 100 this gives 25, and the height below gives 50, so the box
    // covers the middle half of the range.
    const double z = 0.75 * area.z_from + 0.25 * area.z_to;
    const double width = (area.x_to - area.x_from) * 0.25, length = (area.y_to - area.y_from) * 0.25;
    const double height = (area.z_to - area.z_from) * 0.5;
    left_region_ = {
        (area.x_from + area.x_to) * 0.25, (area.y_from + area.y_to) * 0.25, z, width, length, height};
    right_region_ = {0.75 * area.x_from + 0.25 * area.x_to,
                     0.75 * area.y_from + 0.25 * area.y_to,
                     z,
                     width,
                     length,
                     height};
}

SurfaceEdgeDistance::~SurfaceEdgeDistance() = default;

bool SurfaceEdgeDistance::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface edge distance tool", DistanceTreeIsSound);
}

void SurfaceEdgeDistance::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    // The key is the number of inputs so far, so the order of the add calls must match the input
    // constants in the header. The base class's InitTool has to leave one entry for the left
    // region to get key 1.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    const auto area = CloudToolDrawing::ReadMeasureArea();
    // Both regions start as the same box around the middle of the area, since nothing in the loop
    // depends on the side.
    for (const char* name : {"Region Left", "Region Right"}) {
        auto group =
            PointCloudParameterUtility::CreateAreaParameter(
                false, false, false, 0.75 * area.x_from + 0.25 * area.x_to,
                0.75 * area.y_from + 0.25 * area.y_to, 0.5 * area.z_from, (area.x_to - area.x_from) * 0.5,
                (area.y_to - area.y_from) * 0.5, (area.z_to - area.z_from) * 0.5)
                ->group;
        group->SetName(name);
        group->SetShowNameIdentify(name);
        group->SetUnitFlag("mm");
        add(group);
    }
    add(SurfaceEdgeDetection::DirectionList("Search Direction Left", left_direction_));
    add(SurfaceEdgeDetection::DirectionList("Search Direction Right", right_direction_));
    add(SurfaceParameters::MakeFloat("Path Spacing", 0.0F, "mm"));
    add(SurfaceParameters::MakeFloat("Path Width", 0.0F, "mm"));
    add(SurfaceParameters::MakeFloat("Outlier Fraction", 0.0F, "%"));
    add(detection_.MakeGroup());
    add(ToolReferenceChoice::MakeNamed<StringListOneActiveValueParameter>("Plane"));
    ResultValues::AddOutput(*this, Distance, "Distance", true);
    ResultValues::AddOutput(*this, Angle, "Angle", false);
    // The position in this array is the feature's key. WriteFeatures counts on the lines at 0 and
    // 1 and the points at 2 and 3.
    const std::array<std::pair<Feature::FeatureType, const char*>, 4> features{
        {{LineFeature::kFeatureType, "Line 1"},
         {LineFeature::kFeatureType, "Line 2"},
         {Point3DFeature::kFeatureType, "Point 1"},
         {Point3DFeature::kFeatureType, "Point 2"}}};
    for (std::uint32_t key = 0; key < features.size(); ++key) {
        auto feature = FeatureFactory::CreateFeatureFromType(features[key].first);
        feature->SetName(features[key].second);
        feature->InitFeature();
        GetOutputFeatures()[key] = feature;
    }
}

void SurfaceEdgeDistance::UpdateParams() {
    FeaturePointCloudTool::UpdateParams();
    if (const auto detection = GroupOf(ToolReferenceChoice::At(GetInputParameters(), kDetectionInput))) {
        detection_.Update(*detection);
    }
}

void SurfaceEdgeDistance::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    // A region that lacks a value is logged and keeps its previous box, so one broken group does
    // not stop the other settings from being cached.
    const auto bind = [this, &inputs](std::uint32_t index, CubeDraggerLogic::Box& region) {
        const auto group = GroupOf(ToolReferenceChoice::At(inputs, index));
        if (!SurfaceParameters::HasBoxValues(group, 6)) {
            spdlog::warn("surface edge distance tool {}: region {} lacks a value", GetRunTimeGuid(), index);
            return;
        }
        const std::string name =
            group->GetShowNameIdentify().empty() ? group->GetName() : group->GetShowName();
        // The input key doubles as the dragger's index, which is how Vek finds the same box again.
        AddOrUpdateCubeDraggerPrimitive(index, name, group->GetParameter(0), group->GetParameter(1),
                                        group->GetParameter(2), group->GetParameter(3),
                                        group->GetParameter(4), group->GetParameter(5), nullptr);
        if (IsCubeDraggerExisted(index)) {
            region = GetCubeDraggerValidRectWithoutAngle(index);
            EnableCubeDragger(index, true);
        }
    };
    bind(kLeftRegionInput, left_region_);
    bind(kRightRegionInput, right_region_);
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kLeftDirectionInput), left_direction_);
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kRightDirectionInput), right_direction_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kPathSpacingInput), path_spacing_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kPathWidthInput), path_width_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kOutlierInput), outlier_fraction_);
    if (const auto detection = GroupOf(ToolReferenceChoice::At(inputs, kDetectionInput))) {
        detection_.Cache(*detection);
    }
    // CacheParamers can run many times, so the reference is added only when it is not there yet.
    if (!IsFeatureReferenceExisted(kPlaneReference)) {
        if (const auto list = FeatureChoice::List(*this, kPlaneInput)) {
            AddFeatureReference(kPlaneReference, list, {{PlaneFeature::kFeatureType, kPlaneSubType}},
                                [this](Feature* feature) { BindPlane(feature); });
        }
    }
    // Has to follow the reads above, because it copies the cached members into the search record.
    FillEdgeInput();
    // Kept so that a run can write its outputs without looking them up again.
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
}

// Fills the part of the record that both sides share. The region and the direction differ by side
// and are set in Search.
void SurfaceEdgeDistance::FillEdgeInput() {
    edge_input_.region_num = 1;
    edge_input_.path_spacing = path_spacing_;
    edge_input_.path_width = path_width_;
    edge_input_.outlier_fraction = outlier_fraction_;
    edge_input_.fixed_angle = false;
    edge_input_.fixed_angle_value = 0.0F;
    detection_.Fill(edge_input_);
}

void SurfaceEdgeDistance::BindPlane(Feature* feature) {
    plane_.Bind(feature);
    // Remembered here because ReadPlane binds only the feature again. It needs this owner to
    // notice that the plane's tool has gone.
    plane_owner_ = FeatureOwner::Of(feature);
}

// There are three outcomes: true with no plane when none is chosen, true with a reading, and false
// when a chosen plane cannot be used. Vek voids the results in the last case instead of falling
// back to the cloud's plan.
bool SurfaceEdgeDistance::ReadPlane(std::optional<BoundPlane::Reading>& plane) {
    plane.reset();
    const auto list = FeatureChoice::List(*this, kPlaneInput);
    const auto [has, key] = list ? list->GetActiveItemKey() : std::make_pair(false, std::string());
    // No active item or an empty key means that no plane is chosen, which is not a failure.
    if (!IsFeatureReferenceExisted(kPlaneReference) || !has || key.empty()) {
        return true;
    }
    // Bound again every run: a plane whose tool is gone gives no frame.
    const auto feature = GetBoundFeature(kPlaneReference);
    plane_.Bind(feature.get());
    if (!feature || FeatureOwner::IsGone(plane_owner_) || !plane_.IsGood()) {
        return false;
    }
    plane = plane_.ReadStored();
    return plane.has_value();
}

CloudEdge::Points SurfaceEdgeDistance::Search(const scan::ScanPointCloudMesh& mesh,
                                              const CubeDraggerLogic::Box& region, std::uint8_t direction,
                                              double& angle, std::int32_t& searched) {
    edge_input_.regions = {{region[0], region[1], region[2], region[3], region[4], region[5], 0.0}};
    // Another key keeps the record's last direction and the side's last angle.
    if (direction <= 3) {
        // Keys 0 to 3 become the record's 1 to 4 and the angles 0, 90, 180 and 270 degrees, so key
        // 3 gives 4 and 270.
        edge_input_.direction = direction + 1;
        angle = 90.0 * direction;
    }
    // Taken from the record and not from the key, because Measure picks the fit's axis by the
    // direction really used. If the left key is 255 after a right search with 4, the left side
    // reports 4.
    searched = edge_input_.direction;
    CloudEdge::Points points;
    CloudEdge().getCloudEdgeDistance_new(mesh, edge_input_, points);
    return points;
}

// Clearing lines_ is what makes WriteFeatures void the features too. The old points_ may stay,
// since they are not published without lines.
void SurfaceEdgeDistance::InvalidateAll() {
    lines_.reset();
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

// The returned status tells how the run started, not whether a distance was found. A cloud without
// usable edges returns the same status with all outputs invalid.
std::int32_t SurfaceEdgeDistance::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Comes first, so that each early return leaves no value of the previous run behind.
    InvalidateAll();
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    if (run.status != kPointCloudStatusNoInput) {
        // A frame without a cloud leaves the last edges drawn.
        left_points_.clear();
        right_points_.clear();
        left_mask_.clear();
        right_mask_.clear();
    }
    if (!run.cloud) {
        return run.status;
    }
    const std::int32_t status = run.status;
    // The regions follow anchoring and any edit since the last cache.
    for (const auto& [index, region] : {std::make_pair(kLeftRegionInput, &left_region_),
                                        std::make_pair(kRightRegionInput, &right_region_)}) {
        if (IsCubeDraggerExisted(index)) {
            *region = GetCubeDraggerValidRectWithoutAngle(index);
        }
    }
    left_points_ = Search(*run.cloud, left_region_, left_direction_, left_angle_, left_search_);
    right_points_ = Search(*run.cloud, right_region_, right_direction_, right_angle_, right_search_);
    std::optional<BoundPlane::Reading> plane;
    // The tests run from left to right, so Measure is reached only with a usable plane setting and
    // at least three points on each side. On failure the points found stay in place and can still
    // be drawn.
    if (!ReadPlane(plane) || left_points_.size() <= 2 || right_points_.size() <= 2 || !Measure(plane)) {
        InvalidateAll();
    }
    return status;
}

bool SurfaceEdgeDistance::Measure(const std::optional<BoundPlane::Reading>& plane) {
    // Copies, because the plane transform replaces the coordinates while the drawing needs the
    // points as they lie in the cloud.
    CloudEdge::Points left = left_points_, right = right_points_;
    // The parameter is in percent: 20 becomes 0.2.
    const double fraction = static_cast<double>(outlier_fraction_ * 0.01F);
    if (plane) {
        const auto& n = plane->normal;
        const auto area = CloudToolDrawing::ReadMeasureArea();
        // The plane's own x: along the cloud's x, toward the area's far end.
        const double sense = area.x_to >= area.x_from ? 1.0 : -1.0;
        // The height gained per unit of x within the plane, which makes (1, 0, dz) perpendicular
        // to the normal. For the normal (-0.6, 0, 0.8), dz is 0.75, the length 1.25 and the
        // direction (0.8, 0, 0.6).
        const double dz = -n[0] / n[2];
        const double length = std::sqrt(1.0 + dz * dz);
        const CloudEdge::Point3 direction{sense / length, 0.0, sense * dz / length};
        // The feature's distance is the plane's height at x = y = 0: along
        // the unit normal that is distance / B, B = 1 / n_z.
        const std::tuple<double, double, double, double> form{n[0], n[1], n[2], plane->distance * n[2]};
        CloudEdge edge;
        if (!edge.getPlaneTransform(left_points_, direction, form, left) ||
            !edge.getPlaneTransform(right_points_, direction, form, right)) {
            return false;
        }
    }
    std::optional<NormalLine> leftLine, rightLine;
    // A fraction under 0.001, which is 0.1 percent, counts as no trimming, and both sides then
    // take the plain fit with or without a plane.
    if (!plane && fraction >= 0.001) {
        // The trimmed fit keeps its mask for the display.
        const auto trimmed = [fraction](const CloudEdge::Points& points, std::vector<bool>& mask,
                                        double angle) -> std::optional<NormalLine> {
            double a = 0.0, b = 0.0, c = 0.0;
            // The mask must have one entry for each point, because it is later indexed together
            // with the points.
            if (!CloudEdge::FitLineOutlier::compute(points, a, b, c, mask, fraction, angle) ||
                mask.size() != points.size() || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
                return std::nullopt;
            }
            // The trimmed fit's own line, oriented as k x - y + b.
            NormalLine line{a, b, c};
            if (line.b > 0.0 || (line.b == 0.0 && line.a < 0.0)) {
                line.a = -line.a, line.b = -line.b, line.c = -line.c;
            }
            return line;
        };
        leftLine = trimmed(left, left_mask_, left_angle_);
        rightLine = trimmed(right, right_mask_, right_angle_);
    } else if (fraction >= 0.001) {
        // No mask comes from this fit, so the points it drops still count in the mean distance
        // below.
        leftLine = getLine(left, fraction);
        rightLine = getLine(right, fraction);
    } else {
        // Directions 1 and 3 search along X.
        leftLine = PlainLine(left, left_search_ % 2 == 1);
        rightLine = PlainLine(right, right_search_ % 2 == 1);
    }
    if (!leftLine || !rightLine) {
        return false;
    }
    // From here on a mask is either empty or as long as its points, which the loop below relies
    // on.
    if (left_mask_.size() != left_points_.size()) {
        left_mask_.clear();
    }
    if (right_mask_.size() != right_points_.size()) {
        right_mask_.clear();
    }
    double sum = 0.0;
    std::size_t kept = 0;
    std::optional<std::size_t> first, last;
    // Averages the signed distances of the right points that were kept. For a left line y = -5, so
    // a = 0, b = -1, c = -5, a point at y = 5 gives -10, and the plan's distance becomes 10.
    for (std::size_t i = 0; i < right.size(); ++i) {
        if (!right_mask_.empty() && right_mask_[i]) {
            continue;
        }
        sum += leftLine->SignedDistance(right[i].x, right[i].y);
        ++kept;
        // Remembers the outermost kept points in search order, from which the two published points
        // are made.
        first = first ? first : i;
        last = i;
    }
    if (kept == 0) {
        return false;
    }
    double distance = sum / static_cast<double>(kept);
    // In the cloud's plan the distance has no side; in a plane it has.
    if (!plane) {
        distance = std::abs(distance);
    }
    // Wrapped once more because the difference of two wrapped angles can reach almost 180: 80 and
    // -80 degrees give 160, which becomes -20.
    const double angle = WrapDegrees(leftLine->Degrees() - rightLine->Degrees());
    // Checked before the first write, so the distance and the angle are written together or not at
    // all.
    if (!std::isfinite(distance) || !std::isfinite(angle)) {
        return false;
    }
    ResultValues::Write(outputs_[Distance].get(), distance);
    ResultValues::Write(outputs_[Angle].get(), angle);
    // Set only once both outputs are written, so its presence marks a complete measurement.
    lines_ = std::array<NormalLine, 2>{*leftLine, *rightLine};
    // Halfway between a right point and its foot on the left line.
    const auto halfway = [&](std::size_t i) {
        // The foot of a point is the point minus d times (a, b), and half of d stops midway. For
        // the left line y = -5 and the point (3, 5), d is -10 and the result is (3, 0).
        const double d = leftLine->SignedDistance(right[i].x, right[i].y);
        return std::array<double, 2>{right[i].x - 0.5 * d * leftLine->a, right[i].y - 0.5 * d * leftLine->b};
    };
    points_ = {halfway(*first), halfway(*last)};
    return true;
}

void SurfaceEdgeDistance::PostVek() {
    // The base class goes first, because WriteFeatures reads the distance's state and
    // qualification and must see them as output processing left them.
    FeaturePointCloudTool::PostVek();
    WriteFeatures();
}

void SurfaceEdgeDistance::WriteFeatures() {
    const auto* distance = outputs_[Distance].get();
    // The features depend on the distance output as well as the lines, so a distance in a state
    // other than 0 voids them too.
    const bool good = lines_ && distance != nullptr && distance->GetValid() == 0;
    const bool qualified = distance != nullptr && distance->IsQualified();
    // Writes one feature value, or voids it if the run gave no result or the number is not finite.
    // An empty handle is skipped, and each value written takes over the distance's qualification.
    const auto put = [&](const DoubleValueHandle& handle, double value) {
        if (auto* record = handle.Get()) {
            if (good && std::isfinite(value)) {
                std::get<1>(*record) = value;
                *std::get<0>(*record) = 0;
                *std::get<2>(*record) = qualified;
            } else {
                ResultValues::Invalidate(*record);
            }
        }
    };
    for (std::uint32_t key = 0; key < 2; ++key) {
        const auto found = GetOutputFeatures().find(key);
        const auto* line = found == GetOutputFeatures().end()
                               ? nullptr
                               : dynamic_cast<const LineFeature*>(found->second.get());
        if (line == nullptr || !line->IsActive()) {
            continue;
        }
        NormalLine fitted;
        if (good) {
            fitted = (*lines_)[key];
        }
        // A line without slope is x = b, as the 3-D line tools read it.
        const bool sloped = good && std::abs(fitted.b) > 1e-12;
        // Written even without a result, in which case it is false.
        if (auto* exists = line->GetIsExistK().Get()) {
            *exists = sloped;
        }
        // With a = b = -0.7071 and c = 0.7071 the slope is -1 and the intercept 1. A line without
        // slope gets k = 0.
        put(line->GetLineKValue(), sloped ? -fitted.a / fitted.b : 0.0);
        // For a vertical line this is its x: a = 1 and c = 5 give -5. Without a result a and c are
        // both 0 and the quotient is NaN, but put voids the value anyway.
        put(line->GetLineBValue(), sloped ? -fitted.c / fitted.b : -fitted.c / fitted.a);
    }
    for (std::uint32_t key = 0; key < 2; ++key) {
        const auto values = ResultValues::ActiveFeatureValues(*this, key + 2, 3);
        put(values[0], points_[key][0]);
        put(values[1], points_[key][1]);
        // The points come from a flat calculation in x and y, so they have no height of their own
        // and z is 0.
        put(values[2], 0.0);
    }
}

bool SurfaceEdgeDistance::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    // Draws the points in cloud coordinates even if the measurement used a plane. An empty edge
    // still adds its primitive, just without points.
    const auto draw = [&](const CloudEdge::Points& points, const std::vector<bool>& mask,
                          const primitive::Color4f& colour) {
        auto set = batch->AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 0);
        if (!set) {
            return;
        }
        set->color = colour;
        set->SetTargetRunTimeGuid(GetRunTimeGuid());
        // The mask applies only if it fits the points. Otherwise all finite points are drawn.
        const bool masked = mask.size() == points.size();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& p = points[i];
            if ((masked && mask[i]) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                continue;
            }
            set->points.push_back(
                {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    };
    draw(left_points_, left_mask_, {0.0F, 1.0F, 1.0F, 1.0F});
    draw(right_points_, right_mask_, {1.0F, 1.0F, 0.0F, 1.0F});
    return true;
}

}  // namespace Quorvane::tools
