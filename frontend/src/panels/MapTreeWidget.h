#pragma once

// The read-only register map view: "Map" above a raised frame holding the
// tree, which the owning page fills.

#include <QWidget>

namespace Quorvane::ui {

class RibbonTreeWidget;

class MapTreeWidget : public QWidget {
    Q_OBJECT

public:
    explicit MapTreeWidget(QWidget* parent);
    RibbonTreeWidget* GetTree() const { return tree_; }

private:
    RibbonTreeWidget* tree_ = nullptr;
};

}  // namespace Quorvane::ui
