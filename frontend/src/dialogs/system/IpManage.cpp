#include "dialogs/system/IpManage.h"

#include "command/NetWorkObject.h"
#include "command/SystemLayoutCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TextUtility.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/project/FrontendProject.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

bool MatchesAddress(const QString& text) {
    static const QRegExp pattern(
        "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b");
    return pattern.exactMatch(text);
}

}  // namespace

IpManage::IpManage(QWidget* parent) : QWidget(parent) {
    auto* group = new QRibbonGroupBox(this);
    group->setTitle(QString());
    auto* column = new QVBoxLayout(group);
    auto* grid = new QGridLayout();
    ip_ = new QLineEdit(group);
    mask_ = new QLineEdit(group);
    gateway_ = new QLineEdit(group);
    const QString labels[] = {tr("IP:"), tr("Subnet Mask:"), tr("Gateway:")};
    QLineEdit* fields[] = {ip_, mask_, gateway_};
    for (int row = 0; row < 3; ++row) {
        fields[row]->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(labels[row], group), row, 0);
        grid->addWidget(new QLabel("           ", group), row, 1);
        grid->addWidget(fields[row], row, 2);
    }
    column->addLayout(grid);
    message_ = new QLabel(group);
    message_->setStyleSheet("color:#FF0000;");
    save_ = new QPushButton(tr("Save"), group);
    save_->setFixedWidth(80);
    auto* saveRow = new QHBoxLayout();
    saveRow->addStretch();
    saveRow->addWidget(message_);
    saveRow->addWidget(save_);
    column->addLayout(saveRow);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    outer->addWidget(group);
    outer->addStretch();

    if (syspage::Alive<FrontendProject>()) {
        const FrontendProject& project = FrontendProject::Instance();
        ip_->setText(QString::fromStdString(project.ip_address));
        mask_->setText(QString::fromStdString(project.mask_address));
        gateway_->setText(QString::fromStdString(project.gateway_address));
    }
    for (QLineEdit* field : fields) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] { CheckAddresses(); });
    }
    connect(save_, &QPushButton::clicked, this, &IpManage::SaveAddresses);
    if (syspage::Alive<UISignalsAndSlots>()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpdateNetWorkSetting, this,
                [this](const NetWork::NetWorkObject& setting) {
                    ShowNetWorkSetting(QString::fromStdString(setting.ip),
                                       QString::fromStdString(setting.mask),
                                       QString::fromStdString(setting.gateway));
                });
    }
    if (syspage::Alive<logic::LogicModule>() &&
        logic::LogicModule::Instance().GetStartUpDesc().is_accelerator_joined) {
        setEnabled(false);
    }
}

void IpManage::ShowNetWorkSetting(const QString& ip, const QString& mask, const QString& gateway) {
    ip_->setText(ip);
    mask_->setText(mask);
    gateway_->setText(gateway);
    // The text changes ran the check; the sensor's own setting may always be sent again.
    save_->setEnabled(true);
}

QString IpManage::CheckAddresses() {
    QString text;
    bool bad = false;
    if (!MatchesAddress(ip_->text())) {
        text = tr("*Illegal IP address.");
        bad = true;
    }
    if (!MatchesAddress(mask_->text()) || !utility::IsValidSubnetMask(mask_->text())) {
        text += tr("*Illegal Mask address.");
        bad = true;
    }
    if (!MatchesAddress(gateway_->text())) {
        text += tr("*Illegal Gateway address.");
    } else if (!bad) {
        if (utility::IsHostInSubnet(ip_->text().toStdString(), gateway_->text().toStdString(),
                                    mask_->text().toStdString())) {
            message_->clear();
            save_->setEnabled(true);
        } else {
            text = tr("*Invalid network address.");
        }
    }
    if (!text.isEmpty()) {
        message_->setText(text);
        save_->setEnabled(false);
    }
    return text;
}

void IpManage::SaveAddresses() {
    if (!MatchesAddress(ip_->text()) || !MatchesAddress(mask_->text()) || !MatchesAddress(gateway_->text())) {
        message_->setText(tr("*Illegal IP address."));
        return;
    }
    if (!syspage::ChannelIdle()) {
        return;
    }
    if (auto command = syspage::MakeCommand<command::ModifyNetWorkAddress>()) {
        command->SetAddress(std::string(), ip_->text().toStdString(), mask_->text().toStdString(),
                            gateway_->text().toStdString());
        syspage::Send(command);
    }
}

bool IpManage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ip_ || watched == mask_ || watched == gateway_) {
        if (event->type() == QEvent::FocusOut) {
            CheckAddresses();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CheckAddresses();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace Quorvane::ui
