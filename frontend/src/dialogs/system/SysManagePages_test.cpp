// The system management dialog and its job, motion, networking, matrix and
// laser pages against a recording command sink that can be held busy: what
// each control sends (or holds back), what the pages draw from the project
// image and the models, and the faults the pages guard against.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/NetWorkObject.h"
#include "command/PlayJobCommands.h"
#include "command/SystemLayoutCommands.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonListItem.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/desktop/testing/ProgramLook.h"
#include "dialogs/system/IpManage.h"
#include "dialogs/system/JobManage.h"
#include "dialogs/system/LaserSetup.h"
#include "dialogs/system/MatrixEditor.h"
#include "dialogs/system/MotionManage.h"
#include "dialogs/system/SensorLayoutCtrl.h"
#include "dialogs/system/SensorLayoutGrid.h"
#include "dialogs/system/SysManageDlg.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/global/GlobalMotionCalibrationParameterModel.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectImageTesting.h"
#include "model/project/ProjectModulesTesting.h"
#include "panels/scanmodels/LaserParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSize>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using testing::MadeCommands;
using namespace std::chrono_literals;

// These are job GUIDs, not names: the pages identify a job by GUID, and the tests compare what is
// sent with these strings.
constexpr const char* kJobA = "JOB-A";
constexpr const char* kJobB = "JOB-B";
constexpr const char* kJobC = "JOB-C";

using PageJob = testing::ImageJob;

// Renders a recorded command through its own JSON conversion, so the tests check the keys and
// values of the request itself and not the command's members.
Json::Value Request(const std::shared_ptr<command::VekCommand>& made) {
    Json::Value value;
    made->ConvertToJsonValue(value);
    return value;
}

// Shared ground for the page tests: a private home folder, a command factory whose commands are
// recorded in made_, and running project modules. A derived fixture that owns a page drops it
// before calling this TearDown, since the modules the page reads from stop there.
class SysPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        old_home_ = qgetenv("HOME");
        // Paths below the user's home now resolve inside the temporary directory, so the job
        // folder that the Job page uses starts out absent in each test.
        qputenv("HOME", home_.path().toUtf8());
        InitFrontendResources();
        RegisterHubMetaTypes();
        // The lambda holds its own reference to the recorder instead of this, so it doesn't depend
        // on the fixture's lifetime if the factory keeps it.
        auto made = made_;
        command::CommandFactory::SetTestFamilies([made](command::CommandFactory& factory) {
            testing::RegisterScanModelCommands(factory, made);
            testing::RegisterRecorded<command::JobManageCmd>(factory, made, false);
            testing::RegisterRecorded<command::SaveCurrentJobCmd>(factory, made, false);
            testing::RegisterRecorded<command::ExportJobCmd>(factory, made, false);
            testing::RegisterRecorded<command::StartupRuningCmd>(factory, made, false);
            testing::RegisterRecorded<command::ModifyNetWorkAddress>(factory, made, false);
        });
        // Started only after the recording families are installed, so commands made from here on
        // come from them.
        testing::StartProjectModules();
    }
    void TearDown() override {
        // The cached dialog outlives the test body that showed it, so it has to go here, while the
        // modules its pages use are still running.
        DestroySysManageDlg();
        testing::StopProjectModules();
        qputenv("HOME", old_home_);
    }

    // The captured project image with these jobs (the first current) and sensors.
    void LoadProject(const std::vector<PageJob>& jobs, int sensors = 1) {
        // Only the job list and the device list are replaced; the rest of the captured image
        // stays, so the project converts from a complete document.
        Json::Value project;
        ASSERT_TRUE(testing::ReadCapturedProjectImage(project));
        project["jobs"]["job_list"] = testing::JobListRows(jobs);
        project["devices"]["device_list"] = testing::DeviceListRows(sensors, "S");
        ASSERT_TRUE(FrontendProject::Instance().ConvertFromJsonValue(project));
        ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr);
        // Read back from the converted project and not from the argument, so the tests compare
        // with what the pages see as current.
        current_job_ = FrontendProject::Instance().GetCurrentJob()->GetGuid();
        auto& manager = scan::ScanParameterManager::Instance();
        // The manager gets its current job from this fixed source, independent of the GUIDs in the
        // job list. Switching rows in a test therefore doesn't change which models are found.
        manager.SetCurrentJobGuidSource([] { return testing::kScanTestJobGuid; });
        for (const char* guid :
             {MotionManage::kJobMotionGuid, MatrixEditor::kMatrixEditGuid, LaserSetup::kLaserGuid,
              scanpanel::kPointCloudGenGuid, scanpanel::kScanModeGuid}) {
            // A fresh model replaces any earlier one under the same GUID. After a second
            // LoadProject a test must fetch its models again, because pointers taken before still
            // refer to the replaced ones.
            manager.job_models[guid] = scan::ScanParameterManager::CreateModelByGuid(guid);
            ASSERT_NE(manager.job_models[guid], nullptr) << guid;
        }
    }
    // The GUID of the contract's current job is the first row's.
    std::vector<PageJob> JobsWithGaps() const {
        // Neither the order nor the indices are regular: the rows arrive as 0, 5, 2 and leave
        // holes at 1, 3 and 4. A page that mixed up list position, row number and job index would
        // fail on them.
        return {{kJobA, "Alpha", 0}, {kJobC, "Gamma", 5}, {kJobB, "Beta", 2}};
    }
    template <class T>
    static std::shared_ptr<T> Model(const char* guid) {
        // The same lookup the pages' models go through. It returns null once DropModel has run, so
        // a test that drops a model must not fetch it again and use it.
        return scanpanel::ModelOf<T>(guid);
    }
    // The model gone from the job and from every sensor.
    static void DropModel(const char* guid) {
        auto& manager = scan::ScanParameterManager::Instance();
        manager.job_models.erase(guid);
        // This empties the sensors completely, so all models held there go, not just the one
        // named.
        manager.sensors.clear();
        ASSERT_EQ(Model<scan::ScanParameterModel>(guid), nullptr);
    }
    static std::shared_ptr<GlobalMotionCalibrationParameterModel> Global() {
        // The global model is not among those LoadProject recreates, so tests that depend on its
        // fields set them explicitly first.
        return syspage::GlobalModelOf<GlobalMotionCalibrationParameterModel>(MotionManage::kGlobalMotionGuid);
    }
    // A command on the exclusive channel that nobody answers.
    void HoldChannel() {
        // Sent directly and never answered, so the exclusive channel stays taken until
        // FreeChannel. The idle check proves that the channel really is busy before a test relies
        // on it.
        auto busy = std::make_shared<command::JobManageCmd>();
        ASSERT_TRUE(syspage::Send(busy));
        ASSERT_FALSE(scanpanel::ChannelIdle());
        // Taken after the holding command has gone out, so SentSinceHold counts later commands
        // only.
        held_ = made_->Size();
    }
    // Shutting the manager down drops the command in flight. No answer ever arrives in these
    // tests, so this is needed before each further send that should succeed. The record in made_
    // is kept, so counts run on across calls.
    static void FreeChannel() { command::CommandManager::Instance().OnShutDown(); }
    std::size_t SentSinceHold() const { return made_->Size() - held_; }
    template <class T>
    std::shared_ptr<T> Last() const {
        // Null when nothing was recorded and also when the newest command is of another type, so
        // one null check proves both that something was sent and what kind it was.
        const auto all = made_->All();
        return all.empty() ? nullptr : std::dynamic_pointer_cast<T>(all.back());
    }
    Json::Value LastRequest() const {
        const auto all = made_->All();
        // With nothing recorded this is a null JSON value, which reads as 0, false or an empty
        // string. A check for such a value means something only after the number of commands has
        // been checked.
        return all.empty() ? Json::Value() : Request(all.back());
    }

    QTemporaryDir home_;
    QByteArray old_home_;
    std::string current_job_;
    std::shared_ptr<MadeCommands> made_ = std::make_shared<MadeCommands>();
    // The size of the record when HoldChannel last ran; 0 until then.
    std::size_t held_ = 0;
};

