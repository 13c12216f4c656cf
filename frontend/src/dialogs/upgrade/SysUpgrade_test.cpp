// The start-up page's upgrade page: what it lists and targets, the package
// language it writes, and whole runs against a loopback fake device with a
// recording command port.

#include "dialogs/upgrade/SysUpgrade.h"
#include "command/SystemLayoutCommands.h"
#include "command/UpgradeRequestResponse.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/testing/GuiTesting.h"
#include "dialogs/upgrade/UpgradeFakeDevice.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <json/value.h>

#include <fstream>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

MultipleSensorInfo LoopbackSystem(bool withAssists) {
    MultipleSensorInfo s;
    s.main.host_ip_address = "127.0.0.1";
    s.main.host_mask_address = "255.0.0.0";
    s.main.group_id = "G1";
    s.main.full_version = "2.5.0.0";
    s.main.frontend_full_version = "2.6.1.0";
    s.main.device_ser_num = "Q2205-tx48-arm_rebuild-SIM0001";
    s.main.model = "Q2205";
    s.main.job_sync_finish = true;
    s.main.has_assists = withAssists;
    if (withAssists) {
        UdpBroadcastInfoObject::AssistSensorInfo assist;
        assist.device_id = "A1";
        assist.host_ip_address = "127.0.0.2";
        assist.device_ser_num = "Q2205-tx48-SIM0002";
        assist.connected_state = true;
        s.assists.push_back(assist);
        s.master.full_version = "1.0";
        s.master.compat_version = "1.1";
        s.master.host_ip_address = "127.0.0.3";
    }
    return s;
}

class SysUpgradePage : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHubMetaTypes();
        UISignalsAndSlots::StartUp();
        ASSERT_TRUE(base_.isValid());
        commands_.channel_idle = [] { return true; };
        commands_.channel_idle_quiet = [] { return true; };
        commands_.create = [](const std::string& guid) -> StartUpCommandPort::CommandPtr {
            if (guid == command::UpgradeCmd::kGuid) {
                return std::make_shared<command::UpgradeCmd>();
            }
            return nullptr;
        };
        commands_.send = [this](const StartUpCommandPort::CommandPtr& c) {
            Json::Value value;
            c->ConvertToJsonValue(value);
            sent_actions_.push_back(value["action_type"].asInt());
            return true;
        };
        page_ = std::make_unique<SysUpgrade>(&commands_, [] {
            return AdapterList{{"eth9--10.9.9.9", "255.255.255.0", "10.9.9.9"},
                               {"lo--127.0.0.1", "255.0.0.0", "127.0.0.1"}};
        });
        page_->SetPackageBase(base_.path());
        page_->resize(640, 480);
        page_->show();
    }
    void TearDown() override {
        page_.reset();
        UISignalsAndSlots::ShutDown();
    }
    void WritePackageFile(const QString& relative, const std::string& content) {
        const QString path = QDir(base_.path()).filePath("upgrade/" + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::ofstream(path.toStdString(), std::ios::binary) << content;
    }
    QString ReadPackageFile(const QString& relative) {
        QFile file(QDir(base_.path()).filePath("upgrade/" + relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void Answer(int action) {
        emit UISignalsAndSlots::Instance().UpgradeRequestNotify(
            command::UpgradeRequestResponse(true, action));
    }

    QTemporaryDir base_;
    StartUpCommandPort commands_;
    std::vector<int> sent_actions_;
    std::unique_ptr<SysUpgrade> page_;
};

TEST_F(SysUpgradePage, ListsTheSystemAndTargetsWhatDiffers) {
    page_->ShowMainSensor(LoopbackSystem(true), true, QString());
    QTreeWidget* tree = page_->DeviceTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Main");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Buddies");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "Master");
    const QTreeWidgetItem* main = tree->topLevelItem(0)->child(0);
    EXPECT_EQ(main->text(0), "G1");
    EXPECT_EQ(main->text(2), "Q2205");
    EXPECT_EQ(main->text(4), "sync succeed");
    ASSERT_NE(page_->RowOf("127.0.0.1"), nullptr);
    EXPECT_NE(page_->RowOf("127.0.0.1")->ProgressBar(), nullptr);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(4), "connected");
    // The master has no id: no row, but its versions differ, so it is a target.
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 0);
    ASSERT_EQ(page_->Targets().size(), 3u);
    EXPECT_EQ(page_->Targets()[1].address, "127.0.0.2");
    EXPECT_EQ(page_->Targets()[1].serial, "Q2205-tx48-SIM0002");
    EXPECT_EQ(page_->Targets()[2].address, "127.0.0.3");
    EXPECT_EQ(page_->Targets()[2].package_kind, upgrade_core::PackageKind::Master);
    EXPECT_TRUE(page_->IsMasterNeedUpgrade());
    // The loopback adapter is picked: no warning, the button is ready.
    EXPECT_EQ(page_->AdapterBox()->currentIndex(), 1);
    EXPECT_FALSE(page_->SegmentLabel()->isVisible());
    EXPECT_TRUE(page_->UpgradeButton()->isEnabled());

    auto same = LoopbackSystem(false);
    same.main.full_version = same.main.frontend_full_version;
    page_->ShowMainSensor(same, true, QString());
    EXPECT_EQ(page_->DeviceTree()->topLevelItemCount(), 1);
    EXPECT_TRUE(page_->Targets().empty());
    EXPECT_EQ(page_->RowOf("127.0.0.1")->ProgressBar(), nullptr);

    auto away = LoopbackSystem(false);
    away.main.host_ip_address = "192.168.7.7";
    away.main.host_mask_address = "255.255.255.0";
    page_->ShowMainSensor(away, false, QString());
    EXPECT_TRUE(page_->SegmentLabel()->isVisible());
    EXPECT_EQ(page_->SegmentLabel()->text(),
              "The LOCAL IP address 10.9.9.9 and sensor IP address 192.168.7.7 "
              "are on different network segments");
    EXPECT_FALSE(page_->UpgradeButton()->isEnabled());
}

