#include "panels/Modbus.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/ModbusProtocol.h"
#include "panels/MapTreeWidget.h"
#include "panels/ProtocolPageSupport.h"
#include "shell/LogicModule.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {
// The sensor's Modbus server listens on a registered port.
constexpr int kLowestPort = 100;
constexpr int kHighestPort = 65535;
}  // namespace

Modbus::Modbus(QWidget* parent) : QWidget(parent) {
    auto* left = new QVBoxLayout();
    QFrame* frame = pp::AddTitledFrame(left, tr("Configuration"), this);
    left->addStretch(0);
    auto* settings = new QVBoxLayout(frame);
    little_endian_ = new QCheckBox(tr("Little Endian"), frame);
    cache_ = new QCheckBox(tr("Cache"), frame);
    settings->addWidget(little_endian_);
    settings->addWidget(cache_);
    auto* portRow = new QHBoxLayout();
    portRow->setContentsMargins(0, 0, 0, 0);
    port_ = new RibbonSpinBox(frame);
    port_->setRange(kLowestPort, kHighestPort);
    portRow->addWidget(new QLabel(tr("Server Port:"), frame));
    portRow->addWidget(port_);
    portRow->addStretch(1);
    settings->addLayout(portRow);
    info_ = new QLabel(frame);
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignJustify);
    info_->setFont(QFont("Microsoft YaHei", 10, 50, false));
    settings->addWidget(info_);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    auto* map = new MapTreeWidget(this);
    tree_ = map->GetTree();
    right->addWidget(map);
    pp::SetTwoColumns(this, left, right);

    protocol_ = pp::As<outpro::ModbusProtocol>(
        pp::CurrentProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus), "Modbus");
    setEnabled(protocol_ != nullptr);

    connect(little_endian_, &QCheckBox::clicked, this, &Modbus::SlotLittleEndianClicked);
    connect(cache_, &QCheckBox::clicked, this, &Modbus::SlotCacheClicked);
    connect(port_, &QSpinBox::editingFinished, this, &Modbus::SlotServerPortEdited);
}

Modbus::~Modbus() = default;

void Modbus::UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol) {
    tree_->clear();
    auto modbus = pp::As<outpro::ModbusProtocol>(protocol, "Modbus");
    if (!modbus) {
        setEnabled(false);
        return;
    }
    protocol_ = modbus;
    setEnabled(true);
    ShowModel();
    pp::FillRegisterTree(tree_, protocol_->map_groups);
    info_->setText(InfoText());
}

void Modbus::ShowModel() {
    little_endian_->setChecked(protocol_->little_endian);
    port_->setValue(static_cast<int>(std::min<std::uint32_t>(protocol_->server_port, kHighestPort)));
    cache_->setChecked(protocol_->enable_cache);
    // The transport settings cannot change while the server runs.
    const bool editable = !protocol_->protocol_enable;
    little_endian_->setEnabled(editable);
    port_->setEnabled(editable);
    cache_->setEnabled(editable);
}

bool Modbus::Send(bool enable, bool littleEndian, bool cache) {
    auto command = pp::CreateCommand<command::ModbusControlCmd>(command::ModbusControlCmd::kGuid);
    if (!command) {
        return false;
    }
    command->SetSettings(enable, littleEndian, static_cast<std::uint32_t>(port_->value()), cache);
    return pp::SendCommand(command);
}

void Modbus::SlotLittleEndianClicked(bool checked) {
    if (!protocol_) {
        return;
    }
    if (!pp::IsExclusiveChannelIdle()) {
        ShowModel();
        return;
    }
    Send(protocol_->protocol_enable, checked, cache_->isChecked());
}

void Modbus::SlotCacheClicked(bool checked) {
    if (!protocol_) {
        return;
    }
    if (!pp::IsExclusiveChannelIdle()) {
        ShowModel();
        return;
    }
    Send(protocol_->protocol_enable, little_endian_->isChecked(), checked);
}

void Modbus::SlotServerPortEdited() {
    if (!protocol_ || static_cast<std::uint32_t>(port_->value()) == protocol_->server_port) {
        return;
    }
    if (!pp::IsExclusiveChannelIdle()) {
        ShowModel();
        return;
    }
    Send(protocol_->protocol_enable, little_endian_->isChecked(), cache_->isChecked());
}

bool Modbus::SetOutputEnable(bool enable) {
    if (!protocol_ || !pp::IsExclusiveChannelIdle()) {
        return false;
    }
    return Send(enable, protocol_->little_endian, cache_->isChecked());
}

QString Modbus::InfoText() const {
    const auto white = [](const QString& text) { return tr("<font color = #FFFFFF>%1</font>").arg(text); };
    const auto green = [](const QString& text) { return tr("<font color = #88FF88>%1</font>").arg(text); };
    QString address;
    if (logic::LogicModule::IsStartedUp() && !logic::LogicModule::IsDestroyed()) {
        address = pp::Escaped(logic::LogicModule::Instance().GetSensorAddress());
    }
    QString text;
    text +=
        white(tr("Modbus allows industrial equipment such as a programmable logic controller (PLC) "
                 "\t\t\t\tto communicate over Ethernet\uFF0CProtocol uses TCP for connection and message "
                 "\t\t\t\tsending,Each Dravel sensor is a Modbus server,The service ip is "));
    text += green(address);
    text += white(tr(",The service port number is "));
    text += green(QString::number(protocol_->server_port));
    text += white(tr(".The sensor can connected up to "));
    text += green("8");
    text +=
        white(tr(" clients simultaneously.The PLC starts each Dravel sensor by sending commands, "
                 "\t\t\t\tand then the PLC periodically queries each Dravel sensor to get the latest "
                 "\t\t\t\tmeasurement results.To use the Modbus protocol, you must select it in the "
                 "\t\t\t\tactive job and enable configuration."));
    text += "<br/><br/>";
    text += white(
        tr("The control register is used to control the sensor status (such as starting, stopping, or "
           "switch job).The sensor \t\t\t\tstate can be controlled using the 'Write Single Register' or "
           "'Write Multiple Register' commands,Register addresses are"));
    text += green(" 0~99");
    text += ".<br/>";
    text +=
        white(tr("The output register reports the sensor status, timestamp, measured value, and judgment "
                 "result.You can use the \t\t\t\t'Read Input Register' command to read multiple output "
                 "registers.Similarly,Register addresses are"));
    text += green(" 100~1799");
    text += ".<br/>";
    text +=
        white(tr("The control register is a write-only register and the output register is a read-only "
                 "register."));
    text += "<br/><br/>";
    text += white(tr("Each measurement result consists of the following two parts:")) + "<br/>";
    text += white(tr("1. Measure the decision value, which is a 16 - bit signed integer,\t\t\t\t where 1 "
                     "represents qualified, 0 represents unqualified, 2 represents invalid and 3 represents "
                     "overflow")) +
            "<br/>";
    text += white(tr("2. The measured result value, which is a 32 - bit signed integer.\t\t\t\tThe units are "
                     "microns.")) +
            "<br/>";
    text +=
        white(tr("[Note:Only when the decision value is 0 or 1, the value placed is the valid measurement "
                 "result, \t\t\t\tother cases are not defined]"));
    return text;
}

}  // namespace Quorvane::ui
