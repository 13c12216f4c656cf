#include "shell/QuorvaMeterApp.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ProjectCommands.h"
#include "command/TimerCommandManager.h"
#include "common/desktop/ErrorObject.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/Ribbon.h"
#include "common/runtime/FileSystem.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/LogicModule.h"
#include "shell/ModelGuids.h"
#include "shell/ProfileViewPage.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkConfigurationManager>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstddef>
#include <utility>

namespace Quorvane::ui {

namespace {

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

template <class M>
void ShutDownIfAlive() {
    if (IsAlive<M>()) {
        M::ShutDown();
    }
}

std::function<std::optional<std::uint32_t>()>& ScanModeSource() {
    static std::function<std::optional<std::uint32_t>()> source;
    return source;
}

std::function<QWidget*()>& PointCloudPageFactory() {
    static std::function<QWidget*()> factory;
    return factory;
}

std::function<ProfileViewPage*()>& ProfileViewFactory() {
    static std::function<ProfileViewPage*()> factory;
    return factory;
}

ProfileViewPage* CreateProfileView() {
    return ProfileViewFactory() ? ProfileViewFactory()() : nullptr;
}

std::function<std::optional<std::string>()>& CustomInfoSource() {
    static std::function<std::optional<std::string>()> source;
    return source;
}

std::function<void()>& OuterShutDown(QuorvaMeterApp::OuterModule module) {
    static std::function<void()> steps[3];
    return steps[static_cast<std::size_t>(module)];
}

// The step is taken out first: the module's own shut-down clears it.
void RunOuterShutDown(QuorvaMeterApp::OuterModule module) {
    if (const auto step = std::exchange(OuterShutDown(module), nullptr)) {
        step();
    }
}

std::function<QWidget*(QuorvaMeterApp*)>& StatusBarFactory() {
    static std::function<QWidget*(QuorvaMeterApp*)> factory;
    return factory;
}

std::function<QWidget*()>& ViewToolBarFactory() {
    static std::function<QWidget*()> factory;
    return factory;
}

}  // namespace

void QuorvaMeterApp::SetProfileViewFactory(std::function<ProfileViewPage*()> factory) {
    ProfileViewFactory() = std::move(factory);
}

void QuorvaMeterApp::SetStatusBarFactory(std::function<QWidget*(QuorvaMeterApp* window)> factory) {
    StatusBarFactory() = std::move(factory);
}

void QuorvaMeterApp::SetViewToolBarFactory(std::function<QWidget*()> factory) {
    ViewToolBarFactory() = std::move(factory);
}

void QuorvaMeterApp::SetScanModeSource(std::function<std::optional<std::uint32_t>()> source) {
    ScanModeSource() = std::move(source);
}

void QuorvaMeterApp::SetOuterShutDown(OuterModule module, std::function<void()> shutDown) {
    OuterShutDown(module) = std::move(shutDown);
}

void QuorvaMeterApp::SetPointCloudPageFactory(std::function<QWidget*()> factory) {
    PointCloudPageFactory() = std::move(factory);
}

void QuorvaMeterApp::SetCustomInfoSource(std::function<std::optional<std::string>()> source) {
    CustomInfoSource() = std::move(source);
}

QuorvaMeterApp::QuorvaMeterApp(QWidget* parent) : QMainWindow(parent) {
    WatchNetwork();
    builders_.push_back(QSharedPointer<GuiBuilder>(new SharedDockBuilder(this)));
    builders_.push_back(QSharedPointer<GuiBuilder>(new CoreGUIRibbonBuilder(this)));

    auto* holder = new QWidget(this);
    holder->setObjectName("INTERNAL_HOLDER");
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(0);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    ribbon_ = new Ribbon();
    ribbon_->setObjectName("INTERNAL_RIBBON");
    ribbon_->setFixedHeight(70);
    holderLayout->addWidget(ribbon_, 0);
    inner_main_ = new QMainWindow(holder);
    // A main window with a parent is still its own window: keep it inside.
    inner_main_->setWindowFlags(Qt::Widget);
    inner_main_->setObjectName("INTERNAL_MAIN");
    inner_main_->setContentsMargins(0, 0, 0, 0);
    inner_main_->setContextMenuPolicy(Qt::NoContextMenu);
    inner_main_->setDockNestingEnabled(true);
    inner_main_->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    inner_main_->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    holderLayout->addWidget(inner_main_, 1);
    setCentralWidget(holder);

    timer_command_manager_ = new command::TimerCommandManager();

    if (IsAlive<UISignalsAndSlots>()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpdateSyncInfo, this,
                [this](command::CommandObjectType::CommandSyncInfo type, const QString&) {
                    SlotSyncInfo(static_cast<int>(type));
                });
    }
}

