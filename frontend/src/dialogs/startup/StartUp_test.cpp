// The start-up page and its stacked pages offscreen, with a fake clock, a
// fake adapter list, fake connection modules and a recording command sink.

#include "dialogs/startup/StartUp.h"

#include "command/SystemLayoutCommands.h"
#include "common/desktop/ErrorObject.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/testing/GuiTesting.h"
#include "dialogs/startup/MasterModifyIp.h"
#include "dialogs/startup/NomadicAssistSensor.h"
#include "dialogs/startup/StartUpDayLog.h"
#include "dialogs/startup/SysLayoutEdit.h"
#include "dialogs/upgrade/SysUpgrade.h"
#include "shell/LogicStartUpDesc.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <atomic>
#include <stdexcept>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using MainRecord = UdpBroadcastInfoObject::MainSensorInfo;
using MasterRecord = UdpBroadcastInfoObject::IndependentMasterInfo;
using AssistRecord = UdpBroadcastInfoObject::AssistSensorInfo;
using AcceleratorRecord = UdpBroadcastInfoObject::AcceleratorInfo;

// System() stamps this on both version fields, so an announced sensor counts as the same version
// unless a test overwrites full_version, as the page-choice and candidate tests do.
constexpr const char* kOwnVersion = "2.6.0.1.41915.20250827";
constexpr const char* kCompat = "0.9.0.1.10001";

// The key becomes both group_id and device_id, so tests can compare row keys, partition ids and
// device ids with the same string. Fields left alone here, such as is_connected, has_assists and
// hardware_init, keep their defaults, and a test sets only the one it is about.
MultipleSensorInfo System(const QString& key, const QString& ip) {
    MultipleSensorInfo s;
    s.main.group_id = key;
    s.main.device_id = key;
    s.main.host_ip_address = ip;
    s.main.host_name = "host-" + key;
    s.main.full_version = kOwnVersion;
    s.main.frontend_full_version = kOwnVersion;
    s.main.model = "QV100";
    s.main.version_supported = true;
    s.main.job_sync_finish = true;
    s.main.async_exposure = true;
    return s;
}

// A master host at 192.168.1.20/24.
MasterRecord MasterHost(bool independent, const QString& version, bool supported) {
    // The host address is fixed in the adapter eth1's segment, so a test that needs a master
    // elsewhere must change the record itself.
    MasterRecord m;
    m.group_id = "MG";
    m.device_id = "MD";
    m.host_ip_address = "192.168.1.20";
    m.mask = "255.255.255.0";
    m.full_version = version;
    m.compat_version = kCompat;
    m.independent = independent;
    m.version_supported = supported;
    return m;
}

// The text comes from the command's own serialisation, so the assertions see what the command
// would put in a request. They mostly search it for an id and so do not depend on where in the
// JSON the id sits.
Json::Value RequestOf(const StartUpCommandPort::CommandPtr& command) {
    Json::Value value;
    command->ConvertToJsonValue(value);
    return value;
}

// Builds a real page whose surroundings are replaced by members of the fixture. Tests feed it
// through Announce() and Status() and read the outcome from starts_, stops_ and sent_. The
// callbacks capture this fixture, so the page must never outlive it.
class StartUpPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHubMetaTypes();
        // TearDown shuts the settings down after each test, so every SetUp has to be able to start
        // them again. The check also covers the first test, where they may not have been started
        // at all.
        if (!settings::SettingManager::IsStartedUp() || settings::SettingManager::IsDestroyed()) {
            settings::SettingManager::StartUp();
        }
        StartUpOptions options;
        // The port is static and raised before use, so the first page gets 46201, the next 46202
        // and so on. No two pages of one process ask for the same port, even if the system
        // releases the earlier one late.
        static int port = 46200;
        options.announcement_port = static_cast<std::uint16_t>(++port);
        // The clock reads now_ at each call, so a test moves time by adding milliseconds to it.
        // Nothing sleeps for the expiry tests.
        options.clock = [this] { return now_; };
        // Keeps the last loopback flag for the tests and hands out adapters_ as it stands at that
        // moment. A change to adapters_ shows up only when the page asks again.
        options.adapters = [this](bool loopback) {
            asked_loopback_ = loopback;
            return adapters_;
        };
        options.commands.channel_idle = [this] { return idle_.load(); };
        options.commands.channel_idle_quiet = [this] { return idle_.load(); };
        // Creates the real command classes, so their guid and JSON are genuine. A guid not listed
        // here yields nullptr, so a page that starts using another command needs a new branch.
        options.commands.create = [](const std::string& guid) -> StartUpCommandPort::CommandPtr {
            using namespace command;
            if (guid == SystemLayoutCmd::kGuid)
                return std::make_shared<SystemLayoutCmd>();
            if (guid == MainSensorToAssistCmd::kGuid)
                return std::make_shared<MainSensorToAssistCmd>();
            if (guid == SystemLayoutForAssistCmd::kGuid)
                return std::make_shared<SystemLayoutForAssistCmd>();
            if (guid == ExceptionAcceleratedSensorRecoverCmd::kGuid)
                return std::make_shared<ExceptionAcceleratedSensorRecoverCmd>();
            if (guid == ModifyNetWorkAddress::kGuid)
                return std::make_shared<ModifyNetWorkAddress>();
            if (guid == UpgradeCmd::kGuid)
                return std::make_shared<UpgradeCmd>();
            return nullptr;
        };
        // Recording replaces sending, and the answer is always success. A test that wants nothing
        // to be sent has to use idle_, not this hook.
        options.commands.send = [this](const StartUpCommandPort::CommandPtr& c) {
            sent_.push_back(c);
            return true;
        };
        // No connection is made here. The test plays the sensor's part afterwards by calling
        // Status() with the next order number.
        options.start_modules = [this](const logic::LogicSatrtUpDesc& d) { starts_.push_back(d); };
        options.stop_modules = [this] { ++stops_; };
        options.pump = [] {};
        // The hook accepts every status, so whatever the tests see rejected, such as order 0, is
        // rejected by the page's own check.
        options.status_is_current = [](std::uint32_t, int) { return true; };
        options.log_folder = folder_.path();
        adapters_ = {{"eth0--10.0.0.5", "255.0.0.0", "10.0.0.5"},
                     {"eth1--192.168.1.5", "255.255.255.0", "192.168.1.5"}};
        page_ = std::make_unique<StartUp>(QString(), nullptr, std::move(options));
        page_->resize(520, 520);
        // Qt reports isVisible() as false for any child of a hidden window, so the visibility
        // checks in the tests depend on the page being shown.
        page_->show();
    }
    // The page goes first, while the hub and the settings it was built on still exist. Then the
    // hub and settings are shut down so that the next SetUp can start them afresh.
    void TearDown() override {
        page_.reset();
        UISignalsAndSlots::ShutDown();
        settings::SettingManager::ShutDown();
    }

    // Enters at the slot that takes a discovery record, so no datagram is needed. A repeated call
    // with the same key refreshes the entry and its time instead of adding a row.
    void Announce(const MultipleSensorInfo& s) {
        page_->OnSensorAnnounced(MultipleSensor, s, MasterRecord(), AssistRecord(), s.accelerator);
    }
    // The order numbers the status reports within one attempt and must start above 0. State 1
    // means connected and state 0 means the connection has ended.
    void Status(uint order, int state) { page_->SlotUpdateConnectionStatus(order, state, QString()); }
    std::vector<StartUpCommandPort::CommandPtr> SentOf(const char* guid) const {
        std::vector<StartUpCommandPort::CommandPtr> found;
        for (const auto& c : sent_) {
            if (c->GetGuid() == guid) {
                found.push_back(c);
            }
        }
        return found;
    }

    QTemporaryDir folder_;
    std::int64_t now_ = 100000;
    AdapterList adapters_;
    bool asked_loopback_ = false;
    // Atomic because the editor's worker thread may poll the channel while the test thread changes
    // the value.
    std::atomic<bool> idle_{true};
    std::vector<StartUpCommandPort::CommandPtr> sent_;
    std::vector<logic::LogicSatrtUpDesc> starts_;
    int stops_ = 0;
    // Declared last, so it is destroyed before the members its callbacks refer to, even if
    // TearDown did not get to reset it.
    std::unique_ptr<StartUp> page_;
};

