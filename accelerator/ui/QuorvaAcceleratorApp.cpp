#include "accelerator/ui/QuorvaAcceleratorApp.h"

#include "accelerator/logic/ATimerAndControler.h"
#include "accelerator/ui/Management.h"
#include "accelerator/ui/StatusBar.h"
#include "accelerator/ui/SystemStatistics.h"
#include "accelerator/ui/SystemdServiceControl.h"
#include "accelerator/ui/UISignalsAndSlots.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/LogPanel.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/ScreenPixels.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace Quorvane::ui {

namespace {

int Pixels(float value) {
    return static_cast<int>(utility::ToScreenPixels(value));
}

bool AskQuestion(QWidget* parent) {
    return QMessageBox::question(parent, QuorvaAcceleratorApp::tr("Question"),
                                 QuorvaAcceleratorApp::tr("Are you sure you want to perform this operation?"),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::NoButton) == QMessageBox::Yes;
}

void ShowOutcome(QWidget* parent, const ServiceOutcome& outcome) {
    const QString title = QCoreApplication::translate("Quorvane::ui::QuorvaAcceleratorApp", outcome.title);
    QString text = QCoreApplication::translate("Quorvane::ui::QuorvaAcceleratorApp", outcome.text);
    if (!outcome.detail.empty()) {
        text += "\n\n" + QString::fromStdString(outcome.detail);
    }
    switch (outcome.box) {
        case ServiceOutcome::Box::Information:
            QMessageBox::information(parent, title, text, QMessageBox::Ok);
            break;
        case ServiceOutcome::Box::Warning:
        case ServiceOutcome::Box::Error:
            QMessageBox::warning(parent, title, text, QMessageBox::Ok);
            break;
    }
}

}  // namespace

AcceleratorOptions& AcceleratorWindowOptions() {
    static AcceleratorOptions options;
    return options;
}

QuorvaAcceleratorApp::QuorvaAcceleratorApp(QWidget* parent) : QMainWindow(parent) {
    const AcceleratorOptions& options = AcceleratorWindowOptions();
    service_ = options.service != nullptr ? options.service : std::make_shared<SystemdServiceControl>();

    builders_.push_back(std::make_shared<SharedDockBuilder>(this));
    builders_.push_back(std::make_shared<CoreGUIRibbonBuilder>(this));

    auto* holder = new QWidget(this);
    holder->setObjectName("INTERNAL_HOLDER");
    auto* layout = new QVBoxLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(holder);

    inner_window_ = new QMainWindow;
    inner_window_->setObjectName("INTERNAL_MAIN");
    inner_window_->setContentsMargins(0, 0, 0, 0);
    inner_window_->setContextMenuPolicy(Qt::NoContextMenu);

    ribbon_ = new Ribbon;
    ribbon_->setObjectName("INTERNAL_RIBBON");
    ribbon_->setFixedHeight(Pixels(70));
    layout->addWidget(ribbon_, 0);
    layout->addWidget(inner_window_, 1);

    tool_bar_ = new QToolBar;
    tool_bar_->setObjectName("ACCELERATOR_MANAGE_TOOL_BAR");
    const auto button = [](const char* name, const QString& tip, const QString& icon) {
        auto* made = new QToolButton;
        made->setObjectName(name);
        made->setToolTip(tip);
        made->setIcon(QIcon(icon));
        return made;
    };
    QToolButton* registerButton =
        button("REGISTER_SERVICE", tr("Register the local service."), ":/app/app/large/serreg2.png");
    QToolButton* unregisterButton =
        button("UNREGISTER_SERVICE", tr("UnRegister the local service."), ":/app/app/large/serunreg.png");
    QToolButton* restartButton =
        button("RESTART_SERVICE", tr("Restart the local service."), ":/app/app/large/serrestart.png");
    QToolButton* helpButton =
        button("SERVICE_HELP", tr("Help tips."), ":/app/app/large/accelerator_help.png");

    help_popup_ = new QSexyToolTip(nullptr);
    auto* popupLayout = new QVBoxLayout(help_popup_);
    help_browser_ = new QTextBrowser(this);
    help_browser_->setObjectName("help_browser");
    help_browser_->setFont(QFont("Microsoft YaHei", 11, QFont::Normal, false));
    help_browser_->setMinimumSize(Pixels(300), Pixels(150));
    popupLayout->addWidget(help_browser_, 1);
    BuildHelp();
    help_popup_->SetContentWidget(help_browser_);
    help_popup_->AttachToButton(helpButton);

    tool_bar_->addWidget(registerButton);
    tool_bar_->addWidget(unregisterButton);
    tool_bar_->addWidget(restartButton);
    tool_bar_->addSeparator();
    tool_bar_->addWidget(helpButton);
    inner_window_->addToolBar(Qt::RightToolBarArea, tool_bar_);

    connect(registerButton, &QToolButton::clicked, this, [this] { RegisterLocalService(); });
    connect(unregisterButton, &QToolButton::clicked, this, [this] { UnRegisterLocalService(); });
    connect(restartButton, &QToolButton::clicked, this, [this] { RestartLocalService(); });

    inner_window_->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    inner_window_->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);

    UISignalsAndSlots::StartUp();
}

