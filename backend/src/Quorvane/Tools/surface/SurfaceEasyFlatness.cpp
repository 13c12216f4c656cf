/*
 * Measures how flat a surface is inside one region by averaging the cloud into coarse cells and
 * taking each mean's signed distance to a plane. CacheParamers copies parameters, dragger region
 * and output handles into members, and Vek and the drawing methods work from those copies. Vek
 * picks the plane, either a bound feature or a fit through the cell means, then MeanCells builds
 * the cells and Judge turns distances into the result and per-cell states. The cells and the
 * reference plane stay in members after a run, so drawing depends on what the last Vek left there.
 */
#include "Quorvane/Tools/surface/SurfaceEasyFlatness.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceFitPlane.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// In mm: a region side this close to the grid size counts as exactly one cell, so 2.9995 against 3
// gives one cell where the floor would give none.
constexpr double kSameSize = 0.001;
constexpr double kFewestSamples = 5.0;
// With a single mean the maximum equals the minimum, and the flatness would be 0 whatever the
// surface looks like.
constexpr std::size_t kFewestWithPlane = 2;
// Three means that are not in line fit a plane exactly and leave no distances to judge, so a fit
// asks for more than that.
constexpr std::size_t kFewestFitted = 5;
// The position is the output key, so the order must match both Result and the values array in Vek.
constexpr std::array<const char*, SurfaceEasyFlatness::kOutputCount> kOutputNames{
    "Global Max", "Global Min", "Global Flatness", "Height Number", "Low Number", "is Ripple"};

struct CellMean {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Position of the cell in the cells vector; cells with too few points have no mean, so the two
    // vectors do not run in parallel.
    std::size_t index = 0;
};

// An index of the grid from a metric position, held to [-1, count] before the cast.
std::int32_t IndexOf(double value, std::int32_t count) {
    // Casting a double outside the int32 range is undefined, hence the clamp first. The ends -1
    // and count lie just outside the cloud, so a window wholly off it ends up with its last index
    // below its first and its loop does not run.
    return static_cast<std::int32_t>(std::clamp(value, -1.0, static_cast<double>(count)));
}

