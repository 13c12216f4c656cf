/*
 * Shows a sensor system as a tree of main sensor, buddies, master and free sensors, and lets the
 * user regroup them and apply the result. SetMainSensor rebuilds the tree and
 * MergeDiscoveredDevices adds what was found on the network; after that, UpdateDeviceAnnouncement
 * keeps rows current. Applying stores the chosen ids and emits SignalConnectDevice. The later hub
 * request, SlotMainSensorChangeToAssist, starts a worker that waits for an idle channel, and its
 * signal leads to another SignalConnectDevice for the assist concerned. The group pointers are
 * shared by nearly all of these steps and are null until a group exists.
 */
#include "dialogs/startup/SysLayoutEdit.h"

#include "command/SystemLayoutCommands.h"
#include "common/desktop/ComboBoxDelegate.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"
#include "dialogs/startup/StartUpCommandPort.h"
#include "dialogs/startup/StartUpPageParts.h"
#include "shell/UISignalsAndSlots.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

// These indexes must match the order of the header labels and of the text lists passed to AddRow.
// The sixth column, Edit, holds no text from those lists and so has no constant.
constexpr int kIdColumn = 0;
constexpr int kVersionColumn = 1;
constexpr int kSerialColumn = 2;
constexpr int kIpColumn = 3;
constexpr int kStateColumn = 4;

}  // namespace

// Accepts null because a group may not have been created yet. The group item itself stays, so
// pointers to it remain valid.
void RemoveAllChildItems(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    // Counting down keeps the remaining indexes valid while children are removed. takeChild hands
    // ownership to the caller, hence the delete.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        delete item->takeChild(i);
    }
}

QtTreeWidget::QtTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    // With tracking on, move events arrive even when no button is held, so the override below also
    // runs on plain hovering.
    setMouseTracking(true);
}

void QtTreeWidget::mouseMoveEvent(QMouseEvent* event) {
    // Leaves the editing state before the base class sees the move, so that its handling of the
    // move does not depend on an open editor.
    if (state() == EditingState) {
        setState(NoState);
    }
    QTreeWidget::mouseMoveEvent(event);
}

// Takes the idle test as a function that is called on the worker thread, so it must be callable
// from there. An empty function is accepted: the thread then never signals and just runs until it
// is stopped.
ApplyLayoutThread::ApplyLayoutThread(std::function<bool()> idle, QObject* parent)
    : QThread(parent), idle_(std::move(idle)) {}

// Emits at most once per start: the first successful idle test sends the signal and ends the
// thread. Clearing the running flag ends it without a signal.
void ApplyLayoutThread::run() {
    while (running.load()) {
        if (idle_ && idle_()) {
            emit SignalCanWriteBackend();
            return;
        }
        // Waits about 500 ms between idle tests, cut into 50 sleeps of 10 ms so that a stop
        // request does not have to sit out the whole pause.
        for (int i = 0; i < 50 && running.load(); ++i) {
            msleep(10);
        }
    }
}

