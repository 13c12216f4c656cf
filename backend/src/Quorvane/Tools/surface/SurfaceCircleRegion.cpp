/*
 * Cuts a disc or a ring of height cells out of a scan cloud and offers the result to later tools.
 * CacheParamers copies the inputs into members and Vek works from those copies, so a changed input
 * counts only after the next CacheParamers. Vek anchors first, asks Centre for the middle, has Cut
 * build a new grid and passes it to offer_. If the centre or the source cloud is missing, the
 * offer is withdrawn instead. UpdateToolsConfluence and PreToolDestory share and unshare the
 * "OutPut Cloud" input.
 */
#include "Quorvane/Tools/surface/SurfaceCircleRegion.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

using namespace surface_parameters;

namespace {

// Key of this tool's one feature reference; CacheParamers registers it and Centre looks it up
// under the same key.
constexpr std::uint32_t kPointReference = 1;
constexpr std::uint64_t kPointSubType = 1;
// Height of a cell without data. Comparing it with == is exact here because the value is copied,
// never calculated.
constexpr float kEmpty = 1e9F;

// ceil / floor of a cell position, held to [-1, count] before the cast.
std::int32_t CellCeil(double position, std::int32_t count) {
    // Casting a double outside the int32 range is undefined, so the clamp must come first. The
    // bounds lie one step outside the valid cells so that Cut can recognise a miss: with 81
    // columns, a circle right of the grid gives a first column of 81 against a last of 80.
    return static_cast<std::int32_t>(std::clamp(std::ceil(position), -1.0, static_cast<double>(count)));
}
std::int32_t CellFloor(double position, std::int32_t count) {
    return static_cast<std::int32_t>(std::clamp(std::floor(position), -1.0, static_cast<double>(count)));
}

}  // namespace

SurfaceCircleRegion::SurfaceCircleRegion(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType),
      circle_cloud_(std::make_shared<scan::ScanPointCloudMesh>()) {
    // circle_cloud_ starts as an empty mesh, so GetCircleCloud is not null before the first run;
    // it is null after ClearRealTimeResource.
    SetName("Surface Circle Region");
    SetShowNameIdentify("Surface Circle Region");
}

SurfaceCircleRegion::~SurfaceCircleRegion() = default;

// Each input takes the next free number as its key. The order of the add calls must therefore
// match the Input enum, and the base must have left exactly one input, since PointTypeInput is 1.
void SurfaceCircleRegion::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    add(MakeList("Point Type", {{Custom, "Custom", "Custom"}, {FeaturePoint, "FeaturePoint", "FeaturePoint"}},
                 point_type_));
    add(ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Point"));
    add(MakeFloat("X", custom_x_, "mm"));
    add(MakeFloat("Y", custom_y_, "mm"));
    add(MakeFloat("Radius", outer_radius_, "mm"));
    add(MakeFloat("Inner Circle Radius", inner_radius_, "mm"));
    auto share = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("OutPut Cloud");
    share->Value() = output_cloud_;
    share->SetTag(kOutputCloudTag);
    add(share);
}

// Keeps the owner beside the point, because Centre needs it later to tell whether the tool that
// supplied the point is gone.
void SurfaceCircleRegion::BindPoint(Feature* feature) {
    point_.Bind(feature);
    point_owner_ = FeatureOwner::Of(feature);
}

void SurfaceCircleRegion::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, PointTypeInput), point_type_);
    // CacheParamers runs again on each refresh, so the reference is registered only while it does
    // not exist yet.
    if (!IsFeatureReferenceExisted(kPointReference)) {
        if (const auto list = FeatureChoice::List(*this, PointInput)) {
            AddFeatureReference(kPointReference, list, {{Point3DFeature::kFeatureType, kPointSubType}},
                                [this](Feature* feature) { BindPoint(feature); });
        }
    }
    // X and Y are active only for a typed centre. This relies on point_type_ having been read
    // above.
    for (const std::uint32_t key : {XInput, YInput}) {
        if (const auto value = ToolReferenceChoice::At(inputs, key)) {
            value->SetActive(point_type_ != FeaturePoint);
        }
    }
    ReadFloat(ToolReferenceChoice::At(inputs, XInput), custom_x_);
    ReadFloat(ToolReferenceChoice::At(inputs, YInput), custom_y_);
    ReadFloat(ToolReferenceChoice::At(inputs, RadiusInput), outer_radius_);
    ReadFloat(ToolReferenceChoice::At(inputs, InnerRadiusInput), inner_radius_);
    ReadBool(ToolReferenceChoice::At(inputs, OutputCloudInput), output_cloud_);
}

