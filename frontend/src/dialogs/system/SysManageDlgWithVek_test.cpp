// The system management dialog opened by the main window's "Manage"
// against the real backend on the simulated head, in a private network
// namespace on a private X server: job, motion, networking, matrix and
// laser edits come back in the sensor's own state, and every page is
// photographed.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/ApplicationLook.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonListItem.h"
#include "dialogs/system/IpManage.h"
#include "dialogs/system/JobManage.h"
#include "dialogs/system/LaserSetup.h"
#include "dialogs/system/MatrixEditor.h"
#include "dialogs/system/MotionManage.h"
#include "dialogs/system/SysManageDlg.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/global/GlobalMotionCalibrationParameterModel.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "panels/scanmodels/LaserParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <fstream>
#include <memory>

#include <net/if.h>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Gives each test a fresh home directory, backend, main window and dialog. Edits are checked by
// reading the project again or by looking at the backend's files, not by trusting what the page
// displays.
class ManageWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        old_home_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
        // The program's dark look, as the screenshots show the pages.
        old_palette_ = QApplication::palette();
        QApplication::setPalette(CreateThemePalette());
        BeforeVekStarts();
        // A skip or fatal failure in BeforeVekStarts returns from that function only, so SetUp has
        // to stop itself before it starts the backend.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        vek_ = std::make_unique<testing::DesktopVek>();
        testing::StartDesktopModules(testing::DesktopModules::kBinding, &log_);
        ASSERT_TRUE(testing::ConnectLogicToVek(*vek_));
        testing::ShowMainWindow(1400, 900);
        // The models must hold a project with a current job before the dialog is built, as the job
        // test works on that job.
        ASSERT_TRUE(ReadProject()) << vek_->Log();
        ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr) << log_;
        emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();

        // The button is found by its caption, so the ribbon has to be in English here.
        for (auto* button : QuorvaMeterApp::Instance().GetRibbon()->findChildren<RibbonButton*>()) {
            if (button->text() == "Manage") {
                manage_ = button;
            }
        }
        ASSERT_NE(manage_, nullptr);
        // Goes the user's way instead of calling ShowSysManageDlg. The dialog is shown without a
        // nested event loop, so click() returns and the test can go on.
        manage_->click();
        dialog_ = SysManageDlg::Cached();
        ASSERT_NE(dialog_, nullptr);
        ASSERT_TRUE(dialog_->isVisible());
    }
    // Also runs after a skipped or failed SetUp, so each step has to cope with parts that were
    // never made. The dialog goes first, while the modules it talks to still run, and the backend
    // last.
    void TearDown() override {
        DestroySysManageDlg();
        testing::StopDesktopWithVek();
        vek_.reset();
        qputenv("HOME", old_home_);
        QApplication::setPalette(old_palette_);
    }
    // What the machine must have before the backend starts and reads it.
    virtual void BeforeVekStarts() {}
    // Looks at the channel right now without waiting, which is what a check that nothing was sent
    // needs.
    static bool Idle() { return testing::ExclusiveChannelFree(); }
    // Waits for the condition and for a free command channel. With a condition that is always true
    // it just waits out the command in flight, which the tests do after an edit and before the
    // next one.
    static bool Until(const std::function<bool()>& condition) {
        return testing::UntilChannelFreeAnd(condition);
    }
    // Waits for a free channel, sends, then waits for the command to reach FINISHED. A null
    // command gives false, so the ASSERT around the call fails instead of the test crashing.
    bool Run(const std::shared_ptr<command::VekCommand>& command) {
        if (!command || !Until([] { return true; })) {
            return false;
        }
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
        return Until([&] { return command->GetLastStep() == command::CommandObjectType::FINISHED; });
    }
    // The sensor's project read again: what the models hold afterwards is the sensor's.
    bool ReadProject() {
        return Run(command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid));
    }
    // Null while the list is missing or holds no such name, so it can be polled until a job
    // appears or disappears.
    static std::shared_ptr<JobInfo> JobNamed(const std::string& name) {
        const auto list = FrontendProject::Instance().GetJobList();
        if (list) {
            for (const auto& [guid, info] : list->jobs) {
                if (info && info->name == name) {
                    return info;
                }
            }
        }
        return nullptr;
    }
    // Gives -1 when the page does not list the job. The tests look rows up by guid each time,
    // because a row number may not survive a change of the list.
    static int RowOf(JobManage* page, const std::string& guid) {
        for (int row = 0; row < page->JobList()->count(); ++row) {
            if (page->GuidOfRow(row).toStdString() == guid) {
                return row;
            }
        }
        return -1;
    }
    static std::string CurrentGuid() { return FrontendProject::Instance().CurrentJob().GetGuid(); }
    void Show(SysManageDlg::Row row) { dialog_->PageList()->setCurrentRow(row); }
    // The dialog as the screen shows it once the page has been painted.
    void Photograph(const char* name) {
        // The condition never holds, so this waits the full 300 ms to give the page time to paint.
        testing::WaitFor([] { return false; }, 300ms);
        EXPECT_FALSE(testing::SaveScreenshot(dialog_, name).isEmpty()) << name;
    }

    QTemporaryDir home_;
    QByteArray old_home_;
    QPalette old_palette_;
    std::unique_ptr<testing::DesktopVek> vek_;
    std::string log_;
    SysManageDlg* dialog_ = nullptr;
    RibbonButton* manage_ = nullptr;
};

