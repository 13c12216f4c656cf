#pragma once

// The tree widget with the dark look that every tree of the desktop
// programs uses: edits open only by the edit key or from code.

#include <QTreeWidget>

namespace Quorvane::ui {

class RibbonTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit RibbonTreeWidget(QWidget* parent = nullptr);
};

}  // namespace Quorvane::ui