// A fixture of one page, made and shown on first use and dropped before the
// shared tear-down.
template <class P>
class OnePage : public SysPages {
protected:
    // Made on first use, so a test can fill the models before the page reads them. Later calls
    // return the same page, and changes to a model show only after a refresh.
    P& Page() {
        if (!page_) {
            page_ = std::make_unique<P>();
            // A default QSize is invalid, so a page keeps its own size unless the derived fixture
            // sets one.
            if (size_.isValid()) {
                page_->resize(size_);
            }
            page_->show();
        }
        return *page_;
    }
    void TearDown() override {
        // The page goes first because the base tear-down stops the modules it works with.
        page_.reset();
        SysPages::TearDown();
    }

    // Read only when the page is made, so it has to be set before the first call of Page().
    QSize size_;
    std::unique_ptr<P> page_;
};

// ---- Job page ----

class SysJobPage : public SysPages {
protected:
    JobManage& Page(JobManage::FileDialogs dialogs = {}) {
        if (!page_) {
            if (!dialogs.open) {
                // The answer is read when the dialog is opened, not when the page is made, so a
                // test may change open_answer_ between clicks. Capturing this is fine as TearDown
                // drops the page while the fixture still exists.
                dialogs.open = [this](QWidget*, const QString&, const QString& folder, const QString&) {
                    opened_in_ = folder;
                    return open_answer_;
                };
            }
            if (!dialogs.save) {
                dialogs.save = [this](QWidget*, const QString&, const QString& proposed, const QString&) {
                    proposed_ = proposed;
                    return save_answer_;
                };
            }
            page_ = std::make_unique<JobManage>(nullptr, dialogs);
            page_->resize(500, 400);
            page_->show();
        }
        return *page_;
    }
    void TearDown() override {
        page_.reset();
        SysPages::TearDown();
    }
    // The file is closed, and so flushed, when it goes out of scope on return. The page then reads
    // the full content.
    QString WriteJobFile(const QString& name, const QByteArray& content) {
        const QString path = home_.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    std::unique_ptr<JobManage> page_;
    // The two answers are set by the test before the action that opens a dialog; opened_in_ and
    // proposed_ hold what the page passed in.
    QString open_answer_;
    QString save_answer_;
    QString opened_in_;
    QString proposed_;
};

TEST_F(SysJobPage, RowsCarryTheirJobsGuidSoGapsInTheIndicesNameTheRightJob) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    QListWidget* list = page.JobList();
    ASSERT_EQ(list->count(), 3);
    // Ordered by index 0, 2, 5; the current job's row is current and marked.
    const char* expected[] = {kJobA, kJobB, kJobC};
    // Checks each row's GUID against the sorted order, and that only the current job's row has a
    // suffix.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(page.GuidOfRow(row).toStdString(), expected[row]) << row;
        const bool current = page.GuidOfRow(row).toStdString() == current_job_;
        EXPECT_EQ(page.RowWidget(row)->GetSuffix().isEmpty(), !current) << row;
        if (current) {
            EXPECT_EQ(list->currentRow(), row);
        }
    }
    // The third row reports 5, the job's own index, where the row number would be 2.
    EXPECT_EQ(page.RowWidget(2)->GetIndex(), 5u);
    EXPECT_EQ(made_->Size(), 0u) << "a refresh sends nothing";

    // Row 2 holds index 5: the row number is no job index.
    const int other = page.GuidOfRow(2).toStdString() == current_job_ ? 1 : 2;
    // Selecting a row is what asks for the switch, and the request names the job by GUID, so
    // neither 2 nor 5 may appear in its place.
    list->setCurrentRow(other);
    ASSERT_EQ(made_->Size(), 1u);
    EXPECT_EQ(LastRequest()["job_type"].asUInt(), command::JobManageCmd::kSwitch);
    EXPECT_EQ(LastRequest()["job_info"].asString(), page.GuidOfRow(other).toStdString());
    // The switch is still unanswered and would hold back the delete.
    FreeChannel();
    // Delete works on the selected row, which is still the one chosen above although the switch
    // was never confirmed.
    page.DeleteButton()->click();
    ASSERT_EQ(made_->Size(), 2u);
    EXPECT_EQ(LastRequest()["job_type"].asUInt(), command::JobManageCmd::kDelete);
    EXPECT_EQ(LastRequest()["job_info"].asString(), page.GuidOfRow(other).toStdString());
}

TEST_F(SysJobPage, NamesAreCheckedBeforeAnythingIsSent) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    // A 21st character is cut with a message.
    page.NameEdit()->setFocus();
    // Typed key by key, as the limit acts on edits: the first 20 characters stay and the 21st
    // brings the message.
    QTest::keyClicks(page.NameEdit(), QString(21, 'x'));
    EXPECT_EQ(page.NameEdit()->text().size(), 20);
    EXPECT_EQ(page.MessageLabel()->text(), "The word limit has been reached.");

    // What is typed, the message expected afterwards, and whether one command goes out.
    struct Case {
        const char* typed;
        const char* message;
        bool sent;
    };
    // Names are trimmed before they are checked, so "  Beta " clashes with Beta. Three blanks trim
    // to nothing and are dropped without a message, while a new name is sent.
    const Case cases[] = {
        {"  Beta ", "Job already exists.", false},
        {"   ", "", false},
        {"Fresh", "", true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an expected empty message can't be confused with one left from
        // the case before.
        page.MessageLabel()->clear();
        // Without this a case could send nothing merely because the channel was busy.
        FreeChannel();
        const std::size_t before = made_->Size();
        page.NameEdit()->setText(c.typed);
        page.NewButton()->click();
        EXPECT_EQ(page.MessageLabel()->text().toStdString(), c.message) << c.typed;
        EXPECT_EQ(made_->Size() - before, c.sent ? 1u : 0u) << c.typed;
        if (c.sent) {
            EXPECT_EQ(LastRequest()["job_type"].asUInt(), command::JobManageCmd::kCreate);
            EXPECT_EQ(LastRequest()["job_info"].asString(), "Fresh");
        }
    }
}