QuorvaAcceleratorApp::~QuorvaAcceleratorApp() {
    if (UISignalsAndSlots::IsStartedUp()) {
        UISignalsAndSlots::ShutDown();
    }
    builders_.clear();
    delete help_popup_;
}

void QuorvaAcceleratorApp::BuildHelp() {
    const AcceleratorOptions& options = AcceleratorWindowOptions();
    const QString locale = options.locale_name ? options.locale_name() : QLocale::system().name();
    const QDir root(options.help_root.isEmpty() ? QCoreApplication::applicationDirPath() : options.help_root);
    const QString name = tool_bar_->objectName();
    const QString page = root.filePath(
        (locale == "zh_CN" ? QString("Help/Docks/Chinese/%1.html") : QString("Help/Docks/English/%1.html"))
            .arg(name));
    help_browser_->setSearchPaths({root.filePath("Help/Docks/")});
    QFile file(page);
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        help_browser_->setHtml(QString::fromUtf8(file.readAll()));
        help_browser_->setOpenExternalLinks(true);
    } else {
        help_browser_->setHtml(QString("<h1>Dock help information requires completion! %1</h1>").arg(name));
    }
}

void QuorvaAcceleratorApp::BuildUI() {
    panel_stack_ = new QStackedWidget;
    panel_stack_->setObjectName("PANEL_STACK");
    inner_window_->setCentralWidget(panel_stack_);
    for (const auto& builder : builders_) {
        builder->Build(this);
    }
    statusBar()->setVisible(true);
    status_bar_ = new StatusBar(docks_, service_, AcceleratorWindowOptions().service_poll);
    statusBar()->adjustSize();
    statusBar()->insertPermanentWidget(0, status_bar_, 1);
    statusBar()->setSizeGripEnabled(false);
    BindPanelButtons();
}

void QuorvaAcceleratorApp::BindPanelButtons() {
    ribbon_page_ = ribbon_->PageAt(0);
    if (ribbon_page_ == nullptr) {
        return;
    }
    manage_button_ = ribbon_page_->findChild<QToolButton*>("action_panelctrl_manage");
    statistics_button_ = ribbon_page_->findChild<QToolButton*>("action_panelctrl_Stats");
    if (manage_button_ == nullptr || statistics_button_ == nullptr) {
        return;
    }
    connect(manage_button_, &QToolButton::clicked, this, &QuorvaAcceleratorApp::SlotMangePanelBtnClicked);
    connect(statistics_button_, &QToolButton::clicked, this, &QuorvaAcceleratorApp::SlotStatsPanelBtnClicked);
    manage_button_->click();
    manage_button_->setChecked(true);
    panel_stack_->setCurrentIndex(0);
}

void QuorvaAcceleratorApp::ConnectUI() {
    for (const auto& builder : builders_) {
        builder->Connect();
    }
}

QDockWidget* QuorvaAcceleratorApp::GetDock(const QString& objectName) const {
    const auto dock = docks_.find(objectName);
    return dock != docks_.end() ? dock->second : nullptr;
}

QDockWidget* QuorvaAcceleratorApp::CreateDock(const QString& objectName, const QString& title,
                                              const QString& iconPath) {
    if (QDockWidget* existing = GetDock(objectName)) {
        return existing;
    }
    auto* dock = new LocalizedDock(objectName, title, QString());
    dock->setFeatures(QDockWidget::DockWidgetClosable);
    docks_[objectName] = dock;
    inner_window_->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->toggleViewAction()->setIcon(QIcon(iconPath));
    addAction(dock->toggleViewAction());
    return dock;
}