// Constructing a page starts the process-wide hub, so two pages cannot live at once. The throwing
// constructor must also leave the first page's hub running, which the last check covers.
TEST_F(StartUpPageTest, ThePageStartsTheHubAndASecondStartThrows) {
    EXPECT_TRUE(UISignalsAndSlots::IsStartedUp());
    StartUpOptions options;
    options.log_folder = folder_.path();
    // Only std::logic_error is caught, so another exception type escapes and fails the test as
    // well.
    try {
        StartUp second(QString(), nullptr, std::move(options));
        ADD_FAILURE() << "a second page started the running hub again";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Trying to start an already started module.");
    }
    EXPECT_TRUE(UISignalsAndSlots::IsStartedUp()) << "the running hub stays";
}

// Expiry works on two things that can drift apart: the cache entry, and the row in the list. A
// disabled list keeps its rows while the entries still go, and a later pass has to bring the two
// together again.
TEST_F(StartUpPageTest, SilentDevicesExpireButNotWhileTheListIsDisabled) {
    Announce(System("A", "192.168.1.10"));
    Announce(System("B", "192.168.1.11"));
    ASSERT_EQ(page_->DeviceList()->count(), 2);
    EXPECT_EQ(page_->KeyList(), (QStringList{"A", "B"}));
    EXPECT_EQ(page_->HostNameList(), (QStringList{"host-A", "host-B"}));
    // A was heard at 100000 and B is heard again at 103000. At this moment A's silence is exactly
    // 3000 ms, which the limit still allows; one more millisecond makes it 3001 and A expires,
    // while B is only 1 ms old.
    now_ += 3000;
    Announce(System("B", "192.168.1.11"));
    page_->SlotRefreshDeviceList();
    EXPECT_EQ(page_->DeviceList()->count(), 2) << "3 s of silence is not yet more than 3 s";
    now_ += 1;
    page_->DeviceList()->setEnabled(false);
    page_->SlotRefreshDeviceList();
    EXPECT_EQ(page_->DeviceList()->count(), 2) << "rows stay while the list is disabled";
    EXPECT_FALSE(page_->Cache().contains("A")) << "the entry goes anyway";
    page_->DeviceList()->setEnabled(true);
    // Selecting the row without an entry leaves the page cleared.
    page_->SlotChangedCurrentSensor(0);
    EXPECT_EQ(page_->DeviceTree()->topLevelItemCount(), 0);
    // The next pass removes the row.
    page_->SlotRefreshDeviceList();
    EXPECT_EQ(page_->KeyList(), (QStringList{"B"}));
    // The clock now stands at 106002 and B was last heard at 103000, so its silence is 3002 ms. It
    // is the last entry, and its removal must also reset the sub-page, the Connect button and the
    // tree.
    now_ += 3001;
    page_->SlotRefreshDeviceList();
    EXPECT_EQ(page_->DeviceList()->count(), 0);
    EXPECT_EQ(page_->Pages()->currentIndex(), 0);
    EXPECT_FALSE(page_->ConnectButton()->isEnabled());
    EXPECT_EQ(page_->DeviceTree()->topLevelItemCount(), 0);

    // A row whose entry went while the list was disabled goes with the next
    // pass once the list is enabled, though nobody selected it.
    Announce(System("C", "192.168.1.12"));
    Announce(System("D", "192.168.1.13"));
    // C is the selected row, so D, which falls silent below, is the case where no selection change
    // could trigger the clean-up.
    ASSERT_EQ(page_->DeviceList()->currentIndex(), 0);
    // Both were heard at 106002 and the time is now 109003. C is announced again and is 0 ms old,
    // while D has been silent for 3001 ms.
    now_ += 3001;
    Announce(System("C", "192.168.1.12"));
    page_->DeviceList()->setEnabled(false);
    page_->SlotRefreshDeviceList();
    EXPECT_EQ(page_->KeyList(), (QStringList{"C", "D"}));
    page_->DeviceList()->setEnabled(true);
    page_->SlotRefreshDeviceList();
    EXPECT_EQ(page_->KeyList(), (QStringList{"C"}));
}

// The record's key identifies the row, so a changed connection state rewrites the text in place.
// The "*" prefix matters elsewhere too: the automatic connection compares row texts with a plain
// address.
TEST_F(StartUpPageTest, ConnectedMarkChangesOnlyTheRowText) {
    auto s = System("A", "192.168.1.10");
    Announce(s);
    s.main.is_connected = true;
    Announce(s);
    EXPECT_EQ(page_->DeviceList()->count(), 1);
    EXPECT_EQ(page_->DeviceList()->itemText(0), "*192.168.1.10");
    s.main.is_connected = false;
    Announce(s);
    EXPECT_EQ(page_->DeviceList()->itemText(0), "192.168.1.10");
}

