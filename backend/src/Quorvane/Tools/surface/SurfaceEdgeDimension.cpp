/*
 * Measures part heights and the gaps between parts along parallel paths inside a box region, and
 * draws a line across each measured gap. InitTool creates the inputs and the first five outputs,
 * CacheParamers copies the inputs into the fields and edge_parm_ and fits the outputs to the part
 * count, and Vek runs the search and writes averages over the paths. CacheParamers has to run
 * before Vek, which writes through the outputs_ pointers collected there. Outputs are ordered
 * heights first: for n parts, keys 0 to n - 1 are heights and n to 2n - 2 are widths. The points
 * and widths of the last search stay in the tool, and UpdatePrimitiveBatch draws from them.
 */
#include "Quorvane/Tools/surface/SurfaceEdgeDimension.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/StringUtility.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ValueParameter;

std::shared_ptr<GroupParameter> RegionOf(const Tool::ParameterMap& inputs) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(
        ToolReferenceChoice::At(inputs, SurfaceEdgeDimension::kRegionInput));
}

// Passed to the loader to judge a stored tree; why is filled only when the answer is false. Just
// the region is checked here, since CacheParamers skips a number input that is missing or of
// another type and keeps the field's value.
bool DimensionTreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    const auto region = RegionOf(inputs);
    if (!region) {
        why = "the region group is missing";
        return false;
    }
    for (std::uint32_t child = 0; child < 7; ++child) {
        if (!ToolReferenceChoice::TypedAs<DoubleValueParameter>(region->GetParameter(child))) {
            why = "region value " + std::to_string(child) + " is missing";
            return false;
        }
    }
    return true;
}

scan::RegionInform::Rectangle RectangleOf(const CubeDraggerLogic::Area& area) {
    return {area[0], area[1], area[2], area[3], area[4], area[5], area[6]};
}

}  // namespace

SurfaceEdgeDimension::SurfaceEdgeDimension(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Edge Dimension tool");
    SetShowNameIdentify("Surface Edge Dimension tool");
    // Makes GetEdgeParm agree with GetPartCount before anything has been cached.
    edge_parm_.part_count = part_count_;
    region_box_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
}

SurfaceEdgeDimension::~SurfaceEdgeDimension() = default;

bool SurfaceEdgeDimension::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface edge dimension tool", DimensionTreeIsSound);
}

void SurfaceEdgeDimension::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto box = CloudToolDrawing::ReadMeasureArea();
    // The next free key is the current size, so the order of the calls below has to match the
    // input constants. The region lands on kRegionInput, 1, because the base class has put one
    // input in before it.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    const auto middle = box.MiddleHalf();
    add(PointCloudParameterUtility::CreateAreaParameter(false, false, true, middle[0], middle[1], middle[2],
                                                        middle[3], middle[4], box.z_to - box.z_from, 0.0)
            ->group);
    add(SurfaceParameters::MakeFloat("Path Width", path_width_, "mm"));
    add(SurfaceParameters::MakeFloat("Max Gap", max_gap_, "mm"));
    add(SurfaceParameters::MakeFloat("Height", edge_height_, "mm"));
    add(SurfaceParameters::MakeFloat("Width", nominal_width_, "mm"));
    auto number = ToolReferenceChoice::MakeNamed<Int32ValueParameter>("Number");
    std::get<0>(number->Value()) = part_count_;
    add(number);
    // Five outputs fit the default of three parts, three heights and two widths, so the first
    // caching finds the wanted number and leaves them as they are. Only the heights start active.
    const char* const names[] = {"Height 1", "Height 2", "Height 3", "Width 1", "Width 2"};
    for (std::uint32_t key = 0; key < 5; ++key) {
        ResultValues::AddOutput(*this, key, names[key], key < 3);
    }
}

