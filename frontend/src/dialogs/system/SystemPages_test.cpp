// The system management dialog's About, SDK service and scene export pages
// with a recording command port and answered prompts.

#include "command/ProjectCommands.h"
#include "command/RecordingCommandModels.h"
#include "command/SystemLayoutCommands.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/utility/JsonText.h"
#include "dialogs/system/About.h"
#include "dialogs/system/ExportEmulatorData.h"
#include "dialogs/system/ProgressBar.h"
#include "dialogs/system/SdkService.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <fstream>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// The pages under test get a port and prompts that only record and answer. A test sets
// folder_answer_, save_answer_ or idle_, acts on the page, then reads sent_, notices_ and
// dialogs_. GoogleTest builds a new fixture for each test, so no record carries over.
class SystemPages : public ::testing::Test {
protected:
    // The hub starts before a page is built, as the tests emit through its Instance(). A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        RegisterHubMetaTypes();
        UISignalsAndSlots::StartUp();
        ASSERT_TRUE(folder_.isValid());
        // Both probes read idle_ at call time through this, so a test can make the channel busy
        // halfway by setting the flag.
        commands_.channel_idle = [this] { return idle_; };
        commands_.channel_idle_quiet = [this] { return idle_; };
        // Builds the three command kinds these pages use, chosen by guid. Any other guid gives a
        // null pointer.
        commands_.create = [](const std::string& guid) -> StartUpCommandPort::CommandPtr {
            if (guid == command::UpgradeCmd::kGuid) {
                return std::make_shared<command::UpgradeCmd>();
            }
            if (guid == command::SdkServerSettingCmd::kGuid) {
                return std::make_shared<command::SdkServerSettingCmd>();
            }
            if (guid == command::ProjectDataUploadCmd::kGuid) {
                return std::make_shared<command::ProjectDataUploadCmd>();
            }
            return nullptr;
        };
        // The command is turned into JSON while it is being sent, so the checks see its fields as
        // they were then. Returning true tells the page that the send worked.
        commands_.send = [this](const StartUpCommandPort::CommandPtr& c) {
            Json::Value value;
            c->ConvertToJsonValue(value);
            sent_.push_back(value);
            return true;
        };
        // Each dialog asked, as "caption | start folder | filter".
        prompts_.choose_folder = [this](QWidget*, const QString& caption, const QString& start) {
            // An empty folder_answer_ plays a cancelled dialog, as Qt's own folder dialog returns
            // an empty string then.
            dialogs_.push_back(caption + " | " + start);
            return folder_answer_;
        };
        prompts_.choose_save_file = [this](QWidget*, const QString& caption, const QString& start,
                                           const QString& filter) {
            dialogs_.push_back(caption + " | " + start + " | " + filter);
            return save_answer_;
        };
        // A notice's button reads "Yes"; a warning keeps the standard OK button.
        prompts_.notice = [this](const QString& title, const QString& text) {
            notices_.push_back("(Yes) " + title + ": " + text);
        };
        prompts_.warning = [this](const QString& title, const QString& text) {
            notices_.push_back("(OK) " + title + ": " + text);
        };
    }
    // The pages are locals of the test body, so they are destroyed before the hub shuts down.
    void TearDown() override { UISignalsAndSlots::ShutDown(); }
    QString Path(const QString& relative) const { return QDir(folder_.path()).filePath(relative); }
    // The parent folders are made first because ofstream does not create them. The stream is a
    // temporary, so the file is flushed and closed when the statement ends, before a page reads
    // it.
    void WriteFile(const QString& relative, const std::string& content) {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        std::ofstream(Path(relative).toStdString(), std::ios::binary) << content;
    }

    // Removes itself and its contents along with the fixture, so exported scenes and packages do
    // not pile up between tests.
    QTemporaryDir folder_;
    bool idle_ = true;
    // One entry for each command sent, in sending order; its size shows whether a click sent
    // anything.
    std::vector<Json::Value> sent_;
    StartUpCommandPort commands_;
    PagePrompts prompts_;
    QString folder_answer_;
    QString save_answer_;
    std::vector<QString> notices_;
    std::vector<QString> dialogs_;
};

