/*
 * Runs the start page: it lists the sensors heard on the network, picks a page to fit the chosen
 * one (connect, layout, upgrade, master address or repair) and starts the modules that hold a
 * connection. Announcements update cache_, and keys_, host_names_ and the rows of device_list_
 * share one index. SlotConnectDevice begins an attempt and a timer pumps its commands.
 * SlotUpdateConnectionStatus then sends what the shown page waits for, or ends the attempt through
 * EndAttempt. Options must be completed by FillDefaults before anything else uses them.
 */
#include "dialogs/startup/StartUp.h"

#include "Visual/PrimitiveManipulator.h"
#include "command/Command.h"
#include "command/SystemLayoutCommands.h"
#include "common/desktop/ErrorObject.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"
#include "dialogs/startup/MasterModifyIp.h"
#include "dialogs/startup/NomadicAssistSensor.h"
#include "dialogs/startup/StartUpDayLog.h"
#include "dialogs/startup/StartUpPageParts.h"
#include "dialogs/startup/SysLayoutEdit.h"
#include "dialogs/startup/UdpBroadCastThread.h"
#include "dialogs/upgrade/SysUpgrade.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/project/FrontendProject.h"
#include "shell/LogicModule.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace Quorvane::ui {

namespace {

// Both flags are asked, so a module that was started and has since been destroyed counts as gone.
// Callers check this before they touch Instance().
template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// Does nothing for a module that is not up, which lets StartModules and StopModules run whatever
// an earlier attempt left behind.
template <class M>
void ShutDownIfAlive() {
    if (Alive<M>()) {
        M::ShutDown();
    }
}

// Milliseconds since the first call, from a clock of its own. The values only make sense compared
// with each other, which is all the expiry of announcements needs; setting the system time does
// not make sensors vanish.
std::int64_t MonotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// Each module is taken down before it is started, so an attempt begun over a running one gets
// fresh modules. A start that throws leaves the earlier ones up, and the next call clears them the
// same way.
void StartModules(const logic::LogicSatrtUpDesc& desc) {
    ShutDownIfAlive<FrontendProject>();
    FrontendProject::StartUp();
    // Hands the application a way to shut this module down itself. The callback checks whether the
    // module is alive, so it may run after the module has already gone, and StopModules takes it
    // back.
    QuorvaMeterApp::SetOuterShutDown(QuorvaMeterApp::OuterModule::kProjectImage,
                                     [] { ShutDownIfAlive<FrontendProject>(); });
    ShutDownIfAlive<logic::LogicModule>();
    // The description is copied into shared ownership, because the caller's object is a local of
    // SlotConnectDevice.
    logic::LogicModule::StartUp(std::make_shared<logic::LogicSatrtUpDesc>(desc));
    ShutDownIfAlive<UICmdRouter>();
    UICmdRouter::StartUp();
    ShutDownIfAlive<visual::PrimitiveManipulator>();
    visual::PrimitiveManipulator::StartUp();
    QuorvaMeterApp::SetOuterShutDown(QuorvaMeterApp::OuterModule::kPrimitives,
                                     [] { ShutDownIfAlive<visual::PrimitiveManipulator>(); });
    ShutDownIfAlive<parameter2ui::MappingManipulator>();
    parameter2ui::MappingManipulator::StartUp();
}

void StopModules() {
    // The window's order: the logic thread hands its commands to the router until it has stopped.
    ShutDownIfAlive<FrontendProject>();
    ShutDownIfAlive<parameter2ui::MappingManipulator>();
    ShutDownIfAlive<logic::LogicModule>();
    ShutDownIfAlive<UICmdRouter>();
    ShutDownIfAlive<visual::PrimitiveManipulator>();
    // With the modules gone the application must no longer hold callbacks for them; null removes
    // both.
    QuorvaMeterApp::SetOuterShutDown(QuorvaMeterApp::OuterModule::kProjectImage, nullptr);
    QuorvaMeterApp::SetOuterShutDown(QuorvaMeterApp::OuterModule::kPrimitives, nullptr);
}

// The five columns fix the order of the texts that AddRow callers pass: id, version, serial or
// model, address, state.
QTreeWidget* MakeTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(5);
    tree->setHeaderLabels({StartUp::tr("ID"), StartUp::tr("Version"), StartUp::tr("Serial Num"),
                           StartUp::tr("Ip"), StartUp::tr("State")});
    tree->header()->setMinimumHeight(25);
    tree->header()->setDefaultAlignment(Qt::AlignCenter);
    tree->header()->setSectionsMovable(false);
    tree->header()->setStretchLastSection(false);
    // Sizes every column to its contents, then makes column 0 the stretching one. The order
    // matters: the call without an index would overwrite the setting of column 0.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->setFont(QFont("Microsoft YaHei", 10));
    tree->setAlternatingRowColors(true);
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree->setRootIsDecorated(false);
    return tree;
}

}  // namespace

// Fills only what the caller left empty, so a test can replace the clock, the adapters, the
// commands or the modules one by one.
void StartUp::FillDefaults() {
    if (!options_.clock) {
        options_.clock = &MonotonicMs;
    }
    if (!options_.adapters) {
        options_.adapters = &CollectLocalAdapters;
    }
    // The command port is replaced as a whole when create is empty: a port given with only send or
    // channel_idle loses those too.
    if (!options_.commands.create) {
        options_.commands = StartUpCommandPort::Default();
    }
    if (!options_.start_modules) {
        options_.start_modules = &StartModules;
    }
    if (!options_.stop_modules) {
        options_.stop_modules = &StopModules;
    }
    if (!options_.pump) {
        // The router may be down when the timer fires, for instance with substituted modules, so
        // it is checked on each tick.
        options_.pump = [] {
            if (Alive<UICmdRouter>()) {
                UICmdRouter::Instance().ProcessCommands();
            }
        };
    }
    if (!options_.status_is_current) {
        // Each logic module numbers its changes from 1: a status counts only
        // when the module now running has made that change and still is in it.
        options_.status_is_current = [](std::uint32_t order, int state) {
            // A status still queued when its module has been stopped is dropped here.
            if (!Alive<logic::LogicModule>()) {
                return false;
            }
            const auto& module = logic::LogicModule::Instance();
            // A late status of the previous module is caught by either test. Number 5 fails when
            // the new module has made only 2 changes, and number 1 passes the count but fails when
            // the new module is in another state.
            return order <= module.GetChangeCount() && module.GetConnectState() == state;
        };
    }
    if (options_.log_folder.isEmpty()) {
        options_.log_folder = QDir::currentPath();
    }
}

