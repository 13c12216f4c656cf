/*
 * Draws the tools' primitives and regenerated clouds into the 3-D scene and the ImGui overlay
 * above it. RedrawToolPrimitives filters the list, drops what is not finite and hands each
 * primitive to the helper for its type, which adds actors under the primitive's run-time id. Axis
 * primitives add no actor: their values collect in the anchor pass, which goes out as one signal
 * at the end. DrawOverlayPrimitives paints in the current ImGui window and uses the scene's
 * renderer to place labels. Clouds added here are noted in `drawn`, which callers share between
 * RedrawToolPrimitives and DrawReGenClouds; neither function clears the scene or that list as a
 * whole.
 */
#include "Visual/PointCloundVisualView/ViewPage/CloudPrimitiveDrawer.h"

#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "common/primitive/Primitives3D.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/ModelGuids.h"
#include "shell/UISignalsAndSlots.h"

#include <imgui.h>
#include <pcl/ModelCoefficients.h>
#include <spdlog/spdlog.h>
#include <vtkCoordinate.h>
#include <vtkLODActor.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quorvane::visual {

using namespace primitive;

namespace {

// These numbers match PCL's rendering properties and are passed on as plain ints, so they cannot
// be renumbered freely.
constexpr int kOpacity = 1;
constexpr int kLineWidth = 2;
constexpr int kColour = 4;
constexpr int kRepresentation = 5;
constexpr int kShading = 7;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The type tag is compared first, so the dynamic_cast runs only for a likely match; it then guards
// against a tag that does not fit the object. Null when either test fails.
template <class Kind>
const Kind* As(const Primitive& p) {
    return p.GetType() == Kind::kPrimitiveType ? dynamic_cast<const Kind*>(&p) : nullptr;
}

// Sensor (x, y, z) in the scene's order (x, z, y).
std::array<float, 3> Scene(const Point3f& p) {
    return {p[0], p[2], p[1]};
}

bool Finite(const Point3f& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Every coordinate the primitive puts into the scene.
bool AllFinite(const Primitive& p) {
    if (const auto* k = As<Line3DPrimitive>(p)) {
        return Finite(k->start_point) && Finite(k->end_point);
    }
    if (const auto* k = As<Polygon3DPrimitive>(p)) {
        // An empty point list passes, since all_of is true for no elements.
        return std::all_of(k->points.begin(), k->points.end(), Finite);
    }
    if (const auto* k = As<Cube3DPrimitive>(p)) {
        return Finite(k->base_point) && Finite(k->cube_size) && std::isfinite(k->z_angle);
    }
    if (const auto* k = As<Text3DPrimitive>(p)) {
        return Finite(k->position);
    }
    if (const auto* k = As<Circle3DPrimitive>(p)) {
        return std::isfinite(k->center[0]) && std::isfinite(k->center[1]) && std::isfinite(k->radius) &&
               std::isfinite(k->plane_value);
    }
    if (const auto* k = As<PointMarker3DPrimitive>(p)) {
        return Finite(k->position);
    }
    if (const auto* k = As<SpherePrimitive>(p)) {
        return Finite(k->center) && std::isfinite(k->radius);
    }
    if (const auto* k = As<Points3DPrimitive>(p)) {
        return std::all_of(k->points.begin(), k->points.end(), Finite);
    }
    if (const auto* k = As<Angle3DPrimitive>(p)) {
        return Finite(k->point0) && Finite(k->point1) && Finite(k->point2);
    }
    // Types without a branch above pass. The overlay types have their values tested in
    // DrawOverlayPrimitives, which does not come through here.
    return true;
}

// Sets red, green and blue only. Alpha has no effect unless the caller also sets kOpacity, as the
// filled shapes do.
void Colour(PclVtkVisualizer& scene, const Color4f& c, const std::string& id) {
    scene.setShapeRenderingProperties(kColour, c[0], c[1], c[2], id);
}

void DrawLine3D(const Line3DPrimitive& p, PclVtkVisualizer& scene) {
    const auto& c = p.color;
    scene.addArrow(Scene(p.start_point), Scene(p.end_point), c[0], c[1], c[2], p.start_arrow_visible,
                   p.end_arrow_visible, p.arrow_type, p.line_width, p.show_distance, p.GetRunTimeGuid());
}

// A filled polygon becomes two actors from the same points: the outline under the id and the
// surface under the id with "filled" appended. Code that looks up or removes a polygon by id has
// to handle both names.
void DrawPolygon3D(const Polygon3DPrimitive& p, PclVtkVisualizer& scene) {
    auto cloud = pcl::make_shared<pcl::PointCloud<pcl::PointXYZ>>();
    for (const auto& point : p.points) {
        const auto s = Scene(point);
        cloud->points.emplace_back(s[0], s[1], s[2]);
    }
    // The points were appended to the inner vector directly, which leaves width and height
    // untouched, so they are set by hand to one row.
    cloud->width = static_cast<std::uint32_t>(cloud->points.size());
    cloud->height = 1;
    const std::string& id = p.GetRunTimeGuid();
    // The grey is only a starting colour, replaced by Colour below. If the outline cannot be
    // added, the fill is not tried either.
    if (!scene.AddPolygonActor(cloud, 0.5, 0.5, 0.5, id)) {
        return;
    }
    scene.setShapeRenderingProperties(kLineWidth, p.line_width, id);
    Colour(scene, p.line_color, id);
    scene.setShapeRenderingProperties(kShading, 0, id);
    if (p.is_filled) {
        const std::string filled = id + "filled";
        if (!scene.AddPolygonActor(cloud, 0.5, 0.5, 0.5, filled)) {
            return;
        }
        // The fill's own alpha makes it translucent while the outline keeps its opacity.
        scene.setShapeRenderingProperties(kOpacity, p.filled_color[3], filled);
        scene.setShapeRenderingProperties(kRepresentation, 2, filled);
        Colour(scene, p.filled_color, filled);
        scene.setShapeRenderingProperties(kShading, 0, filled);
    }
}

void DrawCube3D(const Cube3DPrimitive& p, PclVtkVisualizer& scene) {
    const auto base = Scene(p.base_point);
    // Swapping y and z mirrors the space, so the turn changes sign. With z_angle = 90 the sensor's
    // x axis must land on its y axis, which is the scene's Z, and that takes -90 degrees about the
    // scene's Y.
    const Eigen::Quaternionf rotation(
        Eigen::AngleAxisf(static_cast<float>(-p.z_angle * kRadiansPerDegree), Eigen::Vector3f::UnitY()));
    const std::string& id = p.GetRunTimeGuid();
    // The sizes are swapped like the coordinates: the sensor's z size becomes the scene's height
    // and its y size the depth.
    if (!scene.addCube(Eigen::Vector3f(base[0], base[1], base[2]), rotation, p.cube_size[0], p.cube_size[2],
                       p.cube_size[1], id)) {
        return;
    }
    Colour(scene, p.color, id);
    // Alpha counts only for a filled cube and line width only for a wire frame: representation 2
    // is the surface, 1 the edges.
    if (p.is_filled) {
        scene.setShapeRenderingProperties(kOpacity, p.color[3], id);
        scene.setShapeRenderingProperties(kRepresentation, 2, id);
    } else {
        scene.setShapeRenderingProperties(kLineWidth, p.line_width, id);
        scene.setShapeRenderingProperties(kRepresentation, 1, id);
    }
    scene.setShapeRenderingProperties(kShading, 0, id);
}

void DrawText3D(const Text3DPrimitive& p, PclVtkVisualizer& scene) {
    const auto& c = p.color;
    const std::string& id = p.GetRunTimeGuid();
    if (!scene.addText3D(p.text, Scene(p.position), p.font_size, c[0], c[1], c[2], id, 0)) {
        return;
    }
    Colour(scene, c, id);
    scene.setShapeRenderingProperties(kShading, 0, id);
}

void DrawCircle3D(const Circle3DPrimitive& p, PclVtkVisualizer& scene) {
    pcl::ModelCoefficients coefficients;
    // Only plane type 0 fills the coefficients, as centre, negated second coordinate and radius:
    // centre (3, 2) with radius 1 gives {3, -2, 1}. Other types hand addCircle an empty list, and
    // its result decides whether colour and shading follow.
    if (p.plane_type == 0) {
        coefficients.values = {p.center[0], -p.center[1], p.radius};
    }
    const std::string& id = p.GetRunTimeGuid();
    if (!scene.addCircle(coefficients, p.plane_value, id)) {
        return;
    }
    Colour(scene, p.color, id);
    scene.setShapeRenderingProperties(kShading, 0, id);
}

void DrawPointMarker3D(const PointMarker3DPrimitive& p, PclVtkVisualizer& scene) {
    const auto s = Scene(p.position);
    const auto& c = p.color;
    scene.AddPointMarker(Eigen::Vector3f(s[0], s[1], s[2]), c[0], c[1], c[2], p.show_cross_line, 6,
                         p.GetRunTimeGuid());
}

void DrawSphere(const SpherePrimitive& p, PclVtkVisualizer& scene) {
    const auto s = Scene(p.center);
    pcl::ModelCoefficients coefficients;
    // An expanded sphere is drawn 2 units larger in radius, so 5 becomes 7; the primitive itself
    // stays unchanged.
    coefficients.values = {s[0], s[1], s[2], static_cast<float>(p.expand_radius ? p.radius + 2 : p.radius)};
    const std::string& id = p.GetRunTimeGuid();
    if (!scene.addSphere(coefficients, id)) {
        return;
    }
    Colour(scene, p.color, id);
    if (p.wire_frame_show) {
        scene.setShapeRenderingProperties(kRepresentation, 1, id);
    }
    scene.setShapeRenderingProperties(kShading, 0, id);
}

// Show type 0 draws a marker for each point, 1 draws a single cloud, and other values draw
// nothing. Only the cloud is entered in `drawn`.
void DrawPoints3D(const Points3DPrimitive& p, PclVtkVisualizer& scene, std::vector<DrawnCloud>& drawn) {
    const auto& c = p.color;
    const std::string& id = p.GetRunTimeGuid();
    int showType = p.show_type;
    // Exactly kMostPointMarkers points still get markers; one more switches to the cloud. The
    // change is made on a local copy, so the primitive keeps its show type.
    if (showType == 0 && p.points.size() > kMostPointMarkers) {
        // One actor per point would stall the view for a dense set.
        spdlog::info("Points3D <{}>: {} points drawn as one cloud", id, p.points.size());
        showType = 1;
    }
    if (showType == 0) {
        // Each marker needs an id of its own: the primitive's id with "-1", "-2" and so on,
        // counted from 1. Nothing is added under the bare id in this case.
        for (std::size_t i = 0; i < p.points.size(); ++i) {
            const auto s = Scene(p.points[i]);
            scene.AddPointMarker(Eigen::Vector3f(s[0], s[1], s[2]), c[0], c[1], c[2], false, 6,
                                 id + "-" + std::to_string(i + 1));
        }
        return;
    }
    if (showType != 1) {
        return;
    }
    auto cloud = pcl::make_shared<pcl::PointCloud<pcl::PointXYZRGB>>();
    for (const auto& point : p.points) {
        const auto s = Scene(point);
        pcl::PointXYZRGB q;
        q.x = s[0];
        q.y = s[1];
        q.z = s[2];
        // The product is cut to a whole number, so 0.5 gives 127. Clamping comes before the
        // narrowing cast: 1.2 gives 306 and then 255, where the cast alone would wrap round to 50.
        q.r = static_cast<std::uint8_t>(std::clamp(int(255 * c[0]), 0, 255));
        q.g = static_cast<std::uint8_t>(std::clamp(int(255 * c[1]), 0, 255));
        q.b = static_cast<std::uint8_t>(std::clamp(int(255 * c[2]), 0, 255));
        q.a = 255;
        cloud->points.push_back(q);
    }
    cloud->width = static_cast<std::uint32_t>(cloud->points.size());
    cloud->height = 1;
    if (!scene.addPointCloud(cloud, id)) {
        return;
    }
    // Taken out of picking so that a click on these points reaches what lies behind them. The
    // actor exists only once addPointCloud has succeeded.
    auto found = scene.getCloudActorMap()->find(id);
    if (found != scene.getCloudActorMap()->end() && found->second.actor) {
        found->second.actor->PickableOff();
    }
    scene.setPointCloudRenderingProperties(0, p.point_size, id);
    // The flag says whether the entry is a mesh; DrawReGenClouds fills it the same way.
    drawn.push_back({id, false});
}

void DrawAngle3D(const Angle3DPrimitive& p, PclVtkVisualizer& scene) {
    const auto& c = p.color;
    scene.AddAngle(Scene(p.point0), Scene(p.point1), Scene(p.point2), c[0], c[1], c[2], p.show_label,
                   p.show_point_marker, p.GetRunTimeGuid());
}

// Returns true when the type matches, even for an axis that is not visible, so the caller's chain
// of alternatives stops there. The useful work is the side effect on `anchor`; of two axes of the
// same kind the later one in the list wins.
template <class Axis>
bool TakeAxis(const Primitive& p, int slot, CloudAnchorPass& anchor) {
    const auto* axis = As<Axis>(p);
    if (axis == nullptr) {
        return false;
    }
    anchor.set[slot] = true;
    anchor.value[slot] = static_cast<float>(axis->axis_value);
    anchor.visible[slot] = axis->visiable;
    return true;
}

ImU32 Rgba(const Color4f& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c[0], c[1], c[2], c[3]));
}

