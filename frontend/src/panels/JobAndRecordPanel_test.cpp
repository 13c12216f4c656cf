// The ribbon's job and record strip against a recording command sink: the
// commands its controls send (or hold back while the channel is busy), the
// job list it draws from the project image, the replay controls it draws
// from the play-state model, and the main window carrying it.

#include "panels/JobAndRecordPanel.h"
#include "program/ProgramStartUp.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/desktop/testing/ProgramLook.h"
#include "model/global/GlobalParameterManager.h"
#include "model/global/PlayStateParameterModel.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectImageTesting.h"
#include "model/project/ProjectModulesTesting.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCurrentJobGuid = "833ce077-76c9-4c0f-a7dd-24b030380334";

// Every command the panel creates, in order; read back as its request body.
std::vector<std::shared_ptr<command::VekCommand>>& Sent() {
    static std::vector<std::shared_ptr<command::VekCommand>> sent;
    return sent;
}

template <class T>
command::CommandFactory::Creator Recording(const char* guid) {
    return [guid]() -> std::shared_ptr<command::VekCommand> {
        auto made = std::make_shared<T>(guid);
        Sent().push_back(made);
        return made;
    };
}

Json::Value Body(const std::shared_ptr<command::VekCommand>& made) {
    Json::Value value;
    made->ConvertToJsonValue(value);
    return value;
}

using JobRow = testing::ImageJob;

class JobStrip : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        Sent().clear();
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            factory.RegisterCmd(command::JobManageCmd::kGuid,
                                Recording<command::JobManageCmd>(command::JobManageCmd::kGuid));
            factory.RegisterCmd(command::SaveCurrentJobCmd::kGuid,
                                Recording<command::SaveCurrentJobCmd>(command::SaveCurrentJobCmd::kGuid));
            factory.RegisterCmd(
                command::RemovePlayRecordDataCmd::kGuid,
                Recording<command::RemovePlayRecordDataCmd>(command::RemovePlayRecordDataCmd::kGuid));
            factory.RegisterCmd(PlayStateParameterModel::kCommandGuid,
                                Recording<command::PlayStateCmd>(PlayStateParameterModel::kCommandGuid));
        });
        testing::StartProjectModules();
    }
    void TearDown() override {
        panel_.reset();
        testing::StopProjectModules();
        Sent().clear();
    }

    // The captured project image with these jobs, the current one first.
    void LoadProject(const std::vector<JobRow>& jobs, bool saved) {
        Json::Value project;
        ASSERT_TRUE(testing::ReadCapturedProjectImage(project));
        project["jobs"]["job_list"] = testing::JobListRows(jobs);
        project["cur_job"]["job"]["show_name"] = jobs.front().name;
        project["is_save_job"] = saved;
        FrontendProject::Instance().ConvertFromJsonValue(project);
        ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr);
        FrontendProject::Instance().is_save_job = saved;
    }
    JobAndRecordPanel& Panel() {
        if (!panel_) {
            host_ = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(host_.get());
            panel_.reset(new JobAndRecordPanel(host_.get()));
            layout->addWidget(panel_.get());
            host_->resize(1000, 70);
            host_->show();
        }
        return *panel_;
    }
    std::shared_ptr<PlayStateParameterModel> PlayState() {
        return std::dynamic_pointer_cast<PlayStateParameterModel>(
            GlobalParameterManager::Instance().GetParameterModelByGuid(
                JobAndRecordPanel::kPlayStateModelGuid));
    }
    // Forgets the commands in flight: the exclusive channel is idle again.
    static void FreeChannel() { command::CommandManager::Instance().OnShutDown(); }
    static void MakeChannelBusy() {
        auto busy = std::make_shared<command::JobManageCmd>();
        command::CommandManager::Instance().SendCommand(busy, command::CommandManager::kLogicRoute);
    }
    void TypeAndReturn(const QString& text) {
        QComboBox* box = Panel().GetJobBox();
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::unique_ptr<QWidget> host_;
    std::unique_ptr<JobAndRecordPanel> panel_;
};

