/*
 * Measures where a line fitted to a height profile meets an axis or a second fitted line, and
 * draws the vertical plane that was sampled. InitTool lays out the inputs and outputs by key, and
 * CacheParamers copies the inputs into members, links the point and ties each region group to its
 * dragger. Vek then works from those members: it anchors, finds the point, samples the cloud along
 * the section, sorts samples into the regions, and fits and intersects the lines. It marks the
 * outputs not valid early and makes them valid again only in its last step, so an early return
 * cannot pass off old values as new. UpdatePrimitiveBatch depends on the centre Vek left in
 * drawn_centre_.
 */
#include "Quorvane/Tools/surface/SurfaceSectionIntersec.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;

constexpr double kSectionRadiansPerDegree = 0.017453292519943295;
constexpr double kSectionDegreesPerRadian = 57.29577951308232;
constexpr std::uint32_t kPointReference = 0;
constexpr std::uint64_t kPointSubType = 1;
// In degrees: two fitted lines whose inclinations differ by less than this count as parallel,
// which keeps a near-zero slope difference out of the division for the crossing.
constexpr double kParallelDegrees = 0.001;

// Callers test the result for null before they read values from the group.
std::shared_ptr<GroupParameter> RegionAt(const Tool::ParameterMap& inputs, std::uint32_t index) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(ToolReferenceChoice::At(inputs, index));
}

// Decides whether a stored tree can be used by this tool; why is written only when the answer is
// false.
bool SectionTreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    // The line region's values are read only for a line reference.
    const auto type = ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(
        ToolReferenceChoice::At(inputs, SurfaceSectionIntersec::kReferenceTypeInput));
    // A missing reference type counts as no line reference, so it does not fail the tree by
    // itself.
    const bool line =
        type && static_cast<std::uint8_t>(type->GetActiveItemKey().second) == SurfaceSectionIntersec::Line;
    for (const std::uint32_t index :
         {SurfaceSectionIntersec::kLineRegionInput, SurfaceSectionIntersec::kSectionRegionInput}) {
        const auto region = RegionAt(inputs, index);
        // Both region groups must exist whatever the reference is; only the check of their six
        // values is relaxed for an unused line region.
        const bool read = index == SurfaceSectionIntersec::kSectionRegionInput || line;
        if (!region || (read && !SurfaceParameters::HasBoxValues(region, 6))) {
            why = "region " + std::to_string(index) + " or one of its values is missing";
            return false;
        }
    }
    return true;
}

// A box is x, y, z of its low corner followed by the three extents. The comparisons are strict, so
// a sample on a face is outside, a box with a zero extent holds nothing, and a NaN coordinate
// fails.
bool InBox(const CubeDraggerLogic::Box& box, double x, double y, double z) {
    return box[0] < x && x < box[0] + box[3] && box[1] < y && y < box[1] + box[4] && box[2] < z &&
           z < box[2] + box[5];
}

// The range of t (0 .. most) for which start + t direction lies within
// [from, to]; empty when first > last.
void ClipAxis(double start, double direction, double from, double to, double& first, double& last) {
    // Parallel to this axis the coordinate never changes, so the line is either wholly inside or
    // wholly outside, and dividing by the direction would be meaningless.
    if (direction == 0.0) {
        if (start < from || start > to) {
            // This empty range survives a later call for the other axis, because first can only
            // grow and last can only shrink.
            first = 1.0, last = 0.0;
        }
        return;
    }
    double t0 = (from - start) / direction, t1 = (to - start) / direction;
    // A negative direction reaches the far bound first. From 5 with direction -1 and bounds -10 to
    // 10 the quotients are 15 and -5, which swap to -5 to 15.
    if (t0 > t1) {
        std::swap(t0, t1);
    }
    first = std::max(first, t0);
    last = std::min(last, t1);
}

}  // namespace