// Builds the pages, then the timers and the discovery thread, then the connections. Slots driven
// by timers or by the discovery thread need the event loop, so they cannot run before the page is
// complete.
StartUp::StartUp(const QString& autoConnectAddress, QWidget* parent, StartUpOptions options)
    : QDialog(parent), options_(std::move(options)), auto_connect_(autoConnectAddress) {
    setObjectName("START_UP_PAGE");
    // Has to come first: the day log, the adapter search, the sub-pages and the timers below read
    // options_.
    FillDefaults();
    // The discovery thread's signals are queued to this thread, which requires their argument
    // types to be registered with Qt.
    RegisterDiscoveryMetaTypes();
    day_log_ = std::make_unique<StartUpDayLog>(options_.log_folder);
    // The page starts the program's hub; a hub already running is a fault of the caller.
    UISignalsAndSlots::StartUp();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel(tr("Device List:"), this));
    device_list_ = new DisableScrollComboBox(this);
    device_list_->setObjectName("device_list");
    // Editable but read-only: the user cannot type, while the code can still put text in the box
    // with setEditText, which has an effect only on an editable box.
    device_list_->setEditable(true);
    device_list_->lineEdit()->setReadOnly(true);
    top->addWidget(device_list_, 1);
    edit_box_ = new QCheckBox(tr("Edit"), this);
    edit_box_->setObjectName("edit_layout");
    edit_box_->setStyleSheet(
        "QCheckBox::indicator:enabled:unchecked{image: "
        "url(:/app/app/medium/playback_.png);}QCheckBox::indicator:"
        "enabled:checked{image: url(:/app/app/medium/playback.png);}");
    top->addWidget(edit_box_);
    layout->addLayout(top);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);
    layout->addStretch();

    auto* connectPage = new QWidget(stack_);
    auto* pageLayout = new QVBoxLayout(connectPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    tree_ = MakeTree(connectPage);
    tree_->setObjectName("device_tree");
    pageLayout->addWidget(tree_, 3);
    log_area_ = new QWidget(connectPage);
    auto* logLayout = new QVBoxLayout(log_area_);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(new QLabel(tr("Log"), log_area_));
    log_browser_ = new QTextBrowser(log_area_);
    log_browser_->setObjectName("log_browser");
    logLayout->addWidget(log_browser_);
    pageLayout->addWidget(log_area_, 1);
    version_label_ =
        new QLabel(tr("*The version is not compatible please download the new frontend!!!"), connectPage);
    version_label_->setObjectName("version_label");
    pageLayout->addWidget(version_label_);
    const AdapterRow adapterRow = AddAdapterRow(connectPage, pageLayout);
    segment_label_ = adapterRow.segment_label;
    adapter_list_ = adapterRow.box;
    status_label_ = new QLabel(connectPage);
    status_label_->setObjectName("status_label");
    status_label_->setWordWrap(true);
    pageLayout->addWidget(status_label_);
    repair_button_ = new QPushButton(tr("Repair System"), connectPage);
    repair_button_->setObjectName("repair_system");
    repair_button_->setStyleSheet("color:#FF0000;");
    pageLayout->addWidget(repair_button_);
    connect_button_ = new QPushButton(tr("Connect"), connectPage);
    connect_button_->setObjectName("connect_button");
    // A standard key's sequence holds only its first binding (the keypad's
    // Enter); the other bindings (Return) click the button too, while it is
    // shown and enabled, as its own shortcut would.
    const QList<QKeySequence> enterKeys = QKeySequence::keyBindings(QKeySequence::InsertParagraphSeparator);
    connect_button_->setShortcut(QKeySequence(QKeySequence::InsertParagraphSeparator));
    for (const QKeySequence& key : enterKeys) {
        if (key != connect_button_->shortcut()) {
            auto* shortcut = new QShortcut(key, connect_button_);
            connect(shortcut, &QShortcut::activated, connect_button_,
                    [this] { connect_button_->animateClick(); });
        }
    }
    pageLayout->addWidget(connect_button_);
    pageLayout->addStretch();
    // The order of the addWidget calls fixes the page numbers that the rest of the code uses as
    // bare values: 0 connect, 1 layout, 2 upgrade, 3 master address, 4 repair. A page inserted in
    // between would shift them all.
    stack_->addWidget(connectPage);

    // The page keeps a pointer to the command port inside options_, so that member must stay in
    // place as long as the page exists.
    layout_edit_ = new SysLayoutEdit(&options_.commands, stack_);
    stack_->addWidget(layout_edit_);
    // Gets a function instead of a list, so each call sees the adapters of the latest
    // RefreshAdapters.
    upgrade_ = new SysUpgrade(
        &options_.commands, [this] { return adapters_; }, stack_);
    stack_->addWidget(upgrade_);
    master_page_ = new MasterModifyIp(stack_);
    stack_->addWidget(master_page_);
    repair_page_ = new NomadicAssistSensor(stack_);
    stack_->addWidget(repair_page_);

    // Created before the first RefreshAdapters, which starts or stops it. With no device listed
    // yet that call starts the timer, and its timeout is connected further down.
    adapter_timer_ = new QTimer(this);
    adapter_timer_->setInterval(kAdapterRetryMs);
    RefreshAdapters();
    const char* errors[] = {QT_TR_NOOP("Internal program error!"),
                            QT_TR_NOOP("The I2c connection is error!"),
                            QT_TR_NOOP("Failed to enter standby mode Procedure!"),
                            QT_TR_NOOP("Camera configuration error!"),
                            QT_TR_NOOP("Image format fetch error!"),
                            QT_TR_NOOP("Laser control failure!")};
    // Entry 0 is the warning shown when no hardware error is reported; codes 1 to 6 follow in the
    // order of the array. UpdateReadiness looks them up by the absolute value of hardware_init.
    error_table_[0] =
        QString("<font color = #FF0000>%1</font>")
            .arg(tr("*Ensure that the system really needs to be repaired. This operation will delete "
                    "existing jobs and cannot be restored. Exercise caution when performing this "
                    "operation."));
    for (int code = 1; code <= 6; ++code) {
        error_table_[code] = tr(errors[code - 1]);
    }
    connect_button_->setEnabled(false);
    // Comes after the pages are made, because it reaches into the repair page as well as the
    // labels and buttons.
    ResetPage();

    // Only set up here. The pump and the timeout start with an attempt, and the retry timer starts
    // when a command finds the channel busy.
    pump_timer_ = new QTimer(this);
    pump_timer_->setInterval(kPumpMs);
    timeout_timer_ = new QTimer(this);
    timeout_timer_->setSingleShot(true);
    timeout_timer_->setInterval(options_.connect_timeout_ms);
    command_retry_timer_ = new QTimer(this);
    command_retry_timer_->setInterval(kCommandRetryMs);

    // The signals are connected before the thread starts, so not even the first announcement can
    // slip past.
    discovery_ = new UdpBroadCastThread(auto_connect_, this, options_.announcement_port);
    connect(discovery_, &UdpBroadCastThread::SigUdpBroastSensorInfo, this, &StartUp::OnSensorAnnounced);
    connect(discovery_, &UdpBroadCastThread::SigPortIsInUse, this, [this] {
        status_label_->setText(tr("The broadcast port is in use!!!"));
        status_label_->show();
    });
    connect(discovery_, &UdpBroadCastThread::SigAutoConnectSensor, this, &StartUp::OnAutoConnectHeard);
    discovery_->start();
    refresh_timer_ = new QTimer(this);
    connect(refresh_timer_, &QTimer::timeout, this, &StartUp::SlotRefreshDeviceList);
    refresh_timer_->start(kRefreshMs);

    // A newly chosen row starts unsynced. Otherwise HandleAnnouncement would take the short branch
    // for it and never rebuild its tree or choose its page again.
    connect(device_list_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        synced_ = false;
        SlotChangedCurrentSensor(index);
    });
    connect(adapter_list_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { OnAdapterChanged(); });
    connect(adapter_timer_, &QTimer::timeout, this, &StartUp::RefreshAdapters);
    connect(pump_timer_, &QTimer::timeout, this, [this] { options_.pump(); });
    connect(timeout_timer_, &QTimer::timeout, this, &StartUp::OnConnectTimeout);
    connect(command_retry_timer_, &QTimer::timeout, this, &StartUp::TryPendingCommand);
    // Clears repair_ first: on page 0 the flag decides whether a connected status closes the page
    // or sends the repair layout.
    connect(connect_button_, &QPushButton::clicked, this, [this] {
        repair_ = false;
        SlotConnectDevice(local_ip_);
    });
    connect(repair_button_, &QPushButton::clicked, this, [this] {
        log_browser_->clear();
        SlotRepairDevice();
    });
    connect(edit_box_, &QCheckBox::clicked, this, &StartUp::OnEditToggled);
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::ConnectionStatusChanged, this,
            [this](uint order, port::CommuStatusObject::ConnectState state, const QString& text) {
                SlotUpdateConnectionStatus(order, static_cast<int>(state), text);
            });
    connect(&hub, &UISignalsAndSlots::ShowLogMessage, this, &StartUp::WriteLogRow);
    connect(&hub, &UISignalsAndSlots::CloseAppWindow, this, [] { QCoreApplication::quit(); });
    connect(&hub, &UISignalsAndSlots::ApplyLayoutRequestNotify, this, &StartUp::OnLayoutApplied);
    connect(&hub, &UISignalsAndSlots::SystemLayoutChangeNotify, this,
            [this](const QString& notify) { log_browser_->append(notify); });
    // Whatever the answer, the list disabled by the request below is given back.
    connect(&hub, &UISignalsAndSlots::MasterIpModifyRequestNotify, this,
            [this](bool) { device_list_->setEnabled(true); });
    // Disabling the list freezes the selection and its rows: HandleAnnouncement then updates only
    // the cache, and SlotChangedCurrentSensor leaves the upgrade page's contents alone. EndAttempt
    // enables it again.
    connect(upgrade_, &SysUpgrade::SignalUpgradeStartVek, this, [this](const QString& localIp) {
        device_list_->setEnabled(false);
        SlotConnectDevice(localIp);
    });
    connect(upgrade_, &SysUpgrade::SignalUpgradeFinishOrCancel, this, &StartUp::OnUpgradeEnded);
    connect(master_page_, &MasterModifyIp::SignalMasterIpModifyVek, this, [this](const QString& localIp) {
        device_list_->setEnabled(false);
        SlotConnectDevice(localIp);
    });
    connect(layout_edit_, &SysLayoutEdit::SignalConnectDevice, this,
            [this](bool connectIt, const std::string& groupId, const std::string& deviceId) {
                if (connectIt) {
                    SlotConnectDevice(local_ip_, QString::fromStdString(groupId),
                                      QString::fromStdString(deviceId));
                } else {
                    SlotDisConnectDevice();
                }
            });
    // This page brings its own local address and ids, since the device it repairs need not be
    // reachable through the adapter chosen on the connect page.
    connect(repair_page_, &NomadicAssistSensor::SignalConnectDevice, this,
            [this](bool connectIt, const QString& localIp, const std::string& groupId,
                   const std::string& deviceId, bool isMaster, bool joined, bool accelerator) {
                if (connectIt) {
                    SlotConnectDevice(localIp, QString::fromStdString(groupId),
                                      QString::fromStdString(deviceId), isMaster, joined, accelerator);
                } else {
                    SlotDisConnectDevice();
                }
            });
}

