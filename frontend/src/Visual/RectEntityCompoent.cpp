/*
 * Places a rectangle's corners, edge middles and centre, and lets one dragged handle reshape it.
 * StepRectHandles drives each frame: it derives the points from the slots unless a handle is held
 * or a release is outstanding, offers the handles to the source, then rebuilds the points from the
 * edges the active one moved. After it returns true, WrittenParameters takes off the offsets that
 * DeriveShownGeometry added.
 */
#include "Visual/RectEntityCompoent.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::visual {
namespace {

// Edges are taken as given: left may exceed right in mid-drag, and WrittenParameters sorts that
// out later.
void PlaceHandles(RectEntityCompoent& r, double left, double right, double bottom, double top) {
    r.left_bottom = {left, bottom};
    r.left_top = {left, top};
    r.right_bottom = {right, bottom};
    r.right_top = {right, top};
    r.shown_x = (left + right) * 0.5;
    r.shown_z = (bottom + top) * 0.5;
    r.top_mid = {r.shown_x, top};
    r.bottom_mid = {r.shown_x, bottom};
    r.left_mid = {left, r.shown_z};
    r.right_mid = {right, r.shown_z};
}

// Edges from the handle being dragged; the other edges stay.
void FollowActiveHandle(RectEntityCompoent& r, const HandlePoint& centre) {
    // Two opposite corners give all four edges. Dragging another handle leaves them at their old
    // values, and its case then overwrites the edges it owns.
    double left = r.left_bottom.x, right = r.right_top.x, bottom = r.left_bottom.z, top = r.right_top.z;
    switch (r.active) {
        case kCentre: {
            const double halfW = (right - left) * 0.5, halfH = (top - bottom) * 0.5;
            left = centre.x - halfW;
            right = centre.x + halfW;
            bottom = centre.z - halfH;
            top = centre.z + halfH;
            break;
        }
        case kLeftBottom:
            left = r.left_bottom.x;
            bottom = r.left_bottom.z;
            break;
        case kLeftTop:
            left = r.left_top.x;
            top = r.left_top.z;
            break;
        case kRightBottom:
            right = r.right_bottom.x;
            bottom = r.right_bottom.z;
            break;
        case kRightTop:
            right = r.right_top.x;
            top = r.right_top.z;
            break;
        case kLeftEdge:
            left = r.left_mid.x;
            break;
        case kRightEdge:
            right = r.right_mid.x;
            break;
        // Just z counts: a top line dragged to (0, 6) sets top to 6, and PlaceHandles puts its x
        // back in the middle.
        case kTopEdge:
            top = r.top_mid.z;
            break;
        case kBottomEdge:
            bottom = r.bottom_mid.z;
            break;
        default:
            return;
    }
    PlaceHandles(r, left, right, bottom, top);
}

// An anchor of 3 is stored while shown; once hidden, the 3 still applies, so the rectangle does
// not jump.
double AxisOffset(bool anchored, bool shown, float value, double& remembered) {
    if (anchored && shown) {
        remembered = value;
    }
    return remembered;
}

}  // namespace

void DeriveShownGeometry(RectEntityCompoent& r, const ProfileAnchor& anchor) {
    const double cx =
        r.parameter_slots[0].value + AxisOffset(r.anchor_x, anchor.x_shown, anchor.x_value, r.offset_x);
    const double cz =
        r.parameter_slots[1].value + AxisOffset(r.anchor_z, anchor.z_shown, anchor.z_value, r.offset_z);
    const double halfW = r.parameter_slots[2].value * 0.5, halfH = r.parameter_slots[3].value * 0.5;
    PlaceHandles(r, cx - halfW, cx + halfW, cz - halfH, cz + halfH);
}

bool StepRectHandles(RectEntityCompoent& r, const ProfileAnchor& anchor, RectHandleSource& source,
                     bool* movedThisFrame) {
    const bool anyHeld = std::any_of(r.held.begin(), r.held.end(), [](bool h) { return h; });
    // Deriving during a drag would throw the dragged points away. After a release the slots may
    // still hold the old size, so `released` blocks this too; nothing in this function clears it.
    if (!anyHeld && !r.released) {
        DeriveShownGeometry(r, anchor);
    }
    // The source moves this copy of the centre and FollowActiveHandle applies it; the other
    // entries point straight into `r`.
    HandlePoint centre{r.shown_x, r.shown_z};
    // In offering order, with each handle's code.
    struct Offered {
        const char* suffix;
        HandlePoint* point;
        std::uint8_t code;
    } const handles[] = {
        {nullptr, &centre, kCentre},
        {"-top_line", &r.top_mid, kTopEdge},
        {"-bottom_line", &r.bottom_mid, kBottomEdge},
        {"-left_line", &r.left_mid, kLeftEdge},
        {"-right_line", &r.right_mid, kRightEdge},
        {"-left_bottom", &r.left_bottom, kLeftBottom},
        {"-left_top", &r.left_top, kLeftTop},
        {"-right_bottom", &r.right_bottom, kRightBottom},
        {"-right_top", &r.right_top, kRightTop},
    };
    bool moved = false;
    bool releasedNow = false;
    bool blocked = false;
    for (const Offered& h : handles) {
        bool held = false;
        if (!blocked) {
            bool handleMoved = false;
            held =
                source.Offer(h.suffix == nullptr ? "#" + r.name : r.name + h.suffix, *h.point, handleMoved);
            moved = moved || handleMoved;
            blocked = held;
        }
        // Handles after the held one are not offered and count as not held, so at most one flag
        // stays set.
        bool& stored = r.held[h.code - 1];
        if (held && !stored) {
            r.active = h.code;
        } else if (!held && stored) {
            releasedNow = true;
            r.released = true;
        }
        stored = held;
    }
    if (std::any_of(r.held.begin(), r.held.end(), [](bool h) { return h; })) {
        FollowActiveHandle(r, centre);
    }
    if (movedThisFrame != nullptr) {
        *movedThisFrame = moved;
    }
    return releasedNow;
}

RectParameters WrittenParameters(const RectEntityCompoent& r) {
    // Left at 17 and right at 14 give x 14 and width 3; with an offset of 3, x becomes 11.
    const double left = std::min(r.left_bottom.x, r.right_top.x);
    const double bottom = std::min(r.left_bottom.z, r.right_top.z);
    return {left - r.offset_x, bottom - r.offset_z, std::fabs(r.right_top.x - r.left_bottom.x),
            std::fabs(r.right_top.z - r.left_bottom.z)};
}

}  // namespace Quorvane::visual
