#include "panels/OutputPanel.h"

#include "common/desktop/LocalizedDock.h"
#include "common/desktop/RibbonListItem.h"
#include "model/outpro/IProtocol.h"
#include "panels/DigitalOutput.h"
#include "panels/EthernetOutput.h"
#include "panels/ProtocolPageSupport.h"
#include "panels/SerialPortOutput.h"
#include "shell/UISignalsAndSlots.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace pp = protocolpage;

OutputPanel::OutputPanel() {
    container_ = new QWidget();
    list_ = new QListWidget();
    stack_ = new QStackedWidget();
    ethernet_ = new EthernetOutput(nullptr);
    serial_ = new SerialPortOutput(nullptr);
    digital3_ = new DigitalOutput(outpro::EThernetSubType_Digital3, nullptr);
    digital4_ = new DigitalOutput(outpro::EThernetSubType_Digital4, nullptr);

    container_->setObjectName("output_widget");
    container_->setStyleSheet("#output_widget{background-color:#61656A;}");
    QFrame* listFrame = pp::FrameAround(list_, nullptr);
    auto* containerLayout = new QHBoxLayout(container_);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(listFrame, 0);
    containerLayout->addWidget(stack_, 1);

    auto* dock = new LocalizedDock("OUTPUT_PANEL", tr("Output"), QString());
    dock->setWidget(container_);
    dock->setFloating(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dock);

    stack_->addWidget(ethernet_);
    stack_->addWidget(digital3_);
    stack_->addWidget(digital4_);
    stack_->addWidget(serial_);

    struct Row {
        QString title;
        QString subtitle;
        const char* icon;
    };
    for (const Row& row :
         {Row{tr("Ethernet"), tr("Protocol and data selection"), ":/app/app/medium/net_output.png"},
          Row{tr("Digital1"), tr("Trigger event and pulse width"), ":/app/app/medium/digital.png"},
          Row{tr("Digital2"), tr("Trigger event and pulse width"), ":/app/app/medium/digital.png"},
          Row{tr("SerialPort"), tr("Protocol and data selection"), ":/app/app/medium/serialport.png"}}) {
        auto* item = new QListWidgetItem(QString(), list_);
        item->setSizeHint(QSize(45, 57));
        list_->setItemWidget(item, new RibbonTitleListItem(this, row.title, row.subtitle, row.icon));
    }
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) {
                if (current != nullptr) {
                    stack_->setCurrentIndex(list_->row(current));
                }
            });
    list_->setCurrentRow(0);

    auto& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::UpdateJobInfoToUI, this, &OutputPanel::UpdateToolOutputInfoToUI);
    connect(&hub, &UISignalsAndSlots::UpdateToolOutputInfo, this, &OutputPanel::UpdateToolOutputInfoToUI);
    connect(&hub, &UISignalsAndSlots::UpdateSerialAsciiOutputProtocol, this,
            &OutputPanel::UpdateSerialOutputInfoToUI);
    connect(&hub, &UISignalsAndSlots::UpdateDigitalOutputProtocol, this,
            &OutputPanel::UpdateDigitalOutputInfoToUI);
}

DigitalOutput* OutputPanel::GetDigitalPage(int channel) const {
    if (channel == outpro::EThernetSubType_Digital3) {
        return digital3_;
    }
    return channel == outpro::EThernetSubType_Digital4 ? digital4_ : nullptr;
}

void OutputPanel::UpdateToolOutputInfoToUI() {
    ethernet_->UpdateAllOutputInfoToUI();
    serial_->UpdateProtocolInfoToUI(pp::CurrentGroup(outpro::EProtocolType_SerialPort));
    digital3_->UpdateProtocolInfoToUI();
    digital4_->UpdateProtocolInfoToUI();
}

void OutputPanel::UpdateSerialOutputInfoToUI() {
    serial_->UpdateProtocolInfoToUI(pp::CurrentGroup(outpro::EProtocolType_SerialPort));
}

void OutputPanel::UpdateDigitalOutputInfoToUI(std::uint8_t channel) {
    if (DigitalOutput* page = GetDigitalPage(channel)) {
        page->UpdateProtocolInfoToUI();
    }
}

}  // namespace Quorvane::ui