// The child pages still exist while this body runs, which EndAttempt needs. After a connected
// status the modules are left running, because the connection outlives the page.
StartUp::~StartUp() {
    if (not_yet_connected_) {
        SlotDisConnectDevice();
    }
    // The thread is a child object of the page, and Qt aborts the program when a running QThread
    // is destroyed, so it is stopped before the children are deleted.
    discovery_->Stop();
    day_log_.reset();
    // The hub may have been shut down before the page is destroyed, so it is touched only while
    // alive.
    if (Alive<UISignalsAndSlots>()) {
        UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
        disconnect(&hub, &UISignalsAndSlots::CloseAppWindow, this, nullptr);
        disconnect(&hub, &UISignalsAndSlots::ShowLogMessage, this, nullptr);
    }
}

QString StartUp::ErrorText(int code) {
    return tr("unknown error %1").arg(code);
}

QString StartUp::DayLogPath() const {
    return day_log_ ? day_log_->CurrentPath() : QString();
}

bool StartUp::IsAttemptRunning() const {
    return modules_running_;
}

// Empty when no row is selected, or when a row has no key. Callers compare it with an
// announcement's key, or show it as the id in the tree.
QString StartUp::CurrentKey() const {
    const int row = device_list_->currentIndex();
    return row >= 0 && row < keys_.size() ? keys_.at(row) : QString();
}

QString StartUp::DeviceListText() const {
    return device_list_->currentText();
}

void StartUp::keyPressEvent(QKeyEvent* event) {
    // QDialog would close on Escape. The key is accepted and dropped, so the page is not dismissed
    // by accident in the middle of an attempt.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StartUp::WriteLogRow(const error::ErrorObject& record) {
    if (day_log_) {
        day_log_->WriteRow(record.GetLevel(), record.GetText(),
                           QDateTime::currentDateTime().toString(Qt::TextDate));
    }
}

// ---- announcements, cache and list ----

void StartUp::OnSensorAnnounced(BroadSensorType type, MultipleSensorInfo system,
                                UdpBroadcastInfoObject::IndependentMasterInfo master,
                                UdpBroadcastInfoObject::AssistSensorInfo assist,
                                UdpBroadcastInfoObject::AcceleratorInfo accelerator) {
    HandleAnnouncement(type, system, master, assist, accelerator);
    // Acting on the address before its announcement was listed would find no
    // row, and the connection would wait for a later announcement.
    if (auto heard = std::exchange(auto_connect_heard_, std::nullopt)) {
        // The exchange has already emptied the kept address, so it is acted on once, even if
        // handling it processes further events.
        OnAutoConnect(*heard);
    }
}