SysLayoutEdit::SysLayoutEdit(StartUpCommandPort* port, QWidget* parent) : QWidget(parent), port_(port) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    busy_ = new QLabel(stack_);
    auto* movie = new QMovie(":/app/app/large/progress.gif", QByteArray(), busy_);
    movie->setScaledSize(size());
    busy_->setMovie(movie);
    movie->start();
    // Page 0 of the stack is the progress animation and page 1, added below, holds the tree and
    // the log. setCurrentIndex(1) relies on this order.
    stack_->addWidget(busy_);
    auto* page = new QWidget(stack_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QtTreeWidget(page);
    tree_->setObjectName("layout_tree");
    tree_->setColumnCount(6);
    tree_->setHeaderLabels({tr("ID"), tr("Version"), tr("Serial"), tr("Ip"), tr("State"), tr("Edit")});
    tree_->header()->setMinimumHeight(25);
    tree_->header()->setDefaultAlignment(Qt::AlignCenter);
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setStretchLastSection(false);
    // Sets the mode for all sections, so it has to come before the next line, which makes the ID
    // column alone take up the spare width.
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(tree_->header(), &QHeaderView::sectionDoubleClicked, tree_,
            [this](int section) { tree_->resizeColumnToContents(section); });
    tree_->setFont(QFont("Microsoft YaHei", 10));
    tree_->setAlternatingRowColors(true);
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked);
    // setItemDelegateForColumn does not take ownership, so the widget is made the parent. The
    // delegate's entries list doubles as this class's list of master candidates.
    delegate_ = new ComboBoxDelegate(this);
    tree_->setItemDelegateForColumn(0, delegate_);
    pageLayout->addWidget(tree_, 2);
    pageLayout->addWidget(new QLabel(tr("Log"), page));
    log_ = new QTextBrowser(page);
    log_->setObjectName("layout_log");
    pageLayout->addWidget(log_, 1);
    stack_->addWidget(page);
    stack_->setCurrentIndex(1);
    outer->addWidget(stack_);
    apply_button_ = new QPushButton(tr("Apply Layout"), this);
    apply_button_->setObjectName("apply_layout");
    outer->addWidget(apply_button_);

    connect(delegate_, &ComboBoxDelegate::comboCurrentIndexChanged, this,
            &SysLayoutEdit::SlotMasterListChanged);
    connect(tree_, &QTreeWidget::itemPressed, this, &SysLayoutEdit::SlotOpenMasterEditor);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &SysLayoutEdit::SlotCloseMasterListEditor);
    connect(apply_button_, &QPushButton::clicked, this, &SysLayoutEdit::SlotApplySysLayout);
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::RequestMainSensorChangeToAssist, this,
            &SysLayoutEdit::SlotMainSensorChangeToAssist);
    // Ends an apply run. Success empties the tree and the log, while failure keeps the arrangement
    // so the user can try again. The button is released in both cases.
    connect(&hub, &UISignalsAndSlots::ApplyLayoutRequestNotify, this, [this](bool succeed) {
        if (succeed) {
            ResetLayoutTree();
        }
        apply_button_->setEnabled(true);
        is_applying_ = false;
    });
    connect(&hub, &UISignalsAndSlots::SystemLayoutChangeNotify, this,
            [this](const QString& notify) { log_->append(notify); });
}

SysLayoutEdit::~SysLayoutEdit() {
    // The thread is a child of this widget, and destroying a QThread that is still running aborts
    // the program, so it must be stopped before the base class deletes its children.
    StopApplyThread();
}

// Does nothing when no worker exists, so it can be called before each start and again from the
// destructor. It blocks the caller until the worker has left run(), so the idle test must not
// depend on the calling thread to finish.
void SysLayoutEdit::StopApplyThread() {
    if (apply_thread_ == nullptr) {
        return;
    }
    apply_thread_->running = false;
    disconnect(apply_thread_, nullptr, this, nullptr);
    // The worker looks at its flag every 10 ms.
    apply_thread_->wait();
    delete apply_thread_;
    // Null marks that no worker exists; without it a second call would use the deleted object.
    apply_thread_ = nullptr;
}

QTreeWidget* SysLayoutEdit::GetTree() const {
    return tree_;
}

// Matches fixed English names, not the translated captions, so lookups work in any interface
// language. The result is null for an unknown name or for a group that does not exist at the
// moment.
QTreeWidgetItem* SysLayoutEdit::GroupItem(const QString& name) const {
    if (name == "Main") {
        return main_group_;
    }
    if (name == "Buddies") {
        return buddies_group_;
    }
    if (name == "Master") {
        return master_group_;
    }
    if (name == "Sensor") {
        return sensor_group_;
    }
    return nullptr;
}

QStringList SysLayoutEdit::MasterCandidates() const {
    return delegate_->entries;
}

void SysLayoutEdit::ResetLayoutTree() {
    tree_->clear();
    // clear() has deleted the group items, so these pointers would dangle if they were not nulled
    // here. EnsureGroup also receives them by reference and works from their value.
    main_group_ = buddies_group_ = master_group_ = sensor_group_ = nullptr;
    main_master_.device_id.clear();
    delegate_->entries.clear();
    log_->clear();
}

RibbonTreeItemSensorSysLayoutEdit* SysLayoutEdit::EnsureGroup(RibbonTreeItemSensorSysLayoutEdit*& group,
                                                              const QString& text) {
    return EnsureTreeGroup(tree_, group, text);
}

// The group must not be null, so callers run EnsureGroup first. Mode -1 gives a row that cannot be
// moved (main sensor, master), 0 a buddy row and 1 a free sensor row; only the last two are
// connected to SlotSettingDeviceGroup.
RibbonTreeItemSensorSysLayoutEdit* SysLayoutEdit::AddRow(RibbonTreeItemSensorSysLayoutEdit* group,
                                                         const QStringList& texts, int mode) {
    auto* row = new RibbonTreeItemSensorSysLayoutEdit(tree_, group, texts);
    group->addChild(row);
    if (mode >= 0) {
        row->SetAddRemoveMode(mode == 1);
        connect(row, &RibbonTreeItemSensorSysLayoutEdit::signalGroupChanged, this,
                &SysLayoutEdit::SlotSettingDeviceGroup);
    }
    tree_->expandAll();
    return row;
}

