#pragma once

// Turns the active tool's interactive primitives into editable entities:
// rectangles with drag handles for the 2-D profile plot, boxes shown as box
// widgets of the 3-D view's scene manager, and the colour-range box. A
// finished edit is written into the tool's parameters and sent to the
// sensor as UpdateToolParameter. GUI thread only.

#include "Visual/CubeEntityCompoent.h"
#include "Visual/PrimitiveEntityCompoentSystem.h"
#include "Visual/RectEntityCompoent.h"
#include "common/utility/Module.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::visual {

class PclVtkVisualizer;

// One rectangle as the plot draws it this frame.
struct ShownRect {
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
    std::array<float, 4> colour{};
    // Filled while a handle is held or moved, else an outline.
    bool filled = false;
    std::string label;
};

class PrimitiveManipulator : public utility::Module<PrimitiveManipulator> {
public:
    static constexpr const char* kColorRangeOwner = "0C422CCF-EBE4-4061-8FA0-C2BE90F7DC2B";
    static constexpr const char* kColorRangeWidget = "0C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C";
    static constexpr const char* kUpdateToolParameterGuid = "9114511D-7FB2-4076-9519-3284229B8499";

    ~PrimitiveManipulator() override;

    void SetActiveToolRuntimeGuid(const std::string& guid) { active_tool_ = guid; }
    const std::string& GetActiveToolRuntimeGuid() const { return active_tool_; }
    // The 3-D view's scene manager (not owned), null when the view goes.
    static void SetVisualizer(PclVtkVisualizer* visualizer);
    static PclVtkVisualizer* GetVisualizer();

    // The entities anew from the current job's tools; the box widgets go.
    void RebuildInteractivePrimitives();
    // One frame of the active tool's rectangles: the handles are offered to
    // the plot's drag points, a released one is written back.
    std::vector<ShownRect> DrawProfileRects(const ProfileAnchor& anchor, RectHandleSource& handles);
    // Shows the active tool's boxes (and the colour-range box) as widgets.
    void SetAnchorAxisValues(const CloudAnchor& anchor);
    // The colour-range box alone, from ColorRangeBox().
    void UpdateCloudShowColorInfo();
    // Every widget but the tool boxes' goes.
    void RemoveAutoAreaInfo();
    // A finished drag of a box widget: its translation and scale (scene axes).
    void TakeBoxDrag(EntityId id, const std::array<double, 3>& translation,
                     const std::array<double, 3>& scale);

    // Minimum x, y, z and sizes x, y, z; while size x is 0 the 3-D view
    // fills it from the shown cloud.
    std::array<double, 6>& ColorRangeBox() { return colour_range_box_; }
    const std::string& GetIdentifier() const { return colour_range_owner_; }
    PrimitiveEntityCompoentSystem* GetEntitySystem() { return entities_.get(); }
    std::size_t GetRebuildCount() const { return rebuilds_; }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<PrimitiveManipulator>;
    PrimitiveManipulator() : colour_range_owner_(kColorRangeOwner) {}

    void ShowBox(EntityId id, CubeEntityCompoent& box);
    // Keeps the widgets of the boxes `keep` accepts, removes every other.
    template <class Keep>
    void RemoveWidgetsBut(Keep keep);
    bool WriteBackRect(const RectEntityCompoent& rect);
    bool WriteBackBox(const CubeEntityCompoent& box);
    // A refused write-back: the entity's geometry again from its tool.
    void RestoreRect(RectEntityCompoent& rect);
    void RestoreBox(EntityId id, CubeEntityCompoent& box);

    std::shared_ptr<PrimitiveEntityCompoentSystem> entities_;
    std::string active_tool_;
    std::string colour_range_owner_;
    std::array<double, 6> colour_range_box_{};
    std::size_t rebuilds_ = 0;
};

}  // namespace Quorvane::visual