// Fits by the spread of the samples about their mean, measuring errors at right angles to the line
// and not along z, so steep flanks are not favoured or penalised. For (0,1), (1,3), (2,5) the
// means are 1 and 3, suu is 2/3, szz 8/3 and suz 4/3; lambda is then 0, b is 2 and a is 1.
std::optional<SurfaceSectionIntersec::SectionLine> SurfaceSectionIntersec::FitLine(
    const std::vector<std::array<double, 2>>& samples) {
    if (samples.size() <= 2) {
        return std::nullopt;
    }
    const double k = static_cast<double>(samples.size());
    double su = 0.0, sz = 0.0, su2 = 0.0, sz2 = 0.0, suzSum = 0.0;
    for (const auto& [u, z] : samples) {
        su += u, sz += z, su2 += u * u, sz2 += z * z, suzSum += u * z;
    }
    const double mu = su / k, mz = sz / k;
    const double suu = su2 / k - mu * mu, szz = sz2 / k - mz * mz, suz = suzSum / k - mu * mz;
    // The smaller eigenvalue of the 2x2 covariance matrix, which is the mean squared distance of
    // the samples from the best line.
    const double lambda = (suu + szz - std::sqrt((suu - szz) * (suu - szz) + 4.0 * suz * suz)) / 2.0;
    // The line runs along (suu - lambda, suz), so its slope is the quotient. Samples that all
    // share one u give 0 / 0 in exact arithmetic, which the finite check below turns into no line.
    const double b = suz / (suu - lambda);
    const double a = mz - b * mu;
    if (!std::isfinite(a) || !std::isfinite(b)) {
        return std::nullopt;
    }
    return SectionLine{a, b};
}

SurfaceSectionIntersec::SurfaceSectionIntersec(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Section Intersec");
    SetShowNameIdentify("Surface Section Intersec");
}

SurfaceSectionIntersec::~SurfaceSectionIntersec() = default;

// Only the parameter tree is loaded here; the region boxes keep their old contents until
// CacheParamers runs.
bool SurfaceSectionIntersec::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface section intersec tool", SectionTreeIsSound);
}

void SurfaceSectionIntersec::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        // The size is read before operator[] inserts, so each parameter gets the next free key.
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    add(ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Point"));
    add(SurfaceParameters::MakeFloat("Angle", section_angle_, "°"));
    add(SurfaceParameters::MakeFloat("Length", section_length_, "mm"));
    auto type = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("Reference Type");
    type->AddListValue(XAxis, "X-Axis", " XAxis");
    type->AddListValue(ZAxis, "Z-Axis", " ZAxis");
    type->AddListValue(Line, "Line", " Line");
    type->ActiveListItemByKey(reference_type_);
    add(type);
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const auto middle = area.MiddleHalf();
    // Two groups with the same starting box: the first becomes the line region at key 5, the
    // second the section region at key 6.
    for (int region = 0; region < 2; ++region) {
        add(PointCloudParameterUtility::CreateAreaParameter(
                false, false, false, middle[0], middle[1], 0.5 * area.z_from, middle[3], middle[4], middle[5])
                ->group);
    }
    // Name and tag of each output, in the order of the Output enum; a tag of 0 means that none is
    // set.
    const std::array<std::pair<const char*, std::uint64_t>, OutputCount> outputs{
        {{"X", 1}, {"Z", 64}, {"Angle", 0}}};
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        // The last argument leaves X as the only output that starts active.
        const auto value = ResultValues::AddOutput(*this, key, outputs[key].first, key == X);
        if (value && outputs[key].second != 0) {
            value->SetTag(outputs[key].second);
        }
    }
}

// Remembers the owner along with the feature, so that ReadPoint can later tell that the tool
// behind the point has gone.
void SurfaceSectionIntersec::BindPoint(Feature* feature) {
    point_.Bind(feature);
    point_owner_ = FeatureOwner::Of(feature);
}