// One set of connected clients for the three servers and the three-column rows the list must then
// show. The sets are sorted, so the i-th client is the i-th in string order, not in order of
// connection.
struct ClientCase {
    const char* name;
    std::set<std::string> control, data, notify;
    std::vector<std::vector<QString>> rows;
};

// The longest set decides the number of rows, and shorter columns are filled with empty text.
// Control {A, B} with data {A} gives the rows A, A, "" and B, "", "".
TEST_F(SystemPages, TheSdkClientListPairsTheIthClientOfEachServer) {
    SdkService page(nullptr, commands_, prompts_);
    const ClientCase cases[] = {
        {"TwoControlOneData", {"A", "B"}, {"A"}, {}, {{"A", "A", ""}, {"B", "", ""}}},
        {"OnlyNotify", {}, {}, {"N1", "N2"}, {{"", "", "N1"}, {"", "", "N2"}}},
        {"None", {}, {}, {}, {}},
    };
    // One page serves all the cases in turn, so old rows must go with each call: the last case
    // expects none after the two rows of the case before it.
    for (const ClientCase& c : cases) {
        page.SlotSdkServiceClientsConnect(c.control, c.data, c.notify);
        std::vector<std::vector<QString>> rows;
        for (int i = 0; i < page.ClientList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = page.ClientList()->topLevelItem(i);
            rows.push_back({item->text(0), item->text(1), item->text(2)});
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST_F(SystemPages, TheSdkPageFollowsTheSensorAndSendsOnlyChanges) {
    SdkService page(nullptr, commands_, prompts_);
    page.resize(420, 560);
    // A child widget counts as visible only while its parents are shown, so the DataOptions checks
    // need the page on screen.
    page.show();
    // With the server on, the data options show and the service info is locked. The call with
    // false further down expects the reverse.
    page.SlotSdkServerEnableState({true, {true, false}}, {10061, 10062, 10063});
    EXPECT_TRUE(page.EnableBox()->isChecked());
    EXPECT_TRUE(page.DataOptions()->isVisible());
    EXPECT_FALSE(page.ServiceInfo()->isEnabled());
    EXPECT_TRUE(page.ScanSourceBox()->isChecked());
    EXPECT_EQ(page.ControlPort()->value(), 10061);
    page.SlotSdkServiceClientsConnect({"127.0.0.1:41000"}, {"127.0.0.1:41002"}, {});
    EXPECT_FALSE(testing::SaveScreenshot(&page, "sdk_service_page").isEmpty());

    page.SlotSdkServerEnableState({false, {false, false}}, {10061, 10062, 10063});
    EXPECT_FALSE(page.DataOptions()->isVisible());
    EXPECT_TRUE(page.ServiceInfo()->isEnabled());
    // The signal is emitted by hand, as if the user left the field without changing it. The port
    // still equals the one the sensor reported, so no command may go out.
    emit page.NotifyPort()->editingFinished();
    EXPECT_TRUE(sent_.empty()) << "the sensor's own port sends nothing";
    EXPECT_EQ(page.ControlPort()->maximum(), 65535);
    EXPECT_EQ(page.ControlPort()->minimum(), 1);
    // setValue does not emit editingFinished, so the test emits it afterwards. The port now
    // differs from the reported one, and a single command carries it together with the server's
    // enable state, still off.
    page.NotifyPort()->setValue(20063);
    emit page.NotifyPort()->editingFinished();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0]["guid"].asString(), command::SdkServerSettingCmd::kGuid);
    EXPECT_EQ(sent_[0]["sdk_server_notify_port"].asUInt(), 20063u);
    EXPECT_FALSE(sent_[0]["sdk_server_enable"].asBool());

    idle_ = false;
    // The box was off after the last state from the sensor. click() ticks it before the page's
    // handler can find the channel busy, and the page does not turn it back.
    page.EnableBox()->click();
    EXPECT_EQ(sent_.size(), 1u) << "a busy channel sends nothing";
    EXPECT_TRUE(page.EnableBox()->isChecked()) << "and the box stays as clicked";
}

// Covers a copy that fails and a dialog that is cancelled. Neither may change the label, and the
// failed copy must not change the stored path either.
TEST_F(SystemPages, AFailedPackageCopyLeavesTheLabelAndSaysSo) {
    const QString home = QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0);
    QSettings settings(home + "/Dravel/Settings.ini", QSettings::IniFormat);
    // Stored before the page is built, because the label must show this path straight after
    // construction.
    settings.setValue("SDKDownload", "/before/VelnorProfileSDK.zip");
    settings.sync();
    SdkService page(nullptr, commands_, prompts_);
    EXPECT_EQ(page.DownloadLabel()->text(), "/before/VelnorProfileSDK.zip");
    folder_answer_ = folder_.path();
    // The working folder holds no package.
    page.DownloadButton()->click();
    EXPECT_EQ(dialogs_, std::vector<QString>{"Select Directory | C://"});
    EXPECT_EQ(page.DownloadLabel()->text(), "/before/VelnorProfileSDK.zip");
    EXPECT_TRUE(page.MessageLabel()->text().contains("not copied"));
    // sync() also loads changes made to the file through other QSettings objects, so the next
    // check would notice a path the page had stored.
    settings.sync();
    EXPECT_EQ(settings.value("SDKDownload").toString(), "/before/VelnorProfileSDK.zip");
    folder_answer_.clear();
    page.DownloadButton()->click();
    EXPECT_EQ(page.DownloadLabel()->text(), "/before/VelnorProfileSDK.zip")
        << "a cancelled dialog changes nothing";
}

