/*
 * Builds, reads and runs a tool that checks surface heights in a grid of cells, and draws the
 * outcome. InitTool creates the parameter tree, UpdateParams adds or removes the children that
 * depend on the settings, and CacheParamers copies the tree into members and into input_parm_, the
 * record handed to CloudHeight. Vek gets the cloud through region_, runs the measurement and keeps
 * its outlines, squares and values, which the two batch methods draw later without measuring
 * again. Apart from the region, an edited parameter reaches the measurement only through
 * CacheParamers.
 */
#include "Quorvane/Tools/surface/SurfaceHeight.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ValueParameter;

namespace {

constexpr std::uint64_t kJudgementTag = 4096;
// Child 0 of the position group is the region count, so the distances take children 1 to 3 *
// kMostRegions, three for each region.
constexpr std::uint32_t kLastHeightChild = 3 * SurfaceHeight::kMostRegions;
// The order fixes the child slots: CacheParamers reads top distance, size and base distance from
// three consecutive children, so a reordering here has to be matched there and in
// UpdateHeightPositions.
constexpr std::array<const char*, 3> kHeightSuffixes{" Top Distance", " Size", " Base Distance"};
constexpr primitive::Color4f kGridColour{1.0F, 1.0F, 0.0F, 1.0F};
constexpr primitive::Color4f kMeasureColour{0.0F, 1.0F, 1.0F, 0.3F};
constexpr primitive::Color4f kOutOfLimitsColour{1.0F, 0.0F, 0.0F, 1.0F};
constexpr primitive::Color4f kReferenceColour{0.0F, 0.0F, 1.0F, 1.0F};

std::shared_ptr<Int32ValueParameter> MakeCount(const std::string& name, std::int32_t value,
                                               const std::string& unit) {
    auto number = ToolReferenceChoice::MakeNamed<Int32ValueParameter>(name);
    std::get<0>(number->Value()) = value;
    number->SetUnitFlag(unit);
    return number;
}

// Leaves the target as it was when the parameter is missing or of another type, so the member
// keeps its last value.
void ReadCount(const std::shared_ptr<parameter::Parameter>& parameter, std::int32_t& target) {
    if (const auto number = ToolReferenceChoice::TypedAs<Int32ValueParameter>(parameter)) {
        target = std::get<0>(number->Value());
    }
}

// Lower-left, lower-right, upper-right, upper-left at z 0; nothing for a
// square with a corner that is not finite.
void AddSquare(primitive::PrimitiveBatch& batch, const SurfaceHeight::Corners& corners,
               const primitive::Color4f& colour, std::int32_t width, const std::string& toolGuid, bool pin) {
    if (corners.size() != 4) {
        return;
    }
    // Corners arrive row by row, with 2 above 0 and 3 above 1. Swapping the last two walks round
    // the edge; in stored order the outline would cross itself.
    SurfaceOutputDrawing::AddOutline(batch, {corners[0], corners[1], corners[3], corners[2]}, colour, width,
                                     SurfaceOutputDrawing::kToolTarget, toolGuid, pin);
}

}  // namespace

SurfaceHeight::SurfaceHeight(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface height tool");
    SetShowNameIdentify("Surface height tool");
    // With no region, Vek measures nothing until CacheParamers has read a count of at least 1.
    input_parm_.regionCount = 0;
    input_parm_.columnCount = columns_;
    input_parm_.rowCount = rows_;
}

SurfaceHeight::~SurfaceHeight() = default;

bool SurfaceHeight::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(
        *this, value, "surface height tool",
        [this](const ParameterMap& inputs, std::string& why) { return region_.IsSound(inputs, why); });
}

void SurfaceHeight::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    region_.AddTo(*this);
    inputs[ColumnsInput] = MakeCount("Col Num", columns_, "列");
    inputs[RowsInput] = MakeCount("Row Num", rows_, "行");
    auto positions = MakeGroup("Height Position", false, false, false);
    // The count has to sit at index 0, because the distance children are numbered from 1 and
    // CacheParamers looks it up there.
    positions->AddParameter(MakeList("Region Num", RegionCountItems(0, kMostRegions), region_count_), 0);
    inputs[HeightPositionInput] = positions;
    // The list key is passed on unchanged as input_parm_.feature, so these numbers are part of the
    // contract with CloudHeight.
    inputs[HeightFeatureInput] =
        MakeList("Height Feature",
                 {{0, "Mean", " MeannValue"}, {1, "Max Z", " MaxValueZ"}, {2, "Min Z", " MinValueZ"}},
                 height_feature_);
    inputs[DataFilteringInput] = MakeGroup("Data Filtering", true, false, true);
    inputs[MaxThresholdInput] = MakeFloat("Max Threshold", max_threshold_, "mm");
    inputs[MinThresholdInput] = MakeFloat("Min Threshold", min_threshold_, "mm");
    if (const auto value = ResultValues::AddOutput(*this, 0, "输出", true)) {
        value->SetTag(kJudgementTag);
        output_guid_ = value->GetRunTimeGuid();
    }
}

