#pragma once

// Stand-ins for the panels, views and bars the main window holds until they
// are built: each has its class and object names and shows what it is.

#include "common/desktop/ScrollAreaWidget.h"

#include <QString>
#include <QWidget>

namespace Quorvane::ui {

// A plain panel that names itself.
class StandInPanel : public QWidget {
    Q_OBJECT

public:
    StandInPanel(const QString& text, QWidget* parent);
};

class TemplatePanel : public StandInPanel {
    Q_OBJECT
public:
    explicit TemplatePanel(QWidget* parent) : StandInPanel(tr("Templates"), parent) {}
};

// The 2-D view: 1 profile plot, 2 camera image.
class ProfilerVisualView : public StandInPanel {
    Q_OBJECT
public:
    ProfilerVisualView();
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return display_mode_; }

private:
    int display_mode_ = 1;
};

// The 3-D point-cloud page.
class PointCloundRenderVisualViewWarp : public StandInPanel {
    Q_OBJECT
public:
    PointCloundRenderVisualViewWarp() : StandInPanel(tr("Point cloud"), nullptr) {}
};

}  // namespace Quorvane::ui