// Has to run after any change of an input, since Vek reads the members and not the parameters. The
// order inside matters as well: the reference type decides which draggers are bound, and the
// draggers must be bound before RefreshRegions reads them.
void SurfaceSectionIntersec::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    // The reference is registered once; later calls find it and keep it.
    if (!IsFeatureReferenceExisted(kPointReference)) {
        if (const auto list = FeatureChoice::List(*this, kPointInput)) {
            AddFeatureReference(kPointReference, list, {{Point3DFeature::kFeatureType, kPointSubType}},
                                [this](Feature* feature) { BindPoint(feature); });
        }
    }
    // A missing or differently typed parameter leaves the member at its previous value.
    const auto readFloat = [&inputs](std::uint32_t index, float& target) {
        if (const auto number =
                ToolReferenceChoice::TypedAs<FloatValueParameter>(ToolReferenceChoice::At(inputs, index))) {
            target = std::get<1>(number->Value().first);
        }
    };
    readFloat(kAngleInput, section_angle_);
    readFloat(kLengthInput, section_length_);
    if (const auto type = ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(
            ToolReferenceChoice::At(inputs, kReferenceTypeInput))) {
        reference_type_ = static_cast<std::uint8_t>(type->GetActiveItemKey().second);
    }
    line_region_enabled_ = reference_type_ == Line;
    const auto bind = [this](std::uint32_t dragger, const std::shared_ptr<GroupParameter>& group) {
        // An incomplete group is skipped with a warning, and its dragger and box stay as they
        // were.
        if (!SurfaceParameters::HasBoxValues(group, 6)) {
            spdlog::warn("surface section intersec tool {}: region {} lacks a value", GetRunTimeGuid(),
                         dragger);
            return;
        }
        const std::string name =
            group->GetShowNameIdentify().empty() ? group->GetName() : group->GetShowName();
        AddOrUpdateCubeDraggerPrimitive(dragger, name, group->GetParameter(0), group->GetParameter(1),
                                        group->GetParameter(2), group->GetParameter(3),
                                        group->GetParameter(4), group->GetParameter(5), nullptr);
    };
    // The line dragger is first made when a line reference is chosen. After a change to another
    // reference it remains, but disabled.
    if (line_region_enabled_) {
        bind(kLineDragger, RegionAt(inputs, kLineRegionInput));
    }
    EnableCubeDragger(kLineDragger, line_region_enabled_);
    bind(kSectionDragger, RegionAt(inputs, kSectionRegionInput));
    EnableCubeDragger(kSectionDragger, true);
    RefreshRegions();
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        // Vek writes through these cached pointers, so they are fetched again whenever the
        // parameters are cached.
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
}

// Collapses and deactivates the line region's inputs unless the reference is a line. It uses the
// flag set by CacheParamers, which therefore has to come first.
void SurfaceSectionIntersec::UpdateParams() {
    FeaturePointCloudTool::UpdateParams();
    const auto region = RegionAt(GetInputParameters(), kLineRegionInput);
    if (!region) {
        return;
    }
    region->SetCollapsed(!line_region_enabled_);
    for (const auto& [index, child] : region->GetParameters()) {
        if (child) {
            child->SetActive(line_region_enabled_);
        }
    }
}

// Copies the draggers' current rectangles into the boxes that InBox tests. A disabled line region
// keeps its old box, which does no harm because Vek checks the flag before using it.
void SurfaceSectionIntersec::RefreshRegions() {
    if (line_region_enabled_ && IsCubeDraggerExisted(kLineDragger)) {
        line_region_ = GetCubeDraggerValidRectWithoutAngle(kLineDragger);
    }
    if (IsCubeDraggerExisted(kSectionDragger)) {
        section_region_ = GetCubeDraggerValidRectWithoutAngle(kSectionDragger);
    }
}

void SurfaceSectionIntersec::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

std::optional<std::array<double, 2>> SurfaceSectionIntersec::ReadPoint() {
    if (!IsFeatureReferenceExisted(kPointReference)) {
        return std::nullopt;
    }
    // Bound again every run: a point whose tool is gone is no point.
    const auto feature = GetBoundFeature(kPointReference);
    // Binding a null feature drops the previous one, so no value of a vanished point can be read
    // afterwards.
    point_.Bind(feature.get());
    if (!feature || FeatureOwner::IsGone(point_owner_) || !point_.IsGood()) {
        return std::nullopt;
    }
    return point_.ReadXY();
}

