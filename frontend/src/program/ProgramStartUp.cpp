/*
 * Wires the program together: it registers types with Qt's meta-type system and hands the shell
 * the factories for its panels, pages, bars and dialogs. Nothing is built here; each factory makes
 * its widget when it is called. The scan mode and the custom info are passed as functions too, so
 * every call reads the project as it is at that moment and answers nullopt when there is none.
 */
#include "program/ProgramStartUp.h"

#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"
#include "Visual/ProfilerVisualView.h"
#include "common/scan/ScanCommonGuid.h"
#include "dialogs/startup/StartUp.h"
#include "dialogs/startup/UdpBroadcastInfoObject.h"
#include "dialogs/system/MatrixTypes.h"
#include "dialogs/system/SysManageDlg.h"
#include "dialogs/upgrade/UpgradeTypes.h"
#include "model/project/FrontendProject.h"
#include "panels/InstrumentPanel.h"
#include "panels/JobAndRecordPanel.h"
#include "panels/OutputPanel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scansettings/AlignmentPloygonCtrl.h"
#include "panels/scansettings/ScanSettingPanel.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/DesktopProgram.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "widgets/StatusBar.h"
#include "widgets/Wnd3dToolBar.h"
#include "widgets/templatepanel/TemplatePanel.h"
#include "widgets/toolpanel/ToolPanel.h"

#include <QMetaType>

#include <cstdint>
#include <optional>
#include <string>

// Has to stand outside any namespace, because the macro specializes a Qt template, and ahead of
// the registrations below that use these types.
Q_DECLARE_METATYPE(Quorvane::ui::MatrixComboIndex)
Q_DECLARE_METATYPE(Quorvane::ui::MatrixInfo)

namespace Quorvane::ui {

namespace {

// True only between a singleton's start-up and its destruction. The sources below ask this first,
// so they do not reach for an instance outside that time.
template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// The scan-mode model of the default device; none while no project is loaded.
std::optional<std::uint32_t> ScanModeOfTheProject() {
    if (!IsAlive<scan::ScanParameterManager>()) {
        return std::nullopt;
    }
    // The cast gives null both for a missing model and for one of another type, so one check
    // covers the two.
    const auto model = std::dynamic_pointer_cast<scan::ScanModelParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(scan::ScanCommonGuid::ScanModeGuid_,
                                                                       ""));
    // A negative mode must not reach the unsigned result, where -1 would become 4294967295.
    if (!model || model->scan_mode < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(model->scan_mode);
}

// Returns a copy, which stays valid after the project is gone.
std::optional<std::string> CustomInfoOfTheProject() {
    if (!IsAlive<FrontendProject>()) {
        return std::nullopt;
    }
    return FrontendProject::Instance().custom_info;
}

// Queued connections find an argument's type by the name written in the signal's signature.
// Registering the short name as well lets signatures with and without the namespace resolve to the
// same id.
template <class T>
void RegisterWithAlias(const char* qualified, const char* alias) {
    const int id = qRegisterMetaType<T>(qualified);
    QMetaType::registerTypedef(alias, id);
}

}  // namespace

void ProgramStartUp::RegisterMetaTypes() {
    RegisterHubMetaTypes();
    RegisterDiscoveryMetaTypes();
    upgrade_core::RegisterUpgradeMetaTypes();
    RegisterWithAlias<MatrixComboIndex>("Quorvane::ui::MatrixComboIndex", "MatrixComboIndex");
    RegisterWithAlias<MatrixInfo>("Quorvane::ui::MatrixInfo", "MatrixInfo");
    RegisterWithAlias<PloygonCtrlComboIndex>("Quorvane::ui::PloygonCtrlComboIndex", "PloygonCtrlComboIndex");
}

// Can be called again; it then sets the same factories anew. Those that get a parent pass it on to
// the widget, while the others return one without a parent, which the caller has to place or
// delete.
void ProgramStartUp::InstallProgramParts() {
    DesktopProgram::InstallShellOptions();
    CoreGUIRibbonBuilder::SetSidePanelFactory(
        [](QWidget* parent) -> QWidget* { return new JobAndRecordPanel(parent); });
    QuorvaMeterApp::SetProfileViewFactory(
        []() -> ProfileViewPage* { return new visual::ProfilerVisualView(); });
    CoreGUIRibbonBuilder::SetManageDialog({&ShowSysManageDlg, &DestroySysManageDlg});
    CoreGUIRibbonBuilder::SetOutputPanelFactory([]() -> QWidget* { return new OutputPanel(); });
    SharedDockBuilder::SetPanelFactory("TOOL_PANEL",
                                       [](QWidget* parent) -> QWidget* { return new ToolPanel(parent); });
    SharedDockBuilder::SetPanelFactory("SCAN_PANEL", &ScanSettingPanel::ForDock);
    SharedDockBuilder::SetPanelFactory("TEMPLATE_PANEL",
                                       [](QWidget* parent) -> QWidget* { return new TemplatePanel(parent); });
    SharedDockBuilder::SetPanelFactory("TOOL_STAT_PANEL", &InstrumentPanel::ForDock);
    QuorvaMeterApp::SetPointCloudPageFactory(
        []() -> QWidget* { return new PointCloundRenderVisualViewWarp(); });
    QuorvaMeterApp::SetStatusBarFactory(
        [](QuorvaMeterApp* window) -> QWidget* { return new StatusBar(window); });
    QuorvaMeterApp::SetViewToolBarFactory([]() -> QWidget* { return new Wnd3dToolBar(); });
    QuorvaMeterApp::SetScanModeSource(&ScanModeOfTheProject);
    QuorvaMeterApp::SetCustomInfoSource(&CustomInfoOfTheProject);
    // Arguments and language arrive with the call and are not captured, so the page gets the
    // values of the moment it is made.
    DesktopProgram::SetStartPageFactory([](const ProgramArguments& arguments, int language) -> QWidget* {
        auto* page = new StartUp(arguments.preset);
        page->SetEmulatorMode(arguments.emulator);
        page->SetLanguageCode(language);
        return page;
    });
}

}  // namespace Quorvane::ui
