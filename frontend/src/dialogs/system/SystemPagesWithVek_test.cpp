// The system pages against the real backend on the simulated head, in a
// private network namespace on a private X server: an upgrade confirmed on
// the About page lands in the sensor's other install folder, the SDK page's
// ports move the sensor's SDK servers (the C SDK example scans on them, and
// an SDK client is listed while it is connected), and a scene export unpacks
// into a data folder a backend starts on.

#include "command/CommandFactory.h"
#include "command/ProjectCommands.h"
#include "command/SystemLayoutCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/ApplicationLook.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/scene/SceneArchive.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/FileTreeTesting.h"
#include "common/desktop/testing/GuiTesting.h"
#include "dialogs/system/About.h"
#include "dialogs/system/ExportEmulatorData.h"
#include "dialogs/system/ProgressBar.h"
#include "dialogs/system/SdkService.h"
#include "dialogs/upgrade/SysUpgrade.h"
#include "model/project/FrontendProject.h"
#include "shell/LogicModule.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"
#include "velnor_sdk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidgetItem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// True once a TCP connection to the port on loopback completes, which needs a listening server
// there. It sends nothing and closes at once, and a refused connection gives false, so it can be
// polled while a server is still starting.
bool Answers(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return connected;
}

using testing::FilesBelow;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The calibration the backend needs, and a post-process carries over.
void Calibrate(const std::string& root) {
    // The backend's root is handed in by DesktopVek, which takes this function as its first
    // argument. The tool's own output is discarded; only its exit status of 0 counts.
    const std::string exparam = root + "/Data/Vek/exparam.txt";
    ASSERT_EQ(std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()), 0);
}

// Each test builds its own DesktopVek and hands it to Connect, which starts the settings, reads
// the sensor's announcement and starts the logic on it. TearDown undoes this, and serial_ and
// channel_ keep what the sensor announced so that tests can compare pages with it.
class SystemPagesWithVek : public ::testing::Test {
protected:
    // The program's connection to the backend, as the start-up page leaves it.
    void Connect(testing::DesktopVek& vek) {
        // The program's dark look, as the screenshots show the pages.
        QApplication::setPalette(CreateThemePalette());
        settings::SettingManager::StartUp();
        desc_ = testing::PrepareFamiliesForVek(vek, device_id_, scope_);
        ASSERT_TRUE(desc_) << vek.Log();
        // The announcement has to arrive before the connection properties are set, because the
        // serial number and the channel type are taken from it.
        const auto announcement = vek.WaitForAnnouncement(60s, true);
        ASSERT_TRUE(announcement) << vek.Log();
        serial_ = (*announcement)["device_ser_num"].asString();
        ASSERT_TRUE(testing::StartLogicWithVek(desc_)) << vek.Log();
        logic::LogicModule::Instance().SetConnectionProperties(serial_, "", false, false);
        // An announcement without a channel type counts as 8.
        channel_ = static_cast<std::uint8_t>((*announcement).get("channel_type", 8).asUInt());
        logic::LogicModule::Instance().SetChannelType(channel_);
        // Commands are processed every 10 ms on the thread that runs this test. A Qt timer fires
        // only while that thread runs an event loop, so nothing is processed during a blocking
        // call.
        pump_ = std::make_unique<QTimer>();
        QObject::connect(pump_.get(), &QTimer::timeout, [] { UICmdRouter::Instance().ProcessCommands(); });
        pump_->start(10);
    }
    void TearDown() override {
        // The pump goes first, so that no ProcessCommands call can come in while the logic is
        // being stopped.
        pump_.reset();
        testing::StopLogicWithVek();
        scope_.reset();
        // A test that ended before the settings were started, or after they were destroyed, must
        // not shut them down.
        if (settings::SettingManager::IsStartedUp() && !settings::SettingManager::IsDestroyed()) {
            settings::SettingManager::ShutDown();
        }
    }
    // Prompts that answer at once instead of opening a dialog: the folder and file are captured by
    // value, so they outlive the call, and notices and warnings do nothing. Without a file
    // argument, the save prompt returns a null string.
    static PagePrompts Answering(const QString& folder, const QString& file = {}) {
        PagePrompts prompts;
        prompts.choose_folder = [folder](QWidget*, const QString&, const QString&) { return folder; };
        prompts.choose_save_file = [file](QWidget*, const QString&, const QString&, const QString&) {
            return file;
        };
        prompts.notice = [](const QString&, const QString&) {};
        prompts.warning = [](const QString&, const QString&) {};
        return prompts;
    }

