#include "panels/Profinet.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/ProfinetProtocol.h"
#include "panels/MapTreeWidget.h"
#include "panels/ProtocolPageSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace pp = protocolpage;

Profinet::Profinet(QWidget* parent) : QWidget(parent) {
    download_ =
        new RibbonButton(QString(), tr("Download GSD"), QString(), false, Qt::ToolButtonTextUnderIcon, this);
    const pp::FieldBusColumn left = pp::MakeFieldBusColumn(
        this, download_,
        tr("In this mode, the Dravel sensor acts as a PROFINET IO device. To simplify the connection setup, "
           "download the GSD file.PROFINET communication supports a subset of the functionality in the web "
           "interface and measurement results can be transmitted to the connected device."));
    device_name_ = left.labels.device_name;
    ip_ = left.labels.ip;
    mask_ = left.labels.mask;
    gateway_ = left.labels.gateway;
    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    auto* map = new MapTreeWidget(this);
    tree_ = map->GetTree();
    right->addWidget(map);
    pp::SetTwoColumns(this, left.column, right);
    connect(download_, &RibbonButton::clicked, this, &Profinet::SlotDownloadGsdClicked);
}

void Profinet::UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol) {
    pp::FillAddressLabels({device_name_, ip_, mask_, gateway_});
    tree_->clear();
    const auto profinet = pp::As<outpro::ProfinetProtocol>(protocol, "Profinet");
    setEnabled(profinet != nullptr);
    if (!profinet) {
        return;
    }
    device_name_->setText(QString::fromStdString(profinet->protocol_name));
    pp::FillRegisterTree(tree_, profinet->map_groups);
}

bool Profinet::SetOutputEnable(bool enable) {
    if (!pp::IsExclusiveChannelIdle()) {
        return false;
    }
    auto command = pp::CreateCommand<command::ProfinetControlCmd>(command::ProfinetControlCmd::kGuid);
    if (!command) {
        return false;
    }
    command->SetEnable(enable);
    return pp::SendCommand(command);
}

void Profinet::SlotDownloadGsdClicked() {
    pp::DownloadDescription(this, "GSD.zip", "GSD File(*.zip)", "Profinet/GSD.zip");
}

}  // namespace Quorvane::ui