TEST_F(SysJobPage, RenameAndReindexRestoreTheRowOnAClash) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    // Sorted by index, Beta with index 2 is in row 1. The same row widget is used throughout, so
    // it has to survive the refused edits.
    RibbonListItem* beta = page.RowWidget(1);
    ASSERT_EQ(beta->GetName(), "Beta");

    // The signal carries the new name and then the old one. An empty name is refused silently, and
    // the row keeps its old name.
    emit beta->signalNameChanged(beta, "", "Beta");
    EXPECT_EQ(beta->GetName(), "Beta");
    EXPECT_TRUE(page.MessageLabel()->text().isEmpty());
    // Gamma belongs to another job, so this is refused too, but with a message and still without a
    // command.
    emit beta->signalNameChanged(beta, "Gamma", "Beta");
    EXPECT_EQ(beta->GetName(), "Beta");
    EXPECT_EQ(page.MessageLabel()->text(), "Job already exists.");
    EXPECT_EQ(made_->Size(), 0u);
    emit beta->signalNameChanged(beta, "Delta", "Beta");
    ASSERT_EQ(made_->Size(), 1u);
    EXPECT_EQ(LastRequest()["job_type"].asUInt(), command::JobManageCmd::kRename);
    EXPECT_EQ(LastRequest()["job_info"].asString(), "Delta");

    FreeChannel();
    // The new index comes first, then the old one. Index 5 is taken by Gamma, so the row goes back
    // to 2 and the count stays at the one rename.
    emit beta->signalIndexChanged(beta, 5, 2);
    EXPECT_EQ(beta->GetIndex(), 2u);
    EXPECT_EQ(page.MessageLabel()->text(), "Job index is already exists");
    EXPECT_EQ(made_->Size(), 1u);
    // Index 3 lies in a gap of the list, so the move is sent.
    emit beta->signalIndexChanged(beta, 3, 2);
    ASSERT_EQ(made_->Size(), 2u);
    EXPECT_EQ(LastRequest()["job_type"].asUInt(), command::JobManageCmd::kMove);
    EXPECT_EQ(LastRequest()["job_index"].asInt(), 3);
}

TEST_F(SysJobPage, SavedStatesOfOneSecondShareTheirTextAndTheLaterStamp) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    // No saved states and no current one: the selector is empty, and Reset has nothing to name.
    page.SlotUpdateProjectListAndCurrentProject({}, 0);
    page.ResetButton()->click();
    EXPECT_EQ(made_->Size(), 0u) << "an empty selector resets nothing";

    // A whole number of seconds in milliseconds, so adding 100 or 900 stays within the same second
    // and adding 5000 falls five seconds later.
    const std::uint64_t second = 1700000000000ull;
    page.SlotUpdateProjectListAndCurrentProject({second + 100, second + 900, second + 5000}, second + 900);
    auto* records = page.RecordBox();
    ASSERT_EQ(records->count(), 3);
    // The text stops at seconds, so the entries for +100 and +900 read the same and can't be told
    // apart by text.
    EXPECT_EQ(records->itemText(0), records->itemText(1));
    EXPECT_EQ(records->itemText(0),
              QDateTime::fromMSecsSinceEpoch(second + 100, Qt::LocalTime).toString("yyyy-MM-dd HH:mm:ss"));
    // The current state's text is made current: the first entry showing it.
    EXPECT_EQ(records->currentIndex(), 0);
    // Both entries of that second reset to the later state, the one the text maps to.
    for (int i : {0, 1, 2}) {
        // Each reset leaves an unanswered command behind, so the channel is freed before the next
        // one.
        FreeChannel();
        records->setCurrentIndex(i);
        page.ResetButton()->click();
        const auto reset = Last<command::SaveCurrentJobCmd>();
        ASSERT_NE(reset, nullptr);
        // Saving and resetting share one command; this flag tells them apart, false for a reset
        // and true for the save below.
        EXPECT_FALSE(LastRequest()["is_save_job_"].asBool());
        // Entries 0 and 1 both give +900, since the later stamp replaces the earlier under the
        // shared text; entry 2 gives +5000.
        EXPECT_EQ(LastRequest()["timestamp"].asUInt64(), i == 2 ? second + 5000 : second + 900);
    }
    FreeChannel();
    // Taken before the click, so the stamp the page puts on the save can't be smaller.
    const auto before = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    page.SaveButton()->click();
    ASSERT_NE(Last<command::SaveCurrentJobCmd>(), nullptr);
    EXPECT_TRUE(LastRequest()["is_save_job_"].asBool());
    EXPECT_GE(LastRequest()["timestamp"].asUInt64(), before);
}

TEST_F(SysJobPage, ImportSendsTheWholeFileUnderItsNameAndRefusesWhatItMust) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    struct Case {
        QString name;
        QByteArray content;
        const char* message;
    };
    // One byte over the limit, the smallest file that has to be refused for its size.
    const QByteArray big(JobManage::kMaxImportBytes + 1, ' ');
    // A file called just Beta clashes with the job Beta, while Beta.json is a different name and
    // passes. The extension counts toward the length: 16 letters and ".json" make 21 characters,
    // one more than the name field takes.
    const Case cases[] = {
        {"Beta", "{}", "Job already exists."},
        {"abcdefghijklmnop.json", "{}", "Job name word limit exceeded."},
        {"huge.json", big, "The job file is larger than 16 MiB."},
        {"Beta.json", R"({"job": 1})", ""},
    };
    for (const Case& c : cases) {
        page.MessageLabel()->clear();
        FreeChannel();
        const std::size_t before = made_->Size();
        open_answer_ = WriteJobFile(c.name, c.content);
        page.DownloadButton()->click();
        EXPECT_EQ(opened_in_, home_.path() + "/Dravel/job");
        EXPECT_EQ(page.MessageLabel()->text().toStdString(), c.message) << c.name.toStdString();
        // The table has no separate column for this: a case without a message is one that is sent.
        const bool sent = std::string(c.message).empty();
        ASSERT_EQ(made_->Size() - before, sent ? 1u : 0u) << c.name.toStdString();
        if (sent) {
            EXPECT_EQ(LastRequest()["job_type"].asUInt(), command::JobManageCmd::kImport);
            // The content goes out unchanged as text, and the file name, extension included,
            // travels in a field of its own.
            EXPECT_EQ(LastRequest()["job_info"].asString(), R"({"job": 1})");
            EXPECT_EQ(LastRequest()["import_name"].asString(), "Beta.json");
        }
    }
    // The test never creates this folder, so its presence shows that the page's side did.
    EXPECT_TRUE(QDir(home_.path() + "/Dravel/job").exists());
}

TEST_F(SysJobPage, ExportWritesTheJobTextAndSaysWhenItCannot) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    // The click only asks for the job's text. The save dialog and the file come later, when the
    // ExportJob signal brings that text.
    page.UploadButton()->click();
    ASSERT_NE(Last<command::ExportJobCmd>(), nullptr);

    // Set before the signal, since the slot opens the dialog and writes the file while the emit is
    // still running.
    save_answer_ = home_.path() + "/out.json";
    // The letters outside ASCII show that the text is written as UTF-8 and survives the round
    // trip.
    emit UISignalsAndSlots::Instance().ExportJob(QString::fromUtf8("{\"name\": \"Grüße\"}"));
    const int current = page.JobList()->currentRow();
    // The proposed file is the current job's name inside the job folder; the path written to is
    // the one the dialog returned.
    EXPECT_EQ(proposed_, home_.path() + "/Dravel/job/" + page.RowWidget(current)->GetName());
    QFile written(save_answer_);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QString::fromUtf8("{\"name\": \"Grüße\"}"));
    EXPECT_TRUE(page.MessageLabel()->text().isEmpty());

    // The parent folders don't exist, so the file can't be opened for writing and the page has to
    // say so.
    save_answer_ = home_.path() + "/missing/folder/out.json";
    emit UISignalsAndSlots::Instance().ExportJob("{}");
    EXPECT_EQ(page.MessageLabel()->text(), "The job file could not be written.");
}