// mouseClick sends a press and a release, so a count of one also shows that the release does not
// emit a second signal.
TEST_F(SystemPages, OnlyALeftPressClicksTheProgressBar) {
    ProgressBar bar;
    bar.resize(100, 20);
    bar.show();
    QSignalSpy clicked(&bar, &ProgressBar::clicked);
    QTest::mouseClick(&bar, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// Walks one page through its states in order: no package, package chosen, upgrade confirmed,
// channel busy, request refused, dialog cancelled. The counts of notices and commands build up, so
// the steps depend on this order.
TEST_F(SystemPages, TheAboutPageReadsThePackageAndConfirmsWithTheUpgradeCommand) {
    About page(nullptr, commands_, prompts_);
    page.resize(520, 560);
    page.show();
    // The empty labels have a space before the colon, and the filled ones checked below do not.
    // Both spellings are pinned.
    EXPECT_EQ(page.VersionLabel()->text(), "UpgradeVersion : ");
    EXPECT_EQ(page.DescriptionLabel()->text(), "Description : ");
    // Calling the signal like a function is the same as emitting it, so no mouse event is needed.
    page.UpgradeBar()->clicked();
    EXPECT_TRUE(sent_.empty()) << "no package folder, nothing to confirm";

    // The file names two versions; the label must take sensor_version and not master_version.
    WriteFile("package/info.ini", "[General]\nsensor_version=2.6.1.0\nmaster_version=1.2\n");
    // The key is matched by case and its first match wins: "INFO=no" is passed over, "info=Faster
    // groove tool" is taken and "info=second" is ignored.
    WriteFile("package/sensor/Data/Vek/description",
              "name=x\nINFO=no\ninfo=Faster groove tool\ninfo=second\n");
    folder_answer_ = Path("package");
    page.PackageButton()->click();
    EXPECT_EQ(dialogs_, std::vector<QString>{"Select Directory | C://"});
    EXPECT_EQ(page.PackageEdit()->text(), Path("package"));
    EXPECT_EQ(page.VersionLabel()->text(), "UpgradeVersion: 2.6.1.0");
    EXPECT_EQ(page.DescriptionLabel()->text(), "Description: Faster groove tool");
    EXPECT_FALSE(testing::SaveScreenshot(&page, "about_page").isEmpty());
    for (QPushButton* button : {page.PackageButton(), page.GuideButton()}) {
        // A button narrower than its size hint would cut its text. The widths are real only
        // because the page was sized and shown above.
        EXPECT_GE(button->width(), button->sizeHint().width()) << "label cut: " << button->text().toStdString();
    }

    page.UpgradeBar()->clicked();
    ASSERT_EQ(notices_.size(), 1u);
    // The full text is longer, so only its start is compared. The "(OK)" shows that the page used
    // the warning prompt and not the notice.
    EXPECT_TRUE(notices_[0].startsWith("(OK) Warning: The Upgrade will commence shortly.")) << notices_[0].toStdString();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0]["guid"].asString(), command::UpgradeCmd::kGuid);
    EXPECT_EQ(sent_[0]["action_type"].asInt(), 1);

    idle_ = false;
    // The warning comes before the check of the channel, so a busy channel still adds a second
    // notice while the number of commands stays at one.
    page.UpgradeBar()->clicked();
    EXPECT_EQ(notices_.size(), 2u);
    EXPECT_EQ(sent_.size(), 1u) << "a busy channel stops after the notice";

    // An answer the sensor refused starts no transfer.
    emit UISignalsAndSlots::Instance().UpgradeRequestNotify(command::UpgradeRequestResponse(false, 1));
    EXPECT_FALSE(page.HasTransfer());

    // Cancelling here empties the package field, unlike the SDK page, where a cancelled dialog
    // leaves the old path.
    folder_answer_.clear();
    page.PackageButton()->click();
    EXPECT_TRUE(page.PackageEdit()->text().isEmpty());
}