// Makes the group's children match region_count_. Children already present are left alone, so
// values the user entered survive a refresh, while those past the count are removed and come back
// with defaults if the count grows again.
void SurfaceHeight::UpdateHeightPositions() {
    const auto positions = ToolReferenceChoice::TypedAs<GroupParameter>(
        ToolReferenceChoice::At(GetInputParameters(), HeightPositionInput));
    if (!positions) {
        return;
    }
    // With a count of 2, children 1 to 6 are wanted and the rest up to kLastHeightChild are
    // removed.
    const auto wanted = static_cast<std::uint32_t>(3 * std::clamp(region_count_, 0, kMostRegions));
    for (std::uint32_t j = 1; j <= kLastHeightChild; ++j) {
        if (j > wanted) {
            positions->RemoveParameter(j);
            continue;
        }
        if (positions->IsParameterIndexExisted(j)) {
            continue;
        }
        // Splits the child index into region and slot: j = 6 gives n = 1 and slot 2, hence "Height
        // 1 Base Distance" with the default 3.0.
        const std::uint32_t n = (j - 1) / 3, slot = (j - 1) % 3;
        const double value = slot == 0   ? default_top_distance_
                             : slot == 1 ? default_size_
                                         : default_base_distance_;
        positions->AddParameter(MakeFloat("Height " + std::to_string(n) + kHeightSuffixes[slot], value, "mm"),
                                j);
    }
}

void SurfaceHeight::CopySquares() {
    // The list has an entry for every possible region, disabled ones included, so an index here
    // equals the region number.
    input_parm_.squares.assign(height_regions_.size(), {});
    for (std::size_t n = 0; n < height_regions_.size(); ++n) {
        const auto& h = height_regions_[n];
        // The order here is base, size, top, the reverse of the parameter children; all three are
        // doubles, so a mix-up would compile silently.
        input_parm_.squares[n] = {h.enabled, h.baseDistance, h.size, h.topDistance};
    }
}

void SurfaceHeight::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    const auto& inputs = GetInputParameters();
    region_.Show(inputs);
    // Works from the region count last cached, not from the list parameter itself.
    UpdateHeightPositions();
    if (const auto filtering = ToolReferenceChoice::TypedAs<GroupParameter>(
            ToolReferenceChoice::At(inputs, DataFilteringInput))) {
        UpdatePercentiles(*filtering, data_filtering_used_);
    }
    CopySquares();
}

void SurfaceHeight::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    region_.Cache(*this);
    SetRegion();
    ReadCount(ToolReferenceChoice::At(inputs, ColumnsInput), columns_);
    ReadCount(ToolReferenceChoice::At(inputs, RowsInput), rows_);
    input_parm_.columnCount = columns_;
    input_parm_.rowCount = rows_;
    const auto positions = ToolReferenceChoice::At(inputs, HeightPositionInput);
    ReadKey(ChildOf(positions, 0), region_count_);
    // A stored job may hold any count: held to the six height regions.
    region_count_ = std::clamp(region_count_, 0, kMostRegions);
    for (std::int32_t n = 0; n < kMostRegions; ++n) {
        auto& h = height_regions_[static_cast<std::size_t>(n)];
        // Regions past the count are switched off but keep their distances in the member, since
        // their children may no longer exist.
        h.enabled = n < region_count_;
        if (!h.enabled) {
            continue;
        }
        // Region 0 starts at child 1 and region 2 at child 7, the inverse of the split in
        // UpdateHeightPositions.
        const auto first = static_cast<std::uint32_t>(3 * n + 1);
        ReadFloat(ChildOf(positions, first), h.topDistance);
        ReadFloat(ChildOf(positions, first + 1), h.size);
        ReadFloat(ChildOf(positions, first + 2), h.baseDistance);
    }
    input_parm_.regionCount = region_count_;
    CopySquares();
    ReadKey(ToolReferenceChoice::At(inputs, HeightFeatureInput), height_feature_);
    input_parm_.feature = height_feature_;
    const auto filtering = ToolReferenceChoice::At(inputs, DataFilteringInput);
    data_filtering_used_ = Checked(filtering);
    ReadFloat(ChildOf(filtering, 0), high_percentile_);
    ReadFloat(ChildOf(filtering, 1), low_percentile_);
    // Mode 2 goes with the percentiles and mode 1 without; in mode 1 the percent fields keep
    // whatever they held before.
    input_parm_.mode = data_filtering_used_ ? 2 : 1;
    if (data_filtering_used_) {
        input_parm_.highPercent = high_percentile_;
        input_parm_.lowPercent = low_percentile_;
    }
    ReadFloat(ToolReferenceChoice::At(inputs, MaxThresholdInput), max_threshold_);
    ReadFloat(ToolReferenceChoice::At(inputs, MinThresholdInput), min_threshold_);
    input_parm_.upperLimit = max_threshold_;
    input_parm_.lowerLimit = min_threshold_;
    // The output is looked up again on every caching and its active, pin and guid states are
    // copied, so drawing and judging use this snapshot.
    output_ = ResultValues::OutputValue(*this, 0);
    output_active_ = output_ && output_->IsActive();
    output_pinned_ = output_ && output_->IsPin();
    output_guid_ = output_ ? output_->GetRunTimeGuid() : std::string();
}