// Each case announces one record into an emptied page and checks the page index and the colour of
// the list text. In these cases red goes together with page 4.
TEST_F(StartUpPageTest, TheSelectionChoosesTheSubPage) {
    struct Case {
        const char* name;
        std::function<void(StartUp&)> announce;
        int page;
        bool red;
    };
    auto master = [](bool independent, const QString& version, bool supported) {
        return MasterHost(independent, version, supported);
    };
    const std::vector<Case> cases{
        {"main sensor of this version",
         [](StartUp& p) { p.OnSensorAnnounced(MultipleSensor, System("A", "192.168.1.10"), {}, {}, {}); }, 0,
         false},
        {"main sensor of another version",
         [](StartUp& p) {
             // Only full_version differs here, which is enough to move a supported main sensor
             // from page 0 to page 2.
             auto s = System("A", "192.168.1.10");
             s.main.full_version = "2.5.0.0.1";
             p.OnSensorAnnounced(MultipleSensor, s, {}, {}, {});
         },
         2, false},
        {"independent master of this version",
         [&](StartUp& p) { p.OnSensorAnnounced(IndependentMaster, {}, master(true, kCompat, true), {}, {}); },
         3, false},
        {"master that is not independent",
         [&](StartUp& p) {
             p.OnSensorAnnounced(IndependentMaster, {}, master(false, kCompat, true), {}, {});
         },
         4, true},
        {"independent master of another version",
         [&](StartUp& p) {
             p.OnSensorAnnounced(IndependentMaster, {}, master(true, "0.8.0.0", true), {}, {});
         },
         2, false},
        {"master too new",
         [&](StartUp& p) { p.OnSensorAnnounced(IndependentMaster, {}, master(true, "9.9", false), {}, {}); },
         0, false},
        {"assist sensor on its own",
         [](StartUp& p) {
             AssistRecord a;
             a.id = "G";
             a.device_id = "AS";
             a.host_ip_address = "192.168.1.30";
             a.host_mask_address = "255.255.255.0";
             p.OnSensorAnnounced(AssistSensor, {}, {}, a, {});
         },
         4, true},
        {"sensor behind an accelerator",
         [](StartUp& p) {
             AcceleratorRecord a;
             a.device_id = "AC";
             a.host_ip_address = "192.168.1.31";
             p.OnSensorAnnounced(JoinedToAccelerator, {}, {}, {}, a);
         },
         4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the row of the previous case would remain, and the new record would neither
        // be the only row nor become the selected one.
        emit UISignalsAndSlots::Instance().ApplyLayoutRequestNotify(true);  // clears lists and cache
        c.announce(*page_);
        ASSERT_EQ(page_->DeviceList()->count(), 1);
        EXPECT_EQ(page_->Pages()->currentIndex(), c.page);
        const QColor text = page_->DeviceList()->palette().color(QPalette::Text);
        EXPECT_EQ(text == QColor(Qt::red), c.red);
        // An empty result means the picture could not be saved. The case name becomes part of the
        // file name with its spaces replaced, for example start_up_main_sensor_of_this_version.
        EXPECT_FALSE(
            testing::SaveScreenshot(page_.get(), QString("start_up_%1").arg(c.name).replace(' ', '_'))
                .isEmpty());
    }
    // The accelerated sensor is always shown disconnected and takes the recovery branch.
    EXPECT_TRUE(page_->RepairPage()->IsAcceleratorJoined());
    EXPECT_EQ(page_->RepairPage()->GetTree()->topLevelItem(0)->child(0)->text(4), "disconnect");
}

// The Connect and Repair buttons exclude each other: an unsynchronised system with assists gets
// Repair, the other rows get Connect. Connect is usable only when the system is synchronised and
// not already connected, as the first two rows show.
TEST_F(StartUpPageTest, ReadinessFollowsTheSensorsState) {
    struct Case {
        bool sync, connected, assists;
        int hardware;
        bool connectVisible, connectEnabled, repairVisible, statusVisible;
        QString status;
    };
    const QString repairWarning = StartUp::tr(
        "*Ensure that the system really needs to be repaired. This operation will delete existing jobs and "
        "cannot be "
        "restored. Exercise caution when performing this operation.");
    // Columns are sync, connected, assists, hardware code, then Connect visible, Connect enabled,
    // Repair visible, status visible and the status text. Code 9 has no text of its own and is
    // shown by number, whereas -1 and -6 have theirs.
    const std::vector<Case> cases{
        {true, false, false, 0, true, true, false, false, {}},
        {true, true, false, 0, true, false, false, false, {}},
        {false, false, false, -1, true, false, false, true, "Internal program error!"},
        {false, false, true, 0, false, false, true, true, repairWarning},
        {false, false, false, 9, true, false, false, true, "unknown error 9"},
        {false, false, false, -6, true, false, false, true, "Laser control failure!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sync << c.connected << c.assists << " " << c.hardware);
        emit UISignalsAndSlots::Instance().ApplyLayoutRequestNotify(true);
        auto s = System("A", "192.168.1.10");
        s.main.job_sync_finish = c.sync;
        s.main.is_connected = c.connected;
        s.main.has_assists = c.assists;
        s.main.hardware_init = c.hardware;
        Announce(s);
        EXPECT_EQ(page_->ConnectButton()->isVisible(), c.connectVisible);
        EXPECT_EQ(page_->ConnectButton()->isEnabled(), c.connectEnabled);
        EXPECT_EQ(page_->RepairButton()->isVisible(), c.repairVisible);
        EXPECT_EQ(page_->StatusLabel()->isVisible(), c.statusVisible);
        // The log area depends on synchronisation alone; neither the hardware code nor the assists
        // change it in these rows.
        EXPECT_EQ(page_->LogArea()->isVisible(), !c.sync);
        if (c.statusVisible) {
            // The check looks for the text within the label, so any markup or text around it does
            // not fail the test.
            EXPECT_TRUE(page_->StatusLabel()->text().contains(c.status))
                << page_->StatusLabel()->text().toStdString();
        }
    }
}

TEST_F(StartUpPageTest, TheAdapterInTheSensorsSegmentIsChosen) {
    Announce(System("A", "192.168.1.10"));
    EXPECT_EQ(page_->LocalAddress(), "192.168.1.5");
    EXPECT_EQ(page_->AdapterBox()->currentText(), "eth1--192.168.1.5");
    EXPECT_FALSE(page_->SegmentLabel()->isVisible());
    EXPECT_TRUE(page_->ConnectButton()->isEnabled());
    EXPECT_FALSE(asked_loopback_);
    // Choosing the other adapter shows the warning and stops Connect.
    page_->AdapterBox()->setCurrentIndex(0);
    EXPECT_TRUE(page_->SegmentLabel()->isVisible());
    EXPECT_FALSE(page_->ConnectButton()->isEnabled());
    EXPECT_EQ(
        page_->SegmentLabel()->text(),
        "The LOCAL IP address 10.0.0.5 and sensor IP address 192.168.1.10 are on different network segments");
}

TEST_F(StartUpPageTest, ALoopbackSensorIsOfferedTheLoopbackAdapter) {
    // Replaced before the announcement, since the page has to fetch the list again once it hears a
    // loopback address. The flag checked below shows that the request was made for loopback
    // adapters.
    adapters_ = {{"lo--127.0.0.1", "255.0.0.0", "127.0.0.1"}};
    auto s = System("A", "127.0.0.1");
    s.main.host_mask_address = "255.0.0.0";
    Announce(s);
    EXPECT_TRUE(asked_loopback_);
    EXPECT_EQ(page_->LocalAddress(), "127.0.0.1");
    EXPECT_TRUE(page_->ConnectButton()->isEnabled());
}

// Closing needs two things in order: a connected status for the attempt, and after it an
// announcement in which the sensor itself says it is connected. Either one alone leaves the page
// open.
TEST_F(StartUpPageTest, ConnectingClosesOnlyOnceTheSensorConfirms) {
    Announce(System("A", "192.168.1.10"));
    int closes = 0;
    QObject::connect(page_.get(), &StartUp::SignalCloseWnd, [&] { ++closes; });
    page_->ConnectButton()->click();
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].sensor_address, "192.168.1.10");
    EXPECT_EQ(starts_[0].partition_id, "A");
    EXPECT_EQ(starts_[0].local_address, "192.168.1.5");
    Status(0, 1);
    EXPECT_FALSE(page_->IsConnectedSeen()) << "order 0 never counts";
    // This is the first status that counts. It turns Connect off but does not close the page,
    // because the sensor's record still says it is not connected.
    Status(1, 1);
    EXPECT_TRUE(page_->IsConnectedSeen());
    EXPECT_FALSE(page_->ConnectButton()->isEnabled());
    EXPECT_EQ(closes, 0);
    auto s = System("A", "192.168.1.10");
    s.main.is_connected = true;
    Announce(s);
    EXPECT_EQ(closes, 1);
    // Sensors go on announcing themselves, so the same record comes again and must not emit the
    // close signal a second time.
    Announce(s);
    EXPECT_EQ(closes, 1) << "closed once";
}