QuorvaMeterApp::~QuorvaMeterApp() {
    delete timer_command_manager_;
    timer_command_manager_ = nullptr;
    update_timer_.stop();
    RunOuterShutDown(OuterModule::kProjectImage);
    RunOuterShutDown(OuterModule::kMapping);
    ShutDownIfAlive<logic::LogicModule>();
    ShutDownIfAlive<UICmdRouter>();
    RunOuterShutDown(OuterModule::kPrimitives);
    ShutDownIfAlive<UISignalsAndSlots>();
}

void QuorvaMeterApp::SlotSyncInfo(int type) {
    switch (type) {
        case command::CommandObjectType::SYNCHRONIZING:
            QApplication::setOverrideCursor(Qt::WaitCursor);
            break;
        // A failed synchronisation ends the wait as a successful one does.
        case command::CommandObjectType::SYNC_SUCCESS:
        case command::CommandObjectType::SYNC_FAILED:
            QApplication::restoreOverrideCursor();
            QApplication::restoreOverrideCursor();
            break;
        case command::CommandObjectType::SYNC_CLEARED:
            QApplication::restoreOverrideCursor();
            break;
        default:
            break;
    }
}

void QuorvaMeterApp::InitWindow() {
    profile_view_ = CreateProfileView();
    view_toolbar_ = ViewToolBarFactory() ? ViewToolBarFactory()() : nullptr;
    if (view_toolbar_ == nullptr) {
        view_toolbar_ = new QWidget();
    }
    view_stack_ = new QStackedWidget();
    auto* viewPage = new QWidget();
    viewPage->setObjectName("VIEW_PAGE");

    QDockWidget* viewDock = CreateDock("SCAN_3D_PANEL", "Profile", QString());
    viewDock->setWidget(viewPage);
    view_stack_->addWidget(viewDock);
    view_stack_->setCurrentIndex(0);
    view_layout_ = new QVBoxLayout(viewPage);
    view_layout_->setContentsMargins(0, 0, 0, 0);
    view_layout_->setSpacing(0);
    view_layout_->addWidget(view_toolbar_, 0);
    if (profile_view_ != nullptr) {
        view_layout_->addWidget(profile_view_->GetWidget(), 1);
    }
    inner_main_->setCentralWidget(view_stack_);

    for (const auto& builder : builders_) {
        builder->Build(this);
    }

    statusBar()->setVisible(true);
    status_bar_ = StatusBarFactory() ? StatusBarFactory()(this) : nullptr;
    if (status_bar_ == nullptr) {
        status_bar_ = new QWidget(this);
    }
    statusBar()->insertPermanentWidget(0, status_bar_, 1);
    statusBar()->adjustSize();
    statusBar()->setSizeGripEnabled(false);
    if (status_bar_->metaObject()->indexOfSignal("SignalLanguageChanged(QString)") >= 0) {
        connect(status_bar_, SIGNAL(SignalLanguageChanged(QString)), this, SLOT(SlotLanguageChanged(QString)));
    }

    if (IsAlive<UISignalsAndSlots>()) {
        UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
        connect(&hub, &UISignalsAndSlots::ConnectionStatusChanged, this,
                &QuorvaMeterApp::SlotUpdateConnectionStatus, Qt::QueuedConnection);
        connect(&hub, &UISignalsAndSlots::UpdateScanSetting, this, &QuorvaMeterApp::SlotScanSettingUpdate);
        connect(&hub, &UISignalsAndSlots::UpdateJobInfoToUI, this, &QuorvaMeterApp::SlotUpdateJobInfoToUI);
    }
    connect(&update_timer_, &QTimer::timeout, this, &QuorvaMeterApp::timerUpdate);
    update_timer_.start(50);

    // The project request goes out once its command class is registered;
    // the channel is only taken for a command that exists.
    if (IsAlive<command::CommandFactory>() && IsAlive<command::CommandManager>()) {
        auto request = command::CommandFactory::Instance().CreateCommandByGuid(kProjectGetGuid);
        if (auto project = std::dynamic_pointer_cast<command::ProjectGetCmd>(request)) {
            project->SetLanguageInfo(38);
        }
        if (request && command::CommandManager::Instance().CheckChannelIdle(1, true, std::string())) {
            command::CommandManager::Instance().SendCommand(request, command::CommandManager::kLogicRoute);
        }
    }
}