    std::shared_ptr<logic::LogicSatrtUpDesc> desc_;
    std::string device_id_;
    std::string serial_;
    std::uint8_t channel_ = 0;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
    std::unique_ptr<QTimer> pump_;
};

// Walks the About page through a whole upgrade: choose the package folder, read its description,
// confirm, wait for the final status, then look at the files in the sensor's folder.
TEST_F(SystemPagesWithVek, ConfirmUpgradeInstallsTheSmallPackageBelowTheSensorsRoot) {
    testing::DesktopVek vek(Calibrate, {}, "app1");
    Connect(vek);
    QTemporaryDir package;
    ASSERT_TRUE(package.isValid());
    const fs::path root = package.path().toStdString();
    // The package claims the program's own full version, which is read from the settings that
    // Connect has started.
    const std::string version =
        settings::SettingManager::Instance().GetVersionText(settings::SettingManager::kFullVersion);
    WriteFileBytes(root / "info.ini", "[General]\nsensor_version=" + version + "\nmaster_version=1.0\n");
    WriteFileBytes(root / "sensor/Data/Vek/AdditionalInfo.json", "{}");
    // The text after "info=" is what the page must show behind "Description: ".
    WriteFileBytes(root / "sensor/Data/Vek/description", "info=a small package\n");
    WriteFileBytes(root / "sensor/bin/hello.txt", "hello sensor");

    About page(nullptr, StartUpCommandPort::Default(), Answering(package.path()));
    page.resize(520, 560);
    page.show();
    page.PackageButton()->click();
    EXPECT_EQ(page.DescriptionLabel()->text(), "Description: a small package");
    // Calls clicked() on the bar directly, with no mouse event. The confirmed target is checked
    // right afterwards, so it has to be set by the time this call returns.
    page.UpgradeBar()->clicked();
    EXPECT_EQ(page.ConfirmedTarget().channel_type, channel_) << "the connected sensor's channel type";
    EXPECT_EQ(page.ConfirmedTarget().serial.toStdString(), serial_);
    // Waits for either final status: a failed upgrade ends the wait at once and is then reported
    // with the transfer log, instead of using up the 180 seconds.
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            return page.LastStatus() == upgrade_core::Succeeded || page.LastStatus() == upgrade_core::Failed;
        },
        180s))
        << vek.Log();
    std::string log;
    for (const QString& line : page.TransferLog()) {
        log += line.toStdString() + "\n";
    }
    ASSERT_EQ(page.LastStatus(), upgrade_core::Succeeded) << log << vek.Log();
    // The bar may reach 100 a little after the status has turned, so it gets a wait of its own.
    ASSERT_TRUE(testing::WaitFor([&] { return page.UpgradeBar()->value() == 100; }, 10s));
    EXPECT_FALSE(testing::SaveScreenshot(&page, "about_page_upgraded").isEmpty());
    // The sensor runs from app1: the package went into app2.
    EXPECT_EQ(ReadFileBytes(vek.Folder() + "/app2/bin/hello.txt"), "hello sensor");
    // The package holds no DeviceInfo.json, so finding one in app2 means it came from the
    // installed side and not from the transfer.
    EXPECT_TRUE(fs::exists(vek.Folder() + "/app2/Data/Vek/DeviceInfo.json")) << "the post-process carried it";
    EXPECT_TRUE(testing::WaitFor([&] { return vek.Log().find("reboot") != std::string::npos; }, 30s))
        << vek.Log();
}

