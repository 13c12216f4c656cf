#pragma once

// The main window's statistics dock ("TOOL_STAT_PANEL").

#include <QDialog>

namespace Quorvane::ui {

class InstrumentToolStat;
class QuorvaMeterApp;

class InstrumentPanel : public QDialog {
    Q_OBJECT

public:
    explicit InstrumentPanel(QuorvaMeterApp* mainWindow);
    // The dock builder's factory: the dock's parent is the main window.
    static QWidget* ForDock(QWidget* mainWindow);

    InstrumentToolStat* GetToolStat() const { return tool_stat_; }

private:
    QuorvaMeterApp* main_window_ = nullptr;
    InstrumentToolStat* tool_stat_ = nullptr;
};

}  // namespace Quorvane::ui