TEST_F(SysJobPage, ABusyChannelDropsEveryActionAndAutoRunFollowsTheSensor) {
    LoadProject(JobsWithGaps());
    JobManage& page = Page();
    HoldChannel();
    // A valid, unused name, so that only the busy channel can be the reason that nothing is sent.
    page.NameEdit()->setText("Fresh");
    page.NewButton()->click();
    // Picks a row other than the selected one; setting the same row again would raise no change
    // and test nothing.
    page.JobList()->setCurrentRow(page.JobList()->currentRow() == 0 ? 1 : 0);
    page.DeleteButton()->click();
    page.SaveButton()->click();
    page.UploadButton()->click();
    page.AutoRunBox()->click();
    EXPECT_EQ(SentSinceHold(), 0u);

    FreeChannel();
    // Read after the busy attempts, so the check doesn't depend on where the refused click left
    // the box.
    const bool state = page.AutoRunBox()->isChecked();
    page.AutoRunBox()->click();
    ASSERT_NE(Last<command::StartupRuningCmd>(), nullptr);
    EXPECT_EQ(LastRequest()["runing_start_up"].asBool(), !state);
    const std::size_t sent = made_->Size();
    // The click left the box at the opposite of state, so this report really changes it. It must
    // not send: a report that triggered a command would answer the sensor with its own value.
    emit UISignalsAndSlots::Instance().UpdataStartupRuningState(state);
    EXPECT_EQ(page.AutoRunBox()->isChecked(), state);
    EXPECT_EQ(made_->Size(), sent);
}

// ---- Motion page ----

class SysMotionPage : public OnePage<MotionManage> {
protected:
    // Setting the value alone doesn't finish an edit. The page sends on editingFinished, so it is
    // raised by hand as if the user had left the box.
    static void Type(QDoubleSpinBox* box, double value) {
        box->setValue(value);
        emit box->editingFinished();
    }
};

TEST_F(SysMotionPage, EditsBeyondTheirToleranceSendTheModelInForce) {
    LoadProject(JobsWithGaps());
    auto global = Global();
    ASSERT_NE(global, nullptr);
    // With this flag set the global model is in force: the reference box shows entry 0 and edits
    // go to this model.
    global->global_setting = true;
    // Stored values off the boxes' grids: finishing an edit of what the box
    // shows differs from them by less than the tolerance.
    global->resolution = 0.005000004;
    global->travel_speed = 20.0004;
    MotionManage& page = Page();
    EXPECT_EQ(page.ReferenceBox()->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(page.ResolutionBox()->value(), 0.005);
    EXPECT_DOUBLE_EQ(page.SpeedBox()->value(), 20.0);
    EXPECT_EQ(made_->Size(), 0u);

    // Which box is edited, the value entered, and whether a command is due.
    struct Case {
        bool resolution;
        double value;
        bool sent;
    };
    // An entry of 0.005 or 20.0 only repeats what is shown and is dropped. 0.00500002 differs from
    // the stored 0.005000004 by 0.000000016 and is already sent, so the resolution's tolerance
    // lies between those two distances.
    const Case cases[] = {
        {true, 0.005, false},
        {true, 0.00500002, true},
        {false, 20.0, false},
        {false, 20.5, true},
    };
    for (const Case& c : cases) {
        FreeChannel();
        const std::size_t before = made_->Size();
        Type(c.resolution ? page.ResolutionBox() : page.SpeedBox(), c.value);
        ASSERT_EQ(made_->Size() - before, c.sent ? 1u : 0u) << c.value;
        if (c.sent) {
            const Json::Value info = LastRequest()["cmd_info"];
            // The request says what was edited: 0 for the resolution, 1 for the speed.
            EXPECT_EQ(info["modify_type"].asInt(), c.resolution ? 0 : 1);
            EXPECT_TRUE(info["global_setting"].asBool());
            EXPECT_NEAR(c.resolution ? global->resolution : global->travel_speed, c.value, 1e-9);
        }
    }

    // "Dynamic" goes through the global model; then edits send the job's.
    FreeChannel();
    // The switch is itself a command, with type 3 and global_setting false.
    page.ReferenceBox()->setCurrentIndex(1);
    ASSERT_FALSE(made_->All().empty());
    EXPECT_EQ(LastRequest()["cmd_info"]["modify_type"].asInt(), 3);
    EXPECT_FALSE(LastRequest()["cmd_info"]["global_setting"].asBool());
    FreeChannel();
    // No sensor answers here, so the test sets the flag itself to put the job's model in force.
    global->global_setting = false;
    auto job = Model<scan::MotionCalibrationModel>(MotionManage::kJobMotionGuid);
    job->resolution = 0.01;
    // The page shows a model changed from outside only after a refresh; the box then takes 0.01
    // from the job's model.
    page.UpdateMotionManageUI();
    EXPECT_DOUBLE_EQ(page.ResolutionBox()->value(), 0.01);
    Type(page.ResolutionBox(), 0.02);
    EXPECT_DOUBLE_EQ(job->resolution, 0.02);
    EXPECT_FALSE(job->global_setting);
    EXPECT_EQ(job->modify_type, 0);
    // The last value sent while the global model was in force is still there, so the edit to 0.02
    // went to the job's model alone.
    EXPECT_NEAR(global->resolution, 0.00500002, 1e-12) << "the global model stays";
}

TEST_F(SysMotionPage, ABusyChannelPutsTheControlsBackToTheModel) {
    LoadProject(JobsWithGaps());
    auto global = Global();
    global->global_setting = true;
    global->resolution = 0.005;
    global->travel_speed = 20.0;
    MotionManage& page = Page();
    // The channel is taken after the page is built, so all three controls start from the model's
    // values.
    HoldChannel();
    Type(page.ResolutionBox(), 0.5);
    Type(page.SpeedBox(), 50.0);
    page.ReferenceBox()->setCurrentIndex(1);
    EXPECT_EQ(SentSinceHold(), 0u);
    // The refused entries 0.5 and 50 must not stay visible, or the page would show values that
    // neither the model nor the sensor has.
    EXPECT_DOUBLE_EQ(page.ResolutionBox()->value(), 0.005);
    EXPECT_DOUBLE_EQ(page.SpeedBox()->value(), 20.0);
    EXPECT_EQ(page.ReferenceBox()->currentIndex(), 0);
    EXPECT_TRUE(global->global_setting);
}

TEST_F(SysMotionPage, PulseCounterSendsTheTargetsValuesAndNothingWithoutATarget) {
    LoadProject(JobsWithGaps());
    auto global = Global();
    global->global_setting = true;
    global->resolution = 0.005;
    global->travel_speed = 20.0;
    MotionManage& page = Page();
    // Reset and query are both type 4 and differ in their two flags, of which exactly one is set.
    // The resolution and speed in force go along unchanged.
    page.ResetButton()->click();
    ASSERT_EQ(made_->Size(), 1u);
    Json::Value info = LastRequest()["cmd_info"];
    EXPECT_EQ(info["modify_type"].asInt(), 4);
    EXPECT_TRUE(info["reset_pulse_count"].asBool());
    EXPECT_FALSE(info["cal_pulse_count"].asBool());
    EXPECT_DOUBLE_EQ(info["resolution"].asDouble(), 0.005);
    EXPECT_DOUBLE_EQ(info["speed"].asDouble(), 20.0);
    FreeChannel();
    page.QueryButton()->click();
    ASSERT_EQ(made_->Size(), 2u);
    info = LastRequest()["cmd_info"];
    EXPECT_TRUE(info["cal_pulse_count"].asBool());
    EXPECT_FALSE(info["reset_pulse_count"].asBool());
    EXPECT_TRUE(page.PulseCountField()->text().isEmpty()) << "only the sensor's answer shows a count";
    // Larger than 32 bits can hold (4294967295), so a count narrowed on its way to the field would
    // show up here.
    emit UISignalsAndSlots::Instance().MotionPulseCount(123456789012ull);
    EXPECT_EQ(page.PulseCountField()->text(), "123456789012");

    // "Dynamic" without a job model: resolution 0 and speed 0 never leave.
    FreeChannel();
    // The flag now points to the job's model, and the next line removes that model, so no target
    // is left.
    global->global_setting = false;
    DropModel(MotionManage::kJobMotionGuid);
    page.QueryButton()->click();
    page.ResetButton()->click();
    Type(page.ResolutionBox(), 0.7);
    // Still the two commands from before: query, reset and a resolution edit are each dropped when
    // no model can supply the values.
    EXPECT_EQ(made_->Size(), 2u);
}

TEST_F(SysMotionPage, UnitAndHiddenFrequencyRow) {
    LoadProject(JobsWithGaps());
    // Set before the page is first made, because the unit is worked out from these two models.
    // With 3 and 2 it is degrees per tick.
    Model<scan::PointCloudGenParameterModel>(scanpanel::kPointCloudGenGuid)->generation_type = 3;
    Model<scan::ScanModelParameterModel>(scanpanel::kScanModeGuid)->scan_mode = 2;
    MotionManage& page = Page();
    EXPECT_EQ(page.UnitText(), "°/tick");
    // The report alone changes the unit to millimetres; the models keep their values.
    emit UISignalsAndSlots::Instance().UpdatePointGenType(false);
    EXPECT_EQ(page.UnitText(), "mm/tick");
    EXPECT_FALSE(page.FrequencyRow()->isVisible());
    // The row is hidden until asked for. In the dialog, Caps Lock brings it up.
    page.ShowEncoderFrequency();
    EXPECT_TRUE(page.FrequencyRow()->isVisible());
    FreeChannel();
    page.FrequencyQueryButton()->click();
    ASSERT_EQ(made_->Size(), 1u);
    // The frequency query has its own type, 2, apart from the resolution, speed, reference and
    // counter requests.
    EXPECT_EQ(LastRequest()["cmd_info"]["modify_type"].asInt(), 2);
}

// ---- Networking page ----

class SysNetworkPage : public SysPages {
protected:
    // Each test makes the page itself and loads no project; the address checks work on the text of
    // the fields.
    std::unique_ptr<IpManage> page_;
};

TEST_F(SysNetworkPage, LiveCheckOfTheAddressCases) {
    page_ = std::make_unique<IpManage>();
    struct Case {
        const char* ip;
        const char* mask;
        const char* gateway;
        const char* message;
    };
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", ""},
        {"192.168.1.1", "255.255.255.0", "192.168.1.1", ""},
        {"192.168.1.0", "255.255.255.0", "192.168.1.1", "*Invalid network address."},
        {"192.168.1.255", "255.255.255.0", "192.168.1.1", "*Invalid network address."},
        {"192.168.1.10", "255.254.254.0", "192.168.1.1", "*Illegal Mask address."},
        {"192.168.1.10", "255.255.255.255", "192.168.1.1", "*Illegal Mask address."},
        {"192.168.1.10", "0.255.255.255", "192.168.1.1", "*Illegal Mask address."},
        {"192.168.0.10", "255.255.254.0", "192.168.1.1", ""},
        {"192.168.1.10.4", "255.255.255.0", "192.168.1.1", "*Illegal IP address."},
        {"192.168.1.256", "255.255.255.0", "192.168.1.300", "*Illegal IP address.*Illegal Gateway address."},
        {"10.0.0.5", "255.255.255.0", "192.168.1.x", "*Illegal Gateway address."},
    };
    for (const Case& c : cases) {
        // The check runs on edits, so combinations of old and new texts pass through it as well.
        // Only the result after the third field is compared.
        page_->IpField()->setText(c.ip);
        page_->MaskField()->setText(c.mask);
        page_->GatewayField()->setText(c.gateway);
        EXPECT_EQ(page_->MessageLabel()->text().toStdString(), c.message) << c.ip << " " << c.mask;
        // After an edit, Save follows the message: enabled exactly when there is none.
        EXPECT_EQ(page_->SaveButton()->isEnabled(), std::string(c.message).empty()) << c.ip << " " << c.mask;
    }
}

