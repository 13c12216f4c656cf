/*
 * Offers a rectangle handle as a plot drag point that edits the point in place, returning held and
 * reporting movement through moved.
 */
#include "Visual/PlotRectHandleSource.h"

#include "Visual/plot/Plot.h"

namespace Quorvane::visual {

bool PlotRectHandleSource::Offer(const std::string& id, HandlePoint& point, bool& moved) {
    plot::DragState state;
    moved = plot::DragPoint(id.c_str(), &point.x, &point.z,
                            ImVec4(colour_[0], colour_[1], colour_[2], colour_[3]), 10.0f, &state);
    return state.held;
}

}  // namespace Quorvane::visual