// The check of the job comes first in an export. When it fails, no save dialog opens, no command
// is sent and no scene folder appears on disk.
TEST_F(SystemPages, TheExportStopsUnlessTheJobIsSavedAndStopped) {
    ExportEmulatorData::SystemFacts facts;
    // The facts are plain functions, so each test decides the job's state, the device count and
    // the serial without a sensor.
    facts.job_saved_and_stopped = [] { return false; };
    facts.device_count = [] { return 1; };
    facts.serial = [] { return QString("AB12-0042"); };
    ExportEmulatorData page(nullptr, commands_, prompts_, facts);
    save_answer_ = Path("scenes/run1.zip");
    page.ExportButton()->click();
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_TRUE(notices_[0].startsWith("(Yes) Close: The job is not saved")) << notices_[0].toStdString();
    EXPECT_TRUE(dialogs_.empty()) << "no dialog after the notice";
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(QFileInfo::exists(Path("scenes/run1")));
}

// Plays a whole export: the click asks for a path and sends the upload command, then the test
// emits the hub signals in the sensor's place until the page reports the archive.
TEST_F(SystemPages, AnExportWritesTheMarkerAndTheArchiveFromTheUpload) {
    ExportEmulatorData::SystemFacts facts;
    facts.job_saved_and_stopped = [] { return true; };
    facts.device_count = [] { return 1; };
    facts.serial = [] { return QString("AB12-0042"); };
    ExportEmulatorData page(nullptr, commands_, prompts_, facts);
    page.resize(420, 360);
    page.show();
    // The dot in the folder name is deliberate. Only the ending ".zip" may be dropped, giving
    // a.b/run1; a cut at the first dot would leave just "a".
    save_answer_ = Path("a.b/run1.zip");
    page.DescriptionEdit()->setPlainText("bench scene");
    page.ExportButton()->click();
    // The scene's dialog opens at the root.
    EXPECT_EQ(dialogs_, std::vector<QString>{"Save scene | / | *.zip"});
    EXPECT_EQ(page.SavePathEdit()->text(), Path("a.b/run1"));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0]["guid"].asString(), command::ProjectDataUploadCmd::kGuid);

    // A spy records only what is emitted after it is made, so it has to exist before the hub
    // signals that lead to the finish.
    QSignalSpy finished(&page, &ExportEmulatorData::ExportFinished);
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    emit hub.ExportBackendFile("Vek/DeviceInfo.json", R"({"device_type":"sensor"})");
    emit hub.ExportBackendFile("Vek/Project_2.json", "{}");
    emit hub.ExportBackendFile("top.txt", "a\r\nb");
    emit hub.ExportScanDataInfo("");
    // Comes last because it starts the packing; the files and the scan data must have arrived by
    // then.
    emit hub.CompressExportedFile();
    // The archive may be finished later than the signal returns, so the test waits, for at most 60
    // seconds.
    ASSERT_TRUE(testing::WaitFor([&] { return finished.count() == 1; }, 60s));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    EXPECT_FALSE(testing::SaveScreenshot(&page, "export_emulator_page").isEmpty());
    // The archive is named after the scene and the start of the serial: run1 and AB12-0042 give
    // run1_AB12.zip.
    EXPECT_TRUE(page.ResultLabel()->text().contains("run1_AB12.zip"));
    const QDir scene(Path("a.b/run1"));
    // Folders are listed too, so a staging folder left behind would show up as an extra entry.
    // Sorting puts "S.txt" first, as capitals come before small letters.
    QStringList entries = scene.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"S.txt", "run1_AB12.zip"})) << "the staging folder is gone";
    // The marker file holds the description typed on the page, byte for byte.
    QFile marker(scene.filePath("S.txt"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "bench scene");
}