const std::vector<JobRow> kTwoJobs = {{kCurrentJobGuid, "Renamed job", 1}, {"B-GUID", "Other job", 0}};

TEST_F(JobStrip, JobsAreListedByIndexAndJobsSharingAnIndexAllStaySelectable) {
    LoadProject(
        {{kCurrentJobGuid, "Current", 2}, {"G-A", "Alpha", 0}, {"G-B", "Beta", 2}, {"G-C", "Gamma", 1}},
        true);
    Panel().UpdateJobParametersToUI();
    QComboBox* box = Panel().GetJobBox();
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(0), "Alpha");
    EXPECT_EQ(box->itemText(1), "Gamma");
    EXPECT_EQ(box->currentText(), "Current");
    EXPECT_EQ(Panel().GuidAt(box->currentIndex()), kCurrentJobGuid);
    EXPECT_TRUE(Sent().empty());

    // Switching to the other job of index 2 sends its GUID.
    const int beta = box->findText("Beta");
    ASSERT_GE(beta, 0);
    box->setCurrentIndex(beta);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Body(Sent()[0])["job_info"].asString(), "G-B");
    EXPECT_EQ(Body(Sent()[0])["job_type"].asInt(), 1);
}

TEST_F(JobStrip, ReturnOnANewNameCreatesOneJobAndUndoesTheInsertedRow) {
    LoadProject(kTwoJobs, true);
    Panel().UpdateJobParametersToUI();
    TypeAndReturn("Fresh job");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Body(Sent()[0])["job_type"].asInt(), 0);
    EXPECT_EQ(Body(Sent()[0])["job_info"].asString(), "Fresh job");
    EXPECT_EQ(Panel().GetJobBox()->count(), 2);
    EXPECT_FALSE(Panel().IsCreationPending());

    // The same press again while the creation is in flight sends nothing.
    TypeAndReturn("Fresh job 2");
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Panel().GetJobBox()->count(), 2);
    // Losing focus shows the current job again.
    Panel().GetJobBox()->clearFocus();
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(Panel().GetJobBox(), &focusOut);
    EXPECT_EQ(Panel().GetJobBox()->currentText(), "Renamed job");
}

TEST_F(JobStrip, ReturnOnAnExistingNameSwitchesToThatJob) {
    LoadProject(kTwoJobs, true);
    Panel().UpdateJobParametersToUI();
    TypeAndReturn("Other job");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Body(Sent()[0])["job_type"].asInt(), 1);
    EXPECT_EQ(Body(Sent()[0])["job_info"].asString(), "B-GUID");
    EXPECT_EQ(Panel().GetJobBox()->count(), 2);
}

TEST_F(JobStrip, AShownNameWithItsNotSavedMarkIsNeverSentBackAsANewJob) {
    const char* nineteen = "Nineteen characters";
    LoadProject({{kCurrentJobGuid, nineteen, 0}, {"B-GUID", "Other job", 1}}, false);
    Panel().UpdateJobParametersToUI();
    QComboBox* box = Panel().GetJobBox();
    EXPECT_EQ(box->currentText(), QString(nineteen) + Panel().GetNotSavedSuffix());
    EXPECT_EQ(Panel().GetSaveIconPath(), ":/app/app/medium/no_save.png");
    // Return straight on the shown text: no focus-in has stripped the mark.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(box->count(), 2);

    // Saved: the mark goes; typed names stay limited to 20 characters.
    FrontendProject::Instance().is_save_job = true;
    emit UISignalsAndSlots::Instance().SensorParamChanged();
    EXPECT_EQ(box->currentText(), nineteen);
    EXPECT_EQ(Panel().GetSaveIconPath(), ":/app/app/medium/save.png");
    box->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(box, &focusIn);
    EXPECT_EQ(box->lineEdit()->maxLength(), JobAndRecordPanel::kJobNameLength);
}