// Paints into the current ImGui window, so it has to be called while that window is being built.
// The label is placed from a world point projected with the scene's first renderer; without a
// renderer nothing is drawn.
void DrawValueLabel3D(const FloatValueTextWithChecked3D& p, PclVtkVisualizer& scene) {
    vtkRenderer* renderer = scene.getFirstRenderer();
    if (renderer == nullptr) {
        return;
    }
    const auto s = Scene(p.text_center_position);
    vtkNew<vtkCoordinate> coordinate;
    coordinate->SetCoordinateSystemToWorld();
    coordinate->SetValue(s[0], s[1], s[2]);
    // The result points into `coordinate`, which therefore has to outlive the uses of `display`
    // below.
    const double* display = coordinate->GetComputedDoubleDisplayValue(renderer);
    std::string text = p.qualitifiled == 1 ? "\xEF\x80\x8C" : "\xEF\x80\x8D";
    // State 2 shows a second icon in place of the number; the other states show the value to three
    // decimals.
    if (p.qualitifiled == 2) {
        text += "  \xEF\x83\xA7";
    } else {
        char value[64];
        std::snprintf(value, sizeof(value), " %.3f", p.float_value);
        text += value;
    }
    const ImVec2 a = ImGui::CalcTextSize("A");
    // The width counts bytes, not glyphs: a three-byte icon takes the room of three letters, so an
    // icon with " 1.234" reserves nine.
    const float width = static_cast<float>(text.size()) * a.x;
    const ImVec2 low = ImGui::GetWindowContentRegionMin();
    const ImVec2 high = ImGui::GetWindowContentRegionMax();
    const ImVec2 origin = ImGui::GetWindowPos();
    // The box ends 10 pixels left of the projected point. VTK counts display y from the bottom and
    // ImGui from the top, so the height is subtracted from the content's lower edge.
    float left = static_cast<float>(display[0]) - width - 10;
    float top = high.y - static_cast<float>(display[1]);
    // The left and top limits are applied first and the right and bottom ones last, so in a window
    // smaller than the label the latter win and the label runs out at the left or top.
    left = std::max(left, low.x);
    top = std::max(top, low.y);
    left = std::min(left, high.x - width);
    top = std::min(top, high.y - a.y);
    // Positions so far are relative to the window; the draw list expects screen coordinates.
    const ImVec2 from(origin.x + left, origin.y + top);
    const ImVec2 to(from.x + width, from.y + a.y);
    const Color4f& border = p.qualitifiled == 1 ? p.qualitifiled_color : p.invalid_color;
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The painting order makes the look: white covers the inner half of the border, dark grey
    // leaves 10 white pixels at the right, and the strip in the border's colour comes last so that
    // it lies under the icon.
    list->AddRect(from, to, Rgba(border), 0.0f, 0, 2.0f);
    list->AddRectFilled(from, to, Rgba({1, 1, 1, 1}));
    list->AddRectFilled(from, ImVec2(to.x - 10, to.y), Rgba({0.3f, 0.3f, 0.3f, 1}));
    list->AddRectFilled(from, ImVec2(from.x + 1.5f * a.x, to.y), Rgba(border));
    list->AddText(ImVec2(from.x + 0.25f * a.x, from.y), Rgba(p.text_color), text.c_str());
}