std::int32_t SurfaceSectionIntersec::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    sample_count_ = 0;
    // The anchoring first: a failed one ends the run with its status.
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // Only a failed anchoring stops the run here; any other status is carried along and returned
    // at the end.
    if (status == kPointCloudStatusAnchoringFailed) {
        MarkOutputsNotValid();
        return status;
    }
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // Last frame's values stay, but never as this frame's.
        MarkOutputsNotValid();
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    // From here on each return without a result leaves the outputs not valid with their old
    // values.
    MarkOutputsNotValid();
    // Stored even when there is no point, so that the display drops the plane too. The two returns
    // above leave the previous centre in place.
    drawn_centre_ = ReadPoint();
    if (!drawn_centre_) {
        return status;
    }
    // The regions follow anchoring and any edit since the last cache.
    RefreshRegions();
    const scan::ScanPointCloudMesh& mesh = *clouds.front();
    const double pitch = std::min(mesh.x_pitch_, mesh.y_pitch_);
    const double length = section_length_;
    // The comparisons are negated so that NaN fails them as well. A length of 0 passes, but gives
    // an empty range below and therefore no samples.
    if (!(pitch > 0.0) || !std::isfinite(pitch) || !(length >= 0.0) || !std::isfinite(length)) {
        return status;
    }
    const double theta = section_angle_ * kSectionRadiansPerDegree;
    const double c = std::cos(theta), s = std::sin(theta);
    const auto [px, py] = *drawn_centre_;
    // The section starts half its length before the point, so the point lies in its middle.
    const double sx = px - c * length / 2.0, sy = py - s * length / 2.0;
    // Only the samples over the cloud can have a height: the count never
    // grows past the cloud's size, however long the section.
    const double most = std::floor(length / pitch) - 1.0;
    double first = 0.0, last = most * pitch;
    // The end may lie below the origin, hence min and max. One pitch is added on each side so that
    // clipping does not cut off samples at the rim; GetPoint has the final say on them.
    ClipAxis(sx, c, std::min(mesh.x_origin_, mesh.x_end_) - mesh.x_pitch_,
             std::max(mesh.x_origin_, mesh.x_end_) + mesh.x_pitch_, first, last);
    ClipAxis(sy, s, std::min(mesh.y_origin_, mesh.y_end_) - mesh.y_pitch_,
             std::max(mesh.y_origin_, mesh.y_end_) + mesh.y_pitch_, first, last);
    std::vector<std::array<double, 2>> section, line;
    if (first <= last) {
        // Rounding inwards to whole steps keeps the samples at the same places however much was
        // clipped. With a pitch of 0.5, a range of 1.2 to 7.8 becomes steps 3 to 15.
        const double from = std::ceil(first / pitch);
        // Never more samples than a line across the grid has cells.
        const double cells =
            2.0 * (static_cast<double>(std::max(mesh.width_, 0)) + std::max(mesh.height_, 0)) + 4.0;
        const double to = std::min(std::floor(last / pitch), from + cells);
        // The counter is a double because, on a very long section, the first step over the cloud
        // can be far beyond the range of a 32-bit integer.
        for (double j = from; j <= to; j += 1.0) {
            const double x = sx + c * pitch * j, y = sy + s * pitch * j;
            double z = 0.0;
            ++sample_count_;
            // The negated test also rejects a NaN height. The sample has been counted already, so
            // sample_count_ is the number of places tried.
            if (!mesh.GetPoint(x, y, z) || !(std::abs(z) < scan::InvalidValue)) {
                continue;
            }
            // Position along the section measured from the foot of the coordinate origin, not from
            // the point or the start; the X output is in this coordinate.
            const double u = c * x + s * y;
            // The two tests are independent, so where the regions overlap a sample counts for both
            // lines.
            if (InBox(section_region_, x, y, z)) {
                section.push_back({u, z});
            }
            if (line_region_enabled_ && InBox(line_region_, x, y, z)) {
                line.push_back({u, z});
            }
        }
    }
    const auto fitted = FitLine(section);
    if (!fitted) {
        return status;
    }
    const auto [a, b] = *fitted;
    // A coordinate that the chosen reference does not compute stays 0: Z for the X axis, X for the
    // Z axis.
    double outX = 0.0, outZ = 0.0, angle = std::atan(b) * kSectionDegreesPerRadian;
    switch (reference_type_) {
        case XAxis:
            // A level line never reaches height 0.
            if (b == 0.0) {
                return status;
            }
            // Solves 0 = a + b u; a = 1 and b = 0.5 give -2.
            outX = -a / b;
            break;
        case ZAxis:
            outZ = a;
            break;
        case Line: {
            const auto second = FitLine(line);
            if (!second) {
                return status;
            }
            const auto [a2, b2] = *second;
            if (std::abs(std::atan(b) - std::atan(b2)) * kSectionDegreesPerRadian < kParallelDegrees) {
                // Parallel lines meet nowhere: still no result, at an angle of 0.
                for (const auto key : {X, Z}) {
                    // Sets the value alone and leaves the state at not valid, unlike the other
                    // returns, which keep the old values.
                    if (auto* output = outputs_[key].get()) {
                        std::get<1>(DoubleRecordOf(*output)) = std::numeric_limits<double>::quiet_NaN();
                    }
                }
                if (auto* output = outputs_[Angle].get()) {
                    std::get<1>(DoubleRecordOf(*output)) = 0.0;
                }
                return status;
            }
            // For z = 3 - u and z = 0.5 u this is 3 / 1.5 = 2, the height is 3 - 2 = 1, and the
            // angle is atan(-1.5 / 0.5), about -71.57 degrees. The sign depends on the order:
            // section line against reference line. For perpendicular lines the denominator reaches
            // 0 and atan still yields 90 degrees in size.
            outX = (a - a2) / (b2 - b);
            outZ = a + outX * b;
            angle = std::atan((b - b2) / (1.0 + b * b2)) * kSectionDegreesPerRadian;
            break;
        }
        default:
            return status;
    }
    // Checked together before the first write, so the outputs never mix results of two runs.
    if (!std::isfinite(outX) || !std::isfinite(outZ) || !std::isfinite(angle)) {
        return status;
    }
    ResultValues::Write(outputs_[X].get(), outX);
    ResultValues::Write(outputs_[Z].get(), outZ);
    ResultValues::Write(outputs_[Angle].get(), angle);
    return status;
}

