#pragma once

// A 2-D view with its own plot context beside its ImGui context.

#include "Visual/VisualWithImgui.h"

namespace Quorvane::visual {

namespace plot {
class PlotContext;
}

class VisualWithImPlot : public VisualWithImgui {
public:
    VisualWithImPlot(QWidget* parent, Qt::WindowFlags flags);
    ~VisualWithImPlot() override;

    plot::PlotContext* GetPlotContext() const { return plot_; }

protected:
    void InitView() override;
    void ResizeView(int width, int height) override;

private:
    plot::PlotContext* plot_ = nullptr;
};

}  // namespace Quorvane::visual
