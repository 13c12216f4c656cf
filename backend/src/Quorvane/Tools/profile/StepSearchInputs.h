#pragma once

// The inputs 4 to 9 that the edge and edge groove tools share: the step
// threshold, smoothing and width, the longest bridged gap, the "Include Null
// Edges" group with its fill height, and "Show Detail"; made, read and
// handed to the step-edge search alike.

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

namespace Quorvane::tools {

struct StepSearchInputs {
    static constexpr std::uint32_t kThreshold = 4;
    static constexpr std::uint32_t kSmoothing = 5;
    static constexpr std::uint32_t kStepWidth = 6;
    static constexpr std::uint32_t kMaxGap = 7;
    static constexpr std::uint32_t kNullEdges = 8;
    static constexpr std::uint32_t kShowDetail = 9;

    // Appends the six inputs in key order.
    static void Append(const std::function<void(const std::shared_ptr<parameter::Parameter>&)>& append,
                       const DisplayRange& range) {
        append(edge::MakeFloat("Step Threshold", 0.0F, "mm"));
        append(edge::MakeFloat("Step Smoothing", 0.0F, "mm"));
        append(edge::MakeFloat("Step Width", 0.0F, "mm"));
        auto maxGap = edge::MakeFloat("Max Gap", 0.0F, "mm");
        edge::SetFloatRange(*maxGap, 0.0F, static_cast<float>(range.z_max - range.z_min));
        append(maxGap);
        auto nullEdges = MakeNamedParameter<parameter::GroupParameter>("Include Null Edges");
        nullEdges->SetCheckable(true);
        nullEdges->SetChecked(false);
        nullEdges->SetCollapsed(true);
        append(nullEdges);
        append(MakeNamedParameter<parameter::BooleanValueParameter>("Show Detail"));
    }

    // UpdateParams: the fill height exists only while null edges are included.
    void Follow(const Tool& tool) const {
        edge::FollowNullFillGroup(tool.GetInputParameterByIndex(kNullEdges), null_fill_value);
    }

    // CacheParamers: the inputs into the members, then into the search record.
    void Read(const Tool& tool, ToolEdge::edge& settings) {
        step_threshold = edge::FloatOf(tool.GetInputParameterByIndex(kThreshold), step_threshold);
        step_smoothing = edge::FloatOf(tool.GetInputParameterByIndex(kSmoothing), step_smoothing);
        step_width = edge::FloatOf(tool.GetInputParameterByIndex(kStepWidth), step_width);
        max_gap = edge::FloatOf(tool.GetInputParameterByIndex(kMaxGap), max_gap);
        const auto nullEdges = tool.GetInputParameterByIndex(kNullEdges);
        include_null = edge::IsSwitchedOn(nullEdges);
        null_fill_value = edge::FloatOf(edge::ChildOf(nullEdges, 0), null_fill_value);
        const auto detail = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
            tool.GetInputParameterByIndex(kShowDetail));
        show_detail = detail ? detail->Value() : show_detail;
        settings.null_fill = include_null;
        settings.caller_flag = show_detail;
        settings.step_threshold = step_threshold;
        settings.step_smoothing = step_smoothing;
        settings.step_width = step_width;
        settings.max_gap = max_gap;
        if (include_null) {
            settings.null_fill_value = null_fill_value;
        }
    }

    // The search record of a new tool, until its parameters are read.
    static void NewToolSettings(ToolEdge::edge& settings) {
        settings.region_x = -8.0;
        settings.region_width = 16.0;
        settings.region_z = -6.25;
        settings.region_height = 12.5;
        settings.region_enabled = true;
        settings.null_fill = true;
        settings.caller_flag = true;
        settings.max_gap = 1.0;
        settings.selection = 0;
        settings.direction = 3;
    }

    // The region's rectangle, after anchoring, into the search record.
    static void HandRegion(const CommonProfileTool& tool, MeasuringRegion& region, ToolEdge::edge& settings) {
        region.Refresh(tool);
        settings.region_enabled = region.enabled;
        if (region.enabled) {
            std::tie(settings.region_x, settings.region_z, settings.region_width, settings.region_height) =
                region.rect;
        }
    }

    float step_threshold = 0.0F;
    float step_smoothing = 0.0F;
    float step_width = 0.0F;
    float max_gap = 0.0F;
    float null_fill_value = 0.0F;
    bool include_null = false;
    bool show_detail = false;
};

}  // namespace Quorvane::tools
