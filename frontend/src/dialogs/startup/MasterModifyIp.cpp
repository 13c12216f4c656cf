#include "dialogs/startup/MasterModifyIp.h"

#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TextUtility.h"
#include "dialogs/startup/StartUpPageParts.h"
#include "shell/UISignalsAndSlots.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Quorvane::ui {

MasterModifyIp::MasterModifyIp(QWidget* parent)
    : QWidget(parent),
      address_pattern_(
          "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b",
          Qt::CaseSensitive) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout();
    ip_edit_ = new QLineEdit(this);
    mask_edit_ = new QLineEdit(this);
    gateway_edit_ = new QLineEdit(this);
    const QString labels[] = {tr("IP:"), tr("Subnet Mask:"), tr("Gateway:")};
    QLineEdit* edits[] = {ip_edit_, mask_edit_, gateway_edit_};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(labels[row], this), row, 0);
        edits[row]->setAlignment(Qt::AlignRight);
        edits[row]->installEventFilter(this);
        grid->addWidget(edits[row], row, 1);
        connect(edits[row], &QLineEdit::textChanged, this, &MasterModifyIp::Validate);
    }
    layout->addLayout(grid);
    auto* errorRow = new QHBoxLayout();
    errorRow->addStretch();
    error_label_ = new QLabel(this);
    error_label_->setStyleSheet("color:#FF0000;");
    errorRow->addWidget(error_label_);
    layout->addLayout(errorRow);
    log_ = new QTextBrowser(this);
    log_->setReadOnly(true);
    layout->addWidget(log_, 1);
    const AdapterRow adapterRow = AddAdapterRow(this, layout);
    segment_label_ = adapterRow.segment_label;
    adapter_box_ = adapterRow.box;
    save_button_ = new QPushButton(tr("Save"), this);
    save_button_->setEnabled(false);
    layout->addWidget(save_button_);

    connect(save_button_, &QPushButton::clicked, this, &MasterModifyIp::SlotSave);
    connect(adapter_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { UpdateSegment(); });
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::MasterIpModifyNotify, this,
            [this](const QString& text) { log_->append(text); });
    connect(&hub, &UISignalsAndSlots::MasterIpModifyRequestNotify, this,
            [this](bool) { is_pending_ = false; });
}

bool MasterModifyIp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        Validate();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Validate();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MasterModifyIp::FieldsValid() const {
    return address_pattern_.exactMatch(ip_edit_->text()) && address_pattern_.exactMatch(mask_edit_->text()) &&
           utility::IsValidSubnetMask(mask_edit_->text()) &&
           address_pattern_.exactMatch(gateway_edit_->text()) &&
           utility::IsHostInSubnet(ip_edit_->text().toStdString(), gateway_edit_->text().toStdString(),
                                   mask_edit_->text().toStdString());
}

void MasterModifyIp::Validate() {
    error_text_.clear();
    const bool ipOk = address_pattern_.exactMatch(ip_edit_->text());
    const bool maskOk =
        address_pattern_.exactMatch(mask_edit_->text()) && utility::IsValidSubnetMask(mask_edit_->text());
    const bool gatewayOk = address_pattern_.exactMatch(gateway_edit_->text());
    if (!ipOk) {
        error_text_ += tr("*Illegal IP address.");
    }
    if (!maskOk) {
        error_text_ += tr("*Illegal Mask address.");
    }
    if (!gatewayOk) {
        error_text_ += tr("*Illegal Gateway address.");
    }
    if (ipOk && maskOk && gatewayOk) {
        if (utility::IsHostInSubnet(ip_edit_->text().toStdString(), gateway_edit_->text().toStdString(),
                                    mask_edit_->text().toStdString())) {
            error_label_->clear();
            save_button_->setEnabled(true);
        } else {
            error_text_ = tr("*Invalid network address.");
        }
    }
    if (!error_text_.isEmpty()) {
        error_label_->setText(error_text_);
        save_button_->setEnabled(false);
    }
}

bool MasterModifyIp::AdapterInSegment(int index) const {
    if (index < 0 || index >= static_cast<int>(adapters_.size())) {
        return false;
    }
    return IsSameNetworkSegment(adapters_[index].address, adapters_[index].mask, master_.host_ip_address,
                                master_.mask);
}

void MasterModifyIp::SetWarningFor(int index) {
    const QString local =
        index >= 0 && index < static_cast<int>(adapters_.size()) ? adapters_[index].address : QString();
    segment_label_->setText(SegmentWarningText(local, master_.host_ip_address));
}

void MasterModifyIp::UpdateSegment() {
    if (adapters_.empty() || master_.host_ip_address.isEmpty()) {
        return;
    }
    const int index = adapter_box_->currentIndex();
    segment_ok_ = AdapterInSegment(index);
    segment_label_->setVisible(!segment_ok_);
    save_button_->setEnabled(segment_ok_ && error_text_.isEmpty());
    SetWarningFor(index);
}

void MasterModifyIp::SetMaster(const UdpBroadcastInfoObject::IndependentMasterInfo& master,
                               const AdapterList& adapters) {
    log_->clear();
    master_ = master;
    ip_edit_->setText(master.host_ip_address);
    mask_edit_->setText(master.mask);
    gateway_edit_->setText(master.gateway);
    adapters_ = adapters;
    FillAdapterBox(adapter_box_, adapters_);
    UpdateSegment();
    int chosen = adapter_box_->currentIndex();
    bool found = AdapterInSegment(chosen);
    for (int i = 0; !found && i < static_cast<int>(adapters_.size()); ++i) {
        if (AdapterInSegment(i)) {
            chosen = i;
            found = true;
        }
    }
    if (!found) {
        chosen = adapters_.empty() ? -1 : 0;
    }
    if (chosen != adapter_box_->currentIndex()) {
        adapter_box_->setCurrentIndex(chosen);
    }
    segment_ok_ = found;
    segment_label_->setVisible(!found);
    save_button_->setEnabled(found && error_text_.isEmpty());
    SetWarningFor(chosen);
}

void MasterModifyIp::SlotSave() {
    if (!address_pattern_.exactMatch(ip_edit_->text()) || !address_pattern_.exactMatch(mask_edit_->text()) ||
        !address_pattern_.exactMatch(gateway_edit_->text())) {
        error_label_->setText(tr("*Illegal IP address."));
        return;
    }
    // The sensor takes what it is sent: an address it could not be reached on
    // again never goes out.
    if (!FieldsValid()) {
        Validate();
        return;
    }
    new_ip_ = ip_edit_->text();
    new_mask_ = mask_edit_->text();
    new_gateway_ = gateway_edit_->text();
    is_pending_ = true;
    const int index = adapter_box_->currentIndex();
    emit SignalMasterIpModifyVek(index >= 0 && index < static_cast<int>(adapters_.size()) ? adapters_[index].address
                                                                                          : QString());
}

}  // namespace Quorvane::ui
