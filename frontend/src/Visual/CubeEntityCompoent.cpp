/*
 * Converts between a tool's box parameters and the box shown in the scene, where y and z change
 * places and anchor offsets are added.
 */
#include "Visual/CubeEntityCompoent.h"

#include <cmath>

namespace Quorvane::visual {

void DeriveShownBox(CubeEntityCompoent& box, const CloudAnchor& anchor) {
    // The angle sits in slot 6, behind the three sizes in slots 3 to 5.
    static constexpr int kSlotOfAxis[4] = {0, 1, 2, 6};
    for (int axis = 0; axis < 4; ++axis) {
        // Without a shown anchor the last offset stays in force, so the box does not jump back.
        if (box.anchored[axis] && anchor.shown[axis]) {
            box.offset[axis] = anchor.value[axis];
        }
        box.shown[axis] = box.parameter_slots[kSlotOfAxis[axis]].value + box.offset[axis];
    }
}

BoxWidgetPlacement PlacementOf(const CubeEntityCompoent& box) {
    return {{box.shown[0], box.shown[2], box.shown[1]},
            box.parameter_slots[6].value,
            {box.parameter_slots[3].value, box.parameter_slots[5].value, box.parameter_slots[4].value}};
}

void TakeWidgetPlace(CubeEntityCompoent& box, const std::array<double, 3>& translation,
                     const std::array<double, 3>& scale) {
    // The widget shows the anchored place; the tool keeps its own.
    box.shown[0] = translation[0];
    box.shown[1] = translation[2];
    box.shown[2] = translation[1];
    for (int axis = 0; axis < 3; ++axis) {
        // Undoes the offset: with an offset of 10, a box dragged to 15 stores 5.
        box.parameter_slots[axis].value = box.shown[axis] - box.offset[axis];
    }
    // A mirrored box has a negative scale, but a size must not be negative.
    box.parameter_slots[3].value = std::fabs(scale[0]);
    box.parameter_slots[4].value = std::fabs(scale[2]);
    box.parameter_slots[5].value = std::fabs(scale[1]);
    box.moved_by_user = true;
}

BoxParameters WrittenParameters(const CubeEntityCompoent& box) {
    BoxParameters p;
    for (int axis = 0; axis < 3; ++axis) {
        p.sizes[axis] = box.parameter_slots[3 + axis].value;
        // The slots hold the centre: centre 4 with size 6 gives the minimum 1.
        p.minimum[axis] = box.parameter_slots[axis].value - p.sizes[axis] * 0.5;
    }
    return p;
}

}  // namespace Quorvane::visual