// The start-up page's upgrade page with the sensor's upgrade server: a
// package without the data folder the post-process needs fails there, the
// page asks the sensor to restart and, once it agrees, ends cancelled.
TEST_F(SystemPagesWithVek, AFailingPostProcessOnTheUpgradePageEndsCancelled) {
    testing::DesktopVek vek(Calibrate, {}, "app1");
    Connect(vek);
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The only file in the package is below sensor/bin; there is no sensor/Data at all.
    WriteFileBytes(fs::path(base.path().toStdString()) / "upgrade/sensor/bin/hello.txt", "no data folder");
    // The page keeps a pointer to this port, so the port is declared first and is destroyed after
    // the page.
    StartUpCommandPort commands = StartUpCommandPort::Default();
    SysUpgrade page(&commands, [] { return AdapterList{{"lo--127.0.0.1", "255.0.0.0", "127.0.0.1"}}; });
    page.SetPackageBase(base.path());
    page.resize(640, 480);
    page.show();
    // What the start-up page does once connected: ask the sensor to get ready.
    QObject::connect(&page, &SysUpgrade::SignalUpgradeStartVek, &page, [&commands](const QString&) {
        // The command is made and sent through the same port the page uses. The channel must be
        // idle before it is sent, and a failed ASSERT here leaves only this lambda, not the test.
        auto cmd =
            std::dynamic_pointer_cast<command::UpgradeCmd>(commands.create(command::UpgradeCmd::kGuid));
        ASSERT_TRUE(cmd);
        cmd->SetAction(command::UpgradeCmd::kStartUpgrade, false);
        ASSERT_TRUE(commands.channel_idle());
        commands.send(cmd);
    });
    MultipleSensorInfo system;
    system.main.host_ip_address = "127.0.0.1";
    system.main.host_mask_address = "255.0.0.0";
    system.main.group_id = QString::fromStdString(device_id_);
    // The sensor is described as running 0.0.1 next to the program's real full version, with its
    // job sync finished. With these facts the page has to enable its upgrade button.
    system.main.full_version = "0.0.1";
    system.main.frontend_full_version = QString::fromStdString(
        settings::SettingManager::Instance().GetVersionText(settings::SettingManager::kFullVersion));
    system.main.device_ser_num = QString::fromStdString(serial_);
    system.main.job_sync_finish = true;
    page.ShowMainSensor(system, true, QString());
    ASSERT_TRUE(page.UpgradeButton()->isEnabled());
    // The spy is attached before the click, so an end signal cannot be missed however early it
    // comes.
    QSignalSpy ended(&page, &SysUpgrade::SignalUpgradeFinishOrCancel);
    page.UpgradeButton()->click();
    ASSERT_TRUE(testing::WaitFor([&] { return ended.count() == 1; }, 180s))
        << page.LogBrowser()->toPlainText().toStdString() << vek.Log();
    // The signal's first argument is false for an upgrade that did not finish; the log must also
    // name the failed post-process, so another cause of cancelling would not pass.
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_TRUE(page.LogBrowser()->toPlainText().contains("Recv server msg PostProcessFailed!"))
        << page.LogBrowser()->toPlainText().toStdString();
    EXPECT_FALSE(page.HasTransfer());
    EXPECT_TRUE(page.UpgradeButton()->isEnabled()) << "the user can try again";
    EXPECT_FALSE(testing::SaveScreenshot(&page, "upgrade_page_failed").isEmpty());
}

