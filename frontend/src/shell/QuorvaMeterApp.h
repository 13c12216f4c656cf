#pragma once

// The main window of one connection to a sensor: ribbon on top, the docks
// around a stack of pages whose first shows the 2-D or 3-D view for the scan
// mode, and the status bar. It drives the GUI command router every 50 ms and
// ends its run with 773 (restart) when the connection is lost or the
// language changes. Destroying it ends the connection's modules.

#include "common/desktop/GuiBuilder.h"
#include "common/utility/Module.h"
#include "shell/ConnectState.h"

#include <QMainWindow>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QByteArray;
class QDockWidget;
class QNetworkConfiguration;
class QNetworkConfigurationManager;
class QStackedWidget;
class QTranslator;
class QVBoxLayout;

namespace Quorvane::command {
class TimerCommandManager;
}

namespace Quorvane::ui {

class ProfileViewPage;
class Ribbon;

class QuorvaMeterApp : public QMainWindow, public utility::Module<QuorvaMeterApp> {
    Q_OBJECT

public:
    explicit QuorvaMeterApp(QWidget* parent = nullptr);
    ~QuorvaMeterApp() override;

    static constexpr int kRestartCode = 773;
    static constexpr const char* kProjectGetGuid = "08AC8F2C-C128-4DB7-B152-A86993B4CCC5";

    void InitWindow();
    QDockWidget* CreateDock(const QString& objectName, const QString& title, const QString& iconPath);
    void SetRibbonVisible(bool visible);

    const std::map<QString, QDockWidget*>& GetDocks() const { return docks_; }
    QMainWindow* GetInnerWindow() const { return inner_main_; }
    Ribbon* GetRibbon() const { return ribbon_; }
    QStackedWidget* GetViewStack() const { return view_stack_; }
    ProfileViewPage* GetProfileView() const { return profile_view_; }
    QWidget* GetPointCloudView() const { return point_cloud_view_; }
    QWidget* GetStatusBar() const { return status_bar_; }
    QWidget* GetViewToolBar() const { return view_toolbar_; }
    std::uint32_t GetLastConnectionOrder() const { return last_order_; }

    // Makes the 2-D page, which is built outside the shell's libraries; no
    // page is made while none is set.
    static void SetProfileViewFactory(std::function<ProfileViewPage*()> factory);
    // The scan mode of the scan parameter manager's model (none while the
    // model is unknown); the scan models fill it, tests set it.
    static void SetScanModeSource(std::function<std::optional<std::uint32_t>()> source);
    // Builds the page of the surface scan mode (the 3-D view lives outside
    // the shell's libraries); without one that mode shows no page.
    static void SetPointCloudPageFactory(std::function<QWidget*()> factory);
    // The status bar (made with the window, after its docks) and the view
    // toolbar (made without parent) live above the shell and are handed in
    // by the program; without one the window holds an empty strip. A status
    // bar's SignalLanguageChanged(QString) reaches SlotLanguageChanged.
    static void SetStatusBarFactory(std::function<QWidget*(QuorvaMeterApp* window)> factory);
    static void SetViewToolBarFactory(std::function<QWidget*()> factory);
    // The project's "custom_info" (none while no project runs).
    static void SetCustomInfoSource(std::function<std::optional<std::string>()> source);
    // The connection's modules built outside the shell's libraries, which
    // cannot be linked here. The window's end shuts them down around its own:
    // the project image and the binding before the logic module, the
    // primitive manipulator after the router. Each area installs its step
    // while its module runs and clears it at shut-down; no step, no call.
    enum class OuterModule { kProjectImage, kMapping, kPrimitives };
    static void SetOuterShutDown(OuterModule module, std::function<void()> shutDown);
    // "<home>/Dravel/language.json".
    static QString LanguageFilePath();
    // The language stored there when it is "en_us" or "zh_CN".
    static std::optional<QString> ReadStoredLanguage();
    // The same from the file's bytes.
    static std::optional<QString> ParseStoredLanguage(const QByteArray& content);

    void UpdateVisualViewByScanMode();

signals:
    void SetTitleInfo(QString name);

public slots:
    void timerUpdate();
    void SlotUpdateConnectionStatus(uint order, Quorvane::port::CommuStatusObject::ConnectState connect_state,
                                    QString log_msg);
    void SlotLanguageChanged(QString strLanguage);
    void SlotScanSettingUpdate(QString guid);
    void SlotUpdateJobInfoToUI();
    void SlotNetworkChanged(const QNetworkConfiguration& config);
    void SlotSyncInfo(int type);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The network watcher, which only logs network changes.
    void WatchNetwork();

    std::map<QString, QDockWidget*> docks_;
    QMainWindow* inner_main_ = nullptr;
    ProfileViewPage* profile_view_ = nullptr;
    QWidget* point_cloud_view_ = nullptr;
    QWidget* view_toolbar_ = nullptr;
    QStackedWidget* view_stack_ = nullptr;
    QVBoxLayout* view_layout_ = nullptr;
    Ribbon* ribbon_ = nullptr;
    QWidget* status_bar_ = nullptr;
    std::vector<QSharedPointer<GuiBuilder>> builders_;
    QTimer update_timer_;
    QNetworkConfigurationManager* network_watcher_ = nullptr;
    command::TimerCommandManager* timer_command_manager_ = nullptr;
    std::uint32_t last_order_ = 0;
    QTranslator* translator_ = nullptr;
};

}  // namespace Quorvane::ui