// Stores the announcement under its key, brings the row in the list up to date and, if that row is
// selected, refreshes the page. The cache comes first, since the slots triggered by list changes
// read it.
void StartUp::HandleAnnouncement(BroadSensorType type, const MultipleSensorInfo& system,
                                 const UdpBroadcastInfoObject::IndependentMasterInfo& master,
                                 const UdpBroadcastInfoObject::AssistSensorInfo& assist,
                                 const UdpBroadcastInfoObject::AcceleratorInfo& accelerator) {
    QString key;
    QString hostName;
    QString address;
    switch (type) {
        case MultipleSensor:
            key = system.main.group_id;
            // The "*" marks a sensor that is already connected. It is part of the row's text, so
            // the address must be stripped of it before use, as SlotConnectDevice does.
            address = (system.main.is_connected ? "*" : "") + system.main.host_ip_address;
            hostName = system.main.host_name;
            break;
        case IndependentMaster:
            // An independent master is listed by its group, one that belongs to a system by its
            // own device id, so it gets a row apart from the system's main sensor.
            key = master.independent ? master.group_id : master.device_id;
            address = master.host_ip_address;
            hostName = master.host_name;
            break;
        case AssistSensor:
            key = assist.device_id;
            address = assist.host_ip_address;
            hostName = assist.host_name;
            break;
        case JoinedToAccelerator:
            key = accelerator.device_id;
            address = accelerator.host_ip_address;
            break;
        default:
            return;
    }
    // Asked before cache_[key] below creates the entry; afterwards the key would be known in every
    // case.
    const bool known = cache_.contains(key);
    if (stack_->currentIndex() == 1 && edit_box_->isChecked()) {
        // The last argument tells the layout page what happened: 1 for a new device, 0 for one
        // already known, 2 from SlotRefreshDeviceList for one that expired.
        layout_edit_->UpdateDeviceAnnouncement(type, system.main, master, known ? 0 : 1);
    }
    AnnouncementCacheEntry& entry = cache_[key];
    entry.accelerator = accelerator;
    entry.assist = assist;
    entry.master = master;
    entry.system = system;
    entry.kind = type;
    entry.refreshed_ms = options_.clock();

    int row = keys_.indexOf(key);
    // The cache entry has been renewed by now, so a device does not expire merely because the list
    // is disabled; only the rows stay as they are.
    if (!device_list_->isEnabled()) {
        return;
    }
    if (row < 0) {
        if (emulator_mode_ && address != "127.0.0.1") {
            return;
        }
        // The key goes in before the row. Adding the first item to an empty box selects it at once
        // and runs SlotChangedCurrentSensor inside addItem, which looks the key up by index.
        keys_.append(key);
        host_names_.append(hostName);
        row = keys_.size() - 1;
        device_list_->addItem(address);
    } else if (device_list_->itemText(row) != address) {
        device_list_->setItemText(row, address);
        if (row == device_list_->currentIndex()) {
            // DeviceListText reads the edit field of the box, so the field has to follow the
            // changed row.
            device_list_->setEditText(address);
        }
    }
    // White rows are systems and independent masters; the red ones are devices that end up on the
    // repair page.
    const bool white = type == MultipleSensor || (type == IndependentMaster && master.independent);
    device_list_->setItemData(row, white ? QColor(255, 255, 255, 255) : QColor(255, 0, 0, 255),
                              Qt::ForegroundRole);

    if (CurrentKey() != key) {
        return;
    }
    // Once synced, the tree is not rebuilt with each announcement; only buttons and labels follow.
    if (synced_) {
        UpdateReadiness(system.main);
        close_candidate_ = system.main.is_connected;
        // Closing needs two things in either order: our own connected status and an announcement
        // that the sensor is connected. Here the announcement came last;
        // SlotUpdateConnectionStatus handles the other order. close_emitted_ keeps the signal to
        // one.
        if (connected_seen_ && system.main.is_connected && !close_emitted_) {
            close_emitted_ = true;
            CloseConnected();
        }
    } else if (type == MultipleSensor) {
        // While the system is still syncing, each announcement redraws the tree and the readiness.
        // The one that reports the sync finished sets synced_ and then lets
        // SlotChangedCurrentSensor choose the page once more, which may now be the upgrade page.
        current_system_ = system;
        current_main_ = system.main;
        BuildSystemTree(current_system_);
        UpdateReadiness(system.main);
        if (system.main.job_sync_finish) {
            SlotChangedCurrentSensor(device_list_->currentIndex());
        }
    }
}

// Expired keys are gathered first and removed afterwards, because removing a row can run slots
// that change the cache while it would still be iterated. A negative time counts as expired at
// once.
void StartUp::SlotRefreshDeviceList() {
    const std::int64_t now = options_.clock();
    QStringList expired;
    for (auto it = cache_.cbegin(); it != cache_.cend(); ++it) {
        if (it->refreshed_ms < 0 || now - it->refreshed_ms > kExpiryMs) {
            expired.append(it.key());
        }
    }
    for (const QString& key : expired) {
        // A copy, since the layout page is told about the device after slots run by removeItem may
        // have altered the cache.
        const AnnouncementCacheEntry entry = cache_.value(key);
        const int row = keys_.indexOf(key);
        if (row >= 0) {
            if (row == device_list_->currentIndex()) {
                RemoveAllChildItems(buddies_group_);
            }
            if (device_list_->isEnabled()) {
                // Key and host name go before the row: removeItem can select another row and run
                // SlotChangedCurrentSensor at once. With keys A and B and A expiring, index 0 must
                // already mean B at that point.
                keys_.removeAt(row);
                host_names_.removeAt(row);
                device_list_->removeItem(row);
            }
        }
        if (stack_->currentIndex() == 1 && edit_box_->isChecked()) {
            layout_edit_->UpdateDeviceAnnouncement(entry.kind, entry.system.main, entry.master, 2);
        }
        cache_.remove(key);
    }
    // A row whose entry went while the list was disabled would stay for good.
    for (int row = keys_.size() - 1; device_list_->isEnabled() && row >= 0; --row) {
        // The loop counts down, so removing a row does not shift those still to be looked at.
        if (!cache_.contains(keys_.at(row))) {
            keys_.removeAt(row);
            host_names_.removeAt(row);
            device_list_->removeItem(row);
        }
    }
    // This runs on each pass while the list is empty. RefreshAdapters then finds no device and
    // keeps the adapter timer running until one is listed.
    if (device_list_->count() == 0) {
        stack_->setCurrentIndex(0);
        ResetPage();
        version_label_->hide();
        edit_box_->hide();
        connect_button_->setEnabled(false);
        RefreshAdapters();
    }
}

// Returns the connect page to its state without a sensor. The stack's page and the list are left
// to the caller.
void StartUp::ResetPage() {
    log_browser_->clear();
    tree_->clear();
    // Clearing the tree has deleted the group items, so the pointers are nulled; otherwise
    // EnsureGroup would pass on items that no longer exist.
    main_group_ = buddies_group_ = master_group_ = accelerator_group_ = nullptr;
    // Unchecking from code does not emit clicked, the signal OnEditToggled is connected to, so the
    // list's enabled state is not touched here.
    edit_box_->setChecked(false);
    version_label_->hide();
    log_area_->hide();
    edit_box_->hide();
    status_label_->hide();
    segment_label_->hide();
    connect_button_->setEnabled(false);
    repair_button_->setEnabled(false);
    repair_button_->hide();
    close_candidate_ = false;
    repair_page_->ResetRepairPage();
}

// The member holds the plain Qt type, while the helper works with the program's own item class.
// The cast is valid because groups are made only here, and the result is written back to the
// member through the reference.
QTreeWidgetItem* StartUp::EnsureGroup(QTreeWidgetItem*& group, const QString& text) {
    auto* typed = static_cast<RibbonTreeItemSensorSysLayoutEdit*>(group);
    group = EnsureTreeGroup(tree_, typed, text);
    return group;
}

