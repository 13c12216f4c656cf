#include "dialogs/system/SdkService.h"

#include "command/SystemSettingCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/project/FrontendProject.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane::ui {

namespace {

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// Ports a TCP server can listen on.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
constexpr int kMessageMs = 2000;

QString SettingsFile() {
    return QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0) + "/Dravel/Settings.ini";
}

}  // namespace

SdkService::SdkService(QWidget* parent, StartUpCommandPort commands, PagePrompts prompts)
    : QWidget(parent), commands_(std::move(commands)), prompts_(std::move(prompts)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 0, 5, 0);
    enable_ = new QCheckBox(tr("Enable"), this);
    enable_->setObjectName("sdk_enable");
    layout->addWidget(enable_);

    data_options_ = new QRibbonGroupBox(this);
    ApplyGroupBoxStyle(data_options_);
    data_options_->setContentsMargins(5, 0, 0, 0);
    auto* options = new QVBoxLayout(data_options_);
    options->setContentsMargins(5, 0, 0, 0);
    scan_source_ = new QCheckBox(tr("Scan Source"), data_options_);
    measure_data_ = new QCheckBox(tr("Measure Data"), data_options_);
    options->addWidget(scan_source_);
    options->addWidget(measure_data_);
    layout->addWidget(data_options_);

    service_info_ = new QRibbonGroupBox(this);
    service_info_->setTitle(tr("Service Info"));
    ApplyGroupBoxStyle(service_info_);
    auto* grid = new QGridLayout(service_info_);
    const QString address = Alive<logic::LogicModule>()
                                ? QString::fromStdString(logic::LogicModule::Instance().GetSensorAddress())
                                : "";
    grid->addWidget(new QLabel(tr("Sensor Ip:"), service_info_), 0, 0);
    grid->addWidget(new QLabel(tr("<font color = #88FF88>%1</font>").arg(address), service_info_), 0, 1);
    const char* names[] = {QT_TR_NOOP("Control Port:"), QT_TR_NOOP("Data Port:"), QT_TR_NOOP("Notify Port:")};
    RibbonSpinBox** boxes[] = {&control_port_, &data_port_, &notify_port_};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(tr(names[row]), service_info_), row + 1, 0);
        auto* box = new RibbonSpinBox(service_info_);
        box->setRange(kLowestPort, kHighestPort);
        grid->addWidget(box, row + 1, 1);
        *boxes[row] = box;
    }
    KeepGroupBoxTitleClear(service_info_);
    layout->addWidget(service_info_);

    clients_ = new RibbonTreeWidget(this);
    clients_->setColumnCount(3);
    clients_->setHeaderLabels({tr("Control"), tr("Data"), tr("Notify")});
    clients_->setRootIsDecorated(false);
    clients_->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(clients_, 1);

    auto* download = new QRibbonGroupBox(this);
    download->setTitle(tr("SDK Download"));
    ApplyGroupBoxStyle(download);
    auto* downloadGrid = new QGridLayout(download);
    download_ = new QPushButton(tr("SDK Download"), download);
    // 90 pixels, or what its label needs in the font at hand.
    download_->setMaximumWidth(std::max(90, download_->sizeHint().width()));
    download_label_ = new QLabel(download);
    downloadGrid->addWidget(download_, 0, 0);
    downloadGrid->addWidget(download_label_, 0, 1);
    KeepGroupBoxTitleClear(download);
    layout->addWidget(download);
    message_ = new QLabel(this);
    SetLabelWarningStyle(message_, true);
    layout->addWidget(message_);
    layout->addStretch(1);

    if (Alive<FrontendProject>()) {
        const FrontendProject& project = FrontendProject::Instance();
        ShowState(project.enable_sdk_server, project.enable_scan_data, project.enable_measure_block_data,
                  project.sdk_server_ctrl_port, project.sdk_server_data_port, project.sdk_server_notify_port);
    } else {
        ShowState(false, false, false, 60001, 60002, 60003);
    }
    settings_ = new QSettings(SettingsFile(), QSettings::IniFormat, this);
    download_label_->setText(settings_->value("SDKDownload").toString());

    for (QCheckBox* box : {enable_, scan_source_, measure_data_}) {
        connect(box, &QCheckBox::clicked, this, [this] { SendSetting(); });
    }
    connect(control_port_, &QSpinBox::editingFinished, this,
            [this] { CheckPort(control_port_, reported_control_); });
    connect(data_port_, &QSpinBox::editingFinished, this, [this] { CheckPort(data_port_, reported_data_); });
    connect(notify_port_, &QSpinBox::editingFinished, this,
            [this] { CheckPort(notify_port_, reported_notify_); });
    if (Alive<UISignalsAndSlots>()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::SdkServiceConnClients, this,
                &SdkService::SlotSdkServiceClientsConnect);
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::SdkServerEnableStateNotify, this,
                &SdkService::SlotSdkServerEnableState);
    }
    connect(download_, &QPushButton::clicked, this, &SdkService::CopyPackage);
}

