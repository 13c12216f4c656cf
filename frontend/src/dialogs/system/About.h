#pragma once

// The system management dialog's "About" page: the connected sensor's and
// the program's facts, the user guide copied out, and an upgrade (or
// downgrade) package installed on the connected sensor with its progress.

#include "dialogs/startup/StartUpCommandPort.h"
#include "dialogs/system/PagePrompts.h"
#include "dialogs/upgrade/UpgradeTypes.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

namespace Quorvane::command {
class UpgradeRequestResponse;
}
namespace Quorvane::upgrade_core {
class FileTransferClientManager;
}

namespace Quorvane::ui {

class ProgressBar;

class About : public QWidget {
    Q_OBJECT

public:
    // The working folder's user guide, copied out by "Download:".
    static constexpr const char* kUserGuide = "./user/user.zip";

    explicit About(QWidget* parent = nullptr, StartUpCommandPort commands = StartUpCommandPort::Default(),
                   PagePrompts prompts = PagePrompts::Default());
    ~About() override;

    QPushButton* GuideButton() const { return guide_button_; }
    QLabel* GuideLabel() const { return guide_label_; }
    QPushButton* PackageButton() const { return package_button_; }
    QLineEdit* PackageEdit() const { return package_edit_; }
    ProgressBar* UpgradeBar() const { return bar_; }
    QLabel* VersionLabel() const { return version_label_; }
    QLabel* DescriptionLabel() const { return description_label_; }
    QLabel* MessageLabel() const { return message_; }
    QLabel* ModelLabel() const { return model_label_; }
    bool HasTransfer() const { return manager_ != nullptr; }
    // The target of the last confirmed upgrade.
    const upgrade_core::UpgradeTarget& ConfirmedTarget() const { return target_; }
    upgrade_core::UpdateStatus LastStatus() const { return last_status_; }
    // The transfer's log lines so far.
    const std::vector<QString>& TransferLog() const { return log_; }

public slots:
    void SlotUpgradeRequestNotify(const Quorvane::command::UpgradeRequestResponse& notify);
    void SlotUpdateStatus(Quorvane::upgrade_core::UpdateStatus status);
    void SlotClientsResponseInfo(const std::vector<Quorvane::upgrade_core::ClientResponseInfo>& info);
    void SlotLogMsg(const std::vector<QString>& lines);

private:
    void CopyGuide();
    void ChoosePackage();
    void Confirm();
    void DropManager();
    void ShowMessage(const QString& text);

    StartUpCommandPort commands_;
    PagePrompts prompts_;
    QLabel* model_label_ = nullptr;
    QPushButton* guide_button_ = nullptr;
    QLabel* guide_label_ = nullptr;
    QPushButton* package_button_ = nullptr;
    QLineEdit* package_edit_ = nullptr;
    ProgressBar* bar_ = nullptr;
    QLabel* version_label_ = nullptr;
    QLabel* description_label_ = nullptr;
    QLabel* message_ = nullptr;
    QSettings* settings_ = nullptr;

    upgrade_core::UpgradeTarget target_;
    upgrade_core::UpgradeTargets targets_;
    QString sensor_version_;
    QString master_version_;
    QString package_folder_;
    QString description_;
    upgrade_core::FileTransferClientManager* manager_ = nullptr;
    upgrade_core::UpdateStatus last_status_ = upgrade_core::Idle;
    std::vector<QString> log_;
};

}  // namespace Quorvane::ui