// The group must exist, so callers run EnsureGroup first. Adding a row also widens the tree when a
// text needs more room.
void StartUp::AddRow(QTreeWidgetItem* group, const QStringList& texts) {
    auto* row = new RibbonTreeItemSensorSysLayoutEdit(
        tree_, static_cast<RibbonTreeItemSensorSysLayoutEdit*>(group), texts);
    group->addChild(row);
    tree_->expandAll();
    // The stretching ID column would otherwise be squeezed to "000...":
    // the tree, and with it the page, is kept wide enough for every column.
    const QFontMetrics metrics(tree_->font());
    // The id column needs the widest of its header and the texts in it, groups included, plus two
    // average characters as margin.
    int idWidth = tree_->header()->sectionSizeHint(0);
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        idWidth =
            std::max(idWidth, metrics.horizontalAdvance((*it)->text(0)) + 2 * metrics.averageCharWidth());
    }
    // Sums the frame on both sides, the scroll bar, the id column and the other columns. A frame
    // of 1, a bar of 14, an id of 120 and the rest at 340 make 476.
    int width = 2 * tree_->frameWidth() + tree_->verticalScrollBar()->sizeHint().width() + idWidth;
    for (int column = 1; column < tree_->columnCount(); ++column) {
        width += tree_->header()->sectionSize(column);
    }
    // The minimum only grows, so the page does not jump narrower when a shorter list is shown.
    if (width > tree_->minimumWidth()) {
        tree_->setMinimumWidth(width);
    }
}

void StartUp::EnsureMasterGroup() {
    EnsureGroup(master_group_, tr("Master"));
}

void StartUp::ShowAcceleratorGroup(const UdpBroadcastInfoObject::AcceleratorInfo& a) {
    EnsureGroup(accelerator_group_, tr("Accelerator"));
    RemoveAllChildItems(accelerator_group_);
    AddRow(accelerator_group_, {a.device_id, a.full_version, a.model, a.host_ip_address, tr("connected")});
}

// The announcement of an assist carries no version or model of its own for this tree, so the rows
// show those of the main sensor. With no row selected only the empty group remains.
void StartUp::ShowBuddiesGroup(const UdpBroadcastInfoObject::MainSensorInfo& main,
                               const AssistSensorInfoList& assists) {
    EnsureGroup(buddies_group_, tr("Buddies"));
    RemoveAllChildItems(buddies_group_);
    if (CurrentKey().isEmpty()) {
        return;
    }
    setUpdatesEnabled(false);
    for (const auto& assist : assists) {
        AddRow(buddies_group_, {assist.id, main.full_version, main.model, assist.host_ip_address,
                                assist.connected_state ? tr("connected") : tr("disconnect")});
    }
    // Queued signals can run in here, including announcements that reset the page and its groups.
    // Code after this call must get its groups again, as BuildSystemTree does with
    // EnsureMasterGroup. Painting is off meanwhile, so a half-filled tree is not shown.
    QApplication::processEvents();
    setUpdatesEnabled(true);
}

// Expects the system of the selected row, since the id shown is CurrentKey(). For a sensor joined
// to an accelerator the address comes from the accelerator record. The Buddies and Master groups
// appear only when the system has assists.
void StartUp::BuildSystemTree(const MultipleSensorInfo& system) {
    const auto& m = system.main;
    EnsureGroup(main_group_, tr("Main"));
    RemoveAllChildItems(main_group_);
    AddRow(main_group_, {CurrentKey(), m.full_version, m.model,
                         m.is_accele_joined ? system.accelerator.main_sensor_address : m.host_ip_address,
                         m.job_sync_finish ? tr("sync succeed") : tr("sync...")});
    if (m.is_accele_joined && m.is_accelerator) {
        ShowAcceleratorGroup(system.accelerator);
    }
    if (m.has_assists) {
        ShowBuddiesGroup(m, system.assists);
        EnsureMasterGroup();
        RemoveAllChildItems(master_group_);
        const auto& master = system.master;
        AddRow(master_group_,
               {master.device_id, master.full_version, master.device_ser_num, master.host_ip_address,
                master.connected_state ? tr("connected") : tr("disconnect")});
    }
}

// Chooses and fills the page for a row from its cached announcement. It runs on a change of
// selection, and again from HandleAnnouncement when a sync finishes. Index -1, which clearing the
// list gives, leaves the page as it is.
void StartUp::SlotChangedCurrentSensor(int index) {
    if (index < 0) {
        return;
    }
    ResetPage();
    const QString key = index < keys_.size() ? keys_.at(index) : QString();
    // A key whose entry went while the list was disabled gets an empty one; the next pass removes it.
    const AnnouncementCacheEntry entry = cache_[key];
    SetWidgetTextColor(device_list_, Qt::white);
    // Set for each kind, since the adapter search and UpdateReadiness work from it.
    current_main_ = entry.system.main;
    switch (entry.kind) {
        case MultipleSensor: {
            current_system_ = entry.system;
            const auto& m = current_system_.main;
            version_label_->setVisible(!m.version_supported);
            sensor_serial_ = m.device_ser_num;
            sensor_channel_ = m.channel_type;
            sensor_info_ = m.info;
            // Either the main sensor's full version is not the desktop's, or the master's is not
            // the compatible one. An announcement without a date gives 2.6.0.1.41915 against
            // 2.6.0.1.41915.20250827: supported, yet different, so the upgrade page comes up.
            const bool differs = m.frontend_full_version != m.full_version ||
                                 current_system_.master.compat_version != current_system_.master.full_version;
            // A system still syncing stays on the connect page even if its versions differ, so its
            // progress remains visible. The upgrade is offered with the announcement that ends the
            // sync.
            if (m.version_supported && differs && m.job_sync_finish) {
                stack_->setCurrentIndex(2);
                // A disabled list means an upgrade may be under way, and refilling the page would
                // disturb it.
                if (device_list_->isEnabled()) {
                    const bool same =
                        IsSameNetworkSegment(local_ip_, local_mask_, DeviceListText(), m.host_mask_address);
                    upgrade_->ShowMainSensor(current_system_, same, QString());
                    upgrade_->SetLanguageId(language_code_);
                }
            } else if (m.version_supported) {
                stack_->setCurrentIndex(0);
                if (device_list_->isEnabled()) {
                    BuildSystemTree(current_system_);
                }
                // The adapter is settled first, because UpdateReadiness judges the network segment
                // by the local address and mask.
                RefreshAdapters();
                UpdateReadiness(m);
                // In emulator mode the local sensor is connected without a click, as soon as its
                // sync is finished.
                if (emulator_mode_ && m.host_ip_address == "127.0.0.1" && m.job_sync_finish) {
                    repair_ = false;
                    SlotConnectDevice(local_ip_);
                }
            } else {
                // An unsupported sensor still shows its tree, but UpdateReadiness leaves Connect
                // disabled and shows the version notice.
                stack_->setCurrentIndex(0);
                BuildSystemTree(current_system_);
                UpdateReadiness(m);
            }
            break;
        }
        case IndependentMaster: {
            const auto& master = entry.master;
            version_label_->setVisible(!master.version_supported);
            // For a supported master, two questions pick the page. An independent one goes to the
            // upgrade page if its version differs from the compatible one, otherwise to the
            // address page. One that is not independent goes to the repair page in both cases.
            if (master.version_supported && master.compat_version != master.full_version) {
                if (master.independent) {
                    stack_->setCurrentIndex(2);
                    upgrade_->ShowIndependentMaster(master);
                    upgrade_->SetLanguageId(language_code_);
                } else {
                    SetWidgetTextColor(device_list_, Qt::red);
                    stack_->setCurrentIndex(4);
                    repair_page_->ShowMasterHost(master, adapters_);
                }
            } else if (master.version_supported) {
                if (master.independent) {
                    stack_->setCurrentIndex(3);
                    master_page_->SetMaster(master, adapters_);
                } else {
                    SetWidgetTextColor(device_list_, Qt::red);
                    stack_->setCurrentIndex(4);
                    repair_page_->ShowMasterHost(master, adapters_);
                }
            } else {
                // An unsupported master gets no page for changes, only a row in the tree beneath
                // the version notice.
                stack_->setCurrentIndex(0);
                EnsureMasterGroup();
                RemoveAllChildItems(master_group_);
                AddRow(master_group_,
                       {master.device_id, master.full_version, master.device_ser_num, master.host_ip_address,
                        master.is_sync_finished ? tr("connected") : tr("disconnect")});
            }
            break;
        }
        case AssistSensor:
            SetWidgetTextColor(device_list_, Qt::red);
            stack_->setCurrentIndex(4);
            repair_page_->ShowAssistSensor(entry.assist, adapters_);
            break;
        case JoinedToAccelerator:
            SetWidgetTextColor(device_list_, Qt::red);
            stack_->setCurrentIndex(4);
            repair_page_->ShowAcceleratedSensor(entry.accelerator, adapters_);
            break;
        default:
            break;
    }
}