// The discovery thread names the address just before the record of the
// same announcement.
TEST_F(StartUpPageTest, TheAutomaticConnectionStartsOnTheFirstAnnouncementHeard) {
    struct Case {
        const char* name;
        bool synced_at_first;
        std::size_t starts_after_first;
    };
    for (const Case& c : {Case{"synced", true, 1}, Case{"still synchronising", false, 0}}) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the fixture is taken down and built again
        // to give each case a fresh page and hub. The framework's final TearDown then matches the
        // last SetUp. SetUp does not empty starts_, hence the clear in between.
        TearDown();
        starts_.clear();
        SetUp();
        auto s = System("A", "192.168.1.10");
        s.main.job_sync_finish = c.synced_at_first;
        page_->OnAutoConnectHeard("192.168.1.10");
        Announce(s);
        ASSERT_EQ(starts_.size(), c.starts_after_first);
        // The announcement that reports the system synced connects at once.
        s.main.job_sync_finish = true;
        // The address has to be named again because the previous record used it up. In the
        // synchronised case the count stays at 1, in the other it goes from 0 to 1.
        page_->OnAutoConnectHeard("192.168.1.10");
        Announce(s);
        ASSERT_EQ(starts_.size(), 1u) << "an attempt under way is not started over";
        EXPECT_EQ(starts_[0].sensor_address, "192.168.1.10");
        EXPECT_EQ(starts_[0].partition_id, "A");
        EXPECT_EQ(starts_[0].local_address, "192.168.1.5");
    }
}

TEST_F(StartUpPageTest, TheAutomaticConnectionLeavesOtherAndConnectedSensorsAlone) {
    page_->OnAutoConnectHeard("192.168.1.99");
    Announce(System("A", "192.168.1.10"));
    EXPECT_TRUE(starts_.empty()) << "no row carries the address";
    auto connected = System("B", "192.168.1.11");
    connected.main.is_connected = true;
    page_->OnAutoConnectHeard("192.168.1.11");
    Announce(connected);
    EXPECT_TRUE(starts_.empty()) << "a row with the \"*\" mark does not match";
    // The address is used once, by the record that follows it.
    Announce(System("C", "192.168.1.12"));
    EXPECT_TRUE(starts_.empty());
}

TEST_F(StartUpPageTest, EveryColumnOfTheDeviceTreeIsWideEnoughToRead) {
    // A long id, so that a column left at a narrow default width would cut it off.
    auto system = System("00000000-0000-LONG-ID", "192.168.1.10");
    system.main.model = "Q2205";
    Announce(system);
    // Lets pending layout and resize events run before the widths are measured.
    QTest::qWait(50);
    QTreeWidget* tree = page_->DeviceTree();
    const QTreeWidgetItem* row = tree->topLevelItem(0)->child(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), "00000000-0000-LONG-ID");
    EXPECT_EQ(row->text(2), "Q2205") << "the model, as the column has always shown";
    for (int column = 0; column < tree->columnCount(); ++column) {
        SCOPED_TRACE(column);
        // Compares the column with the width of its own text in the tree's font. A column that is
        // too narrow would show the text shortened with dots.
        EXPECT_GE(tree->columnWidth(column), tree->fontMetrics().horizontalAdvance(row->text(column)))
            << row->text(column).toStdString();
    }
}

// Adds the key as a parameter to the page fixture, so the same test body runs once per key.
class EnterOnStartUpPage : public StartUpPageTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(EnterOnStartUpPage, ConnectsTheChosenSensorAndNeverRepairs) {
    page_->activateWindow();
    // Keyboard focus and shortcuts work only in the active window, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get()));
    QTest::keyClick(page_.get(), GetParam());
    // A shortcut's click arrives with a delay, so checking at once would pass even if Enter did
    // start a connection. The wait gives an unwanted start time to show.
    QTest::qWait(300);
    EXPECT_TRUE(starts_.empty()) << "no sensor: Connect is off, and so is Enter";
    Announce(System("A", "192.168.1.10"));
    ASSERT_TRUE(page_->ConnectButton()->isEnabled());
    page_->DeviceList()->setFocus();
    // The key goes to the widget that has the focus, as it would from a keyboard. The page itself
    // is the fallback when nothing has the focus.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : page_.get(), GetParam());
    // A button's shortcut clicks it a moment later, as a press of the mouse would.
    ASSERT_TRUE(testing::WaitFor([&] { return starts_.size() == 1; }, 30s)) << starts_.size() << " starts";
    EXPECT_EQ(starts_[0].sensor_address, "192.168.1.10");
    EXPECT_TRUE(SentOf(command::ExceptionAcceleratedSensorRecoverCmd::kGuid).empty())
        << "Enter never repairs";
}

// Qt has separate codes for the main Return key and the keypad's Enter, so a shortcut bound to
// just one of them would fail in the other instance.
INSTANTIATE_TEST_SUITE_P(ReturnAndKeypadEnter, EnterOnStartUpPage,
                         ::testing::Values(Qt::Key_Return, Qt::Key_Enter));