TEST_F(SysNetworkPage, ASensorsSettingLeavesSaveEnabledAndSaveChecksOnlyTheAddressForm) {
    page_ = std::make_unique<IpManage>();
    // A bad setting from the sensor shows its message, Save stays enabled.
    emit UISignalsAndSlots::Instance().UpdateNetWorkSetting(
        NetWork::NetWorkObject("192.168.1.1", "255.0.255.0", "192.168.1.10"));
    // The third argument of the setting is the sensor's own address; the gateway comes first and
    // the mask second.
    EXPECT_EQ(page_->IpField()->text(), "192.168.1.10");
    EXPECT_EQ(page_->MessageLabel()->text(), "*Illegal Mask address.");
    EXPECT_TRUE(page_->SaveButton()->isEnabled());
    // An edit runs the check again: Save is disabled while it fails.
    page_->MaskField()->setText("255.255.255.0");
    page_->GatewayField()->setText("10.1.1.1");
    EXPECT_EQ(page_->MessageLabel()->text(), "*Invalid network address.");
    EXPECT_FALSE(page_->SaveButton()->isEnabled());
    // Save itself checks only the address form.
    page_->GatewayField()->setText("192.168.1.x");
    // Called directly, because clicking a disabled button does nothing. A malformed gateway is
    // reported here with the general address message, unlike in the live check, and nothing is
    // sent.
    page_->SaveAddresses();
    EXPECT_EQ(page_->MessageLabel()->text(), "*Illegal IP address.");
    EXPECT_EQ(made_->Size(), 0u);

    // Repairing the gateway runs the live check again, which enables Save for the clicks below.
    page_->GatewayField()->setText("192.168.1.1");
    ASSERT_TRUE(page_->SaveButton()->isEnabled());
    HoldChannel();
    page_->SaveButton()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
    FreeChannel();
    page_->SaveButton()->click();
    ASSERT_NE(Last<command::ModifyNetWorkAddress>(), nullptr);
    const Json::Value request = LastRequest();
    EXPECT_EQ(request["ip_address"].asString(), "192.168.1.10");
    EXPECT_EQ(request["sub_net_mask"].asString(), "255.255.255.0");
    EXPECT_EQ(request["gate_way"].asString(), "192.168.1.1");
    EXPECT_EQ(request["net_work_setting"].asString(), "");
}

// ---- Matrix editor ----

