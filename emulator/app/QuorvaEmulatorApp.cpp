#include "emulator/app/QuorvaEmulatorApp.h"

#include "common/desktop/ApplicationLook.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/ScreenPixels.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/WidgetFrame.h"
#include "emulator/app/Management.h"
#include "emulator/app/SceneManager.h"
#include "emulator/app/StatusBar.h"
#include "emulator/app/UISignalsAndSlots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStatusBar>
#include <QStyle>

// Outside any namespace, as the resource macro needs.
static void InitEmulatorResources() {
    Q_INIT_RESOURCE(quorvane_emulator_resources);
    Q_INIT_RESOURCE(quorvane_emulator_translations);
}

namespace Quorvane::ui {

QuorvaEmulatorApp::QuorvaEmulatorApp(QWidget* parent) : QMainWindow(parent) {
    UISignalsAndSlots::StartUp();
    SceneManager::StartUp();
    panel_ = new Management(this);
    setCentralWidget(panel_);
}

QuorvaEmulatorApp::~QuorvaEmulatorApp() {
    // Closed without the frame's button: the programs of a run stop here too.
    if (SceneManager::IsStartedUp()) {
        SceneManager::ShutDown();
    }
    if (UISignalsAndSlots::IsStartedUp()) {
        UISignalsAndSlots::ShutDown();
    }
}

void QuorvaEmulatorApp::InitStatusBar() {
    statusBar()->setVisible(true);
    status_bar_ = new StatusBar(this);
    statusBar()->adjustSize();
    statusBar()->insertPermanentWidget(0, status_bar_, 1);
    statusBar()->setSizeGripEnabled(false);
}

QString EmulatorWindowTitle() {
    const auto& versions = settings::SettingManager::Instance();
    return QCoreApplication::translate("QObject", "Dravel Sensor Emulator") + " V" +
           QString::fromStdString(versions.GetVersion()) + "." +
           QString::fromStdString(versions.GetVersionText(settings::SettingManager::kBuildNumber));
}

// Its own version and a second one, each with its build number, and each
// joined from its parts.
void FillEmulatorVersions(std::string& version, std::map<std::uint8_t, std::string>& table) {
    version = "2.6.0.1";
    table[0] = "2.6.0.1";
    table[1] = "41915";
    table[2] = utility::JoinWithDots(table[0], table[1], "");
    table[3] = "0.9.0.1";
    table[4] = "10001";
    table[5] = utility::JoinWithDots(table[3], table[4], "");
}

void ApplyEmulatorLook() {
    InitEmulatorResources();
    utility::SetScreenPixelsScaled(true);
    if (QStyle* style = CreateThemeStyle()) {
        QApplication::setStyle(style);
    }
    QApplication::setPalette(CreateThemePalette(Qt::white));
    QApplication::setFont(CreateApplicationFont());
    DockOptions().help_and_undock = false;
    WidgetFrameOptions& frame = WidgetFrame::DefaultOptions();
    // Design units: the frame scales them.
    frame.minimum_size = QSize(1100, 700);
    frame.append_title = false;
    frame.border_in_full_screen = false;
    frame.close_action = [](WidgetFrame& closing) {
        SceneManager::ShutDown();
        closing.accept();
    };
}

WidgetFrame* OpenEmulatorWindow() {
    auto* frame = new WidgetFrame(nullptr);
    QuorvaEmulatorApp::StartUp();
    frame->SetContentWidget(&QuorvaEmulatorApp::Instance());
    frame->SetTitle(EmulatorWindowTitle());
    QuorvaEmulatorApp::Instance().InitStatusBar();
    frame->RestoreNormal();
    return frame;
}

void CloseEmulatorWindow(WidgetFrame* frame) {
    if (SceneManager::IsStartedUp()) {
        SceneManager::ShutDown();
    }
    QuorvaEmulatorApp::ShutDown();
    delete frame;
}

}  // namespace Quorvane::ui