QDockWidget* QuorvaMeterApp::CreateDock(const QString& objectName, const QString& title,
                                        const QString& iconPath) {
    const auto found = docks_.find(objectName);
    if (found != docks_.end()) {
        return found->second;
    }
    auto* dock = new LocalizedDock(objectName, title, QString());
    dock->setFeatures(QDockWidget::DockWidgetClosable);
    dock->setObjectName(objectName);
    docks_[objectName] = dock;
    inner_main_->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->toggleViewAction()->setIcon(iconPath.isEmpty() ? QIcon() : QIcon(iconPath));
    addAction(dock->toggleViewAction());
    return dock;
}

void QuorvaMeterApp::SetRibbonVisible(bool visible) {
    ribbon_->setVisible(visible);
}

void QuorvaMeterApp::UpdateVisualViewByScanMode() {
    const auto& source = ScanModeSource();
    const std::optional<std::uint32_t> mode = source ? source() : std::nullopt;
    if (!mode || view_layout_ == nullptr) {
        return;
    }
    if (*mode == 0 || *mode == 1) {
        if (point_cloud_view_ != nullptr) {
            view_layout_->removeWidget(point_cloud_view_);
            delete point_cloud_view_;
            point_cloud_view_ = nullptr;
        }
        if (profile_view_ == nullptr) {
            profile_view_ = CreateProfileView();
            if (profile_view_ == nullptr) {
                return;
            }
            view_layout_->addWidget(profile_view_->GetWidget(), 1);
        }
        profile_view_->SetDisplayMode(*mode == 0 ? 2 : 1);
    } else if (*mode == 2) {
        if (profile_view_ != nullptr) {
            view_layout_->removeWidget(profile_view_->GetWidget());
            delete profile_view_->GetWidget();
            profile_view_ = nullptr;
        }
        if (point_cloud_view_ == nullptr && PointCloudPageFactory()) {
            point_cloud_view_ = PointCloudPageFactory()();
            if (point_cloud_view_ != nullptr) {
                view_layout_->addWidget(point_cloud_view_, 1);
            }
        }
    }
}

void QuorvaMeterApp::SlotScanSettingUpdate(QString guid) {
    if (guid == QString::fromStdString(scan::ScanCommonGuid::ScanModeGuid_)) {
        UpdateVisualViewByScanMode();
    }
}

void QuorvaMeterApp::SlotUpdateJobInfoToUI() {
    UpdateVisualViewByScanMode();
    const auto& source = CustomInfoSource();
    const std::optional<std::string> info = source ? source() : std::nullopt;
    if (info && !info->empty()) {
        emit SetTitleInfo(QString::fromLatin1(info->data(), static_cast<int>(info->size())));
    }
}

