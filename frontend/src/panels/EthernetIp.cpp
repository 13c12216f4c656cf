/*
 * Shows the EtherNet/IP addresses, byte order and register map, and sends the enable flag and byte
 * order to the sensor. The page keeps no protocol object: a redraw uses the one passed in, and
 * each user action looks up the current one. Enable flag and byte order share one command, so
 * changing either sends the stored value of the other.
 */
#include "panels/EthernetIp.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/EthernetIpProtocol.h"
#include "panels/MapTreeWidget.h"
#include "panels/ProtocolPageSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {

// Null when there is no current protocol or it is of another type; callers check before use.
std::shared_ptr<outpro::EthernetIpProtocol> CurrentEthernetIp() {
    return std::dynamic_pointer_cast<outpro::EthernetIpProtocol>(
        pp::CurrentProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp));
}

// Widening through the signed type keeps the sign: a byteOrder of -1 goes out as
// 0xFFFFFFFFFFFFFFFF, while 1 stays 1. False when no command could be made or sent.
bool SendEthernetIp(bool enable, std::int32_t byteOrder) {
    auto command = pp::CreateCommand<command::EthernetIpControlCmd>(command::EthernetIpControlCmd::kGuid);
    if (!command) {
        return false;
    }
    // The sensor keeps the order as a signed number; it travels widened with its sign.
    command->SetSettings(enable, static_cast<std::uint64_t>(static_cast<std::int64_t>(byteOrder)));
    return pp::SendCommand(command);
}

}  // namespace

EthernetIp::EthernetIp(QWidget* parent) : QWidget(parent) {
    download_ =
        new RibbonButton(QString(), tr("Download EDS"), QString(), false, Qt::ToolButtonTextUnderIcon, this);
    const pp::FieldBusColumn left = pp::MakeFieldBusColumn(
        this, download_,
        tr("In this mode, the Dravel sensor acts as a Ethernet/Ip adapter device. To simplify "
           "the connection setup, download the EDS file."));
    device_name_ = left.labels.device_name;
    ip_ = left.labels.ip;
    mask_ = left.labels.mask;
    gateway_ = left.labels.gateway;
    byte_order_ = new DisableScrollComboBox(left.frame);
    // The index is the stored byte order, 0 for little and 1 for big endian, so the items must
    // keep this order.
    byte_order_->addItems({tr("Little Endian"), tr("Big Endian")});
    left.grid->addWidget(new QLabel(tr("Byte Order:"), left.frame), 4, 0);
    left.grid->addWidget(byte_order_, 4, 1);
    map_ = new MapTreeWidget(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left.column, 1);
    layout->addWidget(map_, 1);
    connect(download_, &RibbonButton::clicked, this, &EthernetIp::SlotDownloadEdsClicked);
    // Connected after the items are added, as filling the empty box changes its index and would
    // call the slot.
    connect(byte_order_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EthernetIp::SlotByteOrderChanged);
}

void EthernetIp::UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol) {
    pp::FillAddressLabels({device_name_, ip_, mask_, gateway_});
    // Cleared before the protocol is checked, so a missing one leaves a disabled page with an
    // empty map and not the old registers.
    map_->GetTree()->clear();
    const auto ethernetIp = pp::As<outpro::EthernetIpProtocol>(protocol, "EthernetIp");
    setEnabled(ethernetIp != nullptr);
    if (!ethernetIp) {
        return;
    }
    device_name_->setText(QString::fromStdString(ethernetIp->protocol_name));
    ShowByteOrder(static_cast<int>(ethernetIp->byte_order));
    pp::FillRegisterTree(map_->GetTree(), ethernetIp->map_groups);
}

void EthernetIp::ShowByteOrder(int index) {
    // Keeps a redraw or a restored value from calling SlotByteOrderChanged, which would send it.
    const QSignalBlocker blocker(byte_order_);
    byte_order_->setCurrentIndex(index);
}

bool EthernetIp::SetOutputEnable(bool enable) {
    const auto protocol = CurrentEthernetIp();
    // The protocol is needed even for a plain switch, because its stored byte order has to go with
    // the flag.
    if (!protocol || !pp::IsExclusiveChannelIdle()) {
        return false;
    }
    return SendEthernetIp(enable, static_cast<std::int32_t>(protocol->byte_order));
}

void EthernetIp::SlotByteOrderChanged(int index) {
    const auto protocol = CurrentEthernetIp();
    if (!protocol) {
        return;
    }
    // The model changes only with the answer, so a refused change leaves it as stored.
    if (!pp::IsExclusiveChannelIdle() || !SendEthernetIp(protocol->enable, index)) {
        ShowByteOrder(static_cast<int>(protocol->byte_order));
    }
}

void EthernetIp::SlotDownloadEdsClicked() {
    pp::DownloadDescription(this, "EthernetIp.zip", "EDS File(*.zip)", "EthernetIp/EthernetIp.zip");
}

}  // namespace Quorvane::ui