TEST_F(StartUpPageTest, AnEndedAttemptDoesNotCloseOnALaterAnnouncement) {
    Announce(System("A", "192.168.1.10"));
    int closes = 0;
    QObject::connect(page_.get(), &StartUp::SignalCloseWnd, [&] { ++closes; });
    page_->ConnectButton()->click();
    Status(1, 1);
    // State 0 ends the attempt: the modules are stopped once and the connected flag is cleared.
    // Since that flag is a condition for closing, the connected record announced next must leave
    // the page open.
    Status(2, 0);
    EXPECT_EQ(stops_, 1);
    EXPECT_FALSE(page_->IsConnectedSeen());
    auto s = System("A", "192.168.1.10");
    s.main.is_connected = true;
    Announce(s);
    EXPECT_EQ(closes, 0);
    // A second Connect starts again from order 0.
    page_->SlotConnectDevice(page_->LocalAddress());
    EXPECT_EQ(starts_.size(), 2u);
    Status(1, 1);
    EXPECT_TRUE(page_->IsConnectedSeen());
}

TEST_F(StartUpPageTest, TheAttemptEndsAfterItsTimeOut) {
    Announce(System("A", "192.168.1.10"));
    page_->ConnectButton()->click();
    EXPECT_TRUE(page_->IsAttemptRunning());
    // The time-out runs on real time, not on now_, which this test never advances. The 30 s is
    // only an upper limit for slow machines.
    EXPECT_TRUE(testing::WaitFor([&] { return !page_->IsAttemptRunning(); }, 30s));
    EXPECT_EQ(stops_, 1);
    EXPECT_TRUE(page_->DeviceList()->isEnabled());
}

// Not synchronised but with assists, which is the state that offers Repair. B1 and the master M1
// are marked connected, while B2 keeps the default, so a request built from it shows which devices
// are filtered out.
MultipleSensorInfo BrokenSystem() {
    auto s = System("A", "192.168.1.10");
    s.main.job_sync_finish = false;
    s.main.has_assists = true;
    AssistRecord one;
    one.id = "B1";
    one.connected_state = true;
    AssistRecord two;
    two.id = "B2";
    s.assists = {one, two};
    s.master.device_id = "M1";
    s.master.connected_state = true;
    return s;
}

TEST_F(StartUpPageTest, RepairSendsTheConnectedAssistsAndMaster) {
    Announce(BrokenSystem());
    ASSERT_TRUE(page_->RepairButton()->isVisible());
    // The click only starts the connection. The layout command waits for the connected status, so
    // the two are checked one after the other.
    page_->RepairButton()->click();
    ASSERT_EQ(starts_.size(), 1u);
    Status(1, 1);
    const auto sent = SentOf(command::SystemLayoutCmd::kGuid);
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value request = RequestOf(sent[0]);
    EXPECT_NE(request.toStyledString().find("B1"), std::string::npos) << request.toStyledString();
    // B2 was never marked connected, and a repair must not list a device that is not there to
    // answer.
    EXPECT_EQ(request.toStyledString().find("B2"), std::string::npos);
    EXPECT_NE(request.toStyledString().find("M1"), std::string::npos);
}

TEST_F(StartUpPageTest, ABusyChannelRetriesUntilTheTimeOutThenSaysSo) {
    Announce(BrokenSystem());
    page_->RepairButton()->click();
    // Set after the click and before the status, so the channel turns busy at the moment the
    // command would go out.
    idle_ = false;
    Status(1, 1);
    EXPECT_TRUE(sent_.empty());
    idle_ = true;
    EXPECT_TRUE(testing::WaitFor([&] { return !sent_.empty(); }, 30s)) << "sent once the channel is free";
    // Emptied so that the second half can tell a new command from the one just sent. This time the
    // channel stays busy until the attempt runs out, and the log then has to name the command that
    // was not sent.
    sent_.clear();
    page_->RepairButton()->click();
    idle_ = false;
    Status(1, 1);
    EXPECT_TRUE(testing::WaitFor([&] { return !page_->IsAttemptRunning(); }, 30s));
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(page_->LogBrowser()->toPlainText().contains("SystemLayoutCmd was not sent"))
        << page_->LogBrowser()->toPlainText().toStdString();
}

// Messages end up in an HTML file, so markup in a message must be written as text: "<b>" becomes
// "&lt;b&gt;" and "&" becomes "&amp;". Level 4 is written as Error.
TEST_F(StartUpPageTest, LogRowsGoToTheDayLogEscaped) {
    emit UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(4, "<b>sensor & co</b>"));
    QFile file(page_->DayLogPath());
    EXPECT_TRUE(page_->DayLogPath().startsWith(folder_.path() + "/Log/quorvane_"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("<td class='level'>Error<br />")) << text.toStdString();
    EXPECT_TRUE(text.contains("&lt;b&gt;sensor &amp; co&lt;/b&gt;")) << text.toStdString();
}

TEST(StartUpDayLogTest, TheFileKeepsItsNamePastMidnight) {
    QTemporaryDir folder;
    QDate day(2026, 12, 19);
    // The lambda refers to the local day, so changing that variable is all it takes to cross
    // midnight.
    StartUpDayLog log(folder.path(), [&] { return day; });
    log.WriteRow(2, "one", "t");
    day = day.addDays(1);
    log.WriteRow(9, "two", "t");
    // The second row was written on 20 December, yet it must go to the file of the 19th, so one
    // session's log is not split in two.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/Log/quorvane_20261220.html"));
    QFile first(folder.path() + "/Log/quorvane_20261219.html");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The log object still exists here, so rows have to reach the file with each WriteRow and not
    // only when the log is destroyed.
    const QByteArray rows = first.readAll();
    EXPECT_TRUE(rows.contains("<td class='level'>Info<br />"));
    EXPECT_TRUE(rows.contains("<td class='level'><br />\n</td><td class='msg'>two\n<br />"))
        << "an unknown level has no text";
}

// A Qt dialog closes on Escape by default, so the page has to swallow the key itself. sendEvent()
// delivers at once, which makes the check right after it valid.
TEST_F(StartUpPageTest, EscapeLeavesThePageOpen) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(page_.get(), &escape);
    EXPECT_TRUE(page_->isVisible());
}

// ---- layout editor ----

class LayoutEditorTest : public StartUpPageTest {
protected:
    void OpenEditor(int candidates) {
        auto main = System("A", "192.168.1.10");
        Announce(main);
        for (int i = 0; i < candidates; ++i) {
            Announce(System(QString("S%1").arg(i), QString("192.168.1.%1").arg(50 + i)));
        }
        // The editor works on the selected sensor, so A, the first announced, is selected before
        // the box is clicked.
        page_->DeviceList()->setCurrentIndex(0);
        page_->EditBox()->click();
        ASSERT_EQ(page_->Pages()->currentIndex(), 1);
    }
    SysLayoutEdit* Editor() const { return page_->LayoutEditor(); }
    RibbonTreeItemSensorSysLayoutEdit* Row(const char* group, int i) const {
        // The cast is unchecked and the group is not tested for null, so the caller must know that
        // the group and the row exist.
        return static_cast<RibbonTreeItemSensorSysLayoutEdit*>(Editor()->GroupItem(group)->child(i));
    }
};

