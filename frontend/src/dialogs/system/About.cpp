#include "dialogs/system/About.h"

#include "command/SystemLayoutCommands.h"
#include "command/UpgradeRequestResponse.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SettingManager.h"
#include "dialogs/system/ProgressBar.h"
#include "dialogs/upgrade/FileTransferClientManager.h"
#include "model/project/FrontendProject.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane::ui {

namespace {

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

constexpr int kMessageMs = 2000;

QString SettingsFile() {
    return QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0) + "/Dravel/Settings.ini";
}

QString SensorSerial() {
    return Alive<logic::LogicModule>()
               ? QString::fromStdString(logic::LogicModule::Instance().GetSensorModel())
               : QString();
}

QString SensorAddress() {
    return Alive<logic::LogicModule>()
               ? QString::fromStdString(logic::LogicModule::Instance().GetSensorAddress())
               : QString();
}

QString ProgramVersion() {
    if (!Alive<settings::SettingManager>()) {
        return {};
    }
    return QString::fromStdString(
        settings::SettingManager::Instance().GetVersionText(settings::SettingManager::kFullVersion));
}

QGridLayout* AddGroup(QVBoxLayout* layout, QWidget* parent, const QString& title) {
    auto* box = new QRibbonGroupBox(parent);
    box->setTitle(title);
    ApplyGroupBoxStyle(box);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(box);
    return grid;
}

}  // namespace

About::About(QWidget* parent, StartUpCommandPort commands, PagePrompts prompts)
    : QWidget(parent), commands_(std::move(commands)), prompts_(std::move(prompts)) {
    upgrade_core::RegisterUpgradeMetaTypes();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);

    QGridLayout* info = AddGroup(layout, this, tr("Device Info"));
    const QString serial = SensorSerial();
    const QString deviceId = Alive<FrontendProject>()
                                 ? QString::fromStdString(FrontendProject::Instance().active_device_id)
                                 : QString();
    const QString sensorInfo = Alive<logic::LogicModule>()
                                   ? QString::fromStdString(logic::LogicModule::Instance().GetSensorInfo())
                                   : "";
    model_label_ = new QLabel(tr("Sensor Model: ") + serial.section('-', 0, 0), this);
    info->addWidget(model_label_, 0, 0);
    info->addItem(new QSpacerItem(100, 0), 0, 1);
    info->addWidget(new QLabel(tr("Sensor serial: ") + deviceId, this), 0, 2);
    info->addWidget(new QLabel(tr("Version: ") + ProgramVersion(), this), 1, 0);
    info->addItem(new QSpacerItem(100, 0), 1, 1);
    info->addWidget(new QLabel(tr("Sensor Ip: ") + SensorAddress(), this), 1, 2);
    if (!sensorInfo.isEmpty()) {
        info->addWidget(new QLabel(tr("Info: ") + sensorInfo, this), 2, 0);
        info->addItem(new QSpacerItem(100, 0), 2, 1);
    }

    QGridLayout* upgrade = AddGroup(layout, this, tr("Upgrade"));
    package_button_ = new QPushButton(tr("Downgrade: "), this);
    // 90 pixels, or what its label needs in the font at hand.
    package_button_->setMaximumWidth(std::max(90, package_button_->sizeHint().width()));
    upgrade->addWidget(package_button_, 0, 0);
    package_edit_ = new QLineEdit(this);
    package_edit_->setEnabled(false);
    upgrade->addWidget(package_edit_, 1, 0);
    bar_ = new ProgressBar(this);
    bar_->setOrientation(Qt::Horizontal);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setFormat(tr("Confirm Upgrade"));
    upgrade->addWidget(bar_, 2, 0);
    version_label_ = new QLabel(tr("UpgradeVersion : "), this);
    upgrade->addWidget(version_label_, 3, 0);
    upgrade->addItem(new QSpacerItem(100, 0), 3, 1);
    description_label_ = new QLabel(tr("Description : "), this);
    upgrade->addWidget(description_label_, 4, 0);
    upgrade->addItem(new QSpacerItem(100, 0), 4, 1);

    QGridLayout* guide = AddGroup(layout, this, tr("UserGuide Download"));
    guide_button_ = new QPushButton(tr("Download:"), this);
    guide_button_->setMaximumWidth(std::max(90, guide_button_->sizeHint().width()));
    guide_label_ = new QLabel(this);
    guide->addWidget(guide_button_, 0, 0);
    guide->addWidget(guide_label_, 0, 1);
    message_ = new QLabel(this);
    SetLabelWarningStyle(message_, true);
    layout->addWidget(message_);
    layout->addStretch();
    layout->addWidget(
        new QLabel(tr("This software uses the Qt version and follows the LGPLv3 license."), this));
    layout->addWidget(new QLabel("Download link https://download.qt.io/archive/qt/", this));

    settings_ = new QSettings(SettingsFile(), QSettings::IniFormat, this);
    guide_label_->setText(settings_->value("UserGuideDownloadPath").toString());
    connect(guide_button_, &QPushButton::clicked, this, &About::CopyGuide);
    connect(package_button_, &QPushButton::clicked, this, &About::ChoosePackage);
    connect(bar_, &ProgressBar::clicked, this, &About::Confirm);
    if (Alive<UISignalsAndSlots>()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpgradeRequestNotify, this,
                &About::SlotUpgradeRequestNotify);
    }
}