TEST_F(JobStrip, ABusyChannelPutsTheJobBoxBackAndSendsNothing) {
    LoadProject(kTwoJobs, true);
    Panel().UpdateJobParametersToUI();
    MakeChannelBusy();
    Sent().clear();
    QComboBox* box = Panel().GetJobBox();
    box->setCurrentIndex(box->findText("Other job"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(box->currentText(), "Renamed job");
    Panel().GetSaveButton()->click();
    Panel().GetClearButton()->click();
    EXPECT_TRUE(Sent().empty());

    FreeChannel();
    Panel().GetSaveButton()->click();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(Body(Sent()[0])["is_save_job_"].asBool());
    EXPECT_GT(Body(Sent()[0])["timestamp"].asInt64(), 0);
}

TEST_F(JobStrip, ReplayControlsFollowThePlayStateModel) {
    LoadProject(kTwoJobs, true);
    const auto model = PlayState();
    ASSERT_NE(model, nullptr);
    struct Case {
        int frames;
        int current;
        int low;
        std::uint8_t record;
        const char* backTip;
        std::uint8_t play;
        const char* playTip;
    };
    for (const Case& c : {Case{0, 0, 0, 2, "Stop Record", 1, "Stop"}, Case{7, 3, 1, 3, "Record", 0, "Play"},
                          Case{5, 2, 1, 1, "Back", 0, "Play"}}) {
        model->frame_count = c.frames;
        model->frame_position = c.current;
        model->frame_position_enabled = true;
        model->frame_count_enabled = true;
        model->record_state = c.record;
        model->play_state = c.play;
        model->UpdateModelToParameter();
        emit UISignalsAndSlots::Instance().UpdateProjectSetting(JobAndRecordPanel::kPlayStateModelGuid);
        Panel().UpdateJobParametersToUI();
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(Panel().GetFrameSlider()->minimum(), c.low);
        EXPECT_EQ(Panel().GetFrameSlider()->maximum(), c.frames);
        EXPECT_EQ(Panel().GetFrameBox()->maximum(), c.frames);
        EXPECT_EQ(Panel().GetFrameCountBox()->minimum(), c.low);
        EXPECT_EQ(Panel().GetFrameCountBox()->value(), c.frames);
        EXPECT_EQ(Panel().GetFrameBox()->value(), c.current);
        EXPECT_EQ(Panel().GetBackButton()->toolTip(), c.backTip);
        EXPECT_EQ(Panel().GetPlayButton()->toolTip(), c.playTip);
        EXPECT_EQ(Panel().GetRecordIndicator()->movie() == Panel().GetRecordingMovie(), c.record == 2);
        if (c.record == 2) {
            EXPECT_EQ(Panel().GetRecordingMovie()->state(), QMovie::Running);
        }
    }
    EXPECT_TRUE(Sent().empty());

    // In surface mode the front button waits for playback.
    const auto scanMode = std::dynamic_pointer_cast<scan::ScanModelParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(JobAndRecordPanel::kScanModeModelGuid,
                                                                       ""));
    ASSERT_NE(scanMode, nullptr);
    scanMode->scan_mode = 2;
    model->front_enabled = true;
    model->playback_enabled = true;
    for (const std::uint8_t playback : {0, 1}) {
        model->playback_state = playback;
        model->UpdateModelToParameter();
        Panel().UpdatePlayStateUI();
        EXPECT_EQ(Panel().GetFrontButton()->isEnabled(), playback == 1);
        EXPECT_EQ(Panel().GetPlaybackBox()->isChecked(), playback == 1);
    }

    // Play sends the model with request 4; a busy channel leaves the playback box as it was.
    Panel().GetPlayButton()->click();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(PlayState()->play_request, 4);
    const bool before = Panel().GetPlaybackBox()->isChecked();
    Panel().GetPlaybackBox()->click();
    EXPECT_EQ(Panel().GetPlaybackBox()->isChecked(), before);
    EXPECT_EQ(Sent().size(), 1u);
}

// The play state comes with every batch. Sent again unchanged it repaints
// nothing: in the ribbon's tab widget a strip laid out again repaints the
// whole tab widget, and with a GL view in the window every repaint composes
// the whole window.
TEST_F(JobStrip, APlayStateSentAgainUnchangedRepaintsNothing) {
    LoadProject(kTwoJobs, true);
    const auto model = PlayState();
    ASSERT_NE(model, nullptr);
    QTabWidget ribbon;
    auto* strip = new JobAndRecordPanel(&ribbon);
    ribbon.addTab(strip, "Record");
    ribbon.resize(1000, 80);
    ribbon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));
    for (const std::uint8_t record : {1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(record));
        model->frame_count = 40;
        model->frame_position = 12;
        model->frame_position_enabled = true;
        model->frame_count_enabled = true;
        model->record_state = record;
        model->play_state = 1;
        model->UpdateModelToParameter();
        strip->UpdatePlayStateUI();
        // The recording indicator animates, so the frame slider stands for
        // the strip: a state set again lays the strip out and repaints it whole.
        QWidget* slider = strip->GetFrameSlider();
        testing::WaitUntilQuiet(slider, QEvent::Paint);  // the repaints the new state asked for
        testing::EventCounter repaints(slider, QEvent::Paint);
        testing::EventCounter layouts(strip, QEvent::LayoutRequest);
        for (int i = 0; i < 5; ++i) {
            strip->UpdatePlayStateUI();
            QTest::qWait(60);
        }
        QTest::qWait(100);
        EXPECT_EQ(repaints.count, 0) << "the same state repainted the strip";
        EXPECT_EQ(layouts.count, 0) << "the same state laid the strip out again";

        // A new frame count is shown.
        model->frame_count = 41;
        model->UpdateModelToParameter();
        strip->UpdatePlayStateUI();
        QTest::qWait(100);
        EXPECT_EQ(strip->GetFrameCountBox()->value(), 41);
        EXPECT_EQ(strip->GetFrameSlider()->maximum(), 41);
        EXPECT_GT(repaints.count, 0);
    }
}