// Follows a whole layout change: choose buddies, apply, send the layout to the main sensor, then
// turn each buddy into an assist over its own connection, and finally clear everything on the
// success signal.
TEST_F(LayoutEditorTest, TwoAssistsAddedOneAfterTheOther) {
    OpenEditor(2);
    ASSERT_NE(Editor()->GroupItem("Sensor"), nullptr);
    ASSERT_EQ(Editor()->GroupItem("Sensor")->childCount(), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(testing::SaveScreenshot(page_.get(), "layout_editor_candidates").isEmpty());
    EXPECT_FALSE(page_->DeviceList()->isEnabled());
    Editor()->SlotSettingDeviceGroup(Row("Sensor", 0), 0);
    // The same index is right for the second candidate: the first has left the group, so the other
    // one has moved up to row 0.
    Editor()->SlotSettingDeviceGroup(Row("Sensor", 0), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(Editor()->GroupItem("Buddies")->childCount(), 2);
    EXPECT_TRUE(Editor()->GroupItem("Sensor")->isHidden());
    // click() does nothing on a disabled button, so the button is enabled by hand to make the step
    // independent of the editor's own enabling rules.
    Editor()->GetApplyButton()->setEnabled(true);
    Editor()->GetApplyButton()->click();
    EXPECT_TRUE(Editor()->IsApplying());
    EXPECT_FALSE(Editor()->GetApplyButton()->isEnabled());
    // Buddies in reverse display order.
    const std::vector<std::string> ids{Editor()->GroupItem("Buddies")->child(1)->text(0).toStdString(),
                                       Editor()->GroupItem("Buddies")->child(0)->text(0).toStdString()};
    EXPECT_EQ(Editor()->GetBuddyIds(), ids);
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_.back().partition_id, "A");
    Status(1, 1);
    ASSERT_EQ(SentOf(command::SystemLayoutCmd::kGuid).size(), 1u);
    // The editor leaves its applying state once the layout command is sent; the buddies are then
    // handled one at a time on request.
    EXPECT_FALSE(Editor()->IsApplying());

    const AssistChain chain{{ids[0], false, {0, 1, 0}}, {ids[1], false, {0, 2, 0}}};
    for (std::size_t index = 0; index < chain.size(); ++index) {
        SCOPED_TRACE(index);
        // Stands in for the main sensor's request to convert the buddy at this index of the chain.
        emit UISignalsAndSlots::Instance().RequestMainSensorChangeToAssist("A", chain, index);
        // One start came from Apply and each buddy adds one, so index 0 waits for 2 starts and
        // index 1 for 3. It has to wait because the worker first checks in the background that the
        // channel is idle.
        ASSERT_TRUE(testing::WaitFor([&] { return starts_.size() == index + 2; }, 30s));
        EXPECT_EQ(starts_.back().partition_id, std::get<0>(chain[index]));
        EXPECT_EQ(starts_.back().device_id, std::get<0>(chain[index]));
        // Order 1 is used for every buddy, as each connection is an attempt of its own. Only after
        // this status does the conversion command go out.
        Status(1, 1);
        const auto sent = SentOf(command::MainSensorToAssistCmd::kGuid);
        ASSERT_EQ(sent.size(), index + 1);
        EXPECT_EQ(
            RequestOf(sent.back()).toStyledString().find(std::get<0>(chain[index])) != std::string::npos,
            true);
    }
    // A successful answer ends the change. The old rows and cache no longer describe the new
    // layout, so all are dropped and the devices must announce themselves again.
    emit UISignalsAndSlots::Instance().ApplyLayoutRequestNotify(true);
    EXPECT_EQ(Editor()->GetTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(Editor()->GetApplyButton()->isEnabled());
    EXPECT_EQ(page_->Pages()->currentIndex(), 0);
    EXPECT_EQ(page_->DeviceList()->count(), 0);
    EXPECT_TRUE(page_->Cache().isEmpty());
}

TEST_F(LayoutEditorTest, NoBuddiesHidesTheGroupsAndAppliesAnEmptyLayout) {
    OpenEditor(0);
    // Without buddies or a master the two groups have nothing to show and are hidden, though their
    // items still exist, unlike the "Sensor" group of a list without candidates.
    Editor()->UpdateApplyState();
    EXPECT_TRUE(Editor()->GroupItem("Buddies")->isHidden());
    EXPECT_TRUE(Editor()->GroupItem("Master")->isHidden());
    Editor()->GetApplyButton()->setEnabled(true);
    Editor()->GetApplyButton()->click();
    // An empty layout is a valid thing to apply, so the ids must come back empty and not hold a
    // leftover or placeholder entry.
    EXPECT_TRUE(Editor()->GetBuddyIds().empty());
    EXPECT_FALSE(Editor()->HasBuddies());
    EXPECT_TRUE(Editor()->GetMasterId().empty());
}

// Each of the four sensors differs from an eligible one in a single respect: connected, other
// model, other version, or already having assists. If any one check were dropped, its sensor would
// bring the "Sensor" group into being.
TEST_F(LayoutEditorTest, CandidatesOfAnotherKindAreNotOffered) {
    auto main = System("A", "192.168.1.10");
    Announce(main);
    auto connected = System("C", "192.168.1.60");
    connected.main.is_connected = true;
    auto otherModel = System("D", "192.168.1.61");
    otherModel.main.model = "QV200";
    auto otherVersion = System("E", "192.168.1.62");
    otherVersion.main.full_version = "2.6.0.0.1";
    auto mainOfAnother = System("F", "192.168.1.63");
    mainOfAnother.main.has_assists = true;
    for (const auto& s : {connected, otherModel, otherVersion, mainOfAnother}) {
        Announce(s);
    }
    page_->DeviceList()->setCurrentIndex(0);
    page_->EditBox()->click();
    EXPECT_EQ(Editor()->GroupItem("Sensor"), nullptr);
}

TEST_F(LayoutEditorTest, TheMasterMustShareTheMainSensorsSegment) {
    OpenEditor(1);
    Editor()->SlotSettingDeviceGroup(Row("Sensor", 0), 0);
    QCoreApplication::processEvents();
    MasterRecord near;
    near.group_id = "MG";
    near.device_id = "M-near";
    near.host_ip_address = "192.168.1.200";
    near.independent = true;
    near.full_version = kCompat;
    near.compat_version = kCompat;
    MasterRecord far = near;
    far.device_id = "M-far";
    far.host_ip_address = "192.168.10.5";
    // Works on a copy, so the page's own cache stays as announced and the masters exist only for
    // the editor.
    AllMainSensorList cache = page_->Cache();
    cache["M-far"].kind = IndependentMaster;
    cache["M-far"].master = far;
    cache["M-near"].kind = IndependentMaster;
    cache["M-near"].master = near;
    Editor()->MergeDiscoveredDevices(cache);
    const QStringList candidates = Editor()->MasterCandidates();
    ASSERT_EQ(candidates.size(), 2);
    // The index is looked up by id because the order of the candidates is not part of what is
    // tested.
    Editor()->SlotMasterListChanged(candidates.indexOf("M-far"));
    EXPECT_FALSE(Editor()->GetApplyButton()->isEnabled()) << "192.168.10.5 is not in 192.168.1.x";
    Editor()->SlotMasterListChanged(candidates.indexOf("M-near"));
    EXPECT_TRUE(Editor()->GetApplyButton()->isEnabled());
}

TEST_F(LayoutEditorTest, TheMasterMustBeginWithTheMainSensorsAddressUpToItsLastDot) {
    OpenEditor(1);
    struct Case {
        const char* main_ip;
        const char* main_mask;
        const char* master_ip;
        bool apply;
    };
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.200", true},
        {"192.168.1.10", "255.255.255.0", "192.168.10.5", false},
        // The mask plays no part: only the text up to the last dot.
        {"192.168.1.10", "255.255.0.0", "192.168.2.5", false},
        {"10.0.0.1", "255.0.0.0", "10.1.2.3", false},
        {"192.168.1.10", "", "192.168.1.7", true},
        {"192.168.1.10", "255.255.255.0", "192.168.1", false},
    };
    // The cache as it was before any master was added. Each case starts from it, so the only
    // master candidate is its own "M".
    const AllMainSensorList discovered = page_->Cache();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.main_ip) + " " + c.main_mask + " " + c.master_ip);
        MultipleSensorInfo main = System("A", c.main_ip);
        main.main.host_mask_address = c.main_mask;
        // Setting the main sensor starts the editor over, so the candidate moved to the buddies in
        // the previous case is on offer again after the merge.
        Editor()->SetMainSensor(main);
        MasterRecord master;
        master.group_id = "MG";
        master.device_id = "M";
        master.host_ip_address = c.master_ip;
        master.independent = true;
        master.full_version = kCompat;
        master.compat_version = kCompat;
        AllMainSensorList cache = discovered;
        cache["M"].kind = IndependentMaster;
        cache["M"].master = master;
        Editor()->MergeDiscoveredDevices(cache);
        ASSERT_NE(Editor()->GroupItem("Sensor"), nullptr);
        Editor()->SlotSettingDeviceGroup(Row("Sensor", 0), 0);
        QCoreApplication::processEvents();
        ASSERT_EQ(Editor()->MasterCandidates(), QStringList{"M"});
        // The button is first put into the opposite of the expected state, so the check passes
        // only if SlotMasterListChanged() really sets it.
        Editor()->GetApplyButton()->setEnabled(!c.apply);
        Editor()->SlotMasterListChanged(0);
        EXPECT_EQ(Editor()->GetApplyButton()->isEnabled(), c.apply);
    }
}

