#include "Visual/ROIPrimitiveManipulator.h"

#include "Visual/plot/Plot.h"
#include "model/project/FrontendProject.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <imgui.h>

#include <cmath>
#include <string>

namespace Quorvane::visual {
namespace {

constexpr const char* kActiveAreaGuid = "F93A89C5-05E5-448A-A42B-CA4B2DEED39B";

template <class M>
bool Running() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

}  // namespace

void ROIPrimitiveManipulator::OnStartUp() {
    rect_ = std::make_shared<ROIRectEntityCompoent>();
}

void ROIPrimitiveManipulator::OnShutDown() {
    rect_.reset();
}

ActiveAreaValues ROIPrimitiveManipulator::GetActiveAreaValues() {
    using Quorvane::FrontendProject;
    using scan::ScanParameterManager;
    if (!Running<FrontendProject>() || !Running<ScanParameterManager>() ||
        !FrontendProject::Instance().GetCurrentJob()) {
        return kFallbackActiveArea;
    }
    const auto model = std::dynamic_pointer_cast<scan::ActiveAreaModel>(
        ScanParameterManager::Instance().GetParameterModelByGuid(kActiveAreaGuid, std::string()));
    if (!model) {
        return kFallbackActiveArea;
    }
    // The model keeps x size, z size, x start, z start, each (current,
    // lowest, largest); the rectangle reads them the other way round.
    ActiveAreaValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = ((*model).*scan::ActiveAreaModel::kValues[values.size() - 1 - i]).value;
    }
    return values;
}

void ROIPrimitiveManipulator::RebuildFromActiveArea() {
    RebuildFromValues(GetActiveAreaValues());
}

void ROIPrimitiveManipulator::RebuildFromValues(const ActiveAreaValues& values) {
    values_ = values;
    hidden_ = false;
    for (const float v : values) {
        hidden_ = hidden_ || !std::isfinite(v);
    }
    if (rect_ && !hidden_) {
        BuildFromActiveArea(*rect_, values);
    }
}

void ROIPrimitiveManipulator::DrawAndEdit() {
    if (!rect_ || hidden_) {
        return;
    }
    ROIRectEntityCompoent& r = *rect_;
    struct Handle {
        const char* id;
        RoiPoint* point;
        RoiHandle code;
    };
    const Handle handles[] = {
        {"#ROI", &r.centre, kRoiCentre},
        {"#ROI-top_line", &r.top_line, kRoiTopLine},
        {"#ROI-bottom_line", &r.bottom_line, kRoiBottomLine},
        {"#ROI-left_line", &r.left_line, kRoiLeftLine},
        {"#ROI-right_line", &r.right_line, kRoiRightLine},
        {"#ROI-left_bottom", &r.left_bottom, kRoiLeftBottom},
        {"#ROI-left_top", &r.left_top, kRoiLeftTop},
        {"#ROI-right_bottom", &r.right_bottom, kRoiRightBottom},
        {"#ROI-right_top", &r.right_top, kRoiRightTop},
    };
    bool anyDragged = false, anyHovered = false;
    for (const Handle& h : handles) {
        plot::DragState state;
        plot::DragPoint(h.id, &h.point->x, &h.point->z, ImVec4(0, 1, 1, 0.3f), 10.0f, &state);
        bool& held = r.held[h.code - 1];
        if (state.held) {
            r.active = h.code;
            held = true;
        } else if (held) {
            held = false;
            r.released = true;
        }
        anyDragged = anyDragged || state.held;
        anyHovered = anyHovered || state.hovered;
    }
    if (anyDragged) {
        ClampRoi(r);
        UpdateRoiGeometry(r);
    }
    ClampRoi(r);
    if (anyHovered || anyDragged) {
        plot::AddPlotRect(r.left_bottom.x, r.left_bottom.z, r.right_top.x, r.right_top.z,
                          ImGui::ColorConvertFloat4ToU32(ImVec4(0, 1, 1, 0.3f)), true);
        if (anyDragged) {
            const RoiTriples triples = RoiChangeTriples(r);
            if (sink_) {
                sink_(triples);
            } else if (Running<ui::UISignalsAndSlots>()) {
                emit ui::UISignalsAndSlots::Instance().ROIPrimitiveChangeToUI(
                    triples.width, triples.height, triples.x_start, triples.z_start);
            }
        }
    } else {
        plot::AddPlotRect(r.left_bottom.x, r.left_bottom.z, r.right_top.x, r.right_top.z,
                          ImGui::ColorConvertFloat4ToU32(ImVec4(0, 1, 1, 1)), false, 1.0f);
    }
}

}  // namespace Quorvane::visual