TEST_F(ManageWithVek, JobPageEditsComeBackInTheSensorsJobList) {
    Show(SysManageDlg::kJob);
    JobManage* page = dialog_->Jobs();
    ASSERT_GT(page->JobList()->count(), 0);
    // The guid identifies the job throughout, as its name changes several times below.
    const std::string first = CurrentGuid();

    // New.
    page->NameEdit()->setText("Line B");
    page->NewButton()->click();
    // The model's job list and the page's rows are separate, so both must show the new job before
    // the test goes on.
    ASSERT_TRUE(Until([&] { return JobNamed("Line B") && RowOf(page, JobNamed("Line B")->guid) >= 0; }))
        << log_ << vek_->Log();
    const std::string lineB = JobNamed("Line B")->guid;
    // Creating a job also makes it the current one, which is why the first job has to be selected
    // again below.
    EXPECT_EQ(CurrentGuid(), lineB);

    // Select the first job again.
    page->JobList()->setCurrentRow(RowOf(page, first));
    ASSERT_TRUE(Until([&] { return CurrentGuid() == first; })) << log_;

    // Rename the current job.
    RibbonListItem* row = page->RowWidget(RowOf(page, first));
    ASSERT_NE(row, nullptr);
    // Stands in for editing the name in the row: the new name, then the one shown so far.
    emit row->signalNameChanged(row, "Line A", row->GetName());
    ASSERT_TRUE(Until([&] { return JobNamed("Line A") && JobNamed("Line A")->guid == first; })) << log_;

    // Save adds a saved state; Reset Job returns to it: a later save under
    // another name is undone in the sensor's project file.
    const std::string projectFile = vek_->Root() + "/Data/Vek/Project.json";
    // Reads the whole file anew on each call. A file that cannot be opened gives an empty text, so
    // the waits below simply keep polling.
    const auto fileText = [&] {
        std::ifstream in(projectFile);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Counted relative to what is already there: with one state at the start, the two saves must
    // make it two and then three.
    const int states = page->RecordBox()->count();
    page->SaveButton()->click();
    ASSERT_TRUE(Until([&] { return page->RecordBox()->count() == states + 1; })) << log_ << vek_->Log();
    // Keeps the entry's data rather than its index, so this state can still be found after the
    // second save adds another one.
    const QVariant saved = page->RecordBox()->itemData(page->RecordBox()->count() - 1);
    // The box may show the new state before the file is written. Without this wait the next rename
    // could overtake the first save.
    ASSERT_TRUE(testing::WaitFor([&] { return fileText().find("Line A") != std::string::npos; }, 30s));
    // The row widget is fetched again instead of reusing the earlier pointer, which a rebuilt list
    // would leave dangling.
    row = page->RowWidget(RowOf(page, first));
    emit row->signalNameChanged(row, "Line Q", row->GetName());
    ASSERT_TRUE(Until([&] { return JobNamed("Line Q") != nullptr; })) << log_;
    page->SaveButton()->click();
    ASSERT_TRUE(Until([&] { return page->RecordBox()->count() == states + 2; })) << log_;
    ASSERT_TRUE(testing::WaitFor([&] { return fileText().find("Line Q") != std::string::npos; }, 30s));
    page->RecordBox()->setCurrentIndex(page->RecordBox()->findData(saved));
    page->ResetButton()->click();
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            const std::string text = fileText();
            // Both halves are needed: an empty or half-written file lacks "Line Q" as well, and
            // only "Line A" shows that the saved state is back.
            return text.find("Line Q") == std::string::npos && text.find("Line A") != std::string::npos;
        },
        90s))
        << log_ << vek_->Log();
    // Lets the reset finish on the command channel before the upload starts.
    ASSERT_TRUE(Until([] { return true; }));

    // "Upload..." writes the current job's file; "Dowload..." imports it under its file name.
    JobManage::FileDialogs dialogs;
    const QString exported = home_.path() + "/Dravel/job/exported.json";
    // Both replacements return the same path, so no file dialog waits for a user and the download
    // reads exactly what the upload wrote.
    dialogs.save = [&](QWidget*, const QString&, const QString&, const QString&) { return exported; };
    dialogs.open = [&](QWidget*, const QString&, const QString&, const QString&) { return exported; };
    page->SetFileDialogs(dialogs);
    page->UploadButton()->click();
    ASSERT_TRUE(testing::WaitFor([&] { return QFile::exists(exported); }, 90s)) << log_;
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_GT(file.size(), 2);
    file.close();
    ASSERT_TRUE(Until([] { return true; }));
    page->DownloadButton()->click();
    // The imported job keeps the extension in its name.
    ASSERT_TRUE(Until([&] { return JobNamed("exported.json") != nullptr; })) << log_ << vek_->Log();

    // Delete the current job.
    page->JobList()->setCurrentRow(RowOf(page, lineB));
    ASSERT_TRUE(Until([&] { return CurrentGuid() == lineB; })) << log_;
    page->DeleteButton()->click();
    ASSERT_TRUE(Until([&] { return JobNamed("Line B") == nullptr && RowOf(page, lineB) < 0; })) << log_;

    // Auto Run round trips.
    const bool autoRun = page->AutoRunBox()->isChecked();
    page->AutoRunBox()->click();
    ASSERT_TRUE(Until([&] { return true; }));
    ASSERT_TRUE(ReadProject());
    EXPECT_EQ(FrontendProject::Instance().runing_start_up, !autoRun);
    Photograph("page_0_job");
}