// Returns the first row whose ID text equals the id exactly, or null when there is none or the
// group does not exist. Callers can therefore pass groups that were never created.
RibbonTreeItemSensorSysLayoutEdit* SysLayoutEdit::FindRow(RibbonTreeItemSensorSysLayoutEdit* group,
                                                          const QString& id) const {
    if (group == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < group->childCount(); ++i) {
        if (group->child(i)->text(kIdColumn) == id) {
            // The cast holds because the children of these groups are created by AddRow and have
            // this type.
            return static_cast<RibbonTreeItemSensorSysLayoutEdit*>(group->child(i));
        }
    }
    return nullptr;
}

// Starts over for another system: the old rows, log, candidates and stored master are dropped. The
// Sensor group stays null afterwards, which makes UpdateDeviceAnnouncement ignore announcements
// until the group is created again.
void SysLayoutEdit::SetMainSensor(const MultipleSensorInfo& system) {
    // Nothing differs from the current system yet. A new master or a moved sensor enables the
    // button later.
    apply_button_->setEnabled(false);
    main_sensor_ = system.main;
    main_group_id_ = system.main.group_id;
    ResetLayoutTree();
    EnsureGroup(main_group_, tr("Main"));
    RemoveAllChildItems(main_group_);
    const auto& m = system.main;
    AddRow(main_group_,
           {m.group_id, m.full_version, m.model, m.host_ip_address,
            m.job_sync_finish ? tr("sync succeed") : tr("sync...")},
           -1);
    EnsureGroup(buddies_group_, tr("Buddies"));
    RemoveAllChildItems(buddies_group_);
    if (!system.assists.empty()) {
        // AddRow expands the whole tree for each row, so painting is held back until the buddies
        // are in.
        setUpdatesEnabled(false);
        for (const auto& assist : system.assists) {
            AddRow(buddies_group_,
                   {assist.id, m.full_version, m.model, assist.host_ip_address,
                    assist.connected_state ? tr("connected") : tr("disconnect")},
                   0);
        }
        QApplication::processEvents();
        setUpdatesEnabled(true);
    }
    // Must come after ResetLayoutTree, which clears the stored id. SlotMasterListChanged compares
    // against this master to tell whether the user picked a different one.
    main_master_ = system.master;
    delegate_->entries.clear();
    EnsureGroup(master_group_, tr("Master"));
    RemoveAllChildItems(master_group_);
    if (!system.master.device_id.isEmpty()) {
        const auto& master = system.master;
        QTreeWidgetItem* row =
            AddRow(master_group_,
                   {master.device_id, master.full_version, master.device_ser_num, master.host_ip_address,
                    master.connected_state ? tr("connected") : tr("disconnect")},
                   -1);
        // The current master goes in first, so it is entry 0 of the combo list and discovered
        // masters follow it.
        delegate_->entries.append(master.device_id);
        tree_->closePersistentEditor(row, kIdColumn);
    }
}

// A sensor can be added only if it has no assists of its own, is not connected, is neither the
// main sensor nor already a buddy, and has the same model and full version as the main sensor.
bool SysLayoutEdit::IsCandidate(const QString& key,
                                const UdpBroadcastInfoObject::MainSensorInfo& sensor) const {
    return !sensor.has_assists && key != main_group_id_ && FindRow(buddies_group_, key) == nullptr &&
           !sensor.is_connected && sensor.model == main_sensor_.model &&
           sensor.full_version == main_sensor_.full_version;
}