// Follows the new ports through four stages: the backend's own report, plain TCP connections, the
// example program, and a client held open by this test so that the page's list can be seen to fill
// and empty.
TEST_F(SystemPagesWithVek, NewPortsMoveTheSdkServersAndTheExampleConnectsOnThem) {
    testing::DesktopVek vek(Calibrate);
    Connect(vek);
    SdkService page(nullptr, StartUpCommandPort::Default(), Answering({}));
    page.resize(420, 560);
    page.show();
    std::tuple<uint32_t, uint32_t, uint32_t> reported;
    bool enabled = false;
    QObject::connect(
        &UISignalsAndSlots::Instance(), &UISignalsAndSlots::SdkServerEnableStateNotify, &page,
        [&](std::pair<bool, std::tuple<bool, bool>> state, std::tuple<uint32_t, uint32_t, uint32_t> ports) {
            // Only the first flag of the state is kept; the pair of flags beside it is not looked
            // at.
            enabled = state.first;
            reported = ports;
        });
    page.ControlPort()->setValue(20061);
    page.DataPort()->setValue(20062);
    page.NotifyPort()->setValue(20063);
    // The ports are sent in one of two ways. Ticking the box enables the servers with the values
    // just set. If the box is ticked already, the page has to be told that editing ended, since
    // setValue does not emit editingFinished by itself.
    if (!page.EnableBox()->isChecked()) {
        page.EnableBox()->click();
    } else {
        emit page.ControlPort()->editingFinished();
    }
    // Both conditions are needed: a report may still carry the earlier ports, or the new ports
    // with the servers not yet enabled.
    ASSERT_TRUE(testing::WaitFor([&] { return enabled && std::get<0>(reported) == 20061u; }, 60s))
        << vek.Log();
    EXPECT_EQ(reported, std::make_tuple(20061u, 20062u, 20063u));
    EXPECT_TRUE(page.EnableBox()->isChecked());
    EXPECT_FALSE(page.ServiceInfo()->isEnabled()) << "the ports are fixed while the servers run";
    EXPECT_TRUE(testing::WaitFor([] { return Answers(20061) && Answers(20063); }, 30s)) << vek.Log();
    // The example takes profiles: the data server sends scan data.
    page.ScanSourceBox()->click();
    // The example starts only after the scan source setting has held and the exclusive channel is
    // free again.
    ASSERT_TRUE(testing::WaitFor(
        [&] { return page.ScanSourceBox()->isChecked() && testing::ExclusiveChannelFree(); }, 60s));

    // The tree's C SDK example on the new ports: connects, scans and takes profiles.
    QProcess example;
    // The arguments are the address, then the control, data and notify ports, in the same order as
    // add_client takes them below.
    example.start(VELNOR_SDK_EXAMPLE, {"127.0.0.1", "20061", "20062", "20063"});
    ASSERT_TRUE(example.waitForStarted(30000));
    // This blocks without running the event loop, so pump_ does not fire until the example has
    // ended or 120 seconds have passed.
    ASSERT_TRUE(example.waitForFinished(120000));
    const std::string output =
        example.readAllStandardOutput().toStdString() + example.readAllStandardError().toStdString();
    EXPECT_EQ(example.exitCode(), 0) << output << vek.Log();
    EXPECT_NE(output.find("ok"), std::string::npos) << output;

    // The client lists come with the batches, which flow once the program has fetched the project.
    int published = 0;
    // Filled from the first and third set of each report; the second set is dropped.
    std::set<std::string> control, notify;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::SdkServiceConnClients, &page,
                     [&](std::set<std::string> c, std::set<std::string>, std::set<std::string> n) {
                         // Counting the reports tells "no clients listed" from "nothing reported
                         // yet", as both leave the sets empty.
                         ++published;
                         control = std::move(c);
                         notify = std::move(n);
                     });
    // The program's project image, which the fetch fills as the main window's does.
    FrontendProject::StartUp();
    // Shuts the project image down on every way out of the test, including a failed ASSERT. It is
    // declared after the page, so it runs while the page still exists.
    struct ImageShutDown {
        ~ImageShutDown() { FrontendProject::ShutDown(); }
    } imageShutDown;
    ASSERT_TRUE(testing::RunToFinish(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid)))
        << vek.Log();
    EXPECT_TRUE(page.EnableBox()->isChecked()) << "the fetched project carries the new setting";
    EXPECT_EQ(page.ControlPort()->value(), 20061);
    EXPECT_EQ(page.NotifyPort()->value(), 20063);
    ASSERT_TRUE(testing::WaitFor([&] { return published > 0 && control.empty(); }, 60s))
        << "no batch lists the clients, or the example is still listed\n"
        << vek.Log();
    EXPECT_EQ(page.ClientList()->topLevelItemCount(), 0);

    // The SDK the example is built on, held connected here so the lists can be looked at.
    const int client = add_client("127.0.0.1", VELNOR_POINT_CLOUD_AS_SENT, 20061, 20062, 20063);
    ASSERT_GT(client, 0);
    // Removes the client if an ASSERT leaves the test early. It is declared after imageShutDown
    // and therefore runs before the project image goes down.
    struct Removal {
        int id;
        ~Removal() {
            if (id > 0) {
                remove_client(id);
            }
        }
    } removal{client};
    bool connected = false;
    ASSERT_EQ(wait_connected(client, 20, &connected), VELNOR_SDK_SUCCESS);
    ASSERT_TRUE(connected);
    // An empty list has no row 0 and gives false, so this can be polled before the first client
    // shows up. A listed client reads as its address, a colon and whatever follows.
    const auto listed = [&page](int column) {
        const QTreeWidgetItem* row = page.ClientList()->topLevelItem(0);
        return row != nullptr && row->text(column).startsWith("127.0.0.1:");
    };
    // Columns 0 and 2 must both be filled in the first row, and the count below then shows that
    // one client takes one row, not one for each connection.
    ASSERT_TRUE(testing::WaitFor([&] { return listed(0) && listed(2); }, 60s)) << vek.Log();
    EXPECT_EQ(page.ClientList()->topLevelItemCount(), 1);
    EXPECT_EQ(control.size(), 1u);
    EXPECT_EQ(notify.size(), 1u);
    EXPECT_FALSE(testing::SaveScreenshot(&page, "sdk_service_page_moved").isEmpty());

    // Gone from the lists once it has disconnected.
    ASSERT_EQ(remove_client(client), VELNOR_SDK_SUCCESS);
    // The client is already removed, so the id is cleared to keep the destructor from removing it
    // a second time.
    removal.id = 0;
    EXPECT_TRUE(testing::WaitFor([&] { return page.ClientList()->topLevelItemCount() == 0; }, 60s))
        << vek.Log();
}