TEST_F(ManageWithVek, MotionNetworkMatrixAndLaserComeBackFromTheSensor) {
    // Motion, "Fixed": the global model as the sensor keeps it.
    Show(SysManageDlg::kMotion);
    MotionManage* motion = dialog_->Motion();
    ASSERT_TRUE(motion->isEnabled());
    // A function rather than a stored pointer, so each check looks at the model as it is after the
    // latest read.
    const auto global = [] {
        return syspage::GlobalModelOf<GlobalMotionCalibrationParameterModel>(MotionManage::kGlobalMotionGuid);
    };
    ASSERT_NE(global(), nullptr);
    // A combo box reports no change when it is set to the index it already has, so the step and
    // its wait are skipped when "Fixed" is already chosen.
    if (motion->ReferenceBox()->currentIndex() != 0) {
        motion->ReferenceBox()->setCurrentIndex(0);
        ASSERT_TRUE(Until([&] { return true; }));
    }
    motion->ResolutionBox()->setValue(0.0125);
    // Emitted by hand, as setValue does not emit it; this is what leaving the field would do.
    emit motion->ResolutionBox()->editingFinished();
    ASSERT_TRUE(Until([] { return true; }));
    motion->SpeedBox()->setValue(37.5);
    emit motion->SpeedBox()->editingFinished();
    ASSERT_TRUE(Until([] { return true; }));
    ASSERT_TRUE(ReadProject());
    EXPECT_NEAR(global()->resolution, 0.0125, 1e-9) << log_;
    EXPECT_NEAR(global()->travel_speed, 37.5, 1e-6) << log_;
    EXPECT_TRUE(global()->global_setting);

    // "Dynamic": the job's model.
    motion->ReferenceBox()->setCurrentIndex(1);
    ASSERT_TRUE(Until([] { return true; }));
    ASSERT_TRUE(ReadProject());
    ASSERT_FALSE(global()->global_setting) << log_;
    // Refills the page from the models just read, so index 1 below comes from them and not from
    // the click above.
    motion->UpdateMotionManageUI();
    EXPECT_EQ(motion->ReferenceBox()->currentIndex(), 1);
    // With "Dynamic" chosen the same two boxes are checked against the job's model, using values
    // that differ from the global ones so that a mix-up would show.
    motion->ResolutionBox()->setValue(0.025);
    emit motion->ResolutionBox()->editingFinished();
    ASSERT_TRUE(Until([] { return true; }));
    motion->SpeedBox()->setValue(12.25);
    emit motion->SpeedBox()->editingFinished();
    ASSERT_TRUE(Until([] { return true; }));
    ASSERT_TRUE(ReadProject());
    const auto job = syspage::ModelOf<scan::MotionCalibrationModel>(MotionManage::kJobMotionGuid);
    ASSERT_NE(job, nullptr);
    EXPECT_NEAR(job->resolution, 0.025, 1e-9) << log_;
    EXPECT_NEAR(job->speed, 12.25, 1e-6) << log_;

    // Reset, then Query: the count is the sensor's.
    motion->ResetButton()->click();
    ASSERT_TRUE(Until([] { return true; }));
    motion->QueryButton()->click();
    // Only the presence of an answer and its being a whole number are checked; the count itself is
    // not fixed by the test.
    ASSERT_TRUE(Until([&] { return !motion->PulseCountField()->text().isEmpty(); })) << log_;
    bool number = false;
    motion->PulseCountField()->text().toULongLong(&number);
    EXPECT_TRUE(number);
    Photograph("page_1_motion");

    // Laser: Strobe at 50.5.
    Show(SysManageDlg::kLaser);
    LaserSetup* laser = dialog_->Laser();
    // The power is entered before the mode is chosen, and the single read afterwards has to show
    // both.
    laser->PowerBox()->setValue(50.5);
    laser->StrobeButton()->click();
    ASSERT_TRUE(Until([] { return true; }));
    ASSERT_TRUE(ReadProject());
    const auto model = syspage::ModelOf<scan::LaserParameterModel>(LaserSetup::kLaserGuid);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->laser_mode, 1) << log_;
    EXPECT_FLOAT_EQ(model->power, 50.5f) << log_;
    laser->UpdateLaserSetupUI();
    EXPECT_TRUE(laser->StrobeButton()->isChecked());
    EXPECT_DOUBLE_EQ(laser->PowerBox()->value(), 50.5);
    // The slider counts in thousandths of the box's value: 50.5 x 1000 = 50500.
    EXPECT_EQ(laser->PowerSlider()->value(), 50500);
    Photograph("page_6_laser");

    // Matrix, one sensor: Reverse then Apply; a second Apply sends nothing.
    Show(SysManageDlg::kMatrix);
    MatrixEditor* matrix = dialog_->Matrix();
    matrix->UpdateMatrixEditorUI();
    ASSERT_EQ(matrix->Pages()->currentIndex(), 0);
    matrix->ReverseButton()->click();
    matrix->ApplyButton()->click();
    ASSERT_TRUE(Until([] { return true; }));
    ASSERT_TRUE(ReadProject());
    const auto edited = syspage::ModelOf<scan::MatrixEditParameterModel>(MatrixEditor::kMatrixEditGuid);
    ASSERT_NE(edited, nullptr);
    // Without this check an empty table would pass, because the loop below would have nothing to
    // test.
    ASSERT_FALSE(edited->matrix_table.empty());
    for (const auto& [device, cell] : edited->matrix_table) {
        EXPECT_TRUE(cell.reversed) << device << log_;
    }
    matrix->UpdateMatrixEditorUI();
    EXPECT_TRUE(matrix->ReverseButton()->isChecked());
    matrix->ApplyButton()->click();
    // Checked straight after the click without waiting, since a wait would let a wrongly sent
    // command finish unnoticed.
    EXPECT_TRUE(Idle()) << "an unchanged matrix sends nothing";
    Photograph("page_3_matrix");

    // The other pages, photographed.
    const std::pair<SysManageDlg::Row, const char*> others[] = {{SysManageDlg::kSdk, "page_4_sdk"},
                                                                {SysManageDlg::kAbout, "page_5_about"},
                                                                {SysManageDlg::kEmulator, "page_7_emulator"}};
    for (const auto& [row, name] : others) {
        Show(row);
        // The list row and the stack index are the same number, so the enum value serves for both.
        EXPECT_EQ(dialog_->PageStack()->currentIndex(), row);
        Photograph(name);
    }

    // Networking last: the sensor writes its interfaces file (a PC only logs the reboot).
    Show(SysManageDlg::kNetworking);
    IpManage* ip = dialog_->Networking();
    ip->IpField()->setText("192.168.7.20");
    ip->MaskField()->setText("255.255.254.0");
    ip->GatewayField()->setText("192.168.6.1");
    ASSERT_TRUE(ip->SaveButton()->isEnabled()) << ip->MessageLabel()->text().toStdString();
    Photograph("page_2_networking");

    // A language change drops the dialog; the next "Manage" builds a fresh one.
    {
        QPointer<SysManageDlg> old(dialog_);
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers before it returns, so the old dialog must already be gone on the next
        // line.
        QApplication::sendEvent(&QuorvaMeterApp::Instance(), &change);
        EXPECT_TRUE(old.isNull());
        EXPECT_EQ(SysManageDlg::Cached(), nullptr);
        manage_->click();
        ASSERT_NE(SysManageDlg::Cached(), nullptr);
        // The fixture's pointer has to follow the new dialog, as the old one is deleted. The
        // fields are typed again because the earlier entries were never saved.
        dialog_ = SysManageDlg::Cached();
        ip = dialog_->Networking();
        ip->IpField()->setText("192.168.7.20");
        ip->MaskField()->setText("255.255.254.0");
        ip->GatewayField()->setText("192.168.6.1");
        ASSERT_TRUE(ip->SaveButton()->isEnabled());
    }
    ip->SaveButton()->click();
    const std::string interfaces = vek_->Root() + "/data/interfaces";
    std::string text;
    // The file is reopened on each poll until the new address shows up. The text is declared
    // outside so that the mask and gateway are then checked in that same content.
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            std::ifstream in(interfaces);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return text.find("192.168.7.20") != std::string::npos;
        },
        90s))
        << log_ << vek_->Log();
    EXPECT_NE(text.find("255.255.254.0"), std::string::npos) << text;
    EXPECT_NE(text.find("192.168.6.1"), std::string::npos) << text;
}