// The grid step: cells of the region and the means of their points inside
// the height band; false (nothing resized) for sizes, pitches or counts
// that give no usable grid.
bool MeanCells(const scan::ScanPointCloudMesh& mesh, const SurfaceEasyFlatness::InputParm& input,
               std::vector<SurfaceEasyFlatness::Cell>& cells, std::vector<CellMean>& means) {
    cells.clear();
    const auto& [X, Y, Z, W, L, H, angle] = input.region;
    const double gw = input.gridWidth, gl = input.gridLength, dx = mesh.x_pitch_, dy = mesh.y_pitch_;
    const double values[] = {X, Y, Z, W, L, H, gw, gl, dx, dy, mesh.x_origin_, mesh.y_origin_};
    // The comparisons are negated so that a NaN would fail them too. The height buffer has to
    // match the cell count before points are read by column and row.
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); }) ||
        !(gw > 0.0) || !(gl > 0.0) || !(dx > 0.0) || !(dy > 0.0) ||
        mesh.heights_.size() != mesh.CellCount() || mesh.CellCount() == 0) {
        return false;
    }
    // Whole cells only: a length of 10 with a grid of 3 gives 3 rows, and the last 1 mm gets no
    // cell. A side shorter than one cell gives 0 and is refused below.
    const double nY = std::fabs(L - gl) < kSameSize ? 1.0 : std::floor(L / gl);
    const double nX = std::fabs(W - gw) < kSameSize ? 1.0 : std::floor(W / gw);
    // A count past any vector's size (an infinite one from a near-zero grid
    // size) cannot be held; finer cells than the cloud's points are measured.
    if (!(nY >= 1.0) || !(nX >= 1.0) || !(nY * nX <= static_cast<double>(cells.max_size()))) {
        return false;
    }
    // A cell narrower than five samples still reads a window of five steps, so fine cells overlap
    // their neighbours. The factor 1.5 is 0.3 times those five rows, which keeps the same 30
    // percent share in both branches.
    const bool fineRows = gl < kFewestSamples * dy;
    const double rowsPerCell = fineRows ? kFewestSamples : std::floor(gl / dy);
    const double rowFactor = fineRows ? 1.5 : 0.3 * std::floor(gl / dy);
    const double colsPerCell = gw < kFewestSamples * dx ? kFewestSamples : std::floor(gw / dx);
    // For 3 mm cells at 0.5 mm pitch this is 0.3 * 6 * 6 = 10.8, cut to 10, so a cell needs at
    // least 11 points. The cap keeps the cast within int64 when the grid is huge against the
    // pitch.
    const auto minPoints = static_cast<std::int64_t>(std::min(rowFactor * colsPerCell, 1e15));
    // Ceil and floor pick the first and last samples inside the region: X = 1, W = 12, origin 0
    // and pitch 0.5 give columns 2 and 26.
    const std::int32_t colStart = std::max(0, IndexOf(std::ceil((X - mesh.x_origin_) / dx), mesh.width_));
    std::int32_t colEnd = IndexOf(std::floor((X + W - mesh.x_origin_) / dx), mesh.width_);
    colEnd = colEnd >= mesh.width_ ? mesh.width_ - 1 : colEnd;
    const std::int32_t rowStart = std::max(0, IndexOf(std::ceil((Y - mesh.y_origin_) / dy), mesh.height_));
    std::int32_t rowEnd = IndexOf(std::floor((Y + L - mesh.y_origin_) / dy), mesh.height_);
    rowEnd = rowEnd >= mesh.height_ ? mesh.height_ - 1 : rowEnd;
    const auto rows = static_cast<std::size_t>(nY), columns = static_cast<std::size_t>(nX);
    // Row-major, x running fastest. Failed checks return before this point, so they leave the
    // vector empty.
    cells.assign(rows * columns, SurfaceEasyFlatness::Cell{});
    for (std::size_t iy = 0; iy < rows; ++iy) {
        for (std::size_t ix = 0; ix < columns; ++ix) {
            const std::size_t j = iy * columns + ix;
            const double yMin = Y + static_cast<double>(iy) * gl, xMin = X + static_cast<double>(ix) * gw;
            auto& cell = cells[j];
            cell.second = {xMin, xMin + gw, yMin, yMin + gl};
            const double c = std::ceil((xMin - mesh.x_origin_) / dx),
                         r = std::ceil((yMin - mesh.y_origin_) / dy);
            // Both ends are inclusive, so a full window holds one sample more than colsPerCell and
            // shares its edge column with the next cell. With the region above, cell 0 reads
            // columns 2 to 8 and cell 1 reads 8 to 14, while cell 3 starts at 20 and is cut at 25.
            const std::int32_t c0 = std::max(IndexOf(c, mesh.width_), colStart);
            const std::int32_t c1 = std::min(IndexOf(c + colsPerCell, mesh.width_), colEnd - 1);
            const std::int32_t r0 = std::max(IndexOf(r, mesh.height_), rowStart);
            const std::int32_t r1 = std::min(IndexOf(r + rowsPerCell, mesh.height_), rowEnd - 1);
            std::int64_t count = 0;
            double sx = 0.0, sy = 0.0, sz = 0.0;
            for (std::int32_t column = c0; column <= c1; ++column) {
                for (std::int32_t row = r0; row <= r1; ++row) {
                    double x = 0.0, y = 0.0, z = 0.0;
                    // Samples without a point or outside the height band, whose two ends are
                    // included, add to neither the sums nor the count. A cell mostly outside the
                    // band therefore becomes invalid instead of getting a skewed mean.
                    if (mesh.GetPoint(column, row, x, y, z) && Z <= z && z <= Z + H) {
                        ++count, sx += x, sy += y, sz += z;
                    }
                }
            }
            // The state starts at 0 and is changed only by Judge, so an invalid cell keeps 0.
            cell.first = {count > minPoints, 0};
            if (count > minPoints) {
                const auto n = static_cast<double>(count);
                means.push_back({sx / n, sy / n, sz / n, j});
            }
        }
    }
    return true;
}

