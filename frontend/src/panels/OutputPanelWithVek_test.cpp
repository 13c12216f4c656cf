// The main window's output panel against the real backend on the simulated
// head, in a private network namespace: Modbus TCP switched on comes back
// with its register map and a server a client reaches, and the ASCII and
// digital pages' changes come back into the redrawn pages.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/AsciiProtocol.h"
#include "model/outpro/DigitalProtocol.h"
#include "model/outpro/EthernetAsciiProtocol.h"
#include "model/outpro/ModbusProtocol.h"
#include "model/outpro/ProtocolManager.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "panels/Ascii.h"
#include "panels/DigitalOutput.h"
#include "panels/EAscii.h"
#include "panels/EthernetOutput.h"
#include "panels/JobAndRecordPanel.h"
#include "panels/Modbus.h"
#include "panels/OutputPanel.h"
#include "panels/OutputTreeWidgetItem.h"
#include "panels/SerialPortOutput.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/LogicModule.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>

namespace Quorvane::ui {
namespace {

using namespace outpro;

template <class T>
std::shared_ptr<T> Object(std::uint8_t type, std::uint8_t subType) {
    return std::dynamic_pointer_cast<T>(ProtocolManager::Instance().GetProtocol(type, subType));
}

class OutputPanelWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        testing::StartDesktopModules(testing::DesktopModules::kNone, &log_);
        ASSERT_TRUE(testing::ConnectLogicToVek(vek_));
        testing::ShowMainWindow(1600, 900);
        QStackedWidget* views = QuorvaMeterApp::Instance().GetViewStack();
        ASSERT_NE(views, nullptr);
        panel_ = qobject_cast<OutputPanel*>(views->widget(1));
        ASSERT_NE(panel_, nullptr);
        views->setCurrentIndex(1);
        strip_ = qobject_cast<JobAndRecordPanel*>(QuorvaMeterApp::Instance().GetRibbon()->GetSidePanel());
        ASSERT_NE(strip_, nullptr);
    }
    void TearDown() override {
        testing::StopDesktopWithVek();
    }

    static bool Idle() { return testing::ExclusiveChannelFree(); }
    // The main window's timer drives the router; this waits on the result.
    static bool Until(const std::function<bool()>& condition) {
        return testing::UntilChannelFreeAnd(condition);
    }
    static bool Run(const std::shared_ptr<command::VekCommand>& command) {
        return testing::RunToFinish(command);
    }
    QString JobText() const { return strip_->GetJobBox()->currentText(); }

    testing::DesktopVek vek_;
    std::string log_;
    OutputPanel* panel_ = nullptr;
    JobAndRecordPanel* strip_ = nullptr;
};

