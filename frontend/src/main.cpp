// The desktop program: one instance per user; the start-up page in its
// frame, then the main window for the connected sensor; exit code 773
// starts the program again.

#include "common/desktop/ApplicationLook.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/automation/ProgramAutomation.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/TaskFlowManager.h"
#include "program/ProgramStartUp.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/QuorvaApplication.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/TerminationSignals.h"

#include <QCoreApplication>
#include <QIcon>
#include <QStyle>
#include <QTranslator>

#include <csignal>
#include <memory>

int main(int argc, char** argv) {
    using namespace Quorvane;
    ui::InitFrontendResources();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    auto application = std::make_unique<ui::QuorvaApplication>(argc, argv);
    // Ctrl-C or a stop request: the program ends as its window's close does, with status 0.
    ui::TerminationSignals termination([](int signal) {
        qInfo("Closing on %s", signal == SIGINT ? "SIGINT" : "SIGTERM");
        QCoreApplication::exit(0);
    });
    ui::ProgramAutomation::StartFromEnvironment();
    // The data files (string tables) lie beside the program, wherever it is started from.
    utility::filesystem::SetWorkingDirectory(QCoreApplication::applicationDirPath().toStdString());
    settings::SettingManager::StartUp();
    QApplication::setWindowIcon(QIcon(":/Icon/app.ico"));

    ui::SingleInstanceGuard guard("quorvane_frontend");
    if (!guard.IsHeld()) {
        QCoreApplication::quit();
        application.reset();
        return -1;
    }

    if (QStyle* style = ui::CreateThemeStyle()) {
        QApplication::setStyle(style);
    }
    QApplication::setPalette(ui::CreateThemePalette());
    QApplication::setFont(ui::CreateApplicationFont());

    const QString localeName = ui::StartLanguageName();
    auto* translator = new QTranslator(application.get());
    if (translator->load(":/Language/quorvane_frontend_" + localeName)) {
        QApplication::installTranslator(translator);
    }

    ui::ProgramStartUp::RegisterMetaTypes();
    TaskFlowManager::StartUp();
    ui::ProgramStartUp::InstallProgramParts();

    const QString title = QCoreApplication::translate("main", "Dravel Sensor Configuration Tool") + " V" +
                          QString::fromStdString(settings::SettingManager::Instance().GetVersionText(
                              settings::SettingManager::kFullVersion));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    ui::DesktopProgram program(ui::ParseProgramArguments(arguments), title, localeName);
    if (!program.RunStartPage()) {
        TaskFlowManager::ShutDown();
        settings::SettingManager::ShutDown();
        return 0;
    }
    const int result = program.RunMainWindow();
    settings::SettingManager::ShutDown();
    return ui::DesktopProgram::FinishRun(result, &guard, ui::DesktopProgram::DetachedRelauncher());
}
