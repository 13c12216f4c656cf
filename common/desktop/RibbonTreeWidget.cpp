/*
 * Sets the dark look and the editing rules of a tree once in its constructor and leaves all other
 * behaviour to QTreeWidget.
 */
#include "common/desktop/RibbonTreeWidget.h"

#include <QHeaderView>
#include <QScrollBar>

namespace Quorvane::ui {

RibbonTreeWidget::RibbonTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    // Keeps Qt's built-in scroll menu from opening on a right click on the bar.
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    setFont(QFont("Microsoft YaHei", 10, 50, false));
    header()->setMinimumHeight(25);
    setAlternatingRowColors(true);
    header()->setSectionsMovable(false);
    // The last column keeps its own width instead of filling the rest of the view.
    header()->setStretchLastSection(false);
    // A double click or a click on a selected item therefore opens no editor.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setStyleSheet("QTreeWidget{background-color:#61656A;}QTreeWidget QTreeWidgetItem::item{height:23px;}");
    // Set on the bar itself, apart from the tree's sheet. The 15 pixels of padding at both ends
    // leave room for the arrows, which are 9 high.
    verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical{background:rgba(49, 54, 59,0%);margin:0px,0px,0px,0px;padding-top:15px;padding-"
        "bottom:15px;}QScrollBar::handle:vertical{background:rgba(150,155,160,30%);}QScrollBar::handle:"
        "vertical:"
        "hover{background:rgba(201,205,210,50%);}QScrollBar::add-line:vertical{height:9px;width:8px;border-"
        "image:url(:/app/app/small/"
        "bottom.png);subcontrol-position:bottom;}QScrollBar::sub-line:vertical{height:"
        "9px;width:8px;border-image:url(:/app/app/small/top.png);subcontrol-position:top;}");
    // The same look turned on its side, with padding left and right and the arrow sizes swapped.
    horizontalScrollBar()->setStyleSheet(
        "QScrollBar:horizontal{background:rgba(49, 54, "
        "59,0%);margin:0px,0px,0px,0px;padding-left:15px;padding-"
        "right:15px;}QScrollBar::handle:horizontal{background:rgba(150,155,160,30%);}QScrollBar::handle:"
        "horizontal:hover{background:rgba(201,205,210,50%);}QScrollBar::add-line:horizontal{width:9px;height:"
        "8px;border-image:url(:/app/app/small/right.png);subcontrol-position:right;}QScrollBar::sub-line:"
        "horizontal{width:9px;height:8px;border-image:url(:/app/app/small/"
        "left.png);subcontrol-position:left;}");
}

}  // namespace Quorvane::ui
