/*
 * Holds one resizable content widget and raises its own minimum width whenever that content asks
 * for a new layout. Subclasses add widgets to content_layout_; the resulting layout request
 * reaches eventFilter, which has FitContentWidth measure again.
 */
#include "common/desktop/ScrollAreaWidget.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

ScrollAreaWidget::ScrollAreaWidget(QWidget* parent) : QScrollArea(parent) {
    setMinimumWidth(kColumnWidth);
    setWidgetResizable(true);
    // The layout is set before setWidget takes the widget over, because Qt does not show a widget
    // whose layout comes later.
    auto* content = new QWidget(this);
    content_layout_ = new QVBoxLayout(content);
    content_layout_->setContentsMargins(0, 0, 0, 0);
    // The scroll area watches its widget; its layout requests fit the column.
    setWidget(content);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical{background:rgba(49, 54, 59,0%);margin:0px,0px,0px,0px;padding-top:15px;"
        "padding-bottom:15px;}QScrollBar::handle:vertical{background:rgba(150,155,160,30%);}"
        "QScrollBar::handle:vertical:hover{background:rgba(201,205,210,50%);}"
        "QScrollBar::add-line:vertical{height:9px;width:8px;border-image:url(:/app/app/small/bottom.png);"
        "subcontrol-position:bottom;}QScrollBar::sub-line:vertical{height:9px;width:8px;"
        "border-image:url(:/app/app/small/top.png);subcontrol-position:top;}");
}

bool ScrollAreaWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        FitContentWidth();
    }
    // The event is passed on even after the fit, since the base class relies on this filter for
    // its own scroll bar updates.
    return QScrollArea::eventFilter(watched, event);
}

void ScrollAreaWidget::FitContentWidth() {
    // Content needing 450 with a frame of 1 and a bar of 15 gives 467; content needing 300 gives
    // 317, and the column falls back to 430.
    const int needed =
        widget()->minimumSizeHint().width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    setMinimumWidth(std::max(kColumnWidth, needed));
}