TEST_F(SysUpgradePage, TheLanguageGoesIntoAReadablePackageFileOnly) {
    page_->ShowMainSensor(LoopbackSystem(false), true, QString());
    page_->SetLanguageId(38);
    const QString file = "sensor/Data/Localization/Localization.json";
    WritePackageFile(file, R"({"active_language":183,"languages":{"en":1}})");
    QSignalSpy started(page_.get(), &SysUpgrade::SignalUpgradeStartVek);
    page_->UpgradeButton()->click();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), "127.0.0.1");
    EXPECT_TRUE(page_->IsUpgradeRunning());
    EXPECT_EQ(ReadPackageFile(file), R"({"active_language":38,"languages":{"en":1}})");

    page_->ResetUpgradePage();
    WritePackageFile(file, "{broken");
    page_->ShowMainSensor(LoopbackSystem(false), true, QString());
    page_->UpgradeButton()->click();
    EXPECT_EQ(ReadPackageFile(file), "{broken");
}

TEST_F(SysUpgradePage, ARunReachesOneHundredAndFinishes) {
    WritePackageFile("sensor/app/Vek", std::string(3000, 'v'));
    testing::UpgradeFakeDevice::Script script;
    // Holds the run at 70 long enough to look at it.
    script.post_delay_ms = 1500;
    testing::UpgradeFakeDevice device("127.0.0.1", 0, script);
    ASSERT_NE(device.Port(), 0);
    page_->SetTransferPort(device.Port());
    page_->ShowMainSensor(LoopbackSystem(false), true, QString());
    QSignalSpy finished(page_.get(), &SysUpgrade::SignalUpgradeFinishOrCancel);
    page_->UpgradeButton()->click();
    Answer(1);
    EXPECT_TRUE(page_->HasTransfer());
    EXPECT_EQ(page_->UpgradeButton()->text(), "Cancel");
    QProgressBar* bar = page_->RowOf("127.0.0.1")->ProgressBar();
    ASSERT_TRUE(testing::WaitFor([&] { return bar->value() == 70; }, 60s)) << bar->value();
    EXPECT_FALSE(testing::SaveScreenshot(page_.get(), "upgrade_page_transfer").isEmpty());
    ASSERT_TRUE(testing::WaitFor([&] { return finished.count() == 1; }, 60s))
        << page_->LogBrowser()->toPlainText().toStdString();
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(page_->HasTransfer());
    EXPECT_TRUE(sent_actions_.empty()) << "no restart after a success";
    EXPECT_EQ(device.Files().at("/app/Vek"), std::string(3000, 'v'));
}