// The chain has one entry and the index is 5, so there is no buddy to convert. No worker may
// start, and with no conversion pending a later call to SendMainSensorToAssist() must send
// nothing.
TEST_F(LayoutEditorTest, AnIndexBeyondTheChainStartsNoWorker) {
    OpenEditor(0);
    emit UISignalsAndSlots::Instance().RequestMainSensorChangeToAssist(
        "A", AssistChain{{"X", false, {0, 0, 0}}}, 5);
    EXPECT_FALSE(Editor()->HasApplyThread());
    EXPECT_TRUE(Editor()->GetApplyButton()->isEnabled());
    Editor()->SendMainSensorToAssist();
    EXPECT_TRUE(sent_.empty());
}

// With the channel busy the worker keeps polling, so it is certainly alive when the page is
// destroyed. The editor must stop and join it then, because the thread reads state that goes away
// with the page and the fixture.
TEST_F(LayoutEditorTest, APollingWorkerIsStoppedWhenTheEditorGoes) {
    OpenEditor(0);
    idle_ = false;
    emit UISignalsAndSlots::Instance().RequestMainSensorChangeToAssist(
        "A", AssistChain{{"X", false, {0, 0, 0}}}, 0);
    EXPECT_TRUE(Editor()->HasApplyThread());
    page_.reset();  // must not hang or crash
    SUCCEED();
}

// ---- master address page ----

class MasterPageTest : public StartUpPageTest {
protected:
    MasterRecord TheMaster() const {
        MasterRecord m = MasterHost(true, kCompat, true);
        m.gateway = "192.168.1.1";
        return m;
    }
    MasterModifyIp* MasterPage() const { return page_->MasterPage(); }
};

TEST_F(MasterPageTest, FieldsAreCheckedAsTyped) {
    page_->OnSensorAnnounced(IndependentMaster, {}, TheMaster(), {}, {});
    ASSERT_EQ(page_->Pages()->currentIndex(), 3);
    struct Case {
        const char* ip;
        const char* mask;
        const char* gateway;
        QString error;
    };
    const std::vector<Case> cases{
        {"192.168.1.300", "255.255.255.0", "192.168.1.1", "*Illegal IP address."},
        {"192.168.1.5", "255.255.255.255", "192.168.1.1", "*Illegal Mask address."},
        {"192.168.1.5", "255.0.255.0", "192.168.1.1", "*Illegal Mask address."},
        {"192.168.1.5", "0.0.0.0", "192.168.1.1", "*Illegal Mask address."},
        {"", "", "", "*Illegal IP address.*Illegal Mask address.*Illegal Gateway address."},
        {"192.168.1.1", "255.255.255.0", "192.168.1.1", ""},
        {"192.168.1.255", "255.255.255.0", "192.168.1.1", "*Invalid network address."},
        {"192.168.1.0", "255.255.255.0", "192.168.1.1", "*Invalid network address."},
        {"192.168.2.5", "255.255.255.0", "192.168.1.1", "*Invalid network address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + " " + c.mask + " " + c.gateway);
        // The fields change one after another and each change triggers a check, so the error is
        // read only once all three hold the values of the case.
        MasterPage()->IpEdit()->setText(c.ip);
        MasterPage()->MaskEdit()->setText(c.mask);
        MasterPage()->GatewayEdit()->setText(c.gateway);
        EXPECT_EQ(MasterPage()->GetErrorText(), c.error);
        EXPECT_EQ(MasterPage()->SaveButton()->isEnabled(), c.error.isEmpty());
    }
}

TEST_F(MasterPageTest, SavePicksTheAdapterInSegmentAndTheCommandFollowsTheConnection) {
    page_->OnSensorAnnounced(IndependentMaster, {}, TheMaster(), {}, {});
    EXPECT_EQ(MasterPage()->AdapterBox()->currentIndex(), 1) << "the second adapter is in the segment";
    ASSERT_TRUE(MasterPage()->SaveButton()->isEnabled());
    MasterPage()->IpEdit()->setText("192.168.1.21");
    MasterPage()->SaveButton()->click();
    EXPECT_TRUE(MasterPage()->IsPending());
    EXPECT_FALSE(page_->DeviceList()->isEnabled());
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].local_address, "192.168.1.5");
    // Save only starts the connection and remembers the change. The command with the new address
    // goes out when the connection is confirmed.
    Status(1, 1);
    const auto sent = SentOf(command::ModifyNetWorkAddress::kGuid);
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value request = RequestOf(sent[0]);
    EXPECT_EQ(request.toStyledString().find("192.168.1.21") != std::string::npos, true)
        << request.toStyledString();
    // The end of the connection must also release the list that Save had locked, or no other
    // device could be selected.
    Status(2, 0);
    EXPECT_FALSE(MasterPage()->IsPending()) << "the pending change ends with the attempt";
    EXPECT_TRUE(page_->DeviceList()->isEnabled());
}