// Needs at least one mean, otherwise the start values of maximum and minimum would come out as
// results; both callers check their own minimum first. The plane's normal must not be zero, but it
// need not have unit length.
void Judge(const SurfaceEasyFlatness::InputParm& input, const SurfaceEasyFlatness::Plane& plane,
           const std::vector<CellMean>& means, std::vector<SurfaceEasyFlatness::Cell>& cells,
           SurfaceEasyFlatness::Result& result) {
    const auto& [a, b, c, d] = plane;
    const double length = std::sqrt(a * a + b * b + c * c);
    double maximum = -1e9, minimum = 1e9;
    std::int32_t high = 0, low = 0;
    for (const CellMean& m : means) {
        // Signed: positive on the side the normal points to, so a flipped normal swaps high and
        // low cells.
        const double distance = (a * m.x + b * m.y + c * m.z + d) / length;
        maximum = std::max(maximum, distance);
        minimum = std::min(minimum, distance);
        auto& state = cells[m.index].first.second;
        // A distance equal to a limit counts as inside.
        if (distance > input.heightUpperLimit) {
            state = 2, ++high;
        }
        if (distance < input.heightLowerLimit) {
            state = 1, ++low;
        }
    }
    result = {maximum, minimum, maximum - minimum, high, low, 0};
}

}  // namespace

SurfaceEasyFlatness::SurfaceEasyFlatness(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Easy flatness tool");
    SetShowNameIdentify("Surface Easy flatness tool");
    // Runs before InitTool, which takes the region parameter's start values from cached_region_.
    ReadDefaultRegion();
}

SurfaceEasyFlatness::~SurfaceEasyFlatness() = default;

void SurfaceEasyFlatness::ReadDefaultRegion() {
    cached_region_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    input_parm_.region = cached_region_;
}

void SurfaceEasyFlatness::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto& r = cached_region_;
    inputs[RegionInput] = PointCloudParameterUtility::CreateAreaParameter(false, false, true, r[0], r[1],
                                                                          r[2], r[3], r[4], r[5], 0.0)
                              ->group;
    inputs[GridWidthInput] = MakeFloat("Grid Width (X)", grid_width_, "mm");
    inputs[GridLengthInput] = MakeFloat("Grid Length (Y)", grid_length_, "mm");
    inputs[UpperLimitInput] = MakeFloat("Height Upper Limit", height_upper_limit_, "mm");
    inputs[LowerLimitInput] = MakeFloat("Height Lower Limit", height_lower_limit_, "mm");
    inputs[PlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        outputs[key] = ParameterUtility::MakeOutputParameter(kOutputNames[key]);
        const auto value = ParameterUtility::GetOutputValueParameter(outputs[key]);
        // Only Global Max starts switched on.
        value->SetActive(key == 0);
        value->SetValid(0);
    }
}

void SurfaceEasyFlatness::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    if (const auto region = As<GroupParameter>(ToolReferenceChoice::At(inputs, RegionInput))) {
        const std::string label =
            region->GetShowNameIdentify().empty() ? region->GetName() : region->GetShowName();
        AddOrUpdateCubeDraggerPrimitive(kRegionDragger, label, region->GetParameter(0),
                                        region->GetParameter(1), region->GetParameter(2),
                                        region->GetParameter(3), region->GetParameter(4),
                                        region->GetParameter(5), region->GetParameter(6));
    }
    // The region is taken back from the dragger rather than from the parameters, so the
    // measurement uses the rectangle the dragger reports as valid.
    if (IsCubeDraggerExisted(kRegionDragger)) {
        cached_region_ = GetCubeDraggerValidRect(kRegionDragger);
        EnableCubeDragger(kRegionDragger, true);
    }
    ReadFloat(ToolReferenceChoice::At(inputs, GridWidthInput), grid_width_);
    ReadFloat(ToolReferenceChoice::At(inputs, GridLengthInput), grid_length_);
    ReadFloat(ToolReferenceChoice::At(inputs, UpperLimitInput), height_upper_limit_);
    ReadFloat(ToolReferenceChoice::At(inputs, LowerLimitInput), height_lower_limit_);
    const auto plane =
        As<parameter::StringListOneActiveValueParameter>(ToolReferenceChoice::At(inputs, PlaneInput));
    // The guard keeps a later call from registering the reference twice. The callback binds
    // plane_ref_, and that binding decides in Vek between the given plane and a fit.
    if (plane && !IsFeatureReferenceExisted(kPlaneReference)) {
        AddFeatureReference(kPlaneReference, plane, {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* feature) { plane_ref_.Bind(feature); });
    }
    // Filled by position, so the order must follow the fields of InputParm.
    input_parm_ = {cached_region_, grid_width_, grid_length_, height_upper_limit_, height_lower_limit_};
    const auto& outputs = GetOutputParameters();
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        const auto found = outputs.find(key);
        outputs_[key] =
            found == outputs.end()
                ? nullptr
                : As<DoubleValueParameter>(ParameterUtility::GetOutputValueParameter(found->second));
        // Copies, not live reads: a change of the active or pin flag shows in the drawing after
        // the next CacheParamers. A missing output or one of another type leaves a null pointer
        // and both flags false.
        output_active_[key] = outputs_[key] && outputs_[key]->IsActive();
        output_pin_[key] = outputs_[key] && outputs_[key]->IsPin();
        output_guids_[key] = outputs_[key] ? outputs_[key]->GetRunTimeGuid() : std::string();
    }
}

