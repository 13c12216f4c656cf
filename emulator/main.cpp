// The emulator launcher: the scene list in its frame; a double click runs a
// scene's backend and desktop program on this machine. The options name the
// folders and programs where they do not lie beside the launcher (the build
// tree).

#include "common/desktop/SettingManager.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/automation/ProgramAutomation.h"
#include "emulator/app/EmulatorOptions.h"
#include "emulator/app/QuorvaEmulatorApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include <memory>

int main(int argc, char** argv) {
    using namespace Quorvane;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName("QuorvaMeter");
    QApplication::setApplicationVersion("0.1");

    QCommandLineParser parser;
    const QCommandLineOption base("base-folder", "Folder of the scenes, data and logs.", "folder");
    const QCommandLineOption backend("backend", "The backend program.", "file");
    const QCommandLineOption frontend("frontend", "The desktop program.", "file");
    const QCommandLineOption cameraLib("camera-lib-dir", "The backends' camera library folder.", "folder");
    parser.addOptions({base, backend, frontend, cameraLib});
    parser.process(*application);
    ui::LauncherOptions() = {parser.value(base), parser.value(backend), parser.value(frontend),
                             parser.value(cameraLib)};

    settings::SettingManager::SetProgramVersions(&ui::FillEmulatorVersions);
    settings::SettingManager::StartUp();
    QApplication::setWindowIcon(QIcon(":/Icon/app.ico"));
    ui::ApplyEmulatorLook();
    auto* translator = new QTranslator(application.get());
    if (translator->load(":/Language/quorvane_emulator_" + QLocale::system().name())) {
        QApplication::installTranslator(translator);
    }

    WidgetFrame* frame = ui::OpenEmulatorWindow();
    ui::ProgramAutomation::StartFromEnvironment(ui::ProgramAutomation::kLauncherEnvironmentVariable);
    const int result = application->exec();
    ui::CloseEmulatorWindow(frame);
    settings::SettingManager::ShutDown();
    application.reset();
    return result;
}
