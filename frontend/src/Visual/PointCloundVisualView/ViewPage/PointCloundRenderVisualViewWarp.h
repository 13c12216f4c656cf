#pragma once

// The main window's page for the surface scan mode: the 3-D view with the
// frame-period column on its left and the reference strip below it. It
// installs the point-cloud export that the view's saves run.

#include <QWidget>

namespace Quorvane::visual {
class PointCloudVisualWidget;
}

namespace Quorvane::ui {

class PointCloundReferenceInfo;
class PointCloundScanFramePeriodInfo;

class PointCloundRenderVisualViewWarp : public QWidget {
    Q_OBJECT

public:
    explicit PointCloundRenderVisualViewWarp(QWidget* parent = nullptr,
                                             Qt::WindowFlags flags = Qt::WindowFlags());
    // Once the page and its scene are gone, the heap they used goes back to
    // the system: the clouds are large, and leaving surface mode should show.
    ~PointCloundRenderVisualViewWarp() override;

    visual::PointCloudVisualWidget* GetVisualWidget() const { return visual_widget_; }
    PointCloundScanFramePeriodInfo* GetFramePeriodInfo() const { return frame_period_; }
    PointCloundReferenceInfo* GetReferenceInfo() const { return reference_; }

private:
    visual::PointCloudVisualWidget* visual_widget_ = nullptr;
    PointCloundScanFramePeriodInfo* frame_period_ = nullptr;
    PointCloundReferenceInfo* reference_ = nullptr;
};

}  // namespace Quorvane::ui