void StartUp::OnEditToggled(bool checked) {
    if (device_list_->count() == 0) {
        return;
    }
    stack_->setCurrentIndex(checked ? 1 : 0);
    if (!checked) {
        device_list_->setEnabled(true);
        layout_edit_->ResetLayoutTree();
        return;
    }
    // The tree is emptied, given the selected system and only then merged with the other devices
    // from the cache. The list is disabled so that the main sensor cannot change while its layout
    // is edited; devices still reach the page through HandleAnnouncement.
    layout_edit_->ResetLayoutTree();
    layout_edit_->SetMainSensor(current_system_);
    layout_edit_->MergeDiscoveredDevices(cache_);
    device_list_->setEnabled(false);
    layout_edit_->UpdateApplyState();
}

void StartUp::ClearLists() {
    // The keys go first. Clearing the box reports index -1, which SlotChangedCurrentSensor
    // ignores.
    keys_.clear();
    host_names_.clear();
    device_list_->clear();
}

// A new layout changes what the devices announce, so rows and cache are both dropped and filled
// again from the next announcements. After a failure the page keeps the edited layout.
void StartUp::OnLayoutApplied(bool succeed) {
    if (!succeed) {
        return;
    }
    log_browser_->clear();
    // HandleAnnouncement adds rows only while the list is enabled, so this is needed for the list
    // to fill again.
    device_list_->setEnabled(true);
    ClearLists();
    ResetPage();
    cache_.clear();
    stack_->setCurrentIndex(0);
}

void StartUp::OnUpgradeEnded(bool state) {
    // After a finished upgrade the rows are dropped and come back with the next announcements,
    // carrying the new versions. After a failure or a cancel the attempt is ended instead.
    if (state) {
        ClearLists();
        stack_->setCurrentIndex(0);
        device_list_->setEnabled(true);
    } else {
        device_list_->setEnabled(true);
        SlotDisConnectDevice();
    }
}

// ---- adapters and readiness ----

const LocalAdapter* StartUp::AdapterAt(int row) const {
    if (row < 0) {
        return nullptr;
    }
    // The adapter is found by its label, not by the row number. The pointer returned points into
    // adapters_ and is valid only until RefreshAdapters replaces the list.
    const QString label = adapter_list_->itemText(row);
    for (const LocalAdapter& adapter : adapters_) {
        if (adapter.label == label) {
            return &adapter;
        }
    }
    return nullptr;
}

// Reads the adapters anew and picks one that reaches the selected sensor. While there is no
// adapter or no device, the timer repeats this.
void StartUp::RefreshAdapters() {
    adapters_ = options_.adapters(current_main_.host_ip_address == "127.0.0.1");
    std::sort(adapters_.begin(), adapters_.end(),
              [](const LocalAdapter& a, const LocalAdapter& b) { return a.label < b.label; });
    FillAdapterBox(adapter_list_, adapters_);
    if (!adapters_.empty() && device_list_->count() > 0) {
        // Stopped before the search, because SelectAdapterInSegment starts the timer again when no
        // adapter fits.
        adapter_timer_->stop();
        SelectAdapterInSegment();
        // A search without success leaves the last adapter tried in local_ip_. Reading the box
        // again makes address and mask agree with what the user sees.
        if (const LocalAdapter* chosen = AdapterAt(adapter_list_->currentIndex())) {
            local_ip_ = chosen->address;
            local_mask_ = chosen->mask;
        }
        ShowSegmentWarning(local_ip_, DeviceListText());
    } else {
        adapter_timer_->start();
    }
}

void StartUp::SelectAdapterInSegment() {
    // The adapter in use is kept if it still reaches the sensor and is still in the box, so a
    // refresh does not override a choice that works.
    if (IsSameNetworkSegment(local_ip_, local_mask_, current_main_.host_ip_address,
                             current_main_.host_mask_address) &&
        adapter_list_->findText("--" + local_ip_, Qt::MatchEndsWith) >= 0) {
        const int row = adapter_list_->findText("--" + local_ip_, Qt::MatchEndsWith);
        // The address has not changed, so OnAdapterChanged need not run for a mere move of the
        // row.
        adapter_list_->blockSignals(true);
        adapter_list_->setCurrentIndex(row);
        adapter_list_->blockSignals(false);
        return;
    }
    for (int i = 0; i < adapter_list_->count(); ++i) {
        const LocalAdapter* adapter = AdapterAt(i);
        if (adapter == nullptr) {
            continue;
        }
        local_ip_ = adapter->address;
        local_mask_ = adapter->mask;
        if (IsSameNetworkSegment(local_ip_, local_mask_, current_main_.host_ip_address,
                                 current_main_.host_mask_address)) {
            // Setting the index the box already has emits nothing, so the handler is called
            // directly in that case.
            if (adapter_list_->currentIndex() == i) {
                OnAdapterChanged();
            } else {
                adapter_list_->setCurrentIndex(i);
            }
            return;
        }
    }
    // No adapter is in the sensor's segment: the timer tries again, in case a cable is plugged in
    // or an address is changed.
    adapter_timer_->start();
}

void StartUp::OnAdapterChanged() {
    if (adapter_list_->count() == 0) {
        return;
    }
    if (const LocalAdapter* chosen = AdapterAt(adapter_list_->currentIndex())) {
        local_ip_ = chosen->address;
        local_mask_ = chosen->mask;
    }
    // Another adapter can bring the sensor into or out of reach, so the Connect button and the
    // warning are judged again.
    UpdateReadiness(current_main_);
    ShowSegmentWarning(local_ip_, DeviceListText());
}

void StartUp::ShowSegmentWarning(const QString& localIp, const QString& sensorIp) {
    QString sensor = sensorIp;
    sensor.remove('*');
    segment_label_->setText(SegmentWarningText(localIp, sensor));
}