void SurfaceHeight::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    // Follow has to come before SetRegion, which copies the box out of region_ into input_parm_.
    region_.Follow(*this);
    SetRegion();
}

void SurfaceHeight::SetRegion() {
    input_parm_.enabled = region_.IsUsed();
    if (region_.IsUsed()) {
        // An unused region leaves the old box in place; the enabled flag tells that it does not
        // count.
        input_parm_.region = region_.Box();
    }
}

// Returns the status of fetching the cloud, not the judgement: a frame out of limits still returns
// run.status, and the verdict goes to the output alone.
std::int32_t SurfaceHeight::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto run = region_.Begin(*this, top, bottom);
    if (!run.cloud) {
        if (run.status == kPointCloudStatusAnchoringFailed) {
            ResultValues::Invalidate(output_.get());
        } else {
            // Last frame's judgement stays, but never as this frame's.
            ResultValues::NotValid(output_.get());
        }
        return run.status;
    }
    const std::int32_t status = run.status;
    // Copies the box again after Begin, so that the measurement works with the region as it stands
    // for this frame.
    SetRegion();
    CloudHeight::CloudHeightResult result;
    // Starts from the out-of-limits verdict, so a pass has to be set explicitly by the
    // measurement.
    result.status = 3;
    // No height region, or a grid without a cell, measures nothing.
    height_ok_ = input_parm_.regionCount >= 1 && input_parm_.columnCount >= 1 && input_parm_.rowCount >= 1 &&
                 CloudHeight().GetHeght(*run.cloud, input_parm_, result) != 0;
    // The lists are replaced even when nothing was measured; if the call was skipped they become
    // empty, which clears the previous frame's drawing.
    cell_outlines_ = std::move(result.gridCells);
    measured_squares_ = std::move(result.measureCells);
    reference_squares_ = std::move(result.baseCells);
    cell_values_ = std::move(result.heights);
    if (height_ok_) {
        ResultValues::Write(output_.get(), static_cast<double>(result.status));
    } else {
        ResultValues::Invalidate(output_.get());
    }
    return status;
}

void SurfaceHeight::DrawGrid(primitive::PrimitiveBatch& batch) const {
    if (!region_.IsUsed()) {
        return;
    }
    for (const auto& cell : cell_outlines_) {
        AddSquare(batch, cell, kGridColour, 1, GetRunTimeGuid(), output_pinned_);
    }
}

bool SurfaceHeight::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    // Drawn before the height_ok_ test, so the grid can still be seen when the measurement failed.
    DrawGrid(*batch);
    if (!height_ok_) {
        return true;
    }
    for (std::size_t r = 0; r < measured_squares_.size(); ++r) {
        const auto& squares = measured_squares_[r];
        for (std::size_t k = 0; k < squares.size(); ++k) {
            // The flag marks a cell outside the thresholds; r is the outer index and k the inner
            // one, shared with cell_values_.
            const auto& [out, corners] = squares[k];
            AddSquare(*batch, corners, kMeasureColour, 1, GetRunTimeGuid(), false);
            if (!out || corners.size() != 4) {
                continue;
            }
            // Drawn over the thin outline of the same square, so a failing cell stands out by
            // colour and width.
            AddSquare(*batch, corners, kOutOfLimitsColour, 10, GetRunTimeGuid(), false);
            const double value =
                r < cell_values_.size() && k < cell_values_[r].size() ? cell_values_[r][k] : 0.0;
            // The centre comes from the upper edge in x and the left edge in y: corners (0,0),
            // (4,0), (0,2), (4,2) give (2, 1).
            const primitive::Point3f centre{static_cast<float>((corners[2].first + corners[3].first) / 2.0),
                                            static_cast<float>((corners[0].second + corners[2].second) / 2.0),
                                            0.0F};
            // A text has no check of its own like that of AddSquare, so a centre that is not
            // finite is skipped here.
            if (!std::isfinite(centre[0]) || !std::isfinite(centre[1])) {
                continue;
            }
            if (auto text = batch->AddPrimitive<primitive::FloatValueTextWithChecked3D>(
                    primitive::Primitive::FloatValueWithChecked3D, 0)) {
                text->value_tag = "value:";
                text->float_value = value;
                text->qualitifiled = 0;
                text->text_center_position = centre;
                text->SetTarget(2);
                // The text is tied to the output's guid, whereas the outlines carry the tool's
                // own.
                text->SetTargetRunTimeGuid(output_guid_);
            }
        }
    }
    for (const auto& squares : reference_squares_) {
        for (const auto& corners : squares) {
            AddSquare(*batch, corners, kReferenceColour, 1, GetRunTimeGuid(), false);
        }
    }
    return true;
}

// The pinned view gets the grid alone, without measured squares, reference squares or values.
bool SurfaceHeight::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    DrawGrid(*batch);
    return true;
}

}  // namespace Quorvane::tools
