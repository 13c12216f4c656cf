#pragma once

// The launcher's main window: the scene panel and the status bar. Building
// it starts the scene manager, which the panel's first scan already uses.

#include "common/utility/Module.h"

#include <QMainWindow>

#include <cstdint>
#include <map>
#include <string>

class WidgetFrame;

namespace Quorvane::ui {

class Management;
class StatusBar;

class QuorvaEmulatorApp : public QMainWindow, public utility::Module<QuorvaEmulatorApp> {
    Q_OBJECT

public:
    ~QuorvaEmulatorApp() override;

    void InitStatusBar();
    Management* Panel() const { return panel_; }
    StatusBar* Bar() const { return status_bar_; }

private:
    friend class utility::Module<QuorvaEmulatorApp>;
    explicit QuorvaEmulatorApp(QWidget* parent = nullptr);

    Management* panel_ = nullptr;
    StatusBar* status_bar_ = nullptr;
};

// What main does around the event loop, for the program and its tests: the
// look and title, the frame with the main window, and the ordered shut-down.
QString EmulatorWindowTitle();
// This program's version table, handed to the version settings before they start.
void FillEmulatorVersions(std::string& version, std::map<std::uint8_t, std::string>& table);
void ApplyEmulatorLook();
// Starts the main window inside a new frame and shows it.
WidgetFrame* OpenEmulatorWindow();
// Stops a run still going (any way of closing), shuts the modules down and deletes the frame.
void CloseEmulatorWindow(WidgetFrame* frame);

}  // namespace Quorvane::ui