class SysMatrixPage : public OnePage<MatrixEditor> {
protected:
    // Set in the constructor, so it is in place before the first Page() call.
    SysMatrixPage() { size_ = QSize(600, 400); }
    static std::shared_ptr<scan::MatrixEditParameterModel> Matrix() {
        return Model<scan::MatrixEditParameterModel>(MatrixEditor::kMatrixEditGuid);
    }
    // Looks at the entry in the combo box's item model, as the box itself doesn't report whether a
    // single entry is enabled. A text that isn't listed also gives false.
    static bool ItemEnabled(SensorLayoutCtrl* cell, const QString& text) {
        auto* model = qobject_cast<QStandardItemModel*>(cell->DeviceBox()->model());
        const int found = cell->DeviceBox()->findText(text);
        return found >= 0 && model->item(found)->isEnabled();
    }
};

TEST_F(SysMatrixPage, OneToEightColumnsWithTheirButtons) {
    LoadProject(JobsWithGaps(), 3);
    struct Case {
        int columns;
        bool minus;
        bool plus;
    };
    // The two ends of the range and one value between them: at 1 nothing more can be removed, at 8
    // nothing more can be added.
    for (const Case& c : {Case{1, false, true}, Case{3, true, true}, Case{8, true, false}}) {
        // The page is made in the first round only, so later counts reach it through the explicit
        // refresh.
        Matrix()->column_count = c.columns;
        MatrixEditor& page = Page();
        page.UpdateMatrixEditorUI();
        // Entry 1 of the stack is the grid for several sensors; entry 0 is the page for a single
        // one.
        EXPECT_EQ(page.Pages()->currentIndex(), 1);
        ASSERT_EQ(page.ColumnCount(), c.columns);
        EXPECT_EQ(page.CountLabel()->text(), QString::number(c.columns));
        EXPECT_EQ(page.RemoveButton()->isEnabled(), c.minus) << c.columns;
        EXPECT_EQ(page.AddButton()->isEnabled(), c.plus) << c.columns;
        EXPECT_EQ(page.ColumnAt(c.columns - 1)->Column(), c.columns - 1);
    }
    // Starts from the 8 columns of the last case, so one removal gives 7 and one addition fills
    // the limit again.
    MatrixEditor& page = Page();
    page.RemoveButton()->click();
    EXPECT_EQ(page.ColumnCount(), 7);
    page.AddButton()->click();
    EXPECT_EQ(page.ColumnCount(), 8);
    EXPECT_EQ(page.ColumnAt(7)->Top()->DeviceBox()->currentIndex(), 0) << "a new column starts empty";
}

TEST_F(SysMatrixPage, AChosenSensorIsGreyedElsewhereAndApplySendsOnlyAChange) {
    LoadProject(JobsWithGaps(), 3);
    auto matrix = Matrix();
    matrix->column_count = 2;
    // An empty table makes all cells start without a sensor, whatever the captured project holds.
    matrix->matrix_table.clear();
    MatrixEditor& page = Page();
    page.UpdateMatrixEditorUI();
    EXPECT_FALSE(page.ApplyButton()->isEnabled()) << "every cell empty";
    SensorLayoutCtrl* top0 = page.ColumnAt(0)->Top();
    SensorLayoutCtrl* top1 = page.ColumnAt(1)->Top();
    SensorLayoutCtrl* bottom1 = page.ColumnAt(1)->Bottom();
    top0->DeviceBox()->setCurrentText("*S0");
    EXPECT_TRUE(page.ApplyButton()->isEnabled());
    // A sensor can be placed once only, so its entry is disabled in the other cells. In its own
    // cell it stays enabled, or the choice made there would look unavailable.
    EXPECT_FALSE(ItemEnabled(top1, "*S0"));
    EXPECT_FALSE(ItemEnabled(bottom1, "*S0"));
    EXPECT_TRUE(ItemEnabled(top0, "*S0"));
    // Entry 0 is the empty choice. Taking the sensor out frees it for the other cells and leaves
    // nothing to apply.
    top0->DeviceBox()->setCurrentIndex(0);
    EXPECT_TRUE(ItemEnabled(top1, "*S0"));
    EXPECT_FALSE(page.ApplyButton()->isEnabled());

    top0->DeviceBox()->setCurrentText("*S0");
    bottom1->DeviceBox()->setCurrentText("S2");
    bottom1->ReversedBox()->setChecked(true);
    bottom1->BankBox()->setValue(3);
    // Lets pending layout and paint events run, so the screenshot shows the new choices.
    QCoreApplication::processEvents();
    EXPECT_FALSE(testing::SaveScreenshot(&page, "matrix_two_columns").isEmpty());
    page.SlotApplyMatrix();
    ASSERT_EQ(made_->Size(), 1u);
    ASSERT_NE(Last<command::MatrixEditCmd>(), nullptr);
    // The size comes first because indexing a map adds a missing key. With three entries
    // confirmed, the lookups below read what Apply wrote.
    ASSERT_EQ(matrix->matrix_table.size(), 3u);
    EXPECT_TRUE(matrix->matrix_table["S0"].placed);
    // The bottom cell of the second column is row 1, column 1, both counted from 0.
    EXPECT_EQ(matrix->matrix_table["S2"].row, 1);
    EXPECT_EQ(matrix->matrix_table["S2"].column, 1);
    EXPECT_TRUE(matrix->matrix_table["S2"].reversed);
    EXPECT_EQ(matrix->matrix_table["S2"].bank, 3);
    EXPECT_FALSE(matrix->matrix_table["S1"].placed) << "sensors not placed go along disabled";

    // The same layout again sends nothing.
    FreeChannel();
    // Apply compares with the model, which the first call already updated, so there is no
    // difference left to send.
    page.SlotApplyMatrix();
    EXPECT_EQ(made_->Size(), 1u);
}

TEST_F(SysMatrixPage, ApplyChangesTheModelOnlyWhenTheCommandGoesOut) {
    LoadProject(JobsWithGaps(), 3);
    auto matrix = Matrix();
    matrix->column_count = 2;
    matrix->row_count = 2;
    matrix->matrix_table.clear();
    MatrixEditor& page = Page();
    page.UpdateMatrixEditorUI();
    page.ColumnAt(0)->Top()->DeviceBox()->setCurrentText("*S0");
    HoldChannel();
    page.SlotApplyMatrix();
    EXPECT_EQ(SentSinceHold(), 0u);
    // A held-back Apply must leave the table alone. Otherwise the next one would find no
    // difference and the layout would never be sent.
    EXPECT_TRUE(matrix->matrix_table.empty());
    FreeChannel();
    // Every column removed: nothing to send, and the model keeps its columns.
    page.RemoveColumn();
    EXPECT_FALSE(page.RemoveButton()->isEnabled()) << "the last column stays";
    page.RemoveColumn();
    ASSERT_EQ(page.ColumnCount(), 0);
    page.SlotApplyMatrix();
    // Compared with held_ and not with 0, since the record was last counted when the channel was
    // taken.
    EXPECT_EQ(made_->Size(), held_);
    EXPECT_EQ(matrix->column_count, 2);
    EXPECT_EQ(matrix->row_count, 2);
}

