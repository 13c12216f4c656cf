// The desktop program: one instance per user; the start-up page in its
// frame, then the main window for the connected sensor; exit code 773
// starts the program again.

#include "Quorvane/core/TaskFlowManager.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"
#include "Visual/ProfilerVisualView.h"
#include "common/desktop/ApplicationLook.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/SingleInstanceGuard.h"
#include "dialogs/startup/StartUp.h"
#include "dialogs/system/SysManageDlg.h"
#include "panels/InstrumentPanel.h"
#include "panels/JobAndRecordPanel.h"
#include "panels/OutputPanel.h"
#include "panels/scansettings/ScanSettingPanel.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/ProgramAutomation.h"
#include "shell/QuorvaApplication.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "widgets/StatusBar.h"
#include "widgets/Wnd3dToolBar.h"
#include "widgets/templatepanel/TemplatePanel.h"
#include "widgets/toolpanel/ToolPanel.h"

#include <QCoreApplication>
#include <QIcon>
#include <QStyle>
#include <QTranslator>

#include <memory>

int main(int argc, char** argv) {
    using namespace Quorvane;
    ui::InitFrontendResources();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    auto application = std::make_unique<ui::QuorvaApplication>(argc, argv);
    ui::ProgramAutomation::StartFromEnvironment();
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

    ui::RegisterHubMetaTypes();
    TaskFlowManager::StartUp();

    ui::DesktopProgram::InstallShellOptions();
    ui::CoreGUIRibbonBuilder::SetSidePanelFactory(
        [](QWidget* parent) -> QWidget* { return new ui::JobAndRecordPanel(parent); });
    ui::QuorvaMeterApp::SetProfileViewFactory(
        []() -> ui::ProfileViewPage* { return new visual::ProfilerVisualView(); });
    ui::CoreGUIRibbonBuilder::SetManageDialog({&ui::ShowSysManageDlg, &ui::DestroySysManageDlg});
    ui::CoreGUIRibbonBuilder::SetOutputPanelFactory([]() -> QWidget* { return new ui::OutputPanel(); });
    ui::SharedDockBuilder::SetPanelFactory("TOOL_PANEL",
                                           [](QWidget* parent) -> QWidget* { return new ui::ToolPanel(parent); });
    ui::SharedDockBuilder::SetPanelFactory("SCAN_PANEL", &ui::ScanSettingPanel::ForDock);
    ui::SharedDockBuilder::SetPanelFactory(
        "TEMPLATE_PANEL", [](QWidget* parent) -> QWidget* { return new ui::TemplatePanel(parent); });
    ui::QuorvaMeterApp::SetPointCloudPageFactory(
        []() -> QWidget* { return new ui::PointCloundRenderVisualViewWarp(); });
    ui::SharedDockBuilder::SetPanelFactory("TOOL_STAT_PANEL", &ui::InstrumentPanel::ForDock);
    ui::QuorvaMeterApp::SetStatusBarFactory(
        [](ui::QuorvaMeterApp* window) -> QWidget* { return new ui::StatusBar(window); });
    ui::QuorvaMeterApp::SetViewToolBarFactory([]() -> QWidget* { return new ui::Wnd3dToolBar(); });
    ui::DesktopProgram::SetStartPageFactory(
        [](const ui::ProgramArguments& arguments, int language) -> QWidget* {
            auto* page = new ui::StartUp(arguments.preset);
            page->SetEmulatorMode(arguments.emulator);
            page->SetLanguageCode(language);
            return page;
        });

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