TEST_F(JobStrip, ReplayButtonsAndTheFrameSendTheirRequestsAndABusyChannelPutsTheFrameBack) {
    LoadProject(kTwoJobs, true);
    const auto model = PlayState();
    ASSERT_NE(model, nullptr);
    model->frame_count = 9;
    model->frame_position = 2;
    model->frame_position_enabled = true;
    model->UpdateModelToParameter();
    const auto scanMode = std::dynamic_pointer_cast<scan::ScanModelParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(JobAndRecordPanel::kScanModeModelGuid,
                                                                       ""));
    ASSERT_NE(scanMode, nullptr);
    scanMode->scan_mode = 1;
    Panel().UpdateJobParametersToUI();

    struct Case {
        const char* control;
        std::function<void()> act;
        int request;
        std::int64_t frame;
    };
    const Case cases[] = {
        {"front", [this] { Panel().GetFrontButton()->click(); }, 3, 2},
        {"back", [this] { Panel().GetBackButton()->click(); }, 2, 2},
        {"frame box",
         [this] {
             Panel().GetFrameBox()->setValue(5);
             emit Panel().GetFrameBox()->editingFinished();
         },
         0, 5},
        {"slider",
         [this] {
             Panel().GetFrameSlider()->setValue(7);
             emit Panel().GetFrameSlider()->sliderReleased();
         },
         0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Sent().clear();
        c.act();
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(model->play_request, c.request);
        EXPECT_EQ(model->frame_position, c.frame);
        FreeChannel();
    }
    // The slider's moves only show in the frame box.
    Sent().clear();
    Panel().GetFrameSlider()->setValue(8);
    EXPECT_EQ(Panel().GetFrameBox()->value(), 8);
    EXPECT_TRUE(Sent().empty());

    MakeChannelBusy();
    Sent().clear();
    Panel().GetFrameBox()->setValue(4);
    emit Panel().GetFrameBox()->editingFinished();
    EXPECT_EQ(Panel().GetFrameBox()->value(), 7);
    Panel().GetFrontButton()->click();
    EXPECT_TRUE(Sent().empty());

    FreeChannel();
    Panel().GetClearButton()->click();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<command::RemovePlayRecordDataCmd>(Sent()[0]), nullptr);
}