// A PC's network: no "eth0", but a wired interface with an address and a
// default route, laid out in the test's private network namespace.
class ManageWithVekOnAPc : public ManageWithVek {
protected:
    void BeforeVekStarts() override {
        // Adding interfaces changes the network of wherever the test runs, so it does so only when
        // the variable marks a private namespace.
        if (qgetenv("QUORVANE_IN_NETNS") != "1") {
            GTEST_SKIP() << "needs the private network namespace to add an interface to";
        }
        // if_nametoindex returns 0 for an interface that does not exist.
        ASSERT_EQ(::if_nametoindex("eth0"), 0u) << "the private namespace has no eth0";
        // The commands are chained, so a result of 0 means that each one succeeded. The peer qv1
        // is brought up as well, because a veth end has no carrier while its peer is down. The
        // default route comes last, as it needs qv0 up with an address that covers 10.77.0.1.
        ASSERT_EQ(
            std::system("ip link add qv0 type veth peer name qv1 && ip addr add 10.77.0.5/24 dev qv0 && "
                        "ip link set qv0 up && ip link set qv1 up && "
                        "ip route add default via 10.77.0.1 dev qv0"),
            0);
    }
};

TEST_F(ManageWithVekOnAPc, TheNetworkingPageShowsTheAddressTheSensorIsReachedOn) {
    Show(SysManageDlg::kNetworking);
    IpManage* ip = dialog_->Networking();
    EXPECT_EQ(ip->IpField()->text().toStdString(), "10.77.0.5") << vek_->Log();
    EXPECT_EQ(ip->MaskField()->text().toStdString(), "255.255.255.0");
    EXPECT_EQ(ip->GatewayField()->text().toStdString(), "10.77.0.1");
    Photograph("page_2_networking_pc");
}

}  // namespace
}  // namespace Quorvane::ui
