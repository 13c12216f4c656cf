#include "accelerator/ui/Management.h"

#include "accelerator/logic/ATimerAndControler.h"
#include "accelerator/ui/SwitchButton.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/ScreenPixels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QtDebug>

namespace Quorvane::ui {

namespace {

// The program's own version, which the sensors must run to be switched.
const QString& ProgramVersion() {
    static const QString version = "2.6.0.1";
    return version;
}

// A component of at most nine decimal digits; anything else is no number.
bool ReadComponent(const QString& text, std::int64_t& value) {
    if (text.size() > 9) {
        return false;
    }
    value = 0;
    for (const QChar c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

}  // namespace

bool IsSameVersion(const QString& sensorVersion, const QString& programVersion) {
    const QStringList sensor = sensorVersion.split('.');
    const QStringList program = programVersion.split('.');
    const int count = std::max(sensor.size(), program.size());
    for (int i = 0; i < count; ++i) {
        std::int64_t a = 0;
        std::int64_t b = 0;
        if (i < sensor.size() && !ReadComponent(sensor[i], a)) {
            return false;
        }
        if (i < program.size() && !ReadComponent(program[i], b)) {
            return false;
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

Management::Management(QWidget* parent, ManagementHooks hooks) : QWidget(parent), hooks_(std::move(hooks)) {
    setObjectName("ACCELERATOR_MANAGEMENT");
    setStyleSheet("background-color:#61656A;");

    list_model_ = new QStandardItemModel(this);
    list_view_ = new QTreeView;
    list_view_->setObjectName("ACCELERATOR_LIST");
    list_view_->setModel(list_model_);
    list_view_->setHeaderHidden(true);
    list_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_view_->setAllColumnsShowFocus(true);
    list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_view_, &QWidget::customContextMenuRequested, this, [](const QPoint&) {});

    sensor_tree_ = new RibbonTreeWidget;
    sensor_tree_->setObjectName("SENSOR_TREE");
    sensor_tree_->setColumnCount(6);
    sensor_tree_->setHeaderLabels(
        {tr("S/N"), tr("IP"), tr("Model"), tr("Version"), tr("State"), tr("Accelerate")});
    sensor_tree_->setColumnWidth(0, 130);
    sensor_tree_->setColumnWidth(1, 130);
    sensor_tree_->setColumnWidth(4, 160);
    sensor_tree_->header()->setStretchLastSection(true);
    sensor_tree_->header()->setMinimumHeight(static_cast<int>(utility::ToScreenPixels(25)));

    auto* container = new QWidget;
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(list_view_, 1);
    row->addWidget(sensor_tree_, 2);
    auto* dock = new LocalizedDock("TOOL_STAT_PANEL", tr("Manage"), QString());
    dock->setWidget(container);
    dock->setFloating(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dock);

    progress_timer_ = new QTimer(this);
    connect(progress_timer_, &QTimer::timeout, this, [this] {
        if (progress_dialog_ != nullptr) {
            progress_dialog_->setValue(std::min(100, progress_dialog_->value() + 1));
        }
    });
    connect(list_view_, &QTreeView::clicked, this, &Management::OnAcceleratorListClicked);
    connect(list_view_, &QTreeView::doubleClicked, this, &Management::OnAcceleratorListDoubleClicked);
    connect(sensor_tree_, &QTreeWidget::clicked, this, [] { qDebug() << "OnSTreeViewClick"; });
}

void Management::ConnectTo(ALogic::ATimerAndControler& controller) {
    using ALogic::ATimerAndControler;
    connect(&controller, &ATimerAndControler::AcceleratorListChanged, this,
            &Management::OnFlushAcceleratorList);
    connect(&controller, &ATimerAndControler::ARuntimeInfoChanged, this, &Management::OnARuntimeInfoChanged);
    connect(this, &Management::ConnectAccelerator, &controller, &ATimerAndControler::OnConnectAccelerator);
    connect(this, &Management::DisConnectAccelerator, &controller,
            &ATimerAndControler::OnDisConnectAccelerator);
    connect(&controller, &ATimerAndControler::DisConnectNotify, this, &Management::OnDisConnect);
    connect(&controller, &ATimerAndControler::NetworkFaultNotify, this, &Management::OnNetworkFault);
    connect(&controller, &ATimerAndControler::ConnectResult, this, &Management::OnConnectResult);
    connect(&controller, &ATimerAndControler::CommandResult, this, &Management::OnCommandResult);
    connect(this, &Management::CommandSent, &controller, &ATimerAndControler::OnStateChanged);
}

bool Management::IsBusy() const {
    std::lock_guard<std::mutex> lock(command_mutex_);
    return busy_;
}

void Management::Log(const QString& src, const QString& msg, const QString& level) {
    if (hooks_.log) {
        hooks_.log(src, msg, level);
    }
}

void Management::ClearConnection() {
    connected_accelerator_.clear();
    connected_address_.clear();
    current_interface_ = {};
}

void Management::OnFlushAcceleratorList(std::vector<Accelerator::DeviceIdentityInfoModel> a_devices) {
    std::lock_guard<std::mutex> lock(list_mutex_);
    address_map_.clear();
    QModelIndex current;
    list_model_->clear();
    auto* top = new QStandardItem(tr("Visible Accelerator"));
    top->setSizeHint(QSize(1, 25));
    list_model_->invisibleRootItem()->appendRow(top);
    if (selection_level_ == 0) {
        current = top->index();
    }
    for (const auto& device : a_devices) {
        const QString name = QString::fromStdString(device.host_name) + "(v" +
                             QString::fromStdString(device.accelerator_soft_version) + ")";
        auto* accelerator = new QStandardItem(name);
        accelerator->setSizeHint(QSize(1, 25));
        top->appendRow(accelerator);
        if (selection_level_ == 1 && name == selected_accelerator_) {
            current = accelerator->index();
        }
        for (const auto& entry : device.interface_group) {
            const QString ip = QString::fromStdString(entry.ip);
            auto* address = new QStandardItem(ip);
            address->setSizeHint(QSize(1, 20));
            accelerator->appendRow(address);
            address_map_[address->index()] = entry;
            if (selection_level_ == 2 && name == selected_accelerator_ && ip == selected_address_) {
                current = address->index();
            }
            if (name == connected_accelerator_ && ip == connected_address_) {
                address->setText("*" + ip);
                QFont font = address->font();
                font.setWeight(75);
                address->setFont(font);
            }
        }
    }
    list_view_->setCurrentIndex(current);
    list_view_->setItemsExpandable(false);
    list_view_->expandAll();
}

void Management::OnAcceleratorListClicked(const QModelIndex& index) {
    std::lock_guard<std::mutex> lock(list_mutex_);
    if (!index.isValid()) {
        return;
    }
    const QModelIndex root = list_view_->rootIndex();
    if (index.parent() == root) {
        selection_level_ = 0;
    } else if (index.parent().parent() == root) {
        selection_level_ = 1;
        selected_accelerator_ = index.data().toString();
    } else if (index.parent().parent().parent() == root) {
        selection_level_ = 2;
        const QString text = index.data().toString();
        const int star = text.indexOf('*');
        selected_address_ = star >= 0 ? text.mid(star + 1) : text;
        selected_accelerator_ = index.parent().data().toString();
    }
}

void Management::OnAcceleratorListDoubleClicked(const QModelIndex& index) {
    std::lock_guard<std::mutex> lock(list_mutex_);
    const QModelIndex root = list_view_->rootIndex();
    if (!index.isValid() || index.parent().parent().parent() != root || index.parent().parent() == root) {
        return;
    }
    QStandardItem* item = list_model_->itemFromIndex(index);
    const QString text = item->text();
    const int star = text.indexOf('*');
    if (star < 0) {
        sensor_tree_->clear();
        const auto entry = address_map_.find(index);
        current_interface_ = entry != address_map_.end() ? entry->second : Accelerator::ANetworkInterface{};
        connected_accelerator_ = index.parent().data().toString();
        connected_address_ = text;
        item->setText("*" + text);
        QFont font = item->font();
        font.setWeight(75);
        item->setFont(font);
        emit ConnectAccelerator(connected_address_);
    } else {
        ClearConnection();
        item->setText(text.mid(star + 1));
        QFont font = item->font();
        font.setWeight(50);
        item->setFont(font);
        emit DisConnectAccelerator();
    }
}

bool Management::TakeRow(const std::string& sn) {
    std::lock_guard<std::mutex> lock(command_mutex_);
    const auto pending = pending_sensors_.find(sn);
    if (pending == pending_sensors_.end()) {
        return true;
    }
    const std::int32_t countdown = pending->second;
    --pending->second;
    if (countdown != 0) {
        return false;
    }
    pending_sensors_.erase(pending);
    return true;
}

void Management::AddSensorRow(QTreeWidgetItem* group, const Accelerator::SDeviceInfo& sensor,
                              const QString& state, const QColor& colour, bool checked, bool enabled) {
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, QString::fromStdString(sensor.sn));
    row->setText(1, QString::fromStdString(sensor.ip_addr));
    row->setText(2, QString::fromStdString(sensor.series));
    row->setText(3, QString::fromStdString(sensor.version));
    row->setText(4, state);
    row->setForeground(4, colour);
    row->setSizeHint(1, QSize(0, 25));
    auto* button = new BindSwitchButton;
    button->setFixedSize(50, 25);
    button->s_id = Accelerator::SIdentification(sensor.sn);
    button->a_inf = current_interface_;
    connect(button, &QAbstractButton::clicked, button, &BindSwitchButton::OnClicked);
    connect(button, &BindSwitchButton::StateChanged, this, &Management::OnCommandSent);
    button->setChecked(checked);
    button->setEnabled(enabled);
    sensor_tree_->setItemWidget(row, 5, button);
}

void Management::OnARuntimeInfoChanged(Accelerator::RuntimeInfoModel runtime_info) {
    {
        std::lock_guard<std::mutex> lock(command_mutex_);
        if (busy_) {
            return;
        }
    }
    sensor_tree_->clear();
    if (connected_accelerator_.isEmpty()) {
        return;
    }
    const auto group = [this](const QString& title) {
        auto* item = new QTreeWidgetItem(sensor_tree_);
        item->setText(0, title);
        return item;
    };
    if (!runtime_info.visible.empty()) {
        QTreeWidgetItem* visible = group(tr("Visible"));
        for (const auto& sensor : runtime_info.visible) {
            if (TakeRow(sensor.sn)) {
                AddSensorRow(visible, sensor, tr("Unaccelerated"), Qt::darkRed, false,
                             IsSameVersion(QString::fromStdString(sensor.version), ProgramVersion()));
            }
        }
    }
    const auto detailed = [&](const auto& map, const QString& title, const QString& state,
                              const QColor& colour) {
        if (map.empty()) {
            return;
        }
        QTreeWidgetItem* item = group(title);
        for (const auto& entry : map) {
            if (entry.second == nullptr) {
                continue;
            }
            if (TakeRow(entry.second->s_info.sn)) {
                AddSensorRow(item, entry.second->s_info, state, colour, true, true);
            }
        }
    };
    detailed(runtime_info.accelerated, tr("Accelerated"), tr("Accelerated"), Qt::darkGreen);
    detailed(runtime_info.exception, tr("Exception"), tr("Exception"), Qt::darkYellow);
    sensor_tree_->setItemsExpandable(false);
    sensor_tree_->expandAll();
}

void Management::OnClicked(bool) {
    qDebug() << "OnClicked";
}

void Management::OnDisConnect() {
    sensor_tree_->clear();
    Log(tr("INFO"), tr("Accelerator disconnect."), "INFO");
}

void Management::OnNetworkFault() {
    sensor_tree_->clear();
    ClearConnection();
    emit DisConnectAccelerator();
    Log(tr("WARNING"), tr("Accelerator network fault."), "WARNING");
}

void Management::OnConnectResult(bool result) {
    Log(tr("INFO"),
        tr("Accelerator %1(%2) connect %3.")
            .arg(connected_accelerator_, connected_address_, result ? tr("succeffully") : tr("failed")),
        "INFO");
    if (!result) {
        ClearConnection();
    }
}

void Management::OnCommandSent(bool checked, Accelerator::SIdentification cur_s_id,
                               Accelerator::ANetworkInterface cur_a_inf) {
    bool alreadyBusy = false;
    {
        // Busy before the events run below, so no update rebuilds the tree
        // (and deletes the switch whose click is being handled) meanwhile.
        std::lock_guard<std::mutex> lock(command_mutex_);
        pending_sensors_[cur_s_id.sn()] = 2;
        alreadyBusy = busy_;
        busy_ = true;
    }
    if (progress_dialog_ == nullptr) {
        progress_dialog_ = new QProgressDialog(tr("It is being processed. Please wait a moment..."),
                                               tr("Cancel"), 0, 100, parentWidget());
        progress_dialog_->setObjectName("COMMAND_PROGRESS");
        progress_dialog_->setAutoReset(false);
        progress_dialog_->setAutoClose(false);
    }
    progress_dialog_->setWindowTitle(tr("Progress"));
    progress_dialog_->setModal(true);
    progress_dialog_->setValue(0);
    progress_dialog_->show();
    QApplication::processEvents();
    progress_timer_->start(100);
    if (hooks_.start_progress) {
        hooks_.start_progress();
    }
    // A command is already out: the progress shows again, nothing more is sent.
    if (!alreadyBusy) {
        emit CommandSent(checked, cur_s_id, cur_a_inf);
    }
}

void Management::OnCommandResult(bool result) {
    if (progress_dialog_ != nullptr) {
        progress_dialog_->setValue(100);
        progress_dialog_->hide();
    }
    progress_timer_->stop();
    {
        std::lock_guard<std::mutex> lock(command_mutex_);
        busy_ = false;
    }
    Log(tr("INFO"),
        tr("Accelerator %1(%2) execute command %3. Sensor Restarting...")
            .arg(connected_accelerator_, connected_address_, result ? tr("succeffully") : tr("failed")),
        "INFO");
    if (hooks_.stop_progress) {
        hooks_.stop_progress();
    }
}

}  // namespace Quorvane::ui