void SurfaceEdgeDimension::CacheParamers() {
    const auto& inputs = GetInputParameters();
    if (const auto region = RegionOf(inputs)) {
        const std::string name =
            region->GetShowNameIdentify().empty() ? region->GetName() : region->GetShowName();
        AddOrUpdateCubeDraggerPrimitive(kRegionDragger, name, region->GetParameter(0),
                                        region->GetParameter(1), region->GetParameter(2),
                                        region->GetParameter(3), region->GetParameter(4),
                                        region->GetParameter(5), region->GetParameter(6));
    }
    // Without a dragger region_box_ keeps its earlier box, and the search goes on with that one.
    if (IsCubeDraggerExisted(kRegionDragger)) {
        region_box_ = GetCubeDraggerValidRect(kRegionDragger);
        EnableCubeDragger(kRegionDragger, true);
    } else {
        spdlog::warn("surface edge dimension tool {}: its region makes no box", GetRunTimeGuid());
    }
    // Leaves the target as it was when the input is missing or is not a float.
    const auto readFloat = [&inputs](std::uint32_t index, float& target) {
        if (const auto number =
                ToolReferenceChoice::TypedAs<FloatValueParameter>(ToolReferenceChoice::At(inputs, index))) {
            target = std::get<1>(number->Value().first);
        }
    };
    readFloat(kPathWidthInput, path_width_);
    readFloat(kMaxGapInput, max_gap_);
    readFloat(kHeightInput, edge_height_);
    readFloat(kWidthInput, nominal_width_);
    if (const auto number = ToolReferenceChoice::TypedAs<Int32ValueParameter>(
            ToolReferenceChoice::At(inputs, kNumberInput))) {
        const std::int32_t stored = std::get<0>(number->Value());
        // A stored 100000 becomes 100 and -4 becomes 0. The clamp also bounds the number of
        // outputs, at most 199. The stored parameter itself is not changed, hence the warning.
        part_count_ = std::clamp(stored, 0, kMostParts);
        if (stored != part_count_) {
            spdlog::warn("surface edge dimension tool {}: {} parts taken as {}", GetRunTimeGuid(), stored,
                         part_count_);
        }
    }
    edge_parm_.bridged_gap = max_gap_;
    edge_parm_.path_spacing = path_width_;
    edge_parm_.region = RectangleOf(region_box_);
    edge_parm_.part_count = part_count_;
    edge_parm_.reserved = edge_height_;
    // N parts have N heights and N - 1 widths, so 3 parts want 5 outputs. Zero is handled apart
    // because 0 - 1 would wrap round to a huge unsigned number.
    const std::size_t wanted = part_count_ > 0 ? 2 * static_cast<std::size_t>(part_count_) - 1 : 0;
    // Rebuilding only when the number differs keeps the existing output objects, with their
    // identifiers and values, through ordinary refreshes.
    if (GetOutputParameters().size() != wanted) {
        RebuildOutputs();
    }
    // Collected anew each time, since a rebuild replaces the output objects and pointers to the
    // old ones would no longer reach the tool's results.
    outputs_.assign(GetOutputParameters().size(), nullptr);
    for (std::uint32_t key = 0; key < outputs_.size(); ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
    CommonPointCloudTool::CacheParamers();
}

// Makes new outputs without a valid result, heights before widths. With three parts, keys 0 to 2
// become heights 1 to 3, and keys 3 and 4 become widths 1 and 2 through key - n + 1.
void SurfaceEdgeDimension::RebuildOutputs() {
    auto& outputs = GetOutputParameters();
    outputs.clear();
    const auto n = static_cast<std::uint32_t>(std::max(part_count_, 0));
    // The test of n comes first because 2 * n - 1 wraps round for zero parts and the loop would
    // hardly end.
    for (std::uint32_t key = 0; n > 0 && key < 2 * n - 1; ++key) {
        const bool height = key < n;
        auto output = ParameterUtility::MakeOutputParameter(height ? "Height {0}" : "Width {0}");
        const auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetActive(height);
        value->SetValid(0);
        // The name stays a template such as "Height {0}", and the number is given separately as
        // its parameter 0.
        value->SetNameIdentifyParameter(0,
                                        utility::Convert::ConvertIntToString(height ? key + 1 : key - n + 1));
        outputs[key] = output;
    }
}

void SurfaceEdgeDimension::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    if (const auto region = RegionOf(GetInputParameters())) {
        surface_parameters::ShowWhileChecked(*region);
    }
}

void SurfaceEdgeDimension::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    // Read after the base class has done its part, so that the box is the one it leaves behind.
    if (IsCubeDraggerExisted(kRegionDragger)) {
        region_box_ = GetCubeDraggerValidRect(kRegionDragger);
        edge_parm_.region = RectangleOf(region_box_);
    }
}

void SurfaceEdgeDimension::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