TEST_F(SysUpgradePage, AFailingPostProcessAsksForARestartAndEndsCancelled) {
    WritePackageFile("sensor/a.txt", "a");
    testing::UpgradeFakeDevice::Script script;
    script.post_answer = 5;
    testing::UpgradeFakeDevice device("127.0.0.1", 0, script);
    page_->SetTransferPort(device.Port());
    page_->ShowMainSensor(LoopbackSystem(false), true, QString());
    QSignalSpy finished(page_.get(), &SysUpgrade::SignalUpgradeFinishOrCancel);
    page_->UpgradeButton()->click();
    // An answer the sensor did not agree to starts nothing.
    emit UISignalsAndSlots::Instance().UpgradeRequestNotify(command::UpgradeRequestResponse(false, 1));
    EXPECT_FALSE(page_->HasTransfer());
    Answer(1);
    ASSERT_TRUE(testing::WaitFor([&] { return sent_actions_ == std::vector<int>{2}; }, 60s))
        << page_->LogBrowser()->toPlainText().toStdString();
    EXPECT_TRUE(page_->LogBrowser()->toPlainText().contains("Recv server msg PostProcessFailed!"));
    EXPECT_EQ(finished.count(), 0);
    Answer(2);
    ASSERT_TRUE(testing::WaitFor([&] { return finished.count() == 1; }, 30s));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(page_->UpgradeButton()->isEnabled());
    EXPECT_EQ(page_->UpgradeButton()->text(), "Upgrade");
}

TEST_F(SysUpgradePage, AFailedPrepareDropsTheManagerSoTheUserCanRetry) {
    // No package at all.
    page_->ShowMainSensor(LoopbackSystem(false), true, QString());
    page_->UpgradeButton()->click();
    Answer(1);
    ASSERT_TRUE(testing::WaitFor([&] { return !page_->HasTransfer(); }, 10s));
    EXPECT_TRUE(testing::WaitFor(
        [&] { return page_->LogBrowser()->toPlainText().contains("No file found in current path!"); }, 10s))
        << page_->LogBrowser()->toPlainText().toStdString();
    EXPECT_FALSE(page_->IsUpgradeRunning());
    ASSERT_TRUE(testing::WaitFor([&] { return sent_actions_ == std::vector<int>{2}; }, 10s));
}

TEST_F(SysUpgradePage, WithAssistsAFailureShowsTheCancelLabelAndSendsNothing) {
    WritePackageFile("sensor/a.txt", "a");
    page_->SetTransferPort(1);  // nothing listens there
    page_->ShowMainSensor(LoopbackSystem(true), true, QString());
    page_->UpgradeButton()->click();
    Answer(1);
    ASSERT_TRUE(testing::WaitFor([&] { return page_->CancelLabel()->isVisible(); }, 30s));
    QTest::qWait(400);
    EXPECT_TRUE(sent_actions_.empty());
    EXPECT_FALSE(page_->UpgradeButton()->isEnabled());
}

}  // namespace
}  // namespace Quorvane::ui