// One path that climbs out of the scene fails the whole export: no archive is made, and the file
// is not written outside either.
TEST_F(SystemPages, AnUploadPathLeavingTheSceneRefusesTheExport) {
    ExportEmulatorData::SystemFacts facts;
    facts.job_saved_and_stopped = [] { return true; };
    facts.device_count = [] { return 1; };
    facts.serial = [] { return QString("AB12"); };
    ExportEmulatorData page(nullptr, commands_, prompts_, facts);
    save_answer_ = Path("scenes/run1.zip");
    page.ExportButton()->click();
    QSignalSpy finished(&page, &ExportEmulatorData::ExportFinished);
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    // Two steps up from scenes/run1 is the temporary folder itself, so a page that followed this
    // path would create outside.txt there, where the check below looks.
    emit hub.ExportBackendFile("../../outside.txt", "x");
    emit hub.ExportScanDataInfo("");
    emit hub.CompressExportedFile();
    // Counted without waiting: the refusal has to be reported before the emit returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(page.ResultLabel()->text().contains("refused"));
    EXPECT_FALSE(QFileInfo::exists(Path("outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("scenes/run1/run1_AB12.zip")));
}

// The sensor's data passing what the program reads, or a sensor that answers
// with an error, ends the page with what went wrong and what to do, instead
// of leaving it waiting for files that never come.
TEST_F(SystemPages, AnUploadThatBringsNoFilesEndsTheExportWithWhatToDo) {
    // Past what the program reads of this answer: written by hand, as the
    // writer would take long over so long a text.
    const std::string unreadable = R"({"all_data_file_info":"{}","scan_data_src_str":")" +
                                   std::string(command::ProjectDataUploadCmd::kMaxUploadAnswerBytes, 'A') +
                                   R"("})";
    // An error answer in the form a sensor gives it. The page must show the text of error_msg to
    // the user.
    Json::Value refused(Json::objectValue);
    refused["error"]["error_level"] = 2;
    refused["error"]["error_code"] = 5;
    refused["error"]["error_msg"] = "the data files cannot be collected; the data folder holds too much";
    // Each reply is paired with a piece of the message it must lead to: an answer that is too
    // long, an error from the sensor, and text that is not JSON.
    const struct {
        std::string reply;
        const char* shown;
    } cases[] = {{unreadable, "pass the 128 MiB the desktop program reads in one answer; clear the"},
                 {utility::JsonToStdString(refused), "the data folder holds too much"},
                 {"not json", "cannot be read"}};
    ExportEmulatorData::SystemFacts facts;
    facts.job_saved_and_stopped = [] { return true; };
    facts.device_count = [] { return 1; };
    facts.serial = [] { return QString("AB12"); };
    int run = 0;
    for (const auto& c : cases) {
        // Each round gets its own page, destroyed at the end of the round, so an earlier page
        // cannot react to hub signals meant for the next. The counter also gives each round its
        // own scene name, from run1 to run3.
        ExportEmulatorData page(nullptr, commands_, prompts_, facts);
        page.resize(420, 360);
        page.show();
        save_answer_ = Path("scenes/run" + QString::number(++run) + ".zip");
        page.ExportButton()->click();
        QSignalSpy finished(&page, &ExportEmulatorData::ExportFinished);
        command::ProjectDataUploadCmd upload;
        // The reply goes to a command made here, not to the one the page sent, so the page has to
        // learn of the failure without holding the command.
        testing::AnswerCommand(upload, c.reply);
        ASSERT_EQ(finished.count(), 1) << c.shown;
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        const QString text = page.ResultLabel()->text();
        EXPECT_TRUE(text.startsWith("The export stopped: ")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.shown)) << c.shown << ": " << text.toStdString();
        if (run == 1) {
            EXPECT_FALSE(testing::SaveScreenshot(&page, "export_emulator_page_over_budget").isEmpty());
        }
        // A late upload changes nothing on the page that has ended.
        emit UISignalsAndSlots::Instance().CompressExportedFile();
        // The count stays at one, so an export reports its end once even if the signal to compress
        // still arrives.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(page.ExportButton()->isEnabled()) << "the user may export again";
    }
}