About::~About() {
    DropManager();
}

void About::ShowMessage(const QString& text) {
    message_->setText(text);
    QTimer::singleShot(kMessageMs, message_, [this] { message_->clear(); });
}

void About::CopyGuide() {
    const QString folder =
        prompts_.choose_folder ? prompts_.choose_folder(this, tr("Select Directory"), "C://") : QString();
    if (folder.isEmpty()) {
        return;
    }
    QString error;
    const QString copied = CopyArchiveInto(kUserGuide, folder, error);
    qDebug() << "user guide copied:" << !copied.isEmpty();
    if (copied.isEmpty()) {
        ShowMessage(tr("The user guide was not copied: %1").arg(error));
        return;
    }
    guide_label_->setText(copied);
    settings_->setValue("UserGuideDownloadPath", copied);
    settings_->sync();
}

void About::ChoosePackage() {
    package_folder_ =
        prompts_.choose_folder ? prompts_.choose_folder(this, tr("Select Directory"), "C://") : QString();
    package_edit_->setText(package_folder_);
    if (package_folder_.isEmpty()) {
        return;
    }
    QSettings info(package_folder_ + "/info.ini", QSettings::IniFormat);
    sensor_version_ = info.value("sensor_version").toString();
    master_version_ = info.value("master_version").toString();
    QFile description(package_folder_ + "/sensor/Data/Vek/description");
    if (description.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&description);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith("info=")) {
                description_ = line.mid(5);
                break;
            }
        }
    }
    version_label_->setText(tr("UpgradeVersion: ") + sensor_version_);
    description_label_->setText(tr("Description: ") + description_);
}

void About::Confirm() {
    if (package_folder_.isEmpty()) {
        return;
    }
    const QString address = SensorAddress();
    const QString serial = SensorSerial();
    if (prompts_.warning) {
        prompts_.warning(
            tr("Warning"),
            tr("The Upgrade will commence shortly.\n Once completed,the Sottware will restart immediately."));
    }
    const std::uint8_t channel =
        Alive<logic::LogicModule>() ? logic::LogicModule::Instance().GetChannelType() : std::uint8_t{0};
    target_ = {address, upgrade_core::PackageKind::Sensor, serial, channel};
    if (!commands_.channel_idle || !commands_.channel_idle() || !commands_.create || !commands_.send) {
        return;
    }
    auto cmd = std::dynamic_pointer_cast<command::UpgradeCmd>(commands_.create(command::UpgradeCmd::kGuid));
    if (!cmd) {
        return;
    }
    cmd->SetAction(command::UpgradeCmd::kStartUpgrade, false);
    commands_.send(cmd);
    settings_->setValue("Info", description_);
    settings_->setValue("UpgradeFilePath", package_folder_);
    settings_->setValue("SensorVersion", sensor_version_);
    settings_->sync();
}

void About::SlotUpgradeRequestNotify(const command::UpgradeRequestResponse& notify) {
    qDebug() << "SlotUpgradeRequestNotify:" << notify.action_type;
    // Only the sensor's agreement to our own request starts a transfer.
    if (!notify.vek_result || notify.action_type != command::UpgradeCmd::kStartUpgrade ||
        manager_ != nullptr || target_.address.isEmpty()) {
        return;
    }
    manager_ = new upgrade_core::FileTransferClientManager();
    upgrade_core::FileTransferClientManager* manager = manager_;
    upgrade_core::ConnectReports(manager, this, &About::manager_);
    targets_ = {target_};
    if (!manager->Prepare(targets_, sensor_version_.toStdString(), master_version_.toStdString(),
                          ProgramVersion().toStdString(), "downgrade", package_folder_.toStdString()) ||
        !manager->Start()) {
        // Dropped, so a later confirmation can try again.
        DropManager();
        ShowMessage(tr("The upgrade could not start."));
    }
}

void About::DropManager() {
    if (manager_ == nullptr) {
        return;
    }
    upgrade_core::FileTransferClientManager* manager = manager_;
    manager_ = nullptr;
    manager->Stop();
    manager->ClearClients();
    manager->disconnect(this);
    delete manager;
}

void About::SlotUpdateStatus(upgrade_core::UpdateStatus status) {
    last_status_ = status;
}

void About::SlotClientsResponseInfo(const std::vector<upgrade_core::ClientResponseInfo>& info) {
    for (const upgrade_core::ClientResponseInfo& element : info) {
        qDebug() << "upgrade progress" << element.progress;
        bar_->setValue(element.progress);
    }
}

void About::SlotLogMsg(const std::vector<QString>& lines) {
    for (const QString& line : lines) {
        qDebug() << line;
        log_.push_back(line);
    }
}

}  // namespace Quorvane::ui
