/*
 * Holds the four Ethernet protocol pages in a stack and ties them to one protocol box and one
 * Enable box. A hub signal for a protocol redraws its page, and an enabled protocol also moves the
 * box and the stack to itself. A click on Enable is passed to the chosen page, which sends the
 * command. One index, 0 to 3, names a protocol in kSubTypes, the box, the stack and the switches,
 * so all of them must keep the same order.
 */
#include "panels/EthernetOutput.h"

#include "common/desktop/RibbonInputs.h"
#include "model/outpro/IProtocol.h"
#include "panels/EAscii.h"
#include "panels/EthernetIp.h"
#include "panels/Modbus.h"
#include "panels/Profinet.h"
#include "panels/ProtocolPageSupport.h"
#include "shell/UISignalsAndSlots.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {

// Protocol box index -> Ethernet sub-type.
constexpr std::array<std::uint8_t, 4> kSubTypes = {
    outpro::EThernetSubType_Modbus, outpro::EThernetSubType_EthernetAscii, outpro::EThernetSubType_Profinet,
    outpro::EThernetSubType_EthernetIp};

// Null for an index outside the table, such as the -1 of a combo box with no choice, and when no
// such protocol is current.
std::shared_ptr<outpro::IProtocol> ProtocolOfIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kSubTypes.size()) {
        return nullptr;
    }
    return pp::CurrentProtocol(outpro::EProtocolType_Ethernet, kSubTypes[static_cast<std::size_t>(index)]);
}

}  // namespace

EthernetOutput::EthernetOutput(QWidget* parent) : QWidget(parent) {
    protocol_box_ = new DisableScrollComboBox(this);
    protocol_box_->addItems({"Modbus", tr("ASCII"), "Profinet", "EtherNet/IP"});
    enable_ = new QCheckBox(tr("Enable"), this);
    stack_ = new QStackedWidget(this);
    // Created without a parent, as addWidget gives them to the stack, which then owns them. The
    // order of adding sets the stack index.
    modbus_ = new Modbus(nullptr);
    eascii_ = new EAscii(nullptr);
    profinet_ = new Profinet(nullptr);
    ethernet_ip_ = new EthernetIp(nullptr);
    stack_->addWidget(modbus_);
    stack_->addWidget(eascii_);
    stack_->addWidget(profinet_);
    stack_->addWidget(ethernet_ip_);

    pp::SetChoiceLayout(this, tr("Protocol:"), protocol_box_, enable_, stack_);

    // clicked comes from the user and not from setChecked, so the redraws below can set the box
    // without sending a command.
    connect(enable_, &QCheckBox::clicked, this, &EthernetOutput::SlotEnableClicked);
    connect(protocol_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EthernetOutput::SlotProtocolChanged);
    auto& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::UpdateModbusOutputProtocol, this,
            &EthernetOutput::UpdateModbusOutputInfoToUI);
    connect(&hub, &UISignalsAndSlots::UpdateEthernetAsciiOutputProtocol, this,
            &EthernetOutput::UpdateEthernetAsciiOutputInfoToUI);
    connect(&hub, &UISignalsAndSlots::UpdateEthernetProfinetOutputProtocol, this,
            &EthernetOutput::UpdateEthernetProfinetOutputInfoToUI);
    connect(&hub, &UISignalsAndSlots::UpdateEthernetEthernetIpOutputProtocol, this,
            &EthernetOutput::UpdateEthernetEthernetIpOutputInfoToUI);
}

void EthernetOutput::Redraw(int index) {
    const auto protocol = ProtocolOfIndex(index);
    switch (index) {
        case 0:
            modbus_->UpdateProtocolInfoToUI(protocol);
            break;
        case 1:
            eascii_->UpdateProtocolInfoToUI(protocol);
            break;
        case 2:
            profinet_->UpdateProtocolInfoToUI(protocol);
            break;
        default:
            ethernet_ip_->UpdateProtocolInfoToUI(protocol);
            break;
    }
    // A disabled protocol that is not the chosen one leaves the boxes alone. With Modbus (0)
    // chosen, an update of an enabled Profinet (2) moves the box to 2, while a disabled one
    // redraws its page and nothing more.
    if (protocol && protocol->protocol_enable) {
        enable_->setChecked(true);
        // A changed index runs SlotProtocolChanged, which brings the page to the front of the
        // stack.
        protocol_box_->setCurrentIndex(index);
    } else if (protocol_box_->currentIndex() == index) {
        // The chosen protocol's box follows the model on every redraw.
        enable_->setChecked(false);
    }
}

void EthernetOutput::UpdateModbusOutputInfoToUI() {
    Redraw(0);
}

void EthernetOutput::UpdateEthernetAsciiOutputInfoToUI() {
    Redraw(1);
}

void EthernetOutput::UpdateEthernetProfinetOutputInfoToUI() {
    Redraw(2);
}

void EthernetOutput::UpdateEthernetEthernetIpOutputInfoToUI() {
    Redraw(3);
}

void EthernetOutput::UpdateAllOutputInfoToUI() {
    bool any = false;
    // Each enabled protocol takes over the choice in turn, so if several are enabled the one with
    // the highest index ends up shown.
    for (int index = 0; index < static_cast<int>(kSubTypes.size()); ++index) {
        Redraw(index);
        const auto protocol = ProtocolOfIndex(index);
        any = any || (protocol && protocol->protocol_enable);
    }
    // With none enabled the chosen protocol stays and only the Enable box is cleared.
    if (!any) {
        enable_->setChecked(false);
    }
}

void EthernetOutput::ShowEnable(int index) {
    const auto protocol = ProtocolOfIndex(index);
    enable_->setChecked(protocol && protocol->protocol_enable);
}

// Runs for the user's choice and for an index set by Redraw. Nothing is sent: choosing a protocol
// shows its page and state but does not enable it.
void EthernetOutput::SlotProtocolChanged(int index) {
    ShowEnable(index);
    stack_->setCurrentIndex(index);
}

void EthernetOutput::SlotEnableClicked(bool checked) {
    // Stays false when no protocol is chosen, so ShowEnable then gets -1 and unchecks the box.
    bool sent = false;
    switch (protocol_box_->currentIndex()) {
        case 0:
            sent = modbus_->SetOutputEnable(checked);
            break;
        case 1:
            sent = eascii_->SetOutputEnable(checked);
            break;
        case 2:
            sent = profinet_->SetOutputEnable(checked);
            break;
        case 3:
            sent = ethernet_ip_->SetOutputEnable(checked);
            break;
        default:
            break;
    }
    // Nothing went out: the box shows the sensor's state again.
    if (!sent) {
        ShowEnable(protocol_box_->currentIndex());
    }
}

}  // namespace Quorvane::ui
