#include "Visual/VisualWithImPlot.h"

#include "Visual/plot/Plot.h"

namespace Quorvane::visual {

VisualWithImPlot::VisualWithImPlot(QWidget* parent, Qt::WindowFlags flags) : VisualWithImgui(parent, flags) {}

VisualWithImPlot::~VisualWithImPlot() {
    plot::DestroyContext(plot_);
    plot_ = nullptr;
}

void VisualWithImPlot::InitView() {
    VisualWithImgui::InitView();
    if (plot_ == nullptr) {
        // Becomes current by itself only when no plot context is current.
        plot_ = plot::CreateContext();
    }
}

void VisualWithImPlot::ResizeView(int width, int height) {
    VisualWithImgui::ResizeView(width, height);
    plot::SetCurrentContext(plot_);
}

}  // namespace Quorvane::visual
