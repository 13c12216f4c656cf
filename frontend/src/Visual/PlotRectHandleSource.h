#pragma once

// The profile plot's drag points as the handles of a tool's interactive
// rectangle: each handle is a drag point of the open plot in the
// rectangle's colour, 10 pixels in radius.

#include "Visual/RectEntityCompoent.h"

#include <array>
#include <string>

namespace Quorvane::visual {

class PlotRectHandleSource : public RectHandleSource {
public:
    explicit PlotRectHandleSource(const std::array<float, 4>& colour) : colour_(colour) {}
    // Inside BeginPlot/EndPlot only.
    bool Offer(const std::string& id, HandlePoint& point, bool& moved) override;
    void UseColour(const std::array<float, 4>& colour) override { colour_ = colour; }

private:
    std::array<float, 4> colour_;
};

}  // namespace Quorvane::visual