void DrawFixedAngleIndicator(const FixedAngleIndicatorPrimitive& p) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 centre(origin.x + 170, origin.y + 70);
    // The tool sends degrees.
    const double a = p.z_angle_value * kRadiansPerDegree;
    // Screen y grows downwards, so a positive angle turns clockwise: 90 degrees puts the end point
    // 50 pixels below the centre.
    const ImVec2 end(centre.x + 50 * static_cast<float>(std::cos(a)),
                     centre.y + 50 * static_cast<float>(std::sin(a)));
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddCircle(centre, 50, Rgba({1, 0, 1, 1}), 40, 4);
    list->AddLine(centre, end, Rgba({1, 0, 0, 1}), 4);
    list->AddCircleFilled(centre, 2, Rgba({1, 1, 0, 1}), 12);
    list->AddCircleFilled(end, 2, Rgba({1, 1, 0, 1}), 12);
    char text[64];
    std::snprintf(text, sizeof(text), "  %.3f", p.z_angle_value);
    const ImVec2 size = ImGui::CalcTextSize("A");
    // Half the text's estimated width is taken off to centre it, using the width of "A" for each
    // character.
    const float x = centre.x - static_cast<float>(std::strlen(text)) * size.x / 2 - 2;
    list->AddText(ImVec2(x, centre.y + size.y), Rgba({1, 1, 1, 1}), text);
}

}  // namespace