void SurfaceEasyFlatness::PostConfluenceProcess() {
    FeaturePointCloudTool::PostConfluenceProcess();
    if (IsCubeDraggerExisted(kRegionDragger)) {
        cached_region_ = GetCubeDraggerValidRect(kRegionDragger);
        input_parm_.region = cached_region_;
    }
}

// On false the result is untouched, while cells may be empty or hold the grid with every state 0.
bool SurfaceEasyFlatness::getFlatnessAverageGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                                 Result& result, std::vector<Cell>& cells, Plane plane) {
    std::vector<CellMean> means;
    if (!MeanCells(mesh, input, cells, means) || means.size() < kFewestWithPlane) {
        return false;
    }
    Judge(input, plane, means, cells, result);
    return true;
}

bool SurfaceEasyFlatness::getPlaneFlatnessAverageGrid(const scan::ScanPointCloudMesh& mesh,
                                                      const InputParm& input, Result& result,
                                                      std::vector<Cell>& cells, Plane& plane) {
    std::vector<CellMean> means;
    if (!MeanCells(mesh, input, cells, means) || means.size() < kFewestFitted) {
        return false;
    }
    SurfaceFitPlane::HeightPlaneSums sums;
    for (const CellMean& m : means) {
        sums.Add(m.x, m.y, m.z);
    }
    double A = 0.0, B = 0.0, C = 0.0;
    if (!sums.Solve(A, B, C)) {
        return false;
    }
    // Solve gives z = A x + B y + C, rewritten here as a unit normal with positive c, so high
    // cells lie above the fit. For A = 0.08, B = -0.05, C = 3, u is about 1.0044 and the plane
    // about (-0.0796, 0.0498, 0.9956, -2.9867).
    const double u = std::sqrt(1.0 + A * A + B * B);
    plane = {-A / u, -B / u, 1.0 / u, -C / u};
    Judge(input, plane, means, cells, result);
    return true;
}

void SurfaceEasyFlatness::Invalidate() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    // NaN also stops the outlines: grid_cells_ may still hold an earlier run's cells, and their
    // corner heights then become NaN and are skipped.
    reference_plane_.fill(kNaN);
}

