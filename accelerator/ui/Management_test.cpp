#include "accelerator/ui/Management.h"

#include "accelerator/ui/SwitchButton.h"
#include "common/desktop/RibbonTreeWidget.h"

#include <gtest/gtest.h>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidgetItem>

namespace {

using Quorvane::ui::Management;

Accelerator::DeviceIdentityInfoModel Device(const std::string& host, std::vector<std::string> ips) {
    Accelerator::DeviceIdentityInfoModel device;
    device.host_name = host;
    device.accelerator_soft_version = "1.0";
    for (std::size_t i = 0; i < ips.size(); ++i) {
        device.interface_group.push_back({ips[i], "eth" + std::to_string(i)});
    }
    return device;
}

Accelerator::SDeviceInfo Sensor(const std::string& sn, const std::string& version = "2.6.0.1") {
    return {sn, "LX-200", version, "192.168.1." + sn};
}

std::shared_ptr<Accelerator::ADetailedInfo> Detailed(const std::string& sn) {
    auto info = std::make_shared<Accelerator::ADetailedInfo>();
    info->a_inf = {"10.0.0.2", "eth1"};
    info->s_info = Sensor(sn);
    return info;
}

// The panel with what a controller would see of it: its signals and its log.
class ManagementPanelTest : public ::testing::Test {
protected:
    ManagementPanelTest() {
        Quorvane::ui::ManagementHooks hooks;
        hooks.log = [this](const QString& src, const QString& msg, const QString& level) {
            log_.push_back((src + "|" + msg + "|" + level).toStdString());
        };
        hooks.start_progress = [this] { ++progress_starts_; };
        hooks.stop_progress = [this] { ++progress_stops_; };
        panel_ = std::make_unique<Management>(&owner_, hooks);
        QObject::connect(panel_.get(), &Management::ConnectAccelerator,
                         [this](QString ip) { sent_.push_back("connect " + ip.toStdString()); });
        QObject::connect(panel_.get(), &Management::DisConnectAccelerator, [this] {
            sent_.push_back("disconnect");
            // As the controller does: a disconnect is always notified.
            panel_->OnDisConnect();
        });
        QObject::connect(
            panel_.get(), &Management::CommandSent,
            [this](bool on, Accelerator::SIdentification id, Accelerator::ANetworkInterface inf) {
                sent_.push_back(std::string(on ? "add " : "remove ") + id.sn() + " " + inf.ip + " " +
                                inf.name);
            });
    }

    QStandardItem* Row(const QString& text) {
        const auto found =
            panel_->GetAcceleratorModel()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    void ConnectThrough(const QString& ip) {
        panel_->OnFlushAcceleratorList({Device("acc", {"10.0.0.1", "10.0.0.2"})});
        ASSERT_NE(Row(ip), nullptr);
        panel_->OnAcceleratorListDoubleClicked(Row(ip)->index());
        panel_->OnConnectResult(true);
    }

    std::vector<std::string> SensorRows() {
        std::vector<std::string> rows;
        QTreeWidget* tree = panel_->GetSensorTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            rows.push_back(group->text(0).toStdString());
            for (int i = 0; i < group->childCount(); ++i) {
                rows.push_back(" " + group->child(i)->text(0).toStdString() + " " +
                               group->child(i)->text(4).toStdString());
            }
        }
        return rows;
    }