// Falls back to 0 when the manager is not running or the model is absent or of another type. The
// two filters below then let only pinned primitives through. The running test comes first so that
// Instance() is not reached before start-up or after destruction.
int ReadCloudJobState() {
    using scan::ScanParameterManager;
    if (!ScanParameterManager::IsStartedUp() || ScanParameterManager::IsDestroyed()) {
        return 0;
    }
    const auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
        ScanParameterManager::Instance().GetParameterModelByGuid(scan::ScanCommonGuid::JobStateModeGuid_,
                                                                 std::string()));
    return model ? model->job_state : 0;
}

// Targets 0 and 4 must belong to the active tool or to none, and a pin does not lift that. Other
// targets may also belong to the dynamic tool, or to any tool when pinned. State 3 hides
// everything, states 1 and 4 show what passed, and other states show only pinned primitives. For
// example, in state 1 an unpinned primitive of the dynamic tool is hidden with target 0 and shown
// with target 1, if another tool is active.
bool IsDrawnInScene(const Primitive& p, int s, const std::string& active, const std::string& dynamic) {
    const std::string& owner = p.GetTargetRunTimeGuid();
    if ((p.GetTarget() == 0 || p.GetTarget() == 4) && !(owner.empty() || owner == active)) {
        return false;
    }
    if (s == 3) {
        return false;
    }
    if (!owner.empty() && owner != dynamic && owner != active && !p.IsPin()) {
        return false;
    }
    return s == 1 || s == 4 || p.IsPin();
}