TEST_F(SysMatrixPage, ASingleSensorReversesAndASecondApplySendsNothing) {
    LoadProject(JobsWithGaps(), 1);
    auto matrix = Matrix();
    matrix->matrix_table.clear();
    // S0 is stored as not reversed, so Normal starts checked and the first Apply has nothing to
    // send.
    matrix->matrix_table["S0"] = {true, 0, 0, false, 0};
    MatrixEditor& page = Page();
    page.UpdateMatrixEditorUI();
    EXPECT_EQ(page.Pages()->currentIndex(), 0);
    EXPECT_TRUE(page.NormalButton()->isChecked());
    // The single-sensor page has to give both buttons at least their preferred width, or their
    // labels would be cut.
    for (RibbonButton* button : {page.NormalButton(), page.ReverseButton()}) {
        EXPECT_GE(button->width(), button->sizeHint().width())
            << "label cut: " << button->text().toStdString();
    }
    page.ApplyButton()->click();
    EXPECT_EQ(made_->Size(), 0u) << "unchanged";
    page.ReverseButton()->click();
    page.ApplyButton()->click();
    ASSERT_EQ(made_->Size(), 1u);
    EXPECT_TRUE(matrix->matrix_table["S0"].reversed);
    FreeChannel();
    page.ApplyButton()->click();
    EXPECT_EQ(made_->Size(), 1u);

    // The columns row is gone for good; a later multi-sensor refresh still builds the grid.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The line above carries out deletions that would otherwise wait for the event loop. The
    // accessor has to answer null afterwards and not point to a deleted button.
    EXPECT_EQ(page.AddButton(), nullptr);
    LoadProject(JobsWithGaps(), 2);
    // Fetched anew, because the second LoadProject replaced the model that the local pointer still
    // refers to.
    Matrix()->column_count = 2;
    page.UpdateMatrixEditorUI();
    EXPECT_EQ(page.Pages()->currentIndex(), 1);
    EXPECT_EQ(page.ColumnCount(), 2);
}

// ---- Laser page ----

class SysLaserPage : public OnePage<LaserSetup> {
protected:
    static std::shared_ptr<scan::LaserParameterModel> Laser() {
        return Model<scan::LaserParameterModel>(LaserSetup::kLaserGuid);
    }
};

TEST_F(SysLaserPage, RefreshTruncatesTheSliderAndChecksTheMode) {
    LoadProject(JobsWithGaps());
    auto laser = Laser();
    // The limits come from the model as well: the box takes them as they are, the slider in
    // thousandths, so 0.5 becomes 500 and 100 becomes 100000.
    laser->power_min = 0.5f;
    laser->power_max = 100.0f;
    laser->power = 12.3456f;
    laser->laser_mode = 2;
    LaserSetup& page = Page();
    EXPECT_DOUBLE_EQ(page.PowerBox()->minimum(), 0.5);
    EXPECT_DOUBLE_EQ(page.PowerBox()->maximum(), 100.0);
    EXPECT_EQ(page.PowerSlider()->minimum(), 500);
    EXPECT_EQ(page.PowerSlider()->maximum(), 100000);
    // 12.3456 times 1000 is 12345.6, and the slider cuts off the fraction; rounding would give
    // 12346.
    EXPECT_EQ(page.PowerSlider()->value(), 12345);
    EXPECT_TRUE(page.StrobeButton()->isChecked());
    laser->laser_mode = 0;
    // The report names the model it concerns. The changed mode must not show until the laser's own
    // GUID arrives.
    emit UISignalsAndSlots::Instance().UpdateScanSetting(MatrixEditor::kMatrixEditGuid);
    EXPECT_TRUE(page.StrobeButton()->isChecked()) << "another model's report changes nothing";
    emit UISignalsAndSlots::Instance().UpdateScanSetting(LaserSetup::kLaserGuid);
    EXPECT_TRUE(page.NormallyButton()->isChecked());
    EXPECT_EQ(made_->Size(), 0u);
}

TEST_F(SysLaserPage, SendsAChangeOnceAndABusyChannelLeavesTheModel) {
    LoadProject(JobsWithGaps());
    auto laser = Laser();
    laser->power_min = 0.0f;
    laser->power_max = 100.0f;
    laser->power = 40.0f;
    laser->laser_mode = 0;
    LaserSetup& page = Page();
    // Leaving the box without an edit finishes it with 40, the stored power, so there is nothing
    // to send.
    emit page.PowerBox()->editingFinished();
    EXPECT_EQ(made_->Size(), 0u) << "the stored value";

    // Busy: nothing sent and the model untouched, so the same value goes later.
    HoldChannel();
    page.StrobeButton()->click();
    page.PowerBox()->setValue(50.5);
    emit page.PowerBox()->editingFinished();
    EXPECT_EQ(SentSinceHold(), 0u);
    // The refused mode and power must not reach the model, because the page compares with it to
    // decide whether a later edit is a change.
    EXPECT_EQ(laser->laser_mode, 0);
    EXPECT_FLOAT_EQ(laser->power, 40.0f);
    FreeChannel();
    // Finishing the edit again is enough: one command now carries both the power 50.5 and the
    // strobe mode chosen while the channel was busy.
    emit page.PowerBox()->editingFinished();
    ASSERT_EQ(made_->Size(), held_ + 1);
    EXPECT_EQ(laser->laser_mode, 1);
    EXPECT_FLOAT_EQ(laser->power, 50.5f);

    // A slider drag moves the box only; the release sends.
    FreeChannel();
    // The slider counts in thousandths, so 61234 shows as 61.234 in the box. Sending only on
    // release keeps a drag from producing a command for each step.
    page.PowerSlider()->setValue(61234);
    EXPECT_DOUBLE_EQ(page.PowerBox()->value(), 61.234);
    EXPECT_EQ(made_->Size(), held_ + 1);
    emit page.PowerSlider()->sliderReleased();
    ASSERT_EQ(made_->Size(), held_ + 2);
    EXPECT_FLOAT_EQ(laser->power, 61.234f);
    // The sensor's float power shown in the box: leaving the box unedited sends nothing.
    FreeChannel();
    // As a float, 12.3456 isn't exactly the decimal number the box shows, so a strict comparison
    // would see a change. It is finished twice to show that the first time didn't alter anything
    // either.
    laser->power = 12.3456f;
    page.UpdateLaserSetupUI();
    emit page.PowerBox()->editingFinished();
    emit page.PowerBox()->editingFinished();
    EXPECT_EQ(made_->Size(), held_ + 2);
    laser->power = 61.234f;
    page.UpdateLaserSetupUI();

    // No laser model: every slot does nothing.
    FreeChannel();
    // The local pointer keeps the model object alive, but the page can no longer find it, so
    // clicks, edits and a refresh must all cope with null.
    DropModel(LaserSetup::kLaserGuid);
    page.NormallyButton()->click();
    page.PowerBox()->setValue(70.0);
    emit page.PowerBox()->editingFinished();
    page.UpdateLaserSetupUI();
    EXPECT_EQ(made_->Size(), held_ + 2);
}

// ---- The dialog ----

class SysDialog : public SysPages {};