// Derives buttons, labels and synced_ from one announcement of the main sensor. An unsupported
// version ends it early and leaves synced_ untouched.
void StartUp::UpdateReadiness(const UdpBroadcastInfoObject::MainSensorInfo& m) {
    if (!m.version_supported) {
        version_label_->show();
        connect_button_->setEnabled(false);
        connect_button_->show();
        repair_button_->hide();
        log_area_->hide();
        return;
    }
    // A sensor that is syncing or already connected cannot be connected to. The segment check
    // further down may disable the button again, so it has to stay after this line.
    connect_button_->setEnabled(m.job_sync_finish && !m.is_connected);
    connect_button_->setVisible(m.job_sync_finish || !m.has_assists);
    version_label_->hide();
    log_area_->setVisible(!m.job_sync_finish);
    // Repair is offered when a system with assists does not finish its sync. This is exactly the
    // case in which Connect is hidden, so one of the two buttons is shown at a time.
    const bool repair = m.has_assists && !m.job_sync_finish;
    repair_button_->setEnabled(repair);
    repair_button_->setVisible(repair);
    status_label_->setVisible(!m.job_sync_finish);
    // The sign is dropped for the lookup: -3 shows the third text, on the standby mode, and 7 is
    // in no entry and gives "unknown error 7".
    const int code = std::abs(m.hardware_init);
    const auto found = error_table_.find(code);
    status_label_->setText(found != error_table_.end() ? found->second : ErrorText(code));
    const int page = stack_->currentIndex();
    if (page == 0 || page == 1) {
        edit_box_->setVisible(m.job_sync_finish && !m.is_connected && !m.is_accelerator);
        // Without a local address there is nothing to compare yet, and the label and buttons stay
        // as set above.
        if (!local_ip_.isEmpty()) {
            const bool same =
                IsSameNetworkSegment(local_ip_, local_mask_, DeviceListText(), m.host_mask_address);
            segment_label_->setVisible(!same);
            if (!same) {
                edit_box_->hide();
                connect_button_->setEnabled(false);
            }
        }
    } else {
        edit_box_->hide();
    }
    // Decides how HandleAnnouncement treats the next announcement: redraw everything, or only
    // refresh the state.
    synced_ = m.job_sync_finish;
}

// ---- connecting ----

void StartUp::SlotConnectDevice(QString loacl_ip, QString id, QString device_id, bool is_master,
                                bool is_accelerator_joined, bool is_accelerator) {
    // Drops what an earlier attempt left waiting, so its command cannot go out over the new
    // connection.
    pump_timer_->stop();
    command_retry_timer_->stop();
    pending_send_ = nullptr;
    // A new logic module numbers its changes from 1, and a higher number kept from the last
    // attempt would make them all look old.
    status_order_ = 0;
    connected_seen_ = false;
    const QString selected = CurrentKey();
    logic::LogicSatrtUpDesc desc;
    // Group and device fall back to the selected key when the caller names none, as the Connect
    // button does.
    desc.partition_id = (id.isEmpty() ? selected : id).toStdString();
    QString address = DeviceListText();
    address.remove('*');
    desc.sensor_address = address.toStdString();
    desc.device_id = (device_id.isEmpty() ? selected : device_id).toStdString();
    desc.is_master = is_master;
    desc.local_address = loacl_ip.toStdString();
    desc.is_accelerator_joined = is_accelerator_joined;
    desc.is_accelerator = is_accelerator;
    // The announcement outranks the arguments: a sensor that says it is the accelerator is treated
    // as joined, whatever the caller passed.
    if (current_main_.is_accelerator) {
        desc.is_accelerator_joined = true;
        desc.is_accelerator = true;
    }
    // When the target is a group other than the selected one, the selected sensor's role as
    // accelerator must not carry over to it.
    if (!id.isEmpty() && id != selected) {
        desc.is_accelerator = false;
    }
    desc.is_emulator = current_main_.is_emulator;
    record_ = {selected, QString::fromStdString(desc.partition_id), loacl_ip, DeviceListText(),
               QString::fromStdString(desc.device_id)};
    try {
        options_.start_modules(desc);
        modules_running_ = true;
        // Substituted start functions need not start a logic module, so it is checked before its
        // properties are set.
        if (Alive<logic::LogicModule>()) {
            logic::LogicModule::Instance().SetConnectionProperties(
                sensor_serial_.toStdString(), sensor_info_.toStdString(), false, desc.is_emulator);
            logic::LogicModule::Instance().SetChannelType(sensor_channel_);
        }
    } catch (const std::exception& error) {
        // The log area is normally hidden once a sensor is synced, so it is shown along with the
        // reason.
        log_browser_->append(tr("The connection could not start: %1").arg(QString::fromUtf8(error.what())));
        log_area_->show();
        SlotDisConnectDevice();
        return;
    }
    pump_timer_->start();
    timeout_timer_->stop();
    // Limits the attempt as a whole: the timer runs until EndAttempt stops it, or ends the attempt
    // itself.
    timeout_timer_->start();
}

// The single way an attempt ends, whether by failure, timeout, lost connection or cancel. Calling
// it without an attempt does no harm: the modules are stopped only if they were started.
void StartUp::EndAttempt() {
    // The timers and the waiting command go before the modules, so nothing is sent or pumped while
    // those are being taken down.
    pump_timer_->stop();
    command_retry_timer_->stop();
    pending_send_ = nullptr;
    if (modules_running_) {
        options_.stop_modules();
        modules_running_ = false;
    }
    // A later announcement must not close the page once its modules are gone.
    connected_seen_ = false;
    // An answer that never came ends with the attempt.
    master_page_->ClearPending();
    repair_page_->ClearPending();
    device_list_->setEnabled(true);
    timeout_timer_->stop();
}

void StartUp::SlotDisConnectDevice() {
    EndAttempt();
}

void StartUp::OnConnectTimeout() {
    timeout_timer_->stop();
    // Has to come before the attempt is ended, which discards the waiting command and with it the
    // reason to report.
    if (pending_send_) {
        log_browser_->append(tr("%1 was not sent: the command channel stayed busy.").arg(pending_what_));
        log_area_->show();
    }
    SlotDisConnectDevice();
}

// Records which assists and master are connected now, then connects; the layout made from them is
// sent when the connected status arrives. With A1 connected and A2 not, only A1 stays in the
// layout.
void StartUp::SlotRepairDevice() {
    repair_ = true;
    repair_list_.clear();
    master_id_.clear();
    master_connected_ = false;
    for (const auto& assist : current_system_.assists) {
        if (assist.connected_state) {
            repair_list_.append(assist.id);
        }
    }
    if (current_system_.master.connected_state) {
        master_connected_ = true;
        master_id_ = current_system_.master.device_id;
    }
    SlotConnectDevice(local_ip_);
}

// Sends at once over an idle channel, otherwise keeps the command for the retry timer. There is
// one waiting place, so a later command replaces an earlier one. A port without channel_idle never
// counts as idle.
void StartUp::SendWhenIdle(std::function<void()> send, QString what) {
    if (options_.commands.channel_idle && options_.commands.channel_idle()) {
        send();
        return;
    }
    pending_send_ = std::move(send);
    pending_what_ = std::move(what);
    command_retry_timer_->start();
}

void StartUp::TryPendingCommand() {
    if (!pending_send_) {
        command_retry_timer_->stop();
        return;
    }
    if (options_.commands.channel_idle && options_.commands.channel_idle()) {
        command_retry_timer_->stop();
        // The place is emptied and the timer stopped before the call, so a command queued from
        // within send is neither erased nor left without its timer.
        auto send = std::exchange(pending_send_, nullptr);
        send();
    }
}