// Runs one measurement. Without a cloud it returns early with the outputs marked not valid.
// Otherwise it searches, marks the outputs not valid and then writes those that have a result, so
// an output that gets none keeps its old number but is not taken for a new one.
std::int32_t SurfaceEdgeDimension::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // The last run's gaps stay drawn.
        MarkOutputsNotValid();
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    // Cleared only once there is a cloud to measure, which is why a run without input leaves the
    // earlier lines in place.
    edge_points_.clear();
    path_widths_.clear();
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // The region follows anchoring, and any edit since the last cache.
    if (IsCubeDraggerExisted(kRegionDragger)) {
        region_box_ = GetCubeDraggerValidRect(kRegionDragger);
        edge_parm_.region = RectangleOf(region_box_);
    }
    std::vector<std::vector<double>> heights;
    // Searches whatever status the base class returned. After failed anchoring the points found
    // are therefore still drawn, although no output is written.
    CloudEdgeDimension().getEdgeDimension(*clouds.front(), edge_parm_, edge_points_, heights, path_widths_);
    MarkOutputsNotValid();
    // After failed anchoring the region was not where it should be.
    if (status == kPointCloudStatusAnchoringFailed || path_widths_.empty()) {
        return status;
    }
    const auto n = static_cast<std::size_t>(std::max(part_count_, 0));
    // Averages entry j over the paths that have one. A shorter list is left out instead of
    // counting as zero: {2.0, 3.0} and {2.2} give 2.1 for j = 0 and 3.0 for j = 1. Without a
    // single entry the result is not a number.
    const auto mean = [](const std::vector<std::vector<double>>& lists, std::size_t j) {
        double sum = 0.0;
        std::size_t count = 0;
        for (const auto& list : lists) {
            if (j < list.size()) {
                sum += list[j];
                ++count;
            }
        }
        return count > 0 ? sum / static_cast<double>(count) : std::nan("");
    };
    // The first path tells how many widths there are. They go behind the n heights, so with three
    // parts width 0 goes to output 3; the second bound stops at the last output.
    for (std::size_t j = 0; j < path_widths_.front().size() && n + j < outputs_.size(); ++j) {
        ResultValues::Write(outputs_[n + j].get(), mean(path_widths_, j));
    }
    if (!heights.empty()) {
        for (std::size_t j = 0; j < n && j < outputs_.size(); ++j) {
            ResultValues::Write(outputs_[j].get(), mean(heights, j));
        }
    }
    return status;
}

bool SurfaceEdgeDimension::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    const double nominal = nominal_width_;
    // Each path's lists by their own lengths: "Number" may have changed since.
    for (std::size_t k = 0; k < path_widths_.size() && k < edge_points_.size(); ++k) {
        const auto& widths = path_widths_[k];
        const auto& points = edge_points_[k];
        for (std::size_t l = 0; l < widths.size() && 2 * l + 1 < points.size(); ++l) {
            // Gap l owns points 2l and 2l + 1: gap 0 runs from point 0 to point 1, gap 1 from
            // point 2 to point 3.
            const auto& a = points[2 * l];
            const auto& b = points[2 * l + 1];
            const std::array<double, 6> ends{a.x, a.y, a.z, b.x, b.y, b.z};
            // One coordinate that is not finite is enough to drop the line, so such values never
            // reach the drawing.
            if (!std::all_of(ends.begin(), ends.end(), [](double v) { return std::isfinite(v); })) {
                continue;
            }
            auto line = batch->AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 0);
            if (!line) {
                continue;
            }
            // Within 0.1 of the nominal width, limits excluded. At the default 2.0, a gap of 2.05
            // is drawn cyan and one of 3.0 red.
            const bool near = nominal - 0.1 < widths[l] && widths[l] < nominal + 0.1;
            line->color = near ? primitive::Color4f{0.0F, 1.0F, 1.0F, 1.0F}
                               : primitive::Color4f{1.0F, 0.0F, 0.0F, 1.0F};
            line->start_point = {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
            line->end_point = {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)};
            line->line_width = 2;
            line->start_arrow_visible = line->end_arrow_visible = true;
            line->arrow_type = 2;
            line->show_distance = false;
            // Ties the line to this tool by its run time identifier.
            line->SetTargetRunTimeGuid(GetRunTimeGuid());
        }
    }
    return true;
}

}  // namespace Quorvane::tools