// Rebuilds the Sensor group from scratch, while the Main and Buddies rows stay as they are,
// including buddies the user has just added.
void SysLayoutEdit::MergeDiscoveredDevices(const AllMainSensorList& devices) {
    // Kept because SlotMasterListChanged later looks up the version, serial and IP of a chosen
    // master here.
    discovered_devices_ = devices;
    setUpdatesEnabled(false);
    RemoveAllChildItems(sensor_group_);
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const AnnouncementCacheEntry& entry = it.value();
        if (entry.kind == MultipleSensor) {
            const auto& s = entry.system.main;
            if (!IsCandidate(it.key(), s)) {
                continue;
            }
            EnsureGroup(sensor_group_, tr("Sensor"));
            AddRow(sensor_group_,
                   {it.key(), s.full_version, s.model, s.host_ip_address,
                    s.job_sync_finish ? tr("sync succeed") : tr("sync...")},
                   1);
        } else if (entry.kind == IndependentMaster && entry.master.independent &&
                   entry.master.full_version == entry.master.compat_version) {
            delegate_->entries.append(entry.master.device_id);
            EnsureGroup(master_group_, tr("Master"));
            // Only the first row of the Master group is used, so a discovered master gets a row
            // only when the system brought none. With no current master and two found, the first
            // in map order fills the row and both appear in the combo list.
            if (master_group_->childCount() == 0) {
                const auto& m = entry.master;
                QTreeWidgetItem* row =
                    AddRow(master_group_,
                           {m.device_id, m.full_version, m.device_ser_num, m.host_ip_address,
                            m.connected_state ? tr("connected") : tr("disconnect")},
                           -1);
                tree_->closePersistentEditor(row, kIdColumn);
            }
        }
    }
    QApplication::processEvents();
    setUpdatesEnabled(true);
}

// Applies a single announcement to the existing rows. As the branches show, change 1 adds, 0
// refreshes and 2 removes.
void SysLayoutEdit::UpdateDeviceAnnouncement(BroadSensorType type,
                                             const UdpBroadcastInfoObject::MainSensorInfo& sensor,
                                             const UdpBroadcastInfoObject::IndependentMasterInfo& master,
                                             int change) {
    if (sensor_group_ == nullptr) {
        return;
    }
    if (type == MultipleSensor) {
        // Repeats the tests of IsCandidate except the one for buddies: a sensor already moved to
        // Buddies must still get through, so that its row can be refreshed or removed.
        if (sensor.has_assists || sensor.group_id == main_group_id_ || sensor.is_connected ||
            sensor.model != main_sensor_.model || sensor.full_version != main_sensor_.full_version) {
            return;
        }
        if (change == 1) {
            // Announcements can repeat, and the user may have moved the sensor to Buddies already,
            // so both groups are searched before a row is added.
            if (FindRow(sensor_group_, sensor.group_id) == nullptr &&
                FindRow(buddies_group_, sensor.group_id) == nullptr) {
                AddRow(sensor_group_,
                       {sensor.group_id, sensor.full_version, sensor.model, sensor.host_ip_address,
                        sensor.job_sync_finish ? tr("sync succeed") : tr("sync...")},
                       1);
            }
        } else if (change == 0) {
            for (auto* group : {sensor_group_, buddies_group_}) {
                if (auto* row = FindRow(group, sensor.group_id)) {
                    row->setText(kVersionColumn, sensor.full_version);
                    row->setText(kSerialColumn, sensor.model);
                    row->setText(kIpColumn, sensor.host_ip_address);
                    row->setText(kStateColumn,
                                 group == sensor_group_
                                     ? (sensor.job_sync_finish ? tr("sync succeed") : tr("sync..."))
                                     : (sensor.job_sync_finish ? tr("connected") : tr("disconnect")));
                }
            }
        } else if (change == 2) {
            // Deleting a null result does nothing, so no check is needed for a missing row. The
            // destructor of a tree item also detaches it from its parent.
            delete FindRow(sensor_group_, sensor.group_id);
            delete FindRow(buddies_group_, sensor.group_id);
        }
    } else if (type == IndependentMaster && master.independent) {
        if (delegate_->entries.contains(master.device_id)) {
            if (change == 2) {
                delegate_->entries.removeAll(master.device_id);
            }
        } else if (change == 1) {
            delegate_->entries.append(master.device_id);
            // If the master row has no id while its combo box is open, the row takes over the text
            // the box shows now that a candidate exists.
            if (master_group_ != nullptr && master_group_->childCount() > 0 &&
                master_group_->child(0)->text(kIdColumn).isEmpty() &&
                delegate_->GetCurrentEditor() != nullptr) {
                master_group_->child(0)->setText(kIdColumn, delegate_->GetCurrentEditor()->currentText());
            }
        }
    }
}