// Stricter about the owner than IsDrawnInScene: an empty owner is not accepted as such. For
// targets 0 and 4 it has to equal the active tool, and for the others a pin is needed unless the
// owner is the active or the dynamic tool.
bool IsDrawnInOverlay(const Primitive& p, int s, const std::string& active, const std::string& dynamic) {
    const std::string& owner = p.GetTargetRunTimeGuid();
    if ((p.GetTarget() == 0 || p.GetTarget() == 4) && owner != active) {
        return false;
    }
    if (s == 3) {
        return false;
    }
    if (!(owner == dynamic || owner == active || p.IsPin())) {
        return false;
    }
    return s == 1 || s == 4 || p.IsPin();
}

void RedrawToolPrimitives(const QVector<std::shared_ptr<Primitive>>& primitives, int jobState,
                          const std::string& active, const std::string& dynamic, PclVtkVisualizer& scene,
                          std::vector<DrawnCloud>& drawn, CloudAnchorPass& anchor) {
    // Each pass starts afresh, so an axis that has left the list does not keep its old value.
    anchor = {};
    for (const auto& shared : primitives) {
        if (!shared || !IsDrawnInScene(*shared, jobState, active, dynamic)) {
            continue;
        }
        const Primitive& p = *shared;
        // Tested before any actor is made, so a bad primitive is skipped whole and the rest of the
        // list is still drawn.
        if (!AllFinite(p)) {
            spdlog::warn("Primitive <{}> of type {} has a coordinate that is not finite; not drawn",
                         p.GetRunTimeGuid(), int(p.GetType()));
            continue;
        }
        if (const auto* k = As<Line3DPrimitive>(p)) {
            DrawLine3D(*k, scene);
        } else if (const auto* k = As<Polygon3DPrimitive>(p)) {
            DrawPolygon3D(*k, scene);
        } else if (const auto* k = As<Cube3DPrimitive>(p)) {
            DrawCube3D(*k, scene);
        } else if (const auto* k = As<Text3DPrimitive>(p)) {
            DrawText3D(*k, scene);
        } else if (const auto* k = As<Circle3DPrimitive>(p)) {
            DrawCircle3D(*k, scene);
        } else if (const auto* k = As<PointMarker3DPrimitive>(p)) {
            DrawPointMarker3D(*k, scene);
        } else if (const auto* k = As<SpherePrimitive>(p)) {
            DrawSphere(*k, scene);
        } else if (const auto* k = As<Points3DPrimitive>(p)) {
            DrawPoints3D(*k, scene, drawn);
        } else if (const auto* k = As<Angle3DPrimitive>(p)) {
            DrawAngle3D(*k, scene);
        } else if (TakeAxis<XAxis3DPrimitive>(p, 0, anchor) || TakeAxis<YAxis3DPrimitive>(p, 1, anchor) ||
                   TakeAxis<ZAxis3DPrimitive>(p, 2, anchor) ||
                   TakeAxis<ZAngleAxis3DPrimitive>(p, 3, anchor)) {
        }
    }
    if (!ui::UISignalsAndSlots::IsStartedUp() || ui::UISignalsAndSlots::IsDestroyed()) {
        return;
    }
    // Sent on each pass, even without an axis primitive, so that receivers learn when an axis is
    // gone; an axis that was not set goes out as 0.
    emit ui::UISignalsAndSlots::Instance().NotifyPointCloudAnchoringState(
        anchor.visible[0], anchor.set[0] ? anchor.value[0] : 0.0f, anchor.visible[1],
        anchor.set[1] ? anchor.value[1] : 0.0f, anchor.visible[2], anchor.set[2] ? anchor.value[2] : 0.0f,
        anchor.visible[3], anchor.set[3] ? anchor.value[3] : 0.0f);
}

