/*
 * Shows the enable flag and settings of the serial ASCII protocol and hands clicks on the box to
 * the ASCII page. The state comes in as a protocol group or is looked up again with
 * CurrentSerialAscii. Both ways lead to setChecked, which does not emit clicked, so a refresh
 * cannot send anything.
 */
#include "panels/SerialPortOutput.h"

#include "common/desktop/RibbonInputs.h"
#include "panels/Ascii.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {

std::shared_ptr<outpro::IProtocol> CurrentSerialAscii() {
    return pp::CurrentProtocol(outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii);
}

}  // namespace

SerialPortOutput::SerialPortOutput(QWidget* parent) : QWidget(parent) {
    protocol_box_ = new DisableScrollComboBox(this);
    protocol_box_->addItem("ASCII");
    enable_ = new QCheckBox(tr("Enable"), this);
    stack_ = new QStackedWidget(this);
    // Built without a parent because addWidget on the next line makes the stack its owner.
    ascii_ = new Ascii(nullptr);
    stack_->addWidget(ascii_);
    pp::SetChoiceLayout(this, tr("Protocol:"), protocol_box_, enable_, stack_);
    connect(enable_, &QCheckBox::clicked, this, &SerialPortOutput::SlotEnableClicked);
    connect(protocol_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SerialPortOutput::SlotProtocolChanged);
}

// A group without the ASCII entry gives a null protocol, which goes on to the page and leaves the
// box unchecked.
void SerialPortOutput::UpdateProtocolInfoToUI(pp::ProtocolGroup group) {
    const auto found = group.find(outpro::EThernetSubType_SerialPortAscii);
    const auto protocol = found == group.end() ? nullptr : found->second;
    ascii_->UpdateProtocolInfoToUI(protocol);
    if (protocol_box_->currentIndex() == 0) {
        enable_->setChecked(protocol && protocol->protocol_enable);
    }
}

void SerialPortOutput::UpdateSerialAsciiOutputInfoToUI() {
    ascii_->UpdateProtocolInfoToUI(CurrentSerialAscii());
}

void SerialPortOutput::ShowEnable() {
    const auto protocol = CurrentSerialAscii();
    enable_->setChecked(protocol && protocol->protocol_enable);
}

void SerialPortOutput::SlotProtocolChanged(int index) {
    if (index == 0) {
        ShowEnable();
    }
    stack_->setCurrentIndex(index);
}

// The click has already toggled the box when this runs, so a change that SetOutputEnable refuses
// must be undone here.
void SerialPortOutput::SlotEnableClicked(bool checked) {
    // Nothing went out: the box shows the sensor's state again.
    if (protocol_box_->currentIndex() != 0 || !ascii_->SetOutputEnable(checked)) {
        ShowEnable();
    }
}

}  // namespace Quorvane::ui