// Moves a row between the two groups: a nonzero group sends it from Buddies to Sensor, 0 from
// Sensor to Buddies.
void SysLayoutEdit::SlotSettingDeviceGroup(RibbonTreeItemSensorSysLayoutEdit* item, int group) {
    if (item == nullptr) {
        return;
    }
    EnsureGroup(buddies_group_, tr("Buddies"));
    // The target group may not exist yet, for instance when no buddy or no free sensor was known,
    // and AddRow needs a valid one.
    EnsureGroup(sensor_group_, tr("Sensor"));
    QTreeWidgetItem* from = group != 0 ? buddies_group_ : sensor_group_;
    RibbonTreeItemSensorSysLayoutEdit* to = group != 0 ? sensor_group_ : buddies_group_;
    const int index = from->indexOfChild(item);
    // The item is not in the group it should leave, so the request no longer fits the tree and is
    // ignored.
    if (index < 0) {
        return;
    }
    const QStringList texts = item->ColumnTexts();
    // The button that was pressed belongs to the item: delete it once its signal is done.
    from->takeChild(index);
    item->deleteLater();
    // A new row is built instead of moving the old one, with the mode of its new group: 1 in
    // Sensor, 0 in Buddies. The texts are carried over unchanged.
    AddRow(to, texts, group != 0 ? 1 : 0);
    UpdateApplyState();
}

void SysLayoutEdit::SlotOpenMasterEditor(QTreeWidgetItem* item, int column) {
    // A master can be chosen only while there is at least one buddy, and only in the ID cell of
    // the first master row.
    if (column != 0 || buddies_group_ == nullptr || master_group_ == nullptr ||
        buddies_group_->childCount() == 0 || master_group_->childCount() == 0 ||
        item != master_group_->child(0)) {
        return;
    }
    tree_->openPersistentEditor(item, kIdColumn);
}

void SysLayoutEdit::SlotCloseMasterListEditor(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    (void)current;
    if (previous != nullptr && master_group_ != nullptr && master_group_->childCount() > 0 &&
        previous == master_group_->child(0)) {
        // A persistent editor stays open until it is closed explicitly, so this is done when the
        // selection leaves the master row.
        tree_->closePersistentEditor(previous, kIdColumn);
    }
}

// Compares the text before the last dot of the main sensor's address, which amounts to a 24-bit
// network prefix. If that dot is at index 9, the first nine characters must agree and the master
// must have a dot at index 9 too. Without a dot, k is -1 and left(-1) yields the whole string, so
// only identical text passes.
bool SysLayoutEdit::MasterInMainSegment(const QString& masterIp) const {
    const QString& mainIp = main_sensor_.host_ip_address;
    const int k = mainIp.lastIndexOf('.');
    if (masterIp.left(k) != mainIp.left(k)) {
        return false;
    }
    // The prefix must end at an octet: 192.168.10.5 is not in 192.168.1.x.
    return k < 0 || (k < masterIp.size() && masterIp.at(k) == '.');
}

// The index counts in the delegate's entries, so the combo box must list them in the same order.
// The bounds test also covers -1, which Qt uses for no selection.
void SysLayoutEdit::SlotMasterListChanged(int index) {
    if (index < 0 || index >= delegate_->entries.size() || master_group_ == nullptr ||
        master_group_->childCount() == 0) {
        return;
    }
    QTreeWidgetItem* row = master_group_->child(0);
    const QString id = delegate_->entries.at(index);
    const auto found = discovered_devices_.constFind(id);
    if (found != discovered_devices_.cend()) {
        if (found->kind == IndependentMaster) {
            row->setText(kVersionColumn, found->master.full_version);
            row->setText(kSerialColumn, found->master.device_ser_num);
            row->setText(kIpColumn, found->master.host_ip_address);
        }
    } else {
        // The system's own master need not be announced under its own id, so its data is taken
        // from the entry of the main sensor.
        const AnnouncementCacheEntry& own = discovered_devices_[main_group_id_];
        if (id == own.system.master.device_id) {
            row->setText(kVersionColumn, own.system.master.full_version);
            row->setText(kSerialColumn, own.system.master.device_ser_num);
            row->setText(kIpColumn, own.system.master.host_ip_address);
        }
    }
    // Picking the master already in use is no change and leaves the button as it was. The test
    // reads the IP column, so it has to run after the row has been filled above.
    if (id != main_master_.device_id) {
        apply_button_->setEnabled(MasterInMainSegment(row->text(kIpColumn)));
    }
}