// Returns true even when no plane is added; false means only that the base class declined or that
// there is no batch.
bool SurfaceSectionIntersec::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    if (!drawn_centre_) {
        return true;
    }
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const double theta = section_angle_ * kSectionRadiansPerDegree;
    const double half = static_cast<double>(section_length_) / 2.0;
    const double c = std::cos(theta) * half, s = std::sin(theta) * half;
    const auto [x, y] = *drawn_centre_;
    // The corners go round the rectangle, along the lower edge and back along the upper one, so
    // the outline does not cross itself. The height range comes from the measure area, not from
    // the regions.
    const std::array<std::array<double, 3>, 4> corners{{{x - c, y - s, area.z_from},
                                                        {x + c, y + s, area.z_from},
                                                        {x + c, y + s, area.z_to},
                                                        {x - c, y - s, area.z_to}}};
    for (const auto& corner : corners) {
        // One corner that is not finite drops the whole plane, while the rest of the batch is
        // kept.
        if (!std::all_of(corner.begin(), corner.end(), [](double v) { return std::isfinite(v); })) {
            return true;
        }
    }
    if (auto plane = batch->AddPrimitive<primitive::Polygon3DPrimitive>(primitive::Primitive::Polygon3D, 0)) {
        for (const auto& corner : corners) {
            plane->points.push_back({static_cast<float>(corner[0]), static_cast<float>(corner[1]),
                                     static_cast<float>(corner[2])});
        }
        plane->line_color = {1.0F, 0.0F, 0.0F, 1.0F};
        plane->filled_color = {1.0F, 1.0F, 0.0F, 0.3F};
        plane->line_width = 1;
        plane->is_filled = true;
        plane->SetTargetRunTimeGuid(GetRunTimeGuid());
    }
    return true;
}

}  // namespace Quorvane::tools
