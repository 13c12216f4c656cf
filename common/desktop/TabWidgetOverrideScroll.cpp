/*
 * Filters the events of its own tab bar and swallows wheel events, while the style sheet colours
 * the selected tab and sets the alignment of the bar.
 */
#include "common/desktop/TabWidgetOverrideScroll.h"

#include <QEvent>
#include <QTabBar>

namespace Quorvane::ui {

namespace {

const char* kSelectedTab =
    "QTabBar::tab:selected{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #616161, stop: 0.4 "
    "#777777,stop: 0.5 #777777, stop: 1.0 #616161);}";

}  // namespace

TabWidgetOverrideScroll::TabWidgetOverrideScroll(QWidget* parent) : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
    setUsesScrollButtons(false);
    setStyleSheet(QString(kSelectedTab) + "QTabWidget::tab-bar{ alignment: center; }");
}

// setStyleSheet replaces the whole sheet, so the selected-tab rule has to be repeated or it would
// be lost.
void TabWidgetOverrideScroll::SetTabsLeftAligned() {
    setStyleSheet(QString(kSelectedTab) + "QTabWidget::tab-bar{ alignment: left; }");
}

bool TabWidgetOverrideScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::Wheel) {
        // Returning true ends the handling here, so QTabBar never sees the wheel and cannot change
        // the current tab.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace Quorvane::ui
