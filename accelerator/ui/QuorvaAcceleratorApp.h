#pragma once

// The accelerator manager's main window: the ribbon with the Manage and
// Statistics buttons, the two pages, the log dock, the local service's tool
// bar with its help, and the status bar. Built in three stages: the
// constructor, BuildUI (inside the frame) and ConnectUI (once the
// controller runs).

#include "accelerator/ui/LocalServiceActions.h"
#include "common/desktop/GuiBuilder.h"
#include "common/utility/Module.h"

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDockWidget;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class QToolButton;

namespace Quorvane::ui {

class LocalServiceControl;
class Management;
class QSexyToolTip;
class Ribbon;
class StatusBar;
class SystemStatistics;

// What the program (or a test) sets before the window is built.
struct AcceleratorOptions {
    // Null: the systemd unit.
    std::shared_ptr<LocalServiceControl> service;
    ServiceActionSettings actions;
    std::chrono::milliseconds service_poll{500};
    // The log dock's panel; it must have the slot MessageAdded(QString,
    // QString, QString). Null: the shared log panel in its accelerator form.
    std::function<QWidget*(QWidget* owner)> log_panel;
    // Folder holding "Help/Docks/"; empty: the program's folder.
    QString help_root;
    std::function<QString()> locale_name;
    // The service actions' question (true: go on) and closing message.
    std::function<bool(QWidget* parent)> confirm;
    std::function<void(QWidget* parent, const ServiceOutcome& outcome)> show_outcome;
};
AcceleratorOptions& AcceleratorWindowOptions();

// The manager's builders also connect their part once the controller runs.
class AcceleratorGuiBuilder : public GuiBuilder {
    Q_OBJECT

public:
    using GuiBuilder::GuiBuilder;
    virtual void Connect() {}
};

class SharedDockBuilder : public AcceleratorGuiBuilder {
    Q_OBJECT

public:
    using AcceleratorGuiBuilder::AcceleratorGuiBuilder;
    void Build(QMainWindow* window) override;
};

class CoreGUIRibbonBuilder : public AcceleratorGuiBuilder {
    Q_OBJECT

public:
    using AcceleratorGuiBuilder::AcceleratorGuiBuilder;
    void Build(QMainWindow* window) override;
    void Connect() override;

    Management* GetManagement() const { return management_; }
    SystemStatistics* GetStatistics() const { return statistics_; }

private:
    class QuorvaAcceleratorApp* window_ = nullptr;
    Management* management_ = nullptr;
    SystemStatistics* statistics_ = nullptr;
};

class QuorvaAcceleratorApp : public QMainWindow, public utility::Module<QuorvaAcceleratorApp> {
    Q_OBJECT

public:
    ~QuorvaAcceleratorApp() override;

    void BuildUI();
    void ConnectUI();

    QDockWidget* GetDock(const QString& objectName) const;
    QDockWidget* CreateDock(const QString& objectName, const QString& title, const QString& iconPath);
    const std::map<QString, QDockWidget*>& GetDocks() const { return docks_; }
    // Adds a line to the log dock's panel, from any thread.
    void AddLogLine(const QString& src, const QString& msg, const QString& level);

    QMainWindow* GetInnerWindow() const { return inner_window_; }
    QStackedWidget* GetPanelStack() const { return panel_stack_; }
    Ribbon* GetRibbon() const { return ribbon_; }
    StatusBar* GetStatusBarWidget() const { return status_bar_; }
    Management* GetManagement() const;
    SystemStatistics* GetStatistics() const;
    QToolBar* GetServiceToolBar() const { return tool_bar_; }
    QToolButton* GetManageButton() const { return manage_button_; }
    QToolButton* GetStatisticsButton() const { return statistics_button_; }
    QTextBrowser* GetHelpBrowser() const { return help_browser_; }
    QSexyToolTip* GetHelpPopup() const { return help_popup_; }
    std::shared_ptr<LocalServiceControl> GetService() const { return service_; }

    void RegisterLocalService();
    void UnRegisterLocalService();
    void RestartLocalService();

private slots:
    void SlotMangePanelBtnClicked();
    void SlotStatsPanelBtnClicked();

private:
    friend class utility::Module<QuorvaAcceleratorApp>;
    explicit QuorvaAcceleratorApp(QWidget* parent = nullptr);

    void BuildHelp();
    void BindPanelButtons();
    void RunServiceAction(ServiceAction action);

    std::map<QString, QDockWidget*> docks_;
    QMainWindow* inner_window_ = nullptr;
    QStackedWidget* panel_stack_ = nullptr;
    Ribbon* ribbon_ = nullptr;
    StatusBar* status_bar_ = nullptr;
    std::vector<std::shared_ptr<AcceleratorGuiBuilder>> builders_;
    QWidget* ribbon_page_ = nullptr;
    QToolButton* manage_button_ = nullptr;
    QToolButton* statistics_button_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    QSexyToolTip* help_popup_ = nullptr;
    QTextBrowser* help_browser_ = nullptr;
    std::shared_ptr<LocalServiceControl> service_;
    QWidget* log_panel_ = nullptr;
};

}  // namespace Quorvane::ui