void StartUp::SlotUpdateConnectionStatus(uint order, int connect_state, QString log_msg) {
    (void)log_msg;
    // Drops repeated or older changes, statuses that arrive after the attempt has ended, and those
    // of an earlier module.
    if (order <= status_order_ || !modules_running_ || !options_.status_is_current(order, connect_state)) {
        return;
    }
    status_order_ = order;
    // The send functions below may run later from the retry timer. They refer to the port inside
    // options_, which lives as long as the page, and take all other values as copies.
    auto& commands = options_.commands;
    auto create = [&commands](const char* guid) {
        return commands.create ? commands.create(guid) : StartUpCommandPort::CommandPtr();
    };
    if (connect_state == 1) {
        // From here on the destructor leaves the modules running.
        not_yet_connected_ = false;
        switch (stack_->currentIndex()) {
            case 0:
                if (!repair_) {
                    connected_seen_ = true;
                    connect_button_->setEnabled(false);
                    // The sensor had already announced itself as connected, so the second half of
                    // the closing condition is met here.
                    if (close_candidate_ && !close_emitted_) {
                        close_emitted_ = true;
                        CloseConnected();
                    }
                } else {
                    std::vector<std::string> ids;
                    for (const QString& id : repair_list_) {
                        ids.push_back(id.toStdString());
                    }
                    const bool masterConnected = master_connected_;
                    const std::string masterId = master_id_.toStdString();
                    SendWhenIdle(
                        [create, &commands, ids, masterConnected, masterId] {
                            // A port that creates nothing, or a command of another type, gives
                            // null, and nothing is sent.
                            auto cmd = std::dynamic_pointer_cast<command::SystemLayoutCmd>(
                                create(command::SystemLayoutCmd::kGuid));
                            if (cmd) {
                                cmd->SetLayout(ids, masterConnected, masterId);
                                commands.send(cmd);
                            }
                        },
                        "SystemLayoutCmd");
                }
                break;
            case 1:
                if (layout_edit_->IsApplying()) {
                    // The layout is read before ClearApplying and copied into the send function,
                    // so a wait for the channel does not mix in later edits. Clearing the mark
                    // stops a second status from sending the layout again.
                    const auto ids = layout_edit_->GetBuddyIds();
                    const bool has = layout_edit_->HasBuddies();
                    const std::string masterId = layout_edit_->GetMasterId();
                    layout_edit_->ClearApplying();
                    SendWhenIdle(
                        [create, &commands, ids, has, masterId] {
                            auto cmd = std::dynamic_pointer_cast<command::SystemLayoutCmd>(
                                create(command::SystemLayoutCmd::kGuid));
                            if (cmd) {
                                cmd->SetLayout(ids, has, masterId);
                                commands.send(cmd);
                            }
                        },
                        "SystemLayoutCmd");
                } else {
                    layout_edit_->SendMainSensorToAssist();
                }
                break;
            case 2:
                if (upgrade_->IsUpgradeRunning()) {
                    const bool master = upgrade_->IsMasterNeedUpgrade();
                    SendWhenIdle(
                        [create, &commands, master] {
                            auto cmd = std::dynamic_pointer_cast<command::UpgradeCmd>(
                                create(command::UpgradeCmd::kGuid));
                            if (cmd) {
                                cmd->SetAction(command::UpgradeCmd::kStartUpgrade, master);
                                commands.send(cmd);
                            }
                        },
                        "UpgradeCmd");
                }
                break;
            case 3:
                if (master_page_->IsPending()) {
                    // Copied now, because the user could change the fields while the command waits
                    // for the channel.
                    const std::string ip = master_page_->GetNewIp().toStdString();
                    const std::string mask = master_page_->GetNewMask().toStdString();
                    const std::string gateway = master_page_->GetNewGateway().toStdString();
                    SendWhenIdle(
                        [create, &commands, ip, mask, gateway] {
                            auto cmd = std::dynamic_pointer_cast<command::ModifyNetWorkAddress>(
                                create(command::ModifyNetWorkAddress::kGuid));
                            if (cmd) {
                                cmd->SetAddress({}, ip, mask, gateway);
                                commands.send(cmd);
                            }
                        },
                        "ModifyNetWorkAddress");
                }
                break;
            case 4:
                if (repair_page_->IsPending()) {
                    // A sensor joined to an accelerator without being one is released by the
                    // recovery command. The other devices on this page get a layout of their own.
                    if (!repair_page_->IsAcceleratorJoined() || repair_page_->IsAccelerator()) {
                        const AssistChain layout = repair_page_->GetLayout();
                        const auto masterPair = repair_page_->GetMasterPair();
                        SendWhenIdle(
                            [create, &commands, layout, masterPair] {
                                auto cmd = std::dynamic_pointer_cast<command::SystemLayoutForAssistCmd>(
                                    create(command::SystemLayoutForAssistCmd::kGuid));
                                if (cmd) {
                                    cmd->SetLayout(masterPair.first, masterPair.second, layout);
                                    commands.send(cmd);
                                }
                            },
                            "SystemLayoutForAssistCmd");
                    } else {
                        SendWhenIdle(
                            [create, &commands] {
                                if (auto cmd = create(command::ExceptionAcceleratedSensorRecoverCmd::kGuid)) {
                                    commands.send(cmd);
                                }
                            },
                            "ExceptionAcceleratedSensorRecoverCmd");
                    }
                }
                break;
            default:
                break;
        }
    } else if (connect_state == 0) {
        // The layout and upgrade pages are reset here; the waiting marks of the master and repair
        // pages are cleared by EndAttempt, which follows.
        if (stack_->currentIndex() == 1) {
            layout_edit_->ResetLayoutTree();
        } else if (stack_->currentIndex() == 2) {
            upgrade_->ResetUpgradePage();
        }
        SlotDisConnectDevice();
    }
}

void StartUp::CloseConnected() {
    // The one line a user or a script running the program sees of the connection.
    qInfo().noquote() << "connected to the sensor at" << record_.sensor_address;
    emit SignalCloseWnd();
}

void StartUp::OnAutoConnectHeard(QString ip) {
    // Only remembered here: the thread sends the address before the record, and OnSensorAnnounced
    // acts on it once the row exists.
    auto_connect_heard_ = std::move(ip);
}

void StartUp::OnAutoConnect(QString ip) {
    // Every announcement names the sensor again: an attempt under way is
    // left to finish rather than started over.
    if (modules_running_) {
        return;
    }
    int row = -1;
    for (int i = 0; i < device_list_->count(); ++i) {
        // Compares the full row text, so a sensor marked "*" as already connected is not found and
        // no attempt is made.
        if (device_list_->itemText(i) == ip) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        return;
    }
    // Selecting the row runs SlotChangedCurrentSensor at once, which brings the Connect button up
    // to date for the check below.
    if (device_list_->currentIndex() != row) {
        device_list_->setCurrentIndex(row);
    }
    device_list_->setEditText(ip);
    repair_ = false;
    // The button's state stands for the readiness checks: version, sync, no other connection, same
    // segment. If it is disabled nothing happens, and a later announcement tries again.
    if (connect_button_->isEnabled()) {
        SlotConnectDevice(local_ip_);
    }
}

}  // namespace Quorvane::ui