std::int32_t SurfaceEasyFlatness::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // Last frame's values stay, but never as this frame's.
        for (const auto& output : outputs_) {
            ResultValues::NotValid(output.get());
        }
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    const std::int32_t status = FeaturePointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        Invalidate();
        return status;
    }
    // Read again after the base class has run, so that a region moved by anchoring is the one
    // measured.
    if (IsAnchoringValid() && IsCubeDraggerExisted(kRegionDragger)) {
        cached_region_ = GetCubeDraggerValidRect(kRegionDragger);
        input_parm_.region = cached_region_;
    }
    Result result{};
    Plane plane{};
    bool measured = false;
    if (plane_ref_.IsBound()) {
        // A plane feature without a usable plane (NaN, or too steep) measures nothing.
        if (const auto reading = plane_ref_.ReadStored()) {
            // The feature stores normal · p = distance, while Plane wants a x + b y + c z + d = 0,
            // hence the minus sign.
            plane = {reading->normal[0], reading->normal[1], reading->normal[2], -reading->distance};
            measured = getFlatnessAverageGrid(*clouds.front(), input_parm_, result, grid_cells_, plane);
        }
    } else {
        measured = getPlaneFlatnessAverageGrid(*clouds.front(), input_parm_, result, grid_cells_, plane);
    }
    // The status of the base run is returned unchanged, so a caller sees a failed measurement by
    // the invalid outputs and not by the return code.
    if (!measured) {
        Invalidate();
        return status;
    }
    const auto& [maximum, minimum, flatness, high, low, ripple] = result;
    const std::array<double, kOutputCount> values{maximum,
                                                  minimum,
                                                  flatness,
                                                  static_cast<double>(high),
                                                  static_cast<double>(low),
                                                  static_cast<double>(ripple)};
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    // The sign of d is turned back so that drawing can solve z = (e - a x - b y) / c.
    reference_plane_ = {plane[0], plane[1], plane[2], -plane[3]};
    return status;
}

void SurfaceEasyFlatness::DrawValue(primitive::PrimitiveBatch& batch, std::uint32_t output) const {
    // A valid state of 0 means the value is good, so values kept from an earlier frame are not
    // drawn.
    if (outputs_[output] && outputs_[output]->GetValid() == 0) {
        CloudToolDrawing::AddValueText(batch, *outputs_[output], "X:", {0.0F, 0.0F, 0.0F},
                                       output_guids_[output], output_pin_[output]);
    }
}

bool SurfaceEasyFlatness::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = FeaturePointCloudTool::UpdatePrimitiveBatch(batch);
    if (!drawn) {
        return false;
    }
    const auto& [a, b, c, e] = reference_plane_;
    for (const Cell& cell : grid_cells_) {
        const auto& [valid, state] = cell.first;
        if (!valid || state == 0) {
            continue;
        }
        const auto& [xMin, xMax, yMin, yMax] = cell.second;
        std::vector<primitive::Point3f> points;
        // The corners go round the rectangle in order, so the outline does not cross itself. They
        // lie on the reference plane, not at the cell's measured height.
        for (const auto& [x, y] :
             std::array<std::array<double, 2>, 4>{{{xMin, yMin}, {xMax, yMin}, {xMax, yMax}, {xMin, yMax}}}) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            const auto z = static_cast<float>((e - a * fx - b * fy) / c);
            if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(z)) {
                break;
            }
            points.push_back({fx, fy, z});
        }
        // A corner that is not finite ended the loop early, and a partial outline is dropped.
        if (points.size() != 4) {
            continue;
        }
        if (auto polygon =
                batch->AddPrimitive<primitive::Polygon3DPrimitive>(primitive::Primitive::Polygon3D, 0)) {
            // Red marks cells above the upper limit, blue those below the lower one.
            polygon->line_color = state == 2 ? primitive::Color4f{1.0F, 0.0F, 0.0F, 1.0F}
                                             : primitive::Color4f{0.0F, 0.0F, 1.0F, 1.0F};
            polygon->line_width = 5;
            polygon->is_filled = false;
            polygon->points = std::move(points);
            polygon->SetTargetRunTimeGuid(GetRunTimeGuid());
        }
    }
    // Just the maximum, minimum and flatness are written as text; the high and low counts have no
    // label.
    for (std::uint32_t output = 0; output < 3; ++output) {
        if (output_active_[output]) {
            DrawValue(*batch, output);
        }
    }
    return drawn;
}

bool SurfaceEasyFlatness::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    // Pinned values are drawn whether or not the output is active.
    for (std::uint32_t output = 0; output < 3; ++output) {
        if (output_pin_[output]) {
            DrawValue(*batch, output);
        }
    }
    return false;
}

}  // namespace Quorvane::tools