TEST_F(JobStrip, WithoutAPlayStateModelTheReplayControlsStayDisabledAndSendNothing) {
    Panel();
    for (QWidget* control : std::initializer_list<QWidget*>{Panel().GetPlayButton(), Panel().GetFrontButton(),
                                                            Panel().GetBackButton(), Panel().GetPlaybackBox(),
                                                            Panel().GetFrameSlider()}) {
        EXPECT_FALSE(control->isEnabled());
    }
    // Until the first redraw the recording animation runs on the back button.
    EXPECT_EQ(Panel().GetRecordIndicator()->movie(), Panel().GetRecordingMovie());
    Panel().SlotRecordPlayBtnClicked();
    Panel().SlotRecordBackBtnClicked();
    Panel().UpdatePlayStateUI();
    EXPECT_FALSE(Panel().GetPlayButton()->isEnabled());
    EXPECT_TRUE(Sent().empty());
}

// The main window with its ribbon, the strip on the right and a balloon
// opened from a ribbon button, as a user sees it.
TEST_F(JobStrip, MainWindowRibbonWithTheStripAndABalloon) {
    // The program's look, as main sets it; the test's own comes back afterwards.
    const testing::ProgramLook look;
    ProgramStartUp::InstallProgramParts();
    QuorvaMeterApp::StartUp();
    QuorvaMeterApp& window = QuorvaMeterApp::Instance();
    window.InitWindow();
    Ribbon* ribbon = window.GetRibbon();
    auto* strip = qobject_cast<JobAndRecordPanel*>(ribbon->GetSidePanel());
    ASSERT_NE(strip, nullptr);
    LoadProject(kTwoJobs, false);
    strip->UpdateJobParametersToUI();
    window.resize(1400, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    ASSERT_TRUE(testing::WaitFor([&] { return strip->isVisible(); }, 10s));
    EXPECT_GT(strip->mapTo(ribbon, QPoint(0, 0)).x(), ribbon->width() / 3);

    auto* button = ribbon->findChild<QToolButton*>("action_panelctrl_Output");
    ASSERT_NE(button, nullptr);
    auto* balloon = new QSexyToolTip(&window);
    balloon->auto_hide = false;
    auto* layout = new QVBoxLayout(balloon);
    auto* content = new RibbonCheckBox("Show valid points", balloon);
    layout->addWidget(content);
    balloon->SetContentWidget(content);
    balloon->AttachToButton(button);
    button->click();
    ASSERT_TRUE(testing::WaitFor([&] { return balloon->isVisible(); }, 10s));
    const QPoint tip = balloon->mapToGlobal(balloon->GetArrow().at(0));
    const QPoint centre = button->mapToGlobal(button->rect().center());
    EXPECT_LE((tip - centre).manhattanLength(), 2);
    QTest::qWait(300);
    const QImage shown = testing::GrabWidget(&window);
    // The ribbon's page grey fills rows across the window.
    EXPECT_FALSE(testing::RowsOfColour(shown, QColor(0x61, 0x65, 0x6A), 6, shown.width() / 3).empty());
    EXPECT_FALSE(testing::SaveScreenshot(&window, "main_window_ribbon_strip").isEmpty());
    EXPECT_FALSE(testing::SaveScreenshot(strip, "job_and_record_strip").isEmpty());
    EXPECT_FALSE(testing::SaveScreenshot(balloon, "balloon").isEmpty());
    balloon->hide();
    QuorvaMeterApp::ShutDown();
    // The window's end shut the hub down; the fixture starts it per test.
    UISignalsAndSlots::StartUp();
}

}  // namespace
}  // namespace Quorvane::ui