TEST_F(MasterPageTest, NoAdapterInTheSegmentKeepsSaveOff) {
    adapters_ = {{"eth0--10.0.0.5", "255.0.0.0", "10.0.0.5"}};
    // The page read the adapters earlier, so it has to be told to fetch the changed list before
    // the master is announced.
    page_->RefreshAdapters();
    page_->OnSensorAnnounced(IndependentMaster, {}, TheMaster(), {}, {});
    EXPECT_FALSE(MasterPage()->SaveButton()->isEnabled());
    EXPECT_TRUE(MasterPage()->SegmentLabel()->isVisible());
    // A disabled button ignores click(), so neither a pending change nor a start may result.
    MasterPage()->SaveButton()->click();
    EXPECT_FALSE(MasterPage()->IsPending()) << "Save is off";
    EXPECT_TRUE(starts_.empty());
    // Editing the fields into a valid address turns Save on although the
    // warning stays; Save then goes through the selected adapter.
    MasterPage()->IpEdit()->setText("192.168.1.22");
    EXPECT_TRUE(MasterPage()->SaveButton()->isEnabled());
    EXPECT_TRUE(MasterPage()->SegmentLabel()->isVisible());
    MasterPage()->SaveButton()->click();
    EXPECT_TRUE(MasterPage()->IsPending());
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].local_address, "10.0.0.5");
}

// Save checks the fields again on its own and does not rely on the button being off. An address or
// mask that fails must neither become pending nor start a connection.
TEST_F(MasterPageTest, SaveNeverSendsAMaskOrAnAddressOutsideTheGateway) {
    page_->OnSensorAnnounced(IndependentMaster, {}, TheMaster(), {}, {});
    const struct {
        const char* ip;
        const char* mask;
        const char* shown;
    } cases[] = {
        {"192.168.1.300", "255.255.255.0", "*Illegal IP address."},
        {"192.168.1.21", "192.168.1.1x", "*Illegal IP address."},
        {"192.168.1.21", "255.0.255.0", "*Illegal Mask address."},
        {"192.168.2.21", "255.255.255.0", "*Invalid network address."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip + std::string(" ") + c.mask);
        MasterPage()->IpEdit()->setText(c.ip);
        MasterPage()->MaskEdit()->setText(c.mask);
        // Called directly because the button is off for these values and a click would never reach
        // the check inside the slot.
        MasterPage()->SlotSave();
        EXPECT_FALSE(MasterPage()->IsPending());
        EXPECT_EQ(MasterPage()->ErrorLabel()->text(), c.shown);
    }
    EXPECT_TRUE(starts_.empty());
}

// ---- repair page ----

TEST_F(StartUpPageTest, RepairPageSendsTheEmptyLayoutOrTheRecovery) {
    struct Case {
        const char* name;
        std::function<void(StartUp&)> announce;
        const char* guid;
        bool master;
    };
    const MasterRecord host = MasterHost(false, kCompat, true);
    AcceleratorRecord accelerated;
    accelerated.device_id = "AC";
    accelerated.host_ip_address = "192.168.1.31";
    AssistRecord alone;
    alone.id = "G";
    alone.device_id = "AS";
    alone.host_ip_address = "192.168.1.30";
    alone.host_mask_address = "255.255.255.0";
    // The order is part of the test: the master and the assist come after the accelerated sensor
    // and must not inherit its recovery command, and the assist must not inherit the master flag.
    const std::vector<Case> cases{
        {"accelerated sensor",
         [&](StartUp& p) { p.OnSensorAnnounced(JoinedToAccelerator, {}, {}, {}, accelerated); },
         command::ExceptionAcceleratedSensorRecoverCmd::kGuid, false},
        {"master host after it",
         [&](StartUp& p) { p.OnSensorAnnounced(IndependentMaster, {}, host, {}, {}); },
         command::SystemLayoutForAssistCmd::kGuid, true},
        {"assist sensor after both",
         [&](StartUp& p) { p.OnSensorAnnounced(AssistSensor, {}, {}, alone, {}); },
         command::SystemLayoutForAssistCmd::kGuid, false},
    };
    uint order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emit UISignalsAndSlots::Instance().ApplyLayoutRequestNotify(true);
        sent_.clear();
        c.announce(*page_);
        ASSERT_EQ(page_->Pages()->currentIndex(), 4);
        NomadicAssistSensor* repair = page_->RepairPage();
        // The first adapter is taken, not one picked by segment.
        EXPECT_FALSE(repair->RepairButton()->isEnabled());
        repair->AdapterBox()->setCurrentIndex(1);
        ASSERT_TRUE(repair->RepairButton()->isEnabled());
        repair->RepairButton()->click();
        EXPECT_TRUE(repair->IsPending());
        // Only the master host may be started as a master; the accelerated sensor and the assist
        // sensor both expect false.
        EXPECT_EQ(starts_.back().is_master, c.master);
        Status(++order, 1);
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0]->GetGuid(), c.guid);
        // Converted to std::string so that the characters are compared and not two pointers.
        if (std::string(c.guid) == command::SystemLayoutForAssistCmd::kGuid) {
            const Json::Value request = RequestOf(sent_[0]);
            // The layout sent to a lone device is empty, and that is expressed by leaving the
            // member out, not by sending an empty list.
            EXPECT_FALSE(request.isMember("assist_info")) << request.toStyledString();
            emit UISignalsAndSlots::Instance().SystemLayoutChangeNotify(
                "sensor has finished system layout change!");
            EXPECT_TRUE(repair->GetLog()->toPlainText().contains("finished system layout change"));
            // false reports a failed change: the pending repair ends, but the tree keeps its
            // device so that the user can try again. With true, as at the top of the loop,
            // everything is cleared.
            emit UISignalsAndSlots::Instance().ApplyLayoutRequestNotify(false);
            EXPECT_FALSE(repair->IsPending());
            EXPECT_EQ(repair->GetTree()->topLevelItemCount(), 1) << "a failed answer keeps the tree";
        } else {
            // The recovery gets no layout answer, so the end of the connection, here order 2 with
            // state 0, is what finishes it.
            Status(++order, 0);
            EXPECT_FALSE(repair->IsPending()) << "the recovery's end clears the pending repair";
        }
        // The closing status is therefore sent as order 1 with state 0, and the next case
        // continues from there by confirming its connection with order 2.
        order = 0;
        Status(++order, 0);
    }
}

}  // namespace
}  // namespace Quorvane::ui