TEST_F(OutputPanelWithVek, ModbusAndTheAsciiAndDigitalPagesRoundTripThroughTheSensor) {
    ASSERT_TRUE(Run(command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid)))
        << vek_.Log();
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    ASSERT_TRUE(Until([] { return true; }));
    FrontendProject& project = FrontendProject::Instance();
    project.is_save_job = true;

    EthernetOutput& ethernet = *panel_->GetEthernetPage();
    Modbus& modbus = *ethernet.GetModbusPage();
    const auto model = Object<ModbusProtocol>(EProtocolType_Ethernet, EThernetSubType_Modbus);
    ASSERT_FALSE(model->protocol_enable) << "the shipped project starts with Modbus off";
    ethernet.GetProtocolBox()->setCurrentIndex(0);
    ethernet.GetEnableBox()->click();
    ASSERT_TRUE(Until([&] { return model->protocol_enable && ethernet.GetEnableBox()->isChecked(); }))
        << log_ << vek_.Log();
    EXPECT_FALSE(model->map_groups.empty()) << "the sensor's register map";
    EXPECT_EQ(modbus.GetRegisterTree()->topLevelItemCount(), static_cast<int>(model->map_groups.size()));
    EXPECT_FALSE(modbus.GetPortBox()->isEnabled());
    EXPECT_FALSE(modbus.GetLittleEndianBox()->isEnabled());
    EXPECT_FALSE(project.is_save_job);
    ASSERT_TRUE(Until([&] { return JobText().endsWith(strip_->GetNotSavedSuffix()); }))
        << JobText().toStdString();
    panel_->GetChannelList()->setCurrentRow(0);
    EXPECT_FALSE(
        testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "output_panel_modbus_enabled").isEmpty());

    // A client reaches the page's port on the sensor.
    QTcpSocket client;
    client.connectToHost(QString::fromStdString(logic::LogicModule::Instance().GetSensorAddress()),
                         static_cast<quint16>(modbus.GetPortBox()->value()));
    EXPECT_TRUE(client.waitForConnected(30000)) << client.errorString().toStdString();
    client.abort();

    ethernet.GetEnableBox()->click();
    ASSERT_TRUE(Until([&] { return !model->protocol_enable && !ethernet.GetEnableBox()->isChecked(); }))
        << log_;
    EXPECT_TRUE(modbus.GetPortBox()->isEnabled());
    EXPECT_TRUE(modbus.GetLittleEndianBox()->isEnabled());

    // Ethernet ASCII: a format change comes back into the page.
    const auto eascii = Object<EthernetAsciiProtocol>(EProtocolType_Ethernet, EThernetSubType_EthernetAscii);
    ethernet.GetProtocolBox()->setCurrentIndex(1);
    const int format = eascii->format == 1 ? 0 : 1;
    ethernet.GetEAsciiPage()->GetFormatBox()->setCurrentIndex(format);
    ASSERT_TRUE(Until([&] { return eascii->format == static_cast<std::uint32_t>(format); })) << log_;
    EXPECT_EQ(ethernet.GetEAsciiPage()->GetFormatBox()->currentIndex(), format);

    // A tool in the job gives the output outputs to send; a check comes back checked.
    auto add = std::dynamic_pointer_cast<command::AddToolCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::AddToolCmd::kGuid));
    ASSERT_NE(add, nullptr);
    add->SetToolKindGuid("FF2B4261-4CD2-453F-A197-DD67AD1935AF");
    ASSERT_TRUE(Run(add)) << vek_.Log();
    ASSERT_TRUE(Until([&] { return !eascii->map_groups.empty(); })) << log_;
    ASSERT_EQ(eascii->operate, 0u);
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    RibbonTreeWidget* outputs = ethernet.GetEAsciiPage()->GetOutputTree();
    ASSERT_GT(outputs->topLevelItemCount(), 0);
    auto* row = dynamic_cast<CheckBoxTreeWidgetItem*>(outputs->topLevelItem(0)->child(0));
    ASSERT_NE(row, nullptr);
    const std::uint64_t id = row->GetOutputId();
    const bool wanted = !row->IsChecked();
    row->GetCheckBox()->click();
    ASSERT_TRUE(Until([&] {
        const auto flag = eascii->param_enable_send.find(id);
        return flag != eascii->param_enable_send.end() && flag->second == wanted;
    })) << log_;
    row = dynamic_cast<CheckBoxTreeWidgetItem*>(outputs->topLevelItem(0)->child(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetOutputId(), id);
    EXPECT_EQ(row->IsChecked(), wanted) << "the redrawn row";

    // Serial ASCII: the rate.
    panel_->GetChannelList()->setCurrentRow(3);
    const auto serial = Object<AsciiProtocol>(EProtocolType_SerialPort, EThernetSubType_SerialPortAscii);
    Ascii& ascii = *panel_->GetSerialPortPage()->GetAsciiPage();
    ascii.GetRateBox()->setCurrentIndex(4);
    ASSERT_TRUE(Until([&] { return serial->rate == 115200u; })) << log_;
    EXPECT_EQ(ascii.GetRateBox()->currentIndex(), 4);

    // Digital output 1: trigger event and pulse width.
    panel_->GetChannelList()->setCurrentRow(1);
    const auto digital = Object<DigitalProtocol>(EProtocolType_Digital, EThernetSubType_Digital3);
    DigitalOutput& line = *panel_->GetDigitalPage(EThernetSubType_Digital3);
    line.GetTriggerEventBox()->setCurrentIndex(1);
    ASSERT_TRUE(Until([&] { return digital->trigger_event == 1u; })) << log_;
    EXPECT_EQ(line.GetTriggerEventBox()->currentIndex(), 1);
    EXPECT_TRUE(line.GetPulseWidthBlock()->isVisibleTo(&line));
    EXPECT_FALSE(line.GetOutputFrame()->isVisibleTo(&line));
    const int width = line.GetPulseWidthBox()->value() == line.GetPulseWidthBox()->maximum()
                          ? line.GetPulseWidthBox()->minimum()
                          : line.GetPulseWidthBox()->maximum();
    line.GetPulseWidthBox()->setValue(width);
    emit line.GetPulseWidthBox()->editingFinished();
    ASSERT_TRUE(Until([&] { return digital->pulsed_width == static_cast<std::uint32_t>(width); }))
        << log_ << " width " << width;
    EXPECT_EQ(line.GetPulseWidthBox()->value(), width);
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "output_panel_digital_1").isEmpty());
}

}  // namespace
}  // namespace Quorvane::ui
