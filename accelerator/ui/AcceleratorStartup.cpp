#include "accelerator/ui/AcceleratorStartup.h"

#include "accelerator/ui/QuorvaAcceleratorApp.h"
#include "common/desktop/ApplicationLook.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/ScreenPixels.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/WidgetFrame.h"
#include "common/runtime/TaskFlowManager.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QTranslator>

#include <unistd.h>

// Outside any namespace, as the resource macro needs.
static void InitResources() {
    Q_INIT_RESOURCE(quorvane_accelerator_resources);
    Q_INIT_RESOURCE(quorvane_accelerator_translations);
}

namespace Quorvane::ui {

namespace {

const QString& ProgramVersion() {
    static const QString version = "2.6.0.1";
    return version;
}

void RefuseWithoutRights() {
    QMessageBox::critical(
        nullptr, QCoreApplication::translate("QObject", "Critical"),
        QCoreApplication::translate(
            "QObject", "To ensure the application runs smoothly, please run it as an administrator."),
        QMessageBox::Ok);
}

}  // namespace

void InitAcceleratorResources() {
    static const bool done = [] {
        InitResources();
        return true;
    }();
    (void)done;
}

QString AcceleratorWindowTitle() {
    return QCoreApplication::translate("QObject", "Dravel Sensor Configuration Tool") + " V" +
           ProgramVersion();
}

void ApplyAcceleratorLook() {
    InitAcceleratorResources();
    utility::SetScreenPixelsScaled(true);
    QApplication::setWindowIcon(QIcon(":/Icon/app.ico"));
    if (QStyle* style = CreateThemeStyle()) {
        QApplication::setStyle(style);
    }
    QApplication::setPalette(CreateThemePalette(Qt::white));
    QApplication::setFont(CreateApplicationFont());
    DockOptions().help_and_undock = false;
    WidgetFrameOptions& frame = WidgetFrame::DefaultOptions();
    frame.minimum_size = QSize(1100, 700);
    frame.maximise_allowed = false;
    frame.limit_to_work_area = false;
    frame.append_title = false;
    frame.border_in_full_screen = false;
    frame.close_action = nullptr;
}

QTranslator* LoadAcceleratorTranslation(const QString& localeName, QObject* owner) {
    InitAcceleratorResources();
    auto* translator = new QTranslator(owner);
    if (translator->load(":/Language/quorvane_accelerator_" + localeName)) {
        return translator;
    }
    delete translator;
    return nullptr;
}

// This program's version table: its own and its compatibility version, each
// with its build number, and the two joined from their parts.
static void FillAcceleratorVersions(std::string& version, settings::SettingManager::VersionTable& table) {
    version = "2.5.0.9";
    table[0] = "2.5.0.9";
    table[1] = "41215";
    table[2] = utility::JoinWithDots(table[0], table[1], "");
    table[3] = "0.8.0.4";
    table[4] = "10001";
    table[5] = utility::JoinWithDots(table[3], table[4], "");
}

int RunAccelerator(QApplication& application, StartupHooks hooks) {
    SingleInstanceGuard instance(hooks.instance_key);
    if (!instance.IsHeld()) {
        return 0;
    }
    QApplication::setApplicationName("QuorvaMeter");
    QApplication::setApplicationVersion("0.1");
    // Held for the program's life; nothing in it reads them.
    const bool ownSettings =
        !settings::SettingManager::IsStartedUp() || settings::SettingManager::IsDestroyed();
    if (ownSettings) {
        settings::SettingManager::SetProgramVersions(&FillAcceleratorVersions);
        settings::SettingManager::StartUp();
    }
    const auto endSettings = [ownSettings] {
        if (ownSettings) {
            settings::SettingManager::ShutDown();
            settings::SettingManager::SetProgramVersions(nullptr);
        }
    };
    ApplyAcceleratorLook();
    if (QTranslator* translator = LoadAcceleratorTranslation(QLocale::system().name(), &application)) {
        QApplication::installTranslator(translator);
    }
    const bool administrator = hooks.is_administrator ? hooks.is_administrator() : ::geteuid() == 0;
    if (!administrator) {
        if (hooks.refuse) {
            hooks.refuse();
        } else {
            RefuseWithoutRights();
        }
        endSettings();
        return 0;
    }
    // The task executor idles: nothing in this program submits work to it.
    const bool ownTasks = !TaskFlowManager::IsStartedUp() || TaskFlowManager::IsDestroyed();
    if (ownTasks) {
        TaskFlowManager::StartUp();
    }
    const QString title = AcceleratorWindowTitle();
    auto* frame = new WidgetFrame(nullptr);
    QuorvaAcceleratorApp::StartUp();
    QuorvaAcceleratorApp* window = &QuorvaAcceleratorApp::Instance();
    if (frame->GetContentWidget() == nullptr) {
        frame->SetContentWidget(window);
        frame->SetTitle(title);
    }
    window->BuildUI();
    // Closing the frame ends the program, whatever else is still open.
    QObject::connect(frame, &QDialog::finished, &application, &QApplication::quit);
    frame->RestoreNormal();

    ALogic::ControllerSettings controller = std::move(hooks.controller);
    if (!controller.log_sink) {
        controller.log_sink = [window](const QString& src, const QString& msg, const QString& level) {
            window->AddLogLine(src, msg, level);
        };
    }
    ALogic::ATimerAndControler::StartUp(std::move(controller));
    window->ConnectUI();

    const int result = hooks.run ? hooks.run(*frame) : application.exec();

    // The controller's threads signal the panels: they end before the window.
    ALogic::ATimerAndControler::ShutDown();
    QuorvaAcceleratorApp::ShutDown();
    delete frame;
    endSettings();
    if (ownTasks) {
        TaskFlowManager::ShutDown();
    }
    return result;
}

}  // namespace Quorvane::ui