void QuorvaMeterApp::SlotUpdateConnectionStatus(uint order,
                                                port::CommuStatusObject::ConnectState connect_state,
                                                QString) {
    if (order <= last_order_) {
        return;
    }
    last_order_ = order;
    if (connect_state == port::CommuStatusObject::Connected) {
        return;
    }
    if (IsAlive<command::CommandManager>()) {
        command::CommandManager::Instance().OnShutDown();
    }
    if (IsAlive<UISignalsAndSlots>()) {
        emit UISignalsAndSlots::Instance().ShowLogMessage(
            error::ErrorObject(4, "Sensor system is disconnected!"));
    }
    QApplication::exit(kRestartCode);
}

void QuorvaMeterApp::timerUpdate() {
    if (!IsAlive<UICmdRouter>()) {
        return;
    }
    if (IsAlive<UISignalsAndSlots>()) {
        emit UISignalsAndSlots::Instance().UpdateCmdQueueSize(UICmdRouter::Instance().GetQueueSize());
    }
    UICmdRouter::Instance().ProcessCommands();
}

QString QuorvaMeterApp::LanguageFilePath() {
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    const QString home = homes.isEmpty() ? QDir::homePath() : homes.first();
    return home + "/Dravel/language.json";
}

std::optional<QString> QuorvaMeterApp::ReadStoredLanguage() {
    QFile file(LanguageFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    // The file holds one short object; more is not ours.
    return ParseStoredLanguage(file.read(4096));
}

std::optional<QString> QuorvaMeterApp::ParseStoredLanguage(const QByteArray& content) {
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QString language = document.object().value("language").toString();
    if (language == "en_us" || language == "zh_CN") {
        return language;
    }
    return std::nullopt;
}

void QuorvaMeterApp::SlotLanguageChanged(QString strLanguage) {
    if (translator_ != nullptr) {
        QApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    auto* translator = new QTranslator(qApp);
    QString name;
    if (strLanguage == "English") {
        translator->load(":/Language/quorvane_frontend_en_us.qm");
        name = "en_us";
    } else {
        translator->load(":/Language/quorvane_frontend_zh_CN");
        name = "zh_CN";
    }
    if (translator->isEmpty()) {
        delete translator;
        return;
    }
    // Written before the translator goes in: installing it ends the run.
    const QString path = LanguageFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject object;
    object.insert("language", name);
    // Best effort: a failed save leaves the earlier choice whole.
    utility::filesystem::WriteFileAtomically(
        path.toStdString(), QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString());
    translator_ = translator;
    QApplication::installTranslator(translator_);
}

void QuorvaMeterApp::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The next dialog is built with the new translations.
        CoreGUIRibbonBuilder::DestroyManageDialog();
        QApplication::exit(kRestartCode);
        return;
    }
    QMainWindow::changeEvent(event);
}

// Qt 5.15 marks its bearer classes deprecated with no Qt 5 successor (Qt 6
// has QNetworkInformation); the watcher's log lines keep them, in this one place.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
void QuorvaMeterApp::WatchNetwork() {
    network_watcher_ = new QNetworkConfigurationManager(this);
    connect(network_watcher_, &QNetworkConfigurationManager::configurationAdded, this,
            &QuorvaMeterApp::SlotNetworkChanged);
    connect(network_watcher_, &QNetworkConfigurationManager::configurationRemoved, this,
            &QuorvaMeterApp::SlotNetworkChanged);
    connect(network_watcher_, &QNetworkConfigurationManager::configurationChanged, this,
            &QuorvaMeterApp::SlotNetworkChanged);
    connect(network_watcher_, &QNetworkConfigurationManager::onlineStateChanged, this,
            [](bool online) { qDebug() << (online ? "Changed to Online!" : "Changed to Offline!"); });
}

void QuorvaMeterApp::SlotNetworkChanged(const QNetworkConfiguration&) {
    qDebug() << "Network state changed!";
}
QT_WARNING_POP

}  // namespace Quorvane::ui