// Compares three things: the sensor's data folder at upload time, the folder unpacked from the
// exported archive, and what a second backend makes of that folder when started on it.
TEST_F(SystemPagesWithVek, AnExportedSceneUnpacksIntoADataFolderABackendStartsOn) {
    testing::DesktopVek vek(Calibrate);
    Connect(vek);
    QTemporaryDir scenes;
    ASSERT_TRUE(scenes.isValid());
    // The default facts are kept apart from two: the job counts as saved and stopped, and one
    // device is present.
    ExportEmulatorData::SystemFacts facts = ExportEmulatorData::DefaultFacts();
    facts.job_saved_and_stopped = [] { return true; };
    facts.device_count = [] { return 1; };
    ExportEmulatorData page(nullptr, StartUpCommandPort::Default(),
                            Answering({}, QDir(scenes.path()).filePath("bench.run/scene1.zip")), facts);
    page.resize(420, 360);
    page.show();
    QSignalSpy finished(&page, &ExportEmulatorData::ExportFinished);
    // Stays empty if the page's export reports no scan data, and the checks below depend on that.
    QString scanData;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ExportScanDataInfo, &page,
                     [&](const QString& text) { scanData = text; });
    // The sensor's data folder as it was uploaded (it saves its settings while it runs).
    std::map<std::string, std::string> uploaded;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ExportBackendFile, &page,
                     [&](const QString&, const QString&) {
                         // Only the first report takes the snapshot. Later ones would read files
                         // the running sensor may have changed since.
                         if (uploaded.empty()) {
                             uploaded = FilesBelow(vek.Root() + "/Data");
                         }
                     });
    page.ExportButton()->click();
    ASSERT_TRUE(testing::WaitFor([&] { return finished.count() == 1; }, 120s)) << vek.Log();
    ASSERT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    EXPECT_FALSE(testing::SaveScreenshot(&page, "export_emulator_page_done").isEmpty());
    // The model is the serial number up to its first dash: "AB12-0034" gives "AB12", and the
    // archive is then scene1_AB12.zip. A serial number without a dash is used whole.
    const std::string model = serial_.substr(0, serial_.find('-'));
    const fs::path scene = fs::path(scenes.path().toStdString()) / "bench.run/scene1";
    EXPECT_TRUE(fs::is_regular_file(scene / "S.txt"));
    const fs::path archive = scene / ("scene1_" + model + ".zip");
    ASSERT_TRUE(fs::is_regular_file(archive));

    // Unpacked the launcher's way: the sensor's data folder without its "Project_" files.
    const fs::path base = fs::path(scenes.path().toStdString()) / "launcher";
    const auto unpacked = emulator::UnpackSceneArchive(archive, base);
    ASSERT_TRUE(unpacked.ok) << unpacked.message;
    auto data = FilesBelow(base / "Data");
    std::map<std::string, std::string> expected;
    for (const auto& [path, content] : uploaded) {
        if (path.find("Project_") == std::string::npos) {
            expected[path] = content;
        }
    }
    // The scan data comes from the signal and not from the snapshot, so it is added by hand under
    // the name it has in the archive.
    if (!scanData.isEmpty()) {
        expected["Vek/ScanData.txt"] = scanData.toStdString();
    }
    for (auto* files : {&data, &expected}) {
        for (auto& [path, content] : *files) {
            // Matches names that end in DeviceInfo.json, which has 15 characters:
            // "Vek/DeviceInfo.json" has 19 and is compared from position 4. The length check comes
            // first because the subtraction would wrap around for shorter names.
            if (path.size() >= 15 && path.compare(path.size() - 15, 15, "DeviceInfo.json") == 0) {
                Json::Value info;
                ASSERT_TRUE(utility::ParseJsonText(content, info)) << path;
                // Only the unpacked copy has to name the emulator already; the sensor's own file
                // may hold another type, which is overwritten below.
                if (files == &data) {
                    EXPECT_EQ(info["device_type"].asString(), "emulator") << path;
                }
                info["device_type"] = "emulator";
                content = utility::JsonToStdString(info);
            }
        }
    }
    // Both maps are sorted by path, so the two name lists line up and a missing or an extra file
    // shows as a difference.
    std::vector<std::string> dataNames, expectedNames;
    for (const auto& entry : data) {
        dataNames.push_back(entry.first);
    }
    for (const auto& entry : expected) {
        expectedNames.push_back(entry.first);
    }
    EXPECT_EQ(dataNames, expectedNames);
    // The backend uploads the settings it holds, which may be newer than its files.
    EXPECT_EQ(data.at("Vek/AdditionalInfo.json"), expected.at("Vek/AdditionalInfo.json"));
    EXPECT_EQ(data.count("Vek/ScanData.txt"), scanData.isEmpty() ? 0u : 1u);

    // A backend on the unpacked folder reaches run time.
    vek.Stop(SIGTERM);
    testing::VekProcess emulatorVek({"--root_dir", base.string()}, base.string() + "/stdout.txt");
    UdpListen listen;
    ASSERT_TRUE(listen.Listen(6005));
    bool runTime = false;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    // Ends on the first announcement with a finished job sync, after 120 seconds, or as soon as
    // the backend exits, so a crash at start does not use up the whole time.
    while (!runTime && std::chrono::steady_clock::now() < deadline && emulatorVek.Running()) {
        std::size_t length = 0;
        IpAddress sender;
        // A null result means there is nothing to look at this time. Text that does not parse, or
        // an announcement whose job sync is not finished, leaves runTime false and the loop reads
        // on.
        if (const char* bytes = listen.Read(length, sender)) {
            Json::Value value;
            runTime = utility::ParseJsonText(std::string(bytes, length), value) &&
                      value["job_sync_finish"].asBool();
        }
    }
    EXPECT_TRUE(runTime) << testing::ReadAll(base.string() + "/stdout.txt");
}

}  // namespace
}  // namespace Quorvane::ui