    Quorvane::ui::BindSwitchButton* SwitchOf(const QString& sn) {
        QTreeWidget* tree = panel_->GetSensorTree();
        const auto found = tree->findItems(sn, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty()
                   ? nullptr
                   : qobject_cast<Quorvane::ui::BindSwitchButton*>(tree->itemWidget(found.front(), 5));
    }

    QWidget owner_;
    std::unique_ptr<Management> panel_;
    std::vector<std::string> log_;
    std::vector<std::string> sent_;
    int progress_starts_ = 0;
    int progress_stops_ = 0;
};

TEST_F(ManagementPanelTest, TheListKeepsTheClickedRowByItsTextAndMarksTheConnectedAddress) {
    panel_->OnFlushAcceleratorList({Device("a", {"10.0.0.1"}), Device("b", {"10.0.0.2", "10.0.0.3"})});
    QStandardItemModel* model = panel_->GetAcceleratorModel();
    ASSERT_EQ(model->rowCount(), 1);
    QStandardItem* top = model->item(0);
    EXPECT_EQ(top->text(), "Visible Accelerator");
    ASSERT_EQ(top->rowCount(), 2);
    EXPECT_EQ(top->child(1)->text(), "b(v1.0)");
    EXPECT_EQ(top->child(1)->child(1)->text(), "10.0.0.3");
    EXPECT_EQ(top->child(1)->child(1)->sizeHint(), QSize(1, 20));

    panel_->OnAcceleratorListClicked(Row("10.0.0.3")->index());
    panel_->OnFlushAcceleratorList({Device("b", {"10.0.0.3"}), Device("a", {"10.0.0.1"})});
    EXPECT_EQ(panel_->GetAcceleratorList()->currentIndex().data().toString(), "10.0.0.3");

    panel_->OnAcceleratorListDoubleClicked(Row("10.0.0.3")->index());
    EXPECT_EQ(sent_, std::vector<std::string>{"connect 10.0.0.3"});
    panel_->OnFlushAcceleratorList({Device("b", {"10.0.0.3"})});
    QStandardItem* marked = Row("*10.0.0.3");
    ASSERT_NE(marked, nullptr) << "the marker survives the rebuild";
    EXPECT_EQ(marked->font().weight(), 75);
    // A click on the marked row selects the address without its marker.
    panel_->OnAcceleratorListClicked(marked->index());
    panel_->OnFlushAcceleratorList({Device("b", {"10.0.0.3"})});
    EXPECT_EQ(panel_->GetAcceleratorList()->currentIndex().data().toString(), "*10.0.0.3");

    panel_->OnFlushAcceleratorList({Device("a", {"10.0.0.1"})});
    EXPECT_FALSE(panel_->GetAcceleratorList()->currentIndex().isValid()) << "the row has gone";
}

TEST_F(ManagementPanelTest, DoubleClicksConnectAndDisconnectOnlyOnAddressRows) {
    panel_->OnFlushAcceleratorList({Device("acc", {"10.0.0.1", "10.0.0.2"})});
    panel_->OnAcceleratorListDoubleClicked(Row("Visible Accelerator")->index());
    panel_->OnAcceleratorListDoubleClicked(Row("acc(v1.0)")->index());
    EXPECT_TRUE(sent_.empty());

    panel_->OnAcceleratorListDoubleClicked(Row("10.0.0.2")->index());
    EXPECT_EQ(panel_->GetConnectedAccelerator(), "acc(v1.0)");
    EXPECT_EQ(panel_->GetConnectedAddress(), "10.0.0.2");
    panel_->OnConnectResult(true);
    ASSERT_NE(Row("*10.0.0.2"), nullptr);
    panel_->OnAcceleratorListDoubleClicked(Row("*10.0.0.2")->index());
    EXPECT_EQ(Row("10.0.0.2")->font().weight(), 50);
    EXPECT_TRUE(panel_->GetConnectedAddress().isEmpty());
    EXPECT_EQ(sent_, (std::vector<std::string>{"connect 10.0.0.2", "disconnect"}));
    EXPECT_EQ(log_,
              (std::vector<std::string>{"INFO|Accelerator acc(v1.0)(10.0.0.2) connect succeffully.|INFO",
                                        "INFO|Accelerator disconnect.|INFO"}));

    panel_->OnAcceleratorListDoubleClicked(Row("10.0.0.1")->index());
    panel_->OnConnectResult(false);
    EXPECT_EQ(log_.back(), "INFO|Accelerator acc(v1.0)(10.0.0.1) connect failed.|INFO");
    EXPECT_TRUE(panel_->GetConnectedAccelerator().isEmpty());
    Accelerator::RuntimeInfoModel info;
    info.visible = {Sensor("1")};
    panel_->OnARuntimeInfoChanged(info);
    EXPECT_EQ(panel_->GetSensorTree()->topLevelItemCount(), 0) << "not connected";
}

TEST_F(ManagementPanelTest, TheSensorTreeGroupsByStateWithSwitches) {
    ConnectThrough("10.0.0.2");
    Accelerator::RuntimeInfoModel info;
    info.visible = {Sensor("1"), Sensor("2", "2.6.0.2")};
    info.accelerated = {{"3", Detailed("3")}};
    panel_->OnARuntimeInfoChanged(info);
    EXPECT_EQ(SensorRows(), (std::vector<std::string>{"Visible", " 1 Unaccelerated", " 2 Unaccelerated",
                                                      "Accelerated", " 3 Accelerated"}));
    ASSERT_NE(SwitchOf("1"), nullptr);
    EXPECT_TRUE(SwitchOf("1")->isEnabled());
    EXPECT_FALSE(SwitchOf("1")->isChecked());
    EXPECT_FALSE(SwitchOf("2")->isEnabled()) << "another version";
    EXPECT_TRUE(SwitchOf("3")->isChecked());
    EXPECT_EQ(SwitchOf("3")->a_inf.ip, "10.0.0.2") << "the panel's interface, not the record's";
    EXPECT_EQ(SwitchOf("3")->a_inf.name, "eth1");
    EXPECT_EQ(SwitchOf("3")->size(), QSize(50, 25));
    const auto rows = panel_->GetSensorTree()->findItems("3", Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(rows.front()->foreground(4).color(), QColor(Qt::darkGreen));
    EXPECT_TRUE(sent_.size() == 1) << "building rows sends nothing";
}

TEST(ManagementVersionGate, OnlyTheProgramsVersionEnablesASwitch) {
    const struct {
        const char* version;
        bool enabled;
    } cases[] = {
        {"2.6.0.1", true},
        {"2.6.0.1.0", true},
        {"2.6.0.2", false},
        {"2.5.9.9", false},
        {"2.6", false},
        {"2.6.x.1", false},
        {"", false},
        {"2.6.0.1.000000000001", false},
        {"2.6.0.123456789012345678901234567890", false},
        {"2.6.0.01", true},
        {"2.6.0.1.", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quorvane::ui::IsSameVersion(c.version, "2.6.0.1"), c.enabled) << c.version;
    }
}

TEST_F(ManagementPanelTest, ASwitchCommandFreezesTheTreeAndHidesTheSensorForTwoUpdates) {
    ConnectThrough("10.0.0.2");
    Accelerator::RuntimeInfoModel info;
    info.visible = {Sensor("1"), Sensor("2")};
    panel_->OnARuntimeInfoChanged(info);
    owner_.show();
    Quorvane::ui::BindSwitchButton* clicked = SwitchOf("1");
    ASSERT_NE(clicked, nullptr);
    clicked->click();
    ASSERT_EQ(sent_.back(), "add 1 10.0.0.2 eth1");
    EXPECT_TRUE(panel_->IsBusy());
    EXPECT_EQ(progress_starts_, 1);
    ASSERT_NE(panel_->GetProgressDialog(), nullptr);
    EXPECT_TRUE(panel_->GetProgressDialog()->isVisible());
    EXPECT_TRUE(SwitchOf("2")->isEnabled()) << "the switches stay as the versions set them";

    // Busy: updates are dropped; a second click shows the progress again and sends nothing.
    Accelerator::RuntimeInfoModel other;
    other.visible = {Sensor("9")};
    panel_->OnARuntimeInfoChanged(other);
    EXPECT_EQ(SensorRows(), (std::vector<std::string>{"Visible", " 1 Unaccelerated", " 2 Unaccelerated"}));
    const std::size_t sentBefore = sent_.size();
    panel_->GetProgressDialog()->hide();  // as "Cancel" does
    panel_->OnCommandSent(true, Accelerator::SIdentification("7"), {"10.0.0.2", "eth1"});
    EXPECT_EQ(sent_.size(), sentBefore);
    EXPECT_TRUE(panel_->GetProgressDialog()->isVisible());
    EXPECT_EQ(progress_starts_, 2);
    EXPECT_TRUE(panel_->IsBusy());

    panel_->OnCommandResult(true);
    EXPECT_FALSE(panel_->IsBusy());
    EXPECT_FALSE(panel_->GetProgressDialog()->isVisible());
    EXPECT_EQ(progress_stops_, 1);
    EXPECT_TRUE(SwitchOf("2")->isEnabled());
    EXPECT_EQ(log_.back(),
              "INFO|Accelerator acc(v1.0)(10.0.0.2) execute command succeffully. Sensor Restarting...|INFO");

    info.visible = {Sensor("2")};
    panel_->OnARuntimeInfoChanged(info);  // sensor 1 absent: its countdown stays
    info.visible = {Sensor("1"), Sensor("2")};
    panel_->OnARuntimeInfoChanged(info);
    EXPECT_EQ(SensorRows(), (std::vector<std::string>{"Visible", " 2 Unaccelerated"}));
    panel_->OnARuntimeInfoChanged(info);
    EXPECT_EQ(SensorRows(), (std::vector<std::string>{"Visible", " 2 Unaccelerated"}));
    panel_->OnARuntimeInfoChanged(info);
    EXPECT_EQ(SensorRows(), (std::vector<std::string>{"Visible", " 1 Unaccelerated", " 2 Unaccelerated"}));

    SwitchOf("1")->click();
    panel_->OnCommandResult(false);
    EXPECT_EQ(log_.back(),
              "INFO|Accelerator acc(v1.0)(10.0.0.2) execute command failed. Sensor Restarting...|INFO");
}

TEST_F(ManagementPanelTest, ANetworkFaultLogsTheDisconnectBeforeTheWarning) {
    ConnectThrough("10.0.0.2");
    Accelerator::RuntimeInfoModel info;
    info.visible = {Sensor("1")};
    panel_->OnARuntimeInfoChanged(info);
    log_.clear();
    panel_->OnNetworkFault();
    EXPECT_EQ(log_, (std::vector<std::string>{"INFO|Accelerator disconnect.|INFO",
                                              "WARNING|Accelerator network fault.|WARNING"}));
    EXPECT_EQ(sent_.back(), "disconnect");
    EXPECT_EQ(panel_->GetSensorTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(panel_->GetConnectedAccelerator().isEmpty());
    panel_->OnARuntimeInfoChanged(info);
    EXPECT_EQ(panel_->GetSensorTree()->topLevelItemCount(), 0);
}

}  // namespace