void QuorvaAcceleratorApp::AddLogLine(const QString& src, const QString& msg, const QString& level) {
    QDockWidget* dock = GetDock("LOG_PANEL");
    if (dock == nullptr || dock->widget() == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(dock->widget(), "MessageAdded", Qt::AutoConnection, Q_ARG(QString, src),
                              Q_ARG(QString, msg), Q_ARG(QString, level));
}

Management* QuorvaAcceleratorApp::GetManagement() const {
    return panel_stack_ != nullptr ? qobject_cast<Management*>(panel_stack_->widget(0)) : nullptr;
}

SystemStatistics* QuorvaAcceleratorApp::GetStatistics() const {
    return panel_stack_ != nullptr ? qobject_cast<SystemStatistics*>(panel_stack_->widget(1)) : nullptr;
}

void QuorvaAcceleratorApp::SlotMangePanelBtnClicked() {
    panel_stack_->setCurrentIndex(0);
}

void QuorvaAcceleratorApp::SlotStatsPanelBtnClicked() {
    panel_stack_->setCurrentIndex(1);
}

void QuorvaAcceleratorApp::RegisterLocalService() {
    RunServiceAction(ServiceAction::Register);
}

void QuorvaAcceleratorApp::UnRegisterLocalService() {
    RunServiceAction(ServiceAction::Unregister);
}

void QuorvaAcceleratorApp::RestartLocalService() {
    RunServiceAction(ServiceAction::Restart);
}

void QuorvaAcceleratorApp::RunServiceAction(ServiceAction action) {
    const AcceleratorOptions& options = AcceleratorWindowOptions();
    const auto show = options.show_outcome ? options.show_outcome : ShowOutcome;
    const bool yes = options.confirm ? options.confirm(this) : AskQuestion(this);
    if (!yes) {
        show(this, CancelledOutcome());
        return;
    }
    ServiceActionSettings settings = options.actions;
    if (settings.program.empty()) {
        settings.program = DefaultServiceProgram();
    }
    // The steps wait on the service for up to a minute: they run on a worker
    // behind a modal dialog, so the window keeps drawing.
    QProgressDialog busy(tr("It is being processed. Please wait a moment..."), QString(), 0, 0, this);
    busy.setObjectName("SERVICE_BUSY");
    busy.setWindowTitle(tr("Progress"));
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(0);
    busy.setCancelButton(nullptr);
    busy.show();
    const std::shared_ptr<LocalServiceControl> service = service_;
    QFutureWatcher<ServiceOutcome> watcher;
    QEventLoop wait;
    connect(&watcher, &QFutureWatcher<ServiceOutcome>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(
        [action, service, settings] { return Quorvane::ui::RunServiceAction(action, *service, settings); }));
    if (!watcher.isFinished()) {
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    busy.hide();
    const ServiceOutcome outcome = watcher.result();
    if (outcome.text[0] != '\0') {
        show(this, outcome);
    }
}

void SharedDockBuilder::Build(QMainWindow* window) {
    auto* app = static_cast<QuorvaAcceleratorApp*>(window);
    QDockWidget* dock = app->CreateDock("LOG_PANEL", tr(" Log"), QString());
    const auto& factory = AcceleratorWindowOptions().log_panel;
    QWidget* panel =
        factory ? factory(app) : new LogPanel(app, nullptr, LogPanel::Variant::kAcceleratorManager);
    panel->setObjectName("LOG_CONTROL");
    dock->setWidget(panel);
    app->GetInnerWindow()->addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->setVisible(true);
    app->AddLogLine(tr("Usage"), tr("Double click the IP to connect accelerator."), "INFO");
}

void CoreGUIRibbonBuilder::Build(QMainWindow* window) {
    window_ = static_cast<QuorvaAcceleratorApp*>(window);
    Ribbon* ribbon = window_->GetRibbon();
    ribbon->GetPageTabs()->tabBar()->hide();
    auto* page = new RibbonPage(tr("Manage"));
    ribbon->AddPage(page);
    auto* section = new RibbonSection(QString());
    page->AddSection(section, Qt::AlignLeft);
    auto* group = new QButtonGroup(this);
    group->setObjectName("tool_button_group");
    group->setExclusive(true);

    auto* manage = new RibbonButton(":/app/app/large/manage.png", tr("Manage"), tr("Manage"), true,
                                    Qt::ToolButtonTextUnderIcon);
    manage->setObjectName("action_panelctrl_manage");
    manage->SetLargeStyle();
    section->GetLayout()->addWidget(manage);
    group->addButton(manage);
    QuorvaAcceleratorApp* app = window_;
    ManagementHooks hooks;
    hooks.log = [app](const QString& src, const QString& msg, const QString& level) {
        app->AddLogLine(src, msg, level);
    };
    hooks.start_progress = [app] {
        if (app->GetStatusBarWidget() != nullptr) {
            app->GetStatusBarWidget()->StartCommandProgress();
        }
    };
    hooks.stop_progress = [app] {
        if (app->GetStatusBarWidget() != nullptr) {
            app->GetStatusBarWidget()->StopCommandProgress();
        }
    };
    management_ = new Management(window_, hooks);
    window_->GetPanelStack()->addWidget(management_);

    auto* stats = new RibbonButton(":/app/app/large/statistics.png", tr("Statistics"), tr("Statistics"), true,
                                   Qt::ToolButtonTextUnderIcon);
    stats->setObjectName("action_panelctrl_Stats");
    stats->SetLargeStyle();
    section->GetLayout()->addWidget(stats);
    group->addButton(stats);
    statistics_ = new SystemStatistics(window_);
    window_->GetPanelStack()->addWidget(statistics_);
}

void CoreGUIRibbonBuilder::Connect() {
    auto& controller = ALogic::ATimerAndControler::Instance();
    management_->ConnectTo(controller);
    statistics_->ConnectTo(controller);
}

}  // namespace Quorvane::ui