// Data files past 40 MiB together (two of 20 MiB and one byte) are exported
// and packed like any others.
TEST_F(SystemPages, LargeDataFilesAreExportedIntoTheScene) {
    // 20 MiB and one byte is 20,971,521 bytes. Two such files make 41,943,042, just two bytes past
    // 40 MiB.
    const std::size_t size = (std::size_t{20} << 20) + 1;
    Json::Value large(Json::objectValue);
    large["Vek/one.bin"] = std::string(size, 'x');
    large["Vek/two.bin"] = std::string(size, 'y');
    Json::Value reply(Json::objectValue);
    // The files travel as JSON inside JSON: a map from path to content is written out as text, and
    // that text becomes one string field of the reply.
    reply["all_data_file_info"] = utility::JsonToStdString(large);
    reply["scan_data_src_str"] = "";
    ExportEmulatorData::SystemFacts facts;
    facts.job_saved_and_stopped = [] { return true; };
    facts.device_count = [] { return 1; };
    facts.serial = [] { return QString("AB12"); };
    ExportEmulatorData page(nullptr, commands_, prompts_, facts);
    save_answer_ = Path("scenes/large.zip");
    page.ExportButton()->click();
    QSignalSpy finished(&page, &ExportEmulatorData::ExportFinished);
    command::ProjectDataUploadCmd upload;
    // Unlike the earlier export test, no hub signal is emitted by hand. The reply passes through
    // the command's own reading, so this covers the way from answer to archive.
    testing::AnswerCommand(upload, utility::JsonToStdString(reply));
    // The limit is three times that of the small export, as there is far more to write and pack.
    ASSERT_TRUE(testing::WaitFor([&] { return finished.count() == 1; }, 180s));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    EXPECT_TRUE(page.ResultLabel()->text().contains("large_AB12.zip"))
        << page.ResultLabel()->text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("scenes/large/large_AB12.zip")));
}

}  // namespace
}  // namespace Quorvane::ui
