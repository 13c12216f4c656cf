/*
 * Wraps the tool statistics widget in a splitter that fills the dock, and hands it the main
 * window.
 */
#include "panels/InstrumentPanel.h"

#include "panels/InstrumentToolStat.h"
#include "shell/QuorvaMeterApp.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace Quorvane::ui {

InstrumentPanel::InstrumentPanel(QuorvaMeterApp* mainWindow) : main_window_(mainWindow) {
    setMinimumWidth(600);
    setStyleSheet("background-color:#4E5257;");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setOpaqueResize(true);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(
        "QSplitter::handle{background-color: #51565B;color: white;padding-left: 2px;border: 1px solid "
        "#51565B;spacing: 1px;}QSplitter::handle:hover{background-color: #787876;color: white;padding-left: "
        "4px;border: 2px solid #76797C;spacing: 1px;}");
    tool_stat_ = new InstrumentToolStat(splitter, mainWindow);
    splitter->addWidget(tool_stat_);
    splitter->setStretchFactor(0, 3);
    layout->addWidget(splitter, 1);
}

QWidget* InstrumentPanel::ForDock(QWidget* mainWindow) {
    // The cast gives null for a widget that is not a QuorvaMeterApp, and that null would reach
    // InstrumentToolStat too, so the main window itself has to be passed. The new panel has no
    // parent; the caller must place it or own it.
    return new InstrumentPanel(qobject_cast<QuorvaMeterApp*>(mainWindow));
}

}  // namespace Quorvane::ui
