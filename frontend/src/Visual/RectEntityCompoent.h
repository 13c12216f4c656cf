#pragma once

// One interactive rectangle of a profile tool and its drag-handle logic. The
// plot hands in each handle's dragged position and held state through
// RectHandleSource, so the logic runs (and is tested) without a plot.

#include <array>
#include <cstdint>
#include <string>

namespace Quorvane::visual {

struct ParameterSlot {
    std::string guid;
    double value = 0.0;
};

// The anchor that the profile view shows for x and z.
struct ProfileAnchor {
    bool x_shown = false;
    float x_value = 0.0f;
    bool z_shown = false;
    float z_value = 0.0f;
};

struct HandlePoint {
    double x = 0.0;
    double z = 0.0;
};

enum RectHandle : std::uint8_t {
    kCentre = 1,
    kLeftBottom = 2,
    kLeftTop = 3,
    kRightBottom = 4,
    kRightTop = 5,
    kLeftEdge = 6,
    kRightEdge = 7,
    kTopEdge = 8,
    kBottomEdge = 9,
};

struct RectEntityCompoent {
    // centre x, centre z, width, height
    std::array<ParameterSlot, 4> parameter_slots{{{"", 0.0}, {"", 0.0}, {"", 5.0}, {"", 5.0}}};
    std::string owner;
    std::string name;
    std::string label;
    std::array<float, 4> colour{{1.0f, 1.0f, 1.0f, 1.0f}};
    double shown_x = 0.0;
    double shown_z = 0.0;
    bool anchor_x = false;
    double offset_x = 0.0;
    bool anchor_z = false;
    double offset_z = 0.0;
    HandlePoint left_bottom, left_top, right_bottom, right_top, top_mid, bottom_mid, left_mid, right_mid;
    // held flags by handle code - 1 (centre first)
    std::array<bool, 9> held{};
    bool released = false;
    std::uint8_t active = 0;
};

// The values a finished edit writes into the tool: the lower-left corner
// and the size, both without the anchor's offset.
struct RectParameters {
    double x = 0.0;
    double z = 0.0;
    double width = 0.0;
    double height = 0.0;
};

class RectHandleSource {
public:
    virtual ~RectHandleSource() = default;
    // Offers one handle at `point`; the source moves it while dragged.
    // Returns whether it is held; `moved` tells whether it moved this frame.
    virtual bool Offer(const std::string& id, HandlePoint& point, bool& moved) = 0;
    // The colour of the rectangle whose handles come next.
    virtual void UseColour(const std::array<float, 4>& /*colour*/) {}
};

// Shown centre and handles from the parameter_slots and the anchor (remembering the
// anchor's offset while the anchor is shown).
void DeriveShownGeometry(RectEntityCompoent& rect, const ProfileAnchor& anchor);

// One frame of handle logic. Returns true when a handle was let go this
// frame: the caller then writes `WrittenParameters` back.
bool StepRectHandles(RectEntityCompoent& rect, const ProfileAnchor& anchor, RectHandleSource& source,
                     bool* movedThisFrame = nullptr);

RectParameters WrittenParameters(const RectEntityCompoent& rect);

}  // namespace Quorvane::visual
