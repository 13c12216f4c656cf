#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/testing/FakeAccSvc.h"
#include "accelerator/ui/AcceleratorStartup.h"
#include "accelerator/ui/Management.h"
#include "accelerator/ui/QuorvaAcceleratorApp.h"
#include "accelerator/ui/SwitchButton.h"
#include "accelerator/ui/SystemStatistics.h"
#include "accelerator/ui/testing/FakeServiceControl.h"
#include "common/desktop/LogPanel.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidgetItem>

namespace {

using Accelerator::testing::FakeAccSvc;
using Quorvane::testing::WaitFor;
using Quorvane::ui::QuorvaAcceleratorApp;
using std::chrono::milliseconds;

// A run-time message: two sensors (S1 visible, S2 accelerated), one
// interface, and the memory total that tells one message from the next.
std::string RuntimeMessage(int memoryTotal, bool withS1) {
    const std::string visible =
        withS1 ? R"([{"SN":"S1","Series":"LX","Version":"2.6.0.1","IPAddr":"192.168.1.20"}])" : "[]";
    return std::string("{\"MemroyTotal\":") + std::to_string(memoryTotal) +
           R"(,"MemroyAvailable":8192,"MemroyUtilisation":0.5,"Visible":)" + visible +
           R"(,"Accelerated":[{"SN":"S2","Series":"LX","Version":"2.6.0.1","IPAddr":"192.168.1.21",)"
           R"("ANetworkInterfaceName":"eth0","ANetworkInterfaceIP":"127.0.0.1"}],"Exception":[],)"
           R"("CpuUtilisation":[0.25],"CpuSpeed":[3600],"NetResource":[{"ANetworkInterfaceName":"eth0",)"
           R"("ANetworkInterfaceIP":"127.0.0.1","CurrentBandWidth":1e9,"BytesReceivedPerSec":1234567,)"
           R"("BytesSentPerSec":200,"BytesTotalPerSec":300,"PacketOutboundDiscarded":1,)"
           R"("PacketOutboundErrors":2,"PacketReceivedDiscarded":3,"PacketReceivedErrors":4}]})";
}

QTreeWidgetItem* SensorRow(QTreeWidget* tree, const QString& sn) {
    const auto found = tree->findItems(sn, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

QString StatisticsValue(QTreeWidget* table, const QString& name) {
    const auto found = table->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QString() : found.front()->text(1);
}

TEST(AcceleratorEndToEnd, ConnectSwitchWatchAndLoseAnAccelerator) {
    FakeAccSvc service;
    auto local = std::make_shared<Quorvane::ui::testing::FakeServiceControl>();
    Quorvane::ui::AcceleratorWindowOptions() = {};
    Quorvane::ui::AcceleratorWindowOptions().service = local;
    Quorvane::ui::StartupHooks hooks;
    hooks.instance_key = "quorvane_accelerator_end_to_end";
    hooks.is_administrator = [] { return true; };

    hooks.run = [&](WidgetFrame& frame) {
        QuorvaAcceleratorApp& app = QuorvaAcceleratorApp::Instance();
        Quorvane::ui::Management* manage = app.GetManagement();
        QTreeView* list = manage->GetAcceleratorList();
        QTreeWidget* tree = manage->GetSensorTree();
        auto* log = qobject_cast<Quorvane::ui::LogPanel*>(app.GetDock("LOG_PANEL")->widget());
        const auto logText = [log] { return log->GetView()->toPlainText(); };

        bool announcing = true;
        QTimer announcer;
        QObject::connect(&announcer, &QTimer::timeout, [&] {
            if (announcing) {
                FakeAccSvc::SendAnnouncement(FakeAccSvc::Announcement("acc-1", {{"eth0", "127.0.0.1"}}));
            }
        });
        announcer.start(200);
        const auto addressRow = [&]() -> QStandardItem* {
            const auto found =
                manage->GetAcceleratorModel()->findItems("127.0.0.1", Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? nullptr : found.front();
        };
        EXPECT_TRUE(WaitFor([&] { return addressRow() != nullptr; }, milliseconds(20000)));
        if (addressRow() == nullptr) {
            return 1;
        }
        EXPECT_EQ(addressRow()->parent()->text(), "acc-1(v1.0.0)");

        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        const QRect rect = list->visualRect(addressRow()->index());
        // A click, then the double click as the platform sends it (QTest's
        // own leaves the view in its press state, which ignores it).
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QMouseEvent twice(QEvent::MouseButtonDblClick, rect.center(), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &twice);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_TRUE(WaitFor([&] { return logText().contains("connect succeffully."); }, milliseconds(20000)))
            << logText().toStdString();

        int memory = 1000;
        EXPECT_TRUE(WaitFor(
            [&] {
                service.Publish({"Accelerator/Runtime", RuntimeMessage(++memory, true)});
                return SensorRow(tree, "S1") != nullptr && SensorRow(tree, "S2") != nullptr;
            },
            milliseconds(20000)));
        QTreeWidgetItem* s1 = SensorRow(tree, "S1");
        if (s1 == nullptr) {
            return 1;
        }
        EXPECT_EQ(s1->parent()->text(0), "Visible");
        EXPECT_EQ(SensorRow(tree, "S2")->parent()->text(0), "Accelerated");
        QTest::qWait(300);
        EXPECT_FALSE(Quorvane::testing::SaveScreenshot(&frame, "manage_connected").isEmpty());
        // The updates still queued have been shown by now: this row stays.
        s1 = SensorRow(tree, "S1");
        QPointer<Quorvane::ui::BindSwitchButton> toggle =
            s1 != nullptr ? qobject_cast<Quorvane::ui::BindSwitchButton*>(tree->itemWidget(s1, 5)) : nullptr;
        EXPECT_FALSE(toggle.isNull());
        if (toggle.isNull()) {
            return 1;
        }
        EXPECT_TRUE(toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_TRUE(
            service.WaitForRequestsOf(Accelerator::AddAcceleratorCommand::kGuid, 1, milliseconds(20000)));
        Accelerator::AddAcceleratorCommand expected;
        expected.guid = Accelerator::AddAcceleratorCommand::kGuid;
        expected.sn = "S1";
        expected.a_inf = {"127.0.0.1", "eth0"};
        for (const std::string& request : service.Requests()) {
            if (FakeAccSvc::GuidOf(request) == expected.guid) {
                EXPECT_EQ(request, *expected.Pack());
            }
        }
        EXPECT_TRUE(
            WaitFor([&] { return logText().contains("execute command succeffully. Sensor Restarting..."); },
                    milliseconds(20000)))
            << logText().toStdString();

        // Two updates without S1, while the sensor restarts; the third has it.
        QTreeWidget* table = app.GetStatistics()->GetTable();
        for (int update = 0; update < 3; ++update) {
            // One message each: the subscription stands, nothing is lost.
            const int mark = ++memory;
            service.Publish({"Accelerator/Runtime", RuntimeMessage(mark, true)});
            EXPECT_TRUE(WaitFor(
                [&] { return StatisticsValue(table, "Memory Total") == QString::number(mark) + " MB"; },
                milliseconds(20000)));
            EXPECT_EQ(SensorRow(tree, "S1") != nullptr, update == 2) << update;
        }

        app.GetStatisticsButton()->click();
        EXPECT_EQ(StatisticsValue(table, "CPU Usage"), "25%");
        EXPECT_EQ(StatisticsValue(table, "eth0 Link Speed"), "1000 Mbps");
        EXPECT_EQ(StatisticsValue(table, "eth0 Received Per Sec"), "1.23457 MB/s");
        QTest::qWait(300);
        EXPECT_FALSE(Quorvane::testing::SaveScreenshot(&frame, "statistics").isEmpty());
        app.GetManageButton()->click();

        // Silence: the accelerator is lost.
        announcing = false;
        EXPECT_TRUE(
            WaitFor([&] { return logText().contains("Accelerator network fault."); }, milliseconds(30000)));
        const QString text = logText();
        const int disconnect = text.lastIndexOf("Accelerator disconnect.");
        EXPECT_GE(disconnect, 0);
        EXPECT_LT(disconnect, text.lastIndexOf("Accelerator network fault."));
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(table->topLevelItemCount(), 0);

        QTimer::singleShot(0, &frame, [&frame] { frame.on_btnMenu_Close_clicked(); });
        return QApplication::exec();
    };
    EXPECT_EQ(Quorvane::ui::RunAccelerator(*qApp, hooks), 0);
    EXPECT_FALSE(QuorvaAcceleratorApp::IsStartedUp());
    EXPECT_FALSE(Quorvane::ALogic::ATimerAndControler::IsStartedUp());
    Quorvane::ui::AcceleratorWindowOptions() = {};
}

}  // namespace