void DrawOverlayPrimitives(const QVector<std::shared_ptr<Primitive>>& primitives, int jobState,
                           const std::string& active, const std::string& dynamic, PclVtkVisualizer& scene) {
    // Measuring and drawing the labels below needs a current font.
    if (ImGui::GetFont() == nullptr) {
        return;
    }
    const Primitive* last = nullptr;
    for (const auto& shared : primitives) {
        if (!shared || !IsDrawnInOverlay(*shared, jobState, active, dynamic)) {
            continue;
        }
        const Primitive& p = *shared;
        // In state 1 the dynamic tool's value labels are held back, and each one found replaces
        // the one before, so only the last of them is painted, after the loop.
        if (jobState == 1 && p.GetTargetRunTimeGuid() == dynamic &&
            p.GetType() == Primitive::FloatValueWithChecked3D) {
            last = &p;  // drawn on top of the others
            continue;
        }
        if (const auto* k = As<FloatValueTextWithChecked3D>(p)) {
            // Overlay primitives do not pass through AllFinite, so each value is tested here
            // before it is turned into a screen position.
            if (Finite(k->text_center_position)) {
                DrawValueLabel3D(*k, scene);
            }
        } else if (const auto* k = As<FixedAngleIndicatorPrimitive>(p)) {
            if (std::isfinite(k->z_angle_value)) {
                DrawFixedAngleIndicator(*k);
            }
        }
    }
    if (const auto* k = last != nullptr ? As<FloatValueTextWithChecked3D>(*last) : nullptr) {
        if (Finite(k->text_center_position)) {
            DrawValueLabel3D(*k, scene);
        }
    }
}