// Three outcomes: the typed centre, the origin when no point is chosen, or nullopt when the chosen
// point cannot be used. Vek makes no cut only for the last.
std::optional<std::array<double, 2>> SurfaceCircleRegion::Centre() {
    if (point_type_ == Custom) {
        return std::array<double, 2>{custom_x_, custom_y_};
    }
    // Bound again every run: a point whose tool is gone is no point.
    const auto feature =
        IsFeatureReferenceExisted(kPointReference) ? GetBoundFeature(kPointReference) : nullptr;
    point_.Bind(feature.get());
    if (!feature) {
        return std::array<double, 2>{0.0, 0.0};  // no point chosen
    }
    if (FeatureOwner::IsGone(point_owner_) || !point_.IsGood()) {
        return std::nullopt;
    }
    const auto xy = point_.ReadXY();
    if (!xy) {
        return std::nullopt;
    }
    return std::array<double, 2>{(*xy)[0], (*xy)[1]};
}

std::shared_ptr<scan::ScanPointCloudMesh> SurfaceCircleRegion::Cut(const scan::ScanPointCloudMesh& source,
                                                                   double a, double b, double outer,
                                                                   double inner) {
    auto out = StreamCloudOffer::HeaderOf(source);
    // Zero size first, so that every early return below hands back a cloud without cells.
    out->width_ = 0;
    out->height_ = 0;
    const double px = source.x_pitch_, py = source.y_pitch_;
    const double x0 = source.x_origin_, y0 = source.y_origin_;
    const std::int32_t columns = source.width_, rows = source.height_;
    // The divisions by the pitch need it positive and finite, and the size check keeps every later
    // index into heights_ inside the array.
    const bool usable = px > 0.0 && py > 0.0 && std::isfinite(px) && std::isfinite(py) && std::isfinite(a) &&
                        std::isfinite(b) && std::isfinite(outer) && std::isfinite(inner) &&
                        source.CellCount() != 0 && source.heights_.size() == source.CellCount();
    if (!usable || !(outer >= 0.0)) {
        return out;
    }
    // First and last source column (u, v) and row (w, t) of the circle's bounding box, cut to the
    // grid. For x0 = -20, pitch 0.5, a = 0 and outer = 10, u = 40 / 2 = 20 and v = 60, which makes
    // 41 columns.
    const std::int32_t u = std::max(CellCeil((a - x0 - outer) / px, columns), 0);
    const std::int32_t v = std::min(CellFloor((a + outer - x0) / px, columns), columns - 1);
    const std::int32_t w = std::max(CellCeil((b - y0 - outer) / py, rows), 0);
    const std::int32_t t = std::min(CellFloor((b + outer - y0) / py, rows), rows - 1);
    if (v < u || t < w) {
        return out;  // the circle misses the grid
    }
    out->width_ = v - u + 1;
    out->height_ = t - w + 1;
    // The new origin is a node of the source, so cells are copied without resampling. The end is
    // the position of the last cell, not one past it: u = 20 and v = 60 give -10 and 10.
    out->x_origin_ = x0 + u * px;
    out->y_origin_ = y0 + w * py;
    out->x_end_ = x0 + v * px;
    out->y_end_ = y0 + t * py;
    out->heights_.assign(out->CellCount(), kEmpty);
    out->intensity_.assign(out->CellCount(), 0);
    // A disc for an inner radius below the pitch, a ring from one pitch up
    // (an inner radius of exactly one pitch would cut nothing).
    const bool disc = px < outer && px > inner;
    const bool ring = px <= inner && inner < outer;
    // Reached when outer is no larger than the pitch or inner is not below outer. The window keeps
    // its size with all cells empty: outer 0.5 at pitch 0.5 gives three empty columns.
    if (!disc && !ring) {
        return out;
    }
    for (std::int32_t q = w; q <= t; ++q) {
        const double dy = y0 + q * py - b;
        // Half the chord of the outer circle in this row. Rounding can make the difference
        // slightly negative in the first or last row, and the max keeps sqrt from returning NaN.
        const double h = std::sqrt(std::max(outer * outer - dy * dy, 0.0));
        const std::int32_t c0 = std::max(CellCeil((a - x0 - h) / px, columns), u);
        const std::int32_t c1 = std::min(CellFloor((a - x0 + h) / px, columns), v);
        // The hole's columns; its boundary columns belong to the ring.
        std::int32_t holeFirst = c1 + 1, holeLast = c1;
        // A row that only touches the inner circle has no hole. With a = b = 0 and inner = 5, the
        // row y = 0 has its chord on columns 30 to 50; the hole is 31 to 49, so both ends stay.
        if (ring && inner * inner - dy * dy > 0.0) {
            const double hr = std::sqrt(inner * inner - dy * dy);
            holeFirst = std::max(CellCeil((a - x0 - hr) / px, columns), 0) + 1;
            holeLast = std::min(CellFloor((a - x0 + hr) / px, columns), columns - 1) - 1;
        }
        for (std::int32_t c = c0; c <= c1; ++c) {
            if (c >= holeFirst && c <= holeLast) {
                continue;
            }
            // q and c count in the source and q - w and c - u in the cut; the cast makes the
            // product size_t, so it cannot overflow int32.
            const float z = source.heights_[static_cast<std::size_t>(q) * columns + c];
            if (z != kEmpty) {
                out->heights_[static_cast<std::size_t>(q - w) * out->width_ + (c - u)] = z;
            }
        }
    }
    return out;
}