SdkService::~SdkService() = default;

QWidget* SdkService::DataOptions() const {
    return data_options_;
}
QWidget* SdkService::ServiceInfo() const {
    return service_info_;
}

void SdkService::ShowState(bool enabled, bool scan, bool measure, std::uint32_t control, std::uint32_t data,
                           std::uint32_t notify) {
    enable_->setChecked(enabled);
    data_options_->setVisible(enabled);
    scan_source_->setChecked(scan);
    measure_data_->setChecked(measure);
    control_port_->setValue(static_cast<int>(control));
    data_port_->setValue(static_cast<int>(data));
    notify_port_->setValue(static_cast<int>(notify));
    service_info_->setEnabled(!enabled);
}

void SdkService::CheckPort(RibbonSpinBox* box, std::uint32_t reported) {
    if (static_cast<std::uint32_t>(box->value()) != reported) {
        SendSetting();
    }
}

void SdkService::SendSetting() {
    if (!commands_.channel_idle || !commands_.channel_idle() || !commands_.create || !commands_.send) {
        return;
    }
    auto cmd = std::dynamic_pointer_cast<command::SdkServerSettingCmd>(
        commands_.create(command::SdkServerSettingCmd::kGuid));
    if (!cmd) {
        return;
    }
    command::SdkServerSettingCmd::Settings settings;
    settings.server_enable = enable_->isChecked();
    settings.measure_data_enable = measure_data_->isChecked();
    settings.scan_data_enable = scan_source_->isChecked();
    settings.control_port = static_cast<std::uint32_t>(control_port_->value());
    settings.data_port = static_cast<std::uint32_t>(data_port_->value());
    settings.notify_port = static_cast<std::uint32_t>(notify_port_->value());
    cmd->SetSettings(settings);
    commands_.send(cmd);
}

void SdkService::SlotSdkServerEnableState(std::pair<bool, std::tuple<bool, bool>> state,
                                          std::tuple<uint32_t, uint32_t, uint32_t> port) {
    reported_control_ = std::get<0>(port);
    reported_data_ = std::get<1>(port);
    reported_notify_ = std::get<2>(port);
    ShowState(state.first, std::get<0>(state.second), std::get<1>(state.second), reported_control_,
              reported_data_, reported_notify_);
}

void SdkService::SlotSdkServiceClientsConnect(std::set<std::string> control_conn_clients,
                                              std::set<std::string> data_conn_clients,
                                              std::set<std::string> notify_conn_clients) {
    clients_->clear();
    if (control_conn_clients.empty() && data_conn_clients.empty() && notify_conn_clients.empty()) {
        return;
    }
    for (const std::string& client : control_conn_clients) {
        auto* item = new QTreeWidgetItem(clients_);
        item->setText(0, QString::fromStdString(client));
    }
    const auto fill = [this](const std::set<std::string>& clients, int column) {
        int i = 0;
        for (const std::string& client : clients) {
            QTreeWidgetItem* item = clients_->topLevelItem(i);
            if (item == nullptr) {
                item = new QTreeWidgetItem(clients_);
            }
            item->setText(column, QString::fromStdString(client));
            ++i;
        }
    };
    fill(data_conn_clients, 1);
    fill(notify_conn_clients, 2);
    clients_->setItemsExpandable(false);
    clients_->expandAll();
}

void SdkService::ShowMessage(const QString& text) {
    message_->setText(text);
    QTimer::singleShot(kMessageMs, message_, [this] { message_->clear(); });
}

void SdkService::CopyPackage() {
    const QString folder =
        prompts_.choose_folder ? prompts_.choose_folder(this, tr("Select Directory"), "C://") : QString();
    if (folder.isEmpty()) {
        return;
    }
    QString error;
    const QString copied = CopyArchiveInto(kSdkPackage, folder, error);
    if (copied.isEmpty()) {
        ShowMessage(tr("The SDK package was not copied: %1").arg(error));
        return;
    }
    download_label_->setText(copied);
    settings_->setValue("SDKDownload", copied);
    settings_->sync();
}

}  // namespace Quorvane::ui