// Empty groups are hidden, not deleted, so their pointers stay valid for the next move. The master
// is hidden along with the last buddy, since it is only sent when there are buddies.
void SysLayoutEdit::UpdateApplyState() {
    if (buddies_group_ != nullptr) {
        const int n = buddies_group_->childCount();
        if (master_group_ != nullptr) {
            master_group_->setHidden(n == 0);
        }
        buddies_group_->setHidden(n == 0);
        if (n > 0 && master_group_ != nullptr && master_group_->childCount() > 0) {
            apply_button_->setEnabled(MasterInMainSegment(master_group_->child(0)->text(kIpColumn)));
        }
    }
    if (sensor_group_ != nullptr) {
        sensor_group_->setHidden(sensor_group_->childCount() == 0);
    }
}

// Collects the ids from the tree, since the rows are the only record of what the user arranged.
// Values from an earlier run are cleared first.
void SysLayoutEdit::SlotApplySysLayout() {
    assist_sensors_.clear();
    buddy_ids_.clear();
    master_id_.clear();
    has_buddies_ = false;
    if (buddies_group_ != nullptr) {
        // Runs from the last row to the first, so rows A, B, C are stored as C, B, A.
        for (int i = buddies_group_->childCount() - 1; i >= 0; --i) {
            buddy_ids_.push_back(buddies_group_->child(i)->text(kIdColumn).toStdString());
        }
    }
    has_buddies_ = !buddy_ids_.empty();
    // Without buddies master_id_ stays empty, even if a master row exists.
    if (has_buddies_ && master_group_ != nullptr && master_group_->childCount() > 0) {
        master_id_ = master_group_->child(0)->text(kIdColumn).toStdString();
    }
    // Empty ids set this first request apart from the one in SlotCanWriteBackend, which names an
    // assist.
    emit SignalConnectDevice(true, std::string(), std::string());
    is_applying_ = true;
    apply_button_->setEnabled(false);
}

// Handles one assist of the chain, chosen by to_process_index; the chain and index are stored
// because the later steps run from other calls.
void SysLayoutEdit::SlotMainSensorChangeToAssist(std::string group_id, AssistChain assist_sensors,
                                                 size_t to_process_index) {
    group_id_ = std::move(group_id);
    assist_sensors_ = std::move(assist_sensors);
    to_process_index_ = to_process_index;
    // The previous worker must be gone before apply_thread_ is overwritten, so there is at most
    // one at a time.
    StopApplyThread();
    // With two assists, positions 0 and 1 go on, while 2 is logged and ends the run by releasing
    // the button.
    if (to_process_index_ >= assist_sensors_.size()) {
        log_->append(tr("No added sensor at position %1.").arg(to_process_index_));
        apply_button_->setEnabled(true);
        is_applying_ = false;
        return;
    }
    apply_thread_ =
        new ApplyLayoutThread(port_ != nullptr ? port_->channel_idle_quiet : std::function<bool()>(), this);
    // The signal is emitted on the worker thread. The queued connection runs the slot on the
    // widget's own thread, where it may touch its members.
    connect(apply_thread_, &ApplyLayoutThread::SignalCanWriteBackend, this,
            &SysLayoutEdit::SlotCanWriteBackend, Qt::QueuedConnection);
    apply_thread_->start();
}

void SysLayoutEdit::SlotCanWriteBackend() {
    // The slot runs some time after the signal was emitted, and SlotApplySysLayout may have
    // cleared the chain by then, so the position is checked again.
    if (to_process_index_ >= assist_sensors_.size()) {
        return;
    }
    const std::string id = std::get<0>(assist_sensors_[to_process_index_]);
    emit SignalConnectDevice(true, id, id);
}

// Sends the stored chain and position as a command. It returns silently if the port is missing,
// the position is out of range or the channel is busy, so a caller gets no sign that nothing was
// sent.
void SysLayoutEdit::SendMainSensorToAssist() {
    if (port_ == nullptr || to_process_index_ >= assist_sensors_.size() || !port_->channel_idle ||
        !port_->channel_idle()) {
        return;
    }
    auto created = port_->create ? port_->create(command::MainSensorToAssistCmd::kGuid) : nullptr;
    // The cast gives null both when nothing was created and when the command has another type.
    // Note that send is called without a check, so a port that can create commands must also be
    // able to send them.
    auto cmd = std::dynamic_pointer_cast<command::MainSensorToAssistCmd>(created);
    if (!cmd) {
        return;
    }
    cmd->SetChain(group_id_, assist_sensors_, to_process_index_);
    port_->send(cmd);
}

}  // namespace Quorvane::ui