std::int32_t SurfaceCircleRegion::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // The anchoring first; the run's status is its status, also when no
    // cloud comes.
    SetResult(kPointCloudStatusOk);
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    SetResult(status);
    const auto centre = status == kPointCloudStatusAnchoringFailed ? std::nullopt : Centre();
    // With the output switched off no cloud is fetched, so the run ends in the withdrawal below
    // without any cutting.
    const auto clouds = status == kPointCloudStatusAnchoringFailed || !output_cloud_
                            ? std::vector<std::shared_ptr<scan::ScanPointCloudMesh>>{}
                            : GetVekPointCloudData(top, bottom);
    // No cut of this frame: nothing of an earlier one is offered either.
    if (!centre || clouds.empty() || !clouds.front()) {
        offer_.Withdraw();
        return status;
    }
    // Each run puts a new cloud here instead of refilling the old one, so a reader that still
    // holds the previous cut keeps it unchanged.
    circle_cloud_ = Cut(*clouds.front(), (*centre)[0], (*centre)[1], outer_radius_, inner_radius_);
    offer_.Publish(circle_cloud_);
    return status;
}

void SurfaceCircleRegion::UpdateToolsConfluence() {
    // Uses the cached output_cloud_, so CacheParamers has to run before a switched input takes
    // effect here.
    offer_.Share(*this, ToolReferenceChoice::At(GetInputParameters(), OutputCloudInput), output_cloud_);
}

void SurfaceCircleRegion::PreToolDestory() {
    // The share is taken back before the base starts its own teardown.
    StreamCloudOffer::Unshare(ToolReferenceChoice::At(GetInputParameters(), OutputCloudInput));
    FeaturePointCloudTool::PreToolDestory();
}

void SurfaceCircleRegion::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    // Drops only this tool's pointer; offer_ holds its own, so the published cloud stays available
    // until the next run.
    circle_cloud_.reset();
}

}  // namespace Quorvane::tools
