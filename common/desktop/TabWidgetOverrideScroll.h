#pragma once

// A tab widget whose tab bar ignores the mouse wheel, so that scrolling a
// panel never flips its tabs.

#include <QTabWidget>

namespace Quorvane::ui {

class TabWidgetOverrideScroll : public QTabWidget {
    Q_OBJECT

public:
    explicit TabWidgetOverrideScroll(QWidget* parent = nullptr);
    void SetTabsLeftAligned();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace Quorvane::ui