void DrawReGenClouds(const std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>>& clouds,
                     const std::string& active, const std::string& dynamic, PclVtkVisualizer& scene,
                     std::vector<DrawnCloud>& drawn) {
    for (const auto& entry : clouds) {
        if (!entry || !entry->cloud) {
            continue;
        }
        // A cloud bound with a target other than 0 follows the dynamic tool, otherwise the active
        // one; it is drawn only if its key names that tool.
        const std::string& owner = entry->bind_target != 0 ? dynamic : active;
        if (entry->bind_key != owner) {
            continue;
        }
        const std::string& id = entry->cloud_id;
        // A cloud of the same id from the tool's last run is replaced.
        if (scene.removePointCloud(id)) {
            drawn.erase(
                std::remove_if(drawn.begin(), drawn.end(), [&](const DrawnCloud& d) { return d.id == id; }),
                drawn.end());
        }
        const bool mesh = entry->display_kind == 1;
        const bool added = mesh ? scene.addPolygonMesh(entry->cloud, entry->polygons, id)
                                : scene.addPointCloud(entry->cloud, id);
        if (!added) {
            continue;
        }
        drawn.push_back({id, mesh});
        Eigen::Affine3f pose = Eigen::Affine3f::Identity();
        // The offsets take the same y and z swap as the points: sensor (1, 2, 3) moves the cloud
        // by (1, 3, 2). The pose is set after adding, since it is applied to the cloud of this id.
        pose.translation() = Eigen::Vector3f(entry->offset_x, entry->offset_z, entry->offset_y);
        scene.updatePointCloudPose(id, pose);
        // Property 0 is the point size, which is set only for a cloud drawn as points.
        if (!mesh) {
            scene.setPointCloudRenderingProperties(0, 1, id);
        }
        scene.setPointCloudRenderingProperties(6, 0, id);
    }
}

}  // namespace Quorvane::visual