TEST_F(SysDialog, RowsEnabledByTheConnectionsFlags) {
    LoadProject(JobsWithGaps());
    struct Case {
        bool emulator;
        bool accelerator;
        // One flag per page, in row order.
        std::vector<bool> enabled;
    };
    // Without either flag every page is open. On an emulator only row 0, the job page, stays
    // enabled; with an accelerator only row 2 is disabled.
    const Case cases[] = {
        {false, false, {true, true, true, true, true, true, true, true}},
        {true, false, {true, false, false, false, false, false, false, false}},
        {false, true, {true, true, false, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // The flags are given at construction, so each case needs a dialog of its own.
        SysManageDlg dialog(SysManageDlg::Flags{c.emulator, c.accelerator});
        ASSERT_EQ(dialog.PageList()->count(), SysManageDlg::kRowCount);
        for (int row = 0; row < SysManageDlg::kRowCount; ++row) {
            EXPECT_EQ(dialog.Page(static_cast<SysManageDlg::Row>(row))->isEnabled(), c.enabled[row])
                << row << " emulator " << c.emulator << " accelerator " << c.accelerator;
        }
    }
}

TEST_F(SysDialog, OneCachedInstanceKeepsItsPageUntilTheLanguageChanges) {
    LoadProject(JobsWithGaps());
    // Watches the announcements of showing and hiding, which are counted after the dialog has been
    // shown, closed and shown again.
    QSignalSpy shown(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ManageDlgShow);
    EXPECT_EQ(SysManageDlg::Cached(), nullptr);
    ShowSysManageDlg();
    SysManageDlg* first = SysManageDlg::Cached();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->HeaderLabel()->text(), "Job");
    // Visits every row, so each page is laid out and drawn at least once.
    for (int row = 0; row < SysManageDlg::kRowCount; ++row) {
        first->PageList()->setCurrentRow(row);
        EXPECT_FALSE(testing::SaveScreenshot(first, QString("manage_page_%1").arg(row)).isEmpty());
    }
    first->PageList()->setCurrentRow(SysManageDlg::kAbout);
    EXPECT_EQ(first->PageStack()->currentIndex(), SysManageDlg::kAbout);
    EXPECT_EQ(first->HeaderLabel()->text(), "About");
    // Closing only hides the dialog. The cached instance lives on, which is why the About page is
    // still selected when it is shown again.
    first->on_btnMenu_Close_clicked();
    EXPECT_FALSE(first->isVisible());
    ShowSysManageDlg();
    EXPECT_EQ(SysManageDlg::Cached(), first);
    EXPECT_EQ(first->PageStack()->currentIndex(), SysManageDlg::kAbout);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0][0].toBool());
    EXPECT_FALSE(shown[1][0].toBool());

    // A QPointer turns null as soon as its object is deleted, so the check after the call proves
    // that the dialog is gone at once and not merely dropped from the cache.
    QPointer<SysManageDlg> guard(first);
    DestroySysManageDlg();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(SysManageDlg::Cached(), nullptr);
    ShowSysManageDlg();
    EXPECT_NE(SysManageDlg::Cached(), nullptr);
    // The replacement is a new dialog and starts on the first page; the About selection went with
    // the old one.
    EXPECT_EQ(SysManageDlg::Cached()->PageStack()->currentIndex(), 0);
}

// The title and every row's title and description read whole, in the test
// machine's own look and in the program's.
TEST_F(SysDialog, TheTitleAndThePageListReadWholeInTheFontAtHand) {
    LoadProject(JobsWithGaps());
    for (const bool programLook : {false, true}) {
        // Declared before the dialog, so it is destroyed after it: the dialog lives entirely under
        // one look, and the look ends with the round.
        std::optional<testing::ProgramLook> look;
        if (programLook) {
            look.emplace();
        }
        const std::string where = programLook ? "the program's look" : "the test's look";
        SysManageDlg dialog(SysManageDlg::Flags{});
        dialog.show();
        ASSERT_TRUE(testing::WaitFor([&] { return dialog.isVisible(); }, 10s));
        auto* title = dialog.findChild<QLabel*>("title_label");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Manager");
        // Checked against the dialog, since a label can have room for its text and still be
        // clipped by what surrounds it.
        EXPECT_TRUE(testing::LabelReadsWhole(title, &dialog)) << where;

        QListWidget* list = dialog.PageList();
        ASSERT_EQ(list->count(), SysManageDlg::kRowCount);
        // Counts the labels actually checked, so the loop can't pass simply because it found none.
        std::size_t texts = 0;
        for (int row = 0; row < list->count(); ++row) {
            QWidget* item = list->itemWidget(list->item(row));
            ASSERT_NE(item, nullptr) << row;
            for (QLabel* label : item->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    ++texts;
                    EXPECT_TRUE(testing::LabelReadsWhole(label, list->viewport()))
                        << "row " << row << " in " << where;
                }
            }
        }
        EXPECT_EQ(texts, 2u * SysManageDlg::kRowCount) << "a title and a description in every row";
        // A row wider than the list would bring up this bar and push part of its text out of view.
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << where;
        // Beside the list each page keeps the room it needs.
        for (int row = 0; row < SysManageDlg::kRowCount; ++row) {
            QWidget* page = dialog.Page(static_cast<SysManageDlg::Row>(row));
            // A wider list takes room from the stack, so the gain in readable rows must not
            // squeeze any page below its minimum.
            EXPECT_GE(dialog.PageStack()->width(), page->minimumSizeHint().width())
                << "page " << row << " in " << where;
        }
        EXPECT_FALSE(
            testing::SaveScreenshot(&dialog, programLook ? "manager_program_look" : "manager_test_look")
                .isEmpty());
    }
}

TEST_F(SysDialog, ReturnNeverAcceptsAndDraggingKeepsTheOffset) {
    LoadProject(JobsWithGaps());
    ShowSysManageDlg();
    SysManageDlg* dialog = SysManageDlg::Cached();
    QSignalSpy accepted(dialog, &QDialog::accepted);
    QSignalSpy finished(dialog, &QDialog::finished);
    // The networking page has line edits, where Return is a natural key to press. QDialog by
    // default answers Return and Enter by pressing its default button, which could close the
    // dialog.
    dialog->PageList()->setCurrentRow(SysManageDlg::kNetworking);
    QLineEdit* field = dialog->Networking()->IpField();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(dialog, Qt::Key_Enter);
    EXPECT_TRUE(dialog->isVisible());
    // Both signals are watched, as finished would also report a dialog that was rejected instead
    // of accepted.
    EXPECT_EQ(accepted.size(), 0);
    EXPECT_EQ(finished.size(), 0);

    dialog->move(100, 100);
    // Read back after the move, so the expected position builds on where the window really is.
    const QPoint start = dialog->pos();
    const QPoint grab(40, 10);
    // Built by hand, so that the local and global positions are exact. The press fixes the offset
    // between pointer and window, here (40, 10).
    QMouseEvent press(QEvent::MouseButtonPress, grab, dialog->mapToGlobal(grab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    // Worked out before the window moves: the pointer's new global position is the grab point plus
    // (30, 20).
    const QPoint moved = dialog->mapToGlobal(grab) + QPoint(30, 20);
    QMouseEvent move(QEvent::MouseMove, grab + QPoint(30, 20), moved, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    // With the offset kept, the window moves by just as much as the pointer. If it were lost, the
    // window's corner would jump to the pointer.
    EXPECT_EQ(dialog->pos(), start + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, grab, moved, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);

    QSignalSpy full(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ShowFullImageSettingBtn);
    // The motion page isn't the one on show, so isVisible would be false in any case. isVisibleTo
    // asks whether the row would appear if its page were shown.
    EXPECT_FALSE(dialog->Motion()->FrequencyRow()->isVisibleTo(dialog->Motion()));
    // One key press does two things: it raises the signal for the full image setting once and
    // reveals the frequency row on the motion page.
    QTest::keyClick(dialog, Qt::Key_CapsLock);
    EXPECT_EQ(full.size(), 1);
    EXPECT_TRUE(dialog->Motion()->FrequencyRow()->isVisibleTo(dialog->Motion()));
}

}  // namespace
}  // namespace Quorvane::ui
