// The main window as the program builds it, in the program's look, at the
// two screen sizes users have: every ribbon label, the job's name with its
// unsaved mark and the SDK page's texts read whole, no title is drawn over
// a field, and the Scan dock shows its sections without scrolling sideways
// and can be widened. Screenshots land in <build>/screenshots/program/.

#include "program/ProgramStartUp.h"

#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/ProgramLook.h"
#include "dialogs/system/SdkService.h"
#include "dialogs/system/SysManageDlg.h"
#include "panels/JobAndRecordPanel.h"
#include "panels/scansettings/ScanPanelTesting.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QStyleOptionGroupBox>

#include <optional>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Room the style keeps around a button's label.
int ButtonLabelRoom(const QWidget* button) {
    // The frame width counts once on each side, so a width of 2 adds 4 pixels.
    return 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

// The label's whole text fits the button's contents.
::testing::AssertionResult LabelFits(const QAbstractButton* button) {
    // Measured in the button's own font: a text of 50 pixels with a room of 4 needs 54 and fails
    // in a contents rectangle of 53.
    const int needed =
        QFontMetrics(button->font()).horizontalAdvance(button->text()) + ButtonLabelRoom(button);
    const int room = button->contentsRect().width();
    if (needed <= room) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << '"' << button->text().toStdString() << "\" needs " << needed
                                         << " pixels, its button has " << room;
}

// Where the box's style draws its title, in the box's coordinates.
QRect TitleRect(QGroupBox* box) {
    // QGroupBox keeps its own initStyleOption protected, so the option is filled by hand with what
    // the style needs to place the title: text, alignment and the box's state.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

::testing::AssertionResult TitleClearOfRows(QGroupBox* box) {
    // Title and child geometry are both in the box's coordinates, so they can be intersected
    // directly. That holds for direct children only; deeper ones are placed relative to their own
    // parent. Hidden children are passed over, and the first overlap ends the search.
    const QRect title = TitleRect(box);
    for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->geometry().intersects(title)) {
            return ::testing::AssertionFailure()
                   << "the title \"" << box->title().toStdString() << "\" lies over a "
                   << child->metaObject()->className() << " at y " << child->geometry().y()
                   << " (title ends at y " << title.bottom() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs each test once per screen size on top of the Scan panel's fixture. SetUp only prepares the
// look and the program's parts; a test shows the window itself through ShowAtScreenSize, after
// setting whatever model state it needs. TearDown copes with tests that never got that far.
class ProgramLayout : public scanpaneltest::ScanPanel, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        // The look, the meta types and the factories are in place before the base fixture starts,
        // so that widgets made from here on are built with them.
        look_.emplace();
        ProgramStartUp::RegisterMetaTypes();
        ProgramStartUp::InstallProgramParts();
        ScanPanel::SetUp();
    }
    void TearDown() override {
        // The SDK test leaves this dialog open. It goes before the main window and the frame do.
        DestroySysManageDlg();
        // Still null if the test stopped before ShowAtScreenSize; there is no frame to take apart
        // then.
        if (frame_ != nullptr) {
            // The window reparents into the frame; take it out before the frame goes.
            QuorvaMeterApp::ShutDown();
            delete frame_;
        }
        ScanPanel::TearDown();
        ProgramStartUp::InstallProgramParts();
        // Dropped last, so the look outlives the widgets that were drawn with it.
        look_.reset();
    }
    // The main window in its frame at the screen's size, the Scan dock open.
    void ShowAtScreenSize() {
        // A screen of this size bounds the frame's minimum size to its work area.
        WidgetFrameOptions options = WidgetFrame::DefaultOptions();
        // Takes the smaller value of each dimension: a minimum of 1400x700 on the 1366x768 screen
        // becomes 1366x700. Without this, resize() would stop at the larger minimum and the size
        // check below would fail.
        options.minimum_size = options.minimum_size.boundedTo(GetParam());
        frame_ = new WidgetFrame(nullptr, options);
        frame_->SetContentWidget(&QuorvaMeterApp::Instance());
        frame_->SetTitle("Dravel Sensor Configuration Tool V2.6.0.1.41915.20250827");
        frame_->resize(GetParam());
        frame_->show();
        QuorvaMeterApp::Instance().GetDocks().at("SCAN_PANEL")->show();
        // The dock was shown directly, so its ribbon button is checked to match.
        RibbonButton("action_panelctrl_scan")->setChecked(true);
        ASSERT_TRUE(testing::WaitFor([&] { return frame_->isVisible(); }, 30s));
        // The condition never holds, so this waits the full 300 ms and gives the layouts time to
        // settle before sizes are read.
        testing::WaitFor([] { return false; }, 300ms);
        // Content whose minimum is larger than the screen pushes the frame beyond the size asked
        // for, and this comparison catches that.
        EXPECT_EQ(frame_->size(), GetParam()) << "the window fits the screen";
    }
    std::string SizeName() const {
        return std::to_string(GetParam().width()) + "x" + std::to_string(GetParam().height());
    }
    // The size in the file name keeps the parameter runs apart, as in
    // main_window_profile_1366x768.png. A failed ASSERT in here leaves only this helper; the
    // calling test carries on.
    void Photograph(QWidget* widget, const std::string& name) const {
        testing::WaitFor([] { return false; }, 300ms);
        const QString folder = QString(QUORVANE_SCREENSHOT_DIR) + "/program";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QImage image = testing::GrabWidget(widget);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(
            image.save(folder + "/" + QString::fromStdString(name + "_" + SizeName()) + ".png", "PNG"));
    }

    // Optional, so that SetUp and TearDown decide when the look starts and ends, not the fixture's
    // constructor and destructor.
    std::optional<testing::ProgramLook> look_;
    WidgetFrame* frame_ = nullptr;
};

// The ribbon's visible buttons, each label whole; their labels.
std::vector<std::string> CheckRibbonLabels(const std::string& where) {
    // Only the ribbon's first page is searched, and buttons without text are skipped. A label that
    // does not fit is reported with EXPECT, so the remaining ones are still checked and returned.
    std::vector<std::string> labels;
    for (auto* button :
         QuorvaMeterApp::Instance().GetRibbon()->PageAt(0)->findChildren<ui::RibbonButton*>()) {
        if (!button->text().isEmpty() && button->isVisible()) {
            labels.push_back(button->text().toStdString());
            EXPECT_TRUE(LabelFits(button)) << where;
        }
    }
    return labels;
}

TEST_P(ProgramLayout, TheRibbonTheJobsNameAndTheScanDockReadWhole) {
    Model<scan::JobStateParameterModel>(scanpanel::kJobStateGuid)->job_state = 0;
    SetMode(1, true);
    // An ASSERT inside the helper ends only the helper; the wrapper makes its failure stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ShowAtScreenSize());
    auto& window = QuorvaMeterApp::Instance();
    QDockWidget* dock = window.GetDocks().at("SCAN_PANEL");

    // Profile and surface mode (which adds "Template" and the surface
    // sections), every section of the Scan dock open.
    const std::pair<int, const char*> modes[] = {{1, "profile"}, {2, "surface"}};
    // Surface mode comes second, so the same open window is also checked after a change of mode,
    // and the steps after the loop run in surface mode.
    for (const auto& [mode, modeName] : modes) {
        SetMode(mode, true);
        // The window follows the sensor's scan mode with its view page.
        Report(scanpanel::kScanModeGuid);
        for (const char* section :
             {"Trigger", "Sensor", "Alignment", "Surface Generation", "Part Detection", "Filters"}) {
            // A section the panel does not have in this mode comes back null and is skipped, which
            // lets one list serve both modes.
            if (SSToolBoxItem* box = panel_->GetBox(section)) {
                box->SetExpanded(true);
            }
        }
        testing::WaitFor([] { return false; }, 300ms);
        const std::string where = std::string(modeName) + " mode at " + SizeName();
        const std::vector<std::string> labels = CheckRibbonLabels(where);
        std::string shown;
        for (const auto& label : labels) {
            shown += " \"" + label + "\"";
        }
        // These must be among the labels; further ones are allowed. "Template" is required in
        // surface mode but not forbidden in profile mode.
        std::vector<const char*> expected = {"Manage", "Scan", "Measure", "Output", "Statistics"};
        if (mode == 2) {
            expected.push_back("Template");
        }
        for (const char* label : expected) {
            EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end())
                << label << " among" << shown << " in " << where;
        }
        if (mode == 2) {
            // The surface page's frame-period column: each title whole.
            PointCloundScanFramePeriodInfo* column = nullptr;
            // The column may appear only some time after the mode was reported, so it is looked up
            // again until found. The lambda leaves the pointer in column for the loop below.
            ASSERT_TRUE(testing::WaitFor(
                [&] { return (column = window.findChild<PointCloundScanFramePeriodInfo*>()) != nullptr; },
                10s));
            for (QGroupBox* box : column->findChildren<QGroupBox*>()) {
                // right() is the last pixel inside the rectangle, so in a box 100 wide a whole
                // title ends at 99 at the latest.
                EXPECT_LT(TitleRect(box).right(), box->width())
                    << '"' << box->title().toStdString() << "\" in a box of " << box->width() << " at "
                    << where;
            }
        }
        EXPECT_TRUE(panel_->isVisible());
        EXPECT_FALSE(panel_->horizontalScrollBar()->isVisible())
            << "the content needs " << panel_->widget()->minimumSizeHint().width() << " pixels, the dock has "
            << panel_->viewport()->width() << " in " << where;
        Photograph(frame_, std::string("main_window_") + modeName);
    }

    // The user widens the dock.
    const int before = dock->width();
    // resizeDocks treats the width as a wish and keeps to the layout's limits. Hence any growth
    // counts below: from 400, reaching 410 is enough although 550 was asked for.
    window.GetInnerWindow()->resizeDocks({dock}, {before + 150}, Qt::Horizontal);
    EXPECT_TRUE(testing::WaitFor([&] { return dock->width() > before; }, 10s))
        << "the dock stays " << before << " pixels wide at " << SizeName();
    EXPECT_FALSE(panel_->horizontalScrollBar()->isVisible());
    Photograph(frame_, "main_window_wider_scan_dock");

    // The current job, not saved: its name and the whole mark.
    FrontendProject::Instance().is_save_job = false;
    // The flag is plain data; the signal is what makes the job strip show it.
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    auto* strip = qobject_cast<JobAndRecordPanel*>(window.GetRibbon()->GetSidePanel());
    ASSERT_NE(strip, nullptr);
    QLineEdit* edit = strip->GetJobBox()->lineEdit();
    // Checked before measuring, because without the mark a shorter text would be tested for its
    // fit.
    ASSERT_TRUE(edit->text().endsWith(" [not saved]")) << edit->text().toStdString();
    // A line edit scrolls a text that is too long, so the overflow has to be computed. The text
    // margins take room as well: 180 pixels of text with margins of 4 and 20 need more than 204.
    const auto fits = [edit] {
        const QMargins margins = edit->textMargins();
        return QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + margins.left() + margins.right() <
               edit->contentsRect().width();
    };
    // The lambda measures afresh on each call, so a box that widens in a later layout pass still
    // succeeds.
    EXPECT_TRUE(testing::WaitFor(fits, 10s)) << '"' << edit->text().toStdString() << "\" in a box of "
                                             << edit->contentsRect().width() << " pixels at " << SizeName();
    // The longer job text may take room from the ribbon, so its labels are checked once more.
    CheckRibbonLabels("with the unsaved job at " + SizeName());
    Photograph(frame_, "main_window_unsaved_job");
}

TEST_P(ProgramLayout, TheSdkPagesTitlesAndButtonReadWholeAndClearOfTheirRows) {
    ASSERT_NO_FATAL_FAILURE(ShowAtScreenSize());
    ui::RibbonButton* manage = nullptr;
    for (auto* button : QuorvaMeterApp::Instance().GetRibbon()->findChildren<ui::RibbonButton*>()) {
        if (button->text() == "Manage") {
            manage = button;
        }
    }
    ASSERT_NE(manage, nullptr);
    manage->click();
    // Looked up right after the click without waiting: the click has to return with the dialog
    // already created, so the dialog must not block in an event loop of its own.
    SysManageDlg* dialog = SysManageDlg::Cached();
    ASSERT_NE(dialog, nullptr);
    dialog->PageList()->setCurrentRow(SysManageDlg::kSdk);
    QWidget* shown = dialog->Page(SysManageDlg::kSdk);
    // The list's page can be the SDK page itself or a widget around it, so the cast is tried first
    // and the children after it.
    auto* page = qobject_cast<SdkService*>(shown);
    if (page == nullptr && shown != nullptr) {
        page = shown->findChild<SdkService*>();
    }
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testing::WaitFor([&] { return page->isVisible(); }, 10s));
    testing::WaitFor([] { return false; }, 300ms);

    EXPECT_TRUE(LabelFits(page->DownloadButton())) << SizeName();
    std::vector<std::string> titles;
    for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
        if (box->title().isEmpty() || !box->isVisible()) {
            continue;
        }
        titles.push_back(box->title().toStdString());
        // The style may give a title less room than its text needs; 130 pixels of text in a
        // rectangle of 120 would be cut.
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->title()), TitleRect(box).width())
            << box->title().toStdString();
        EXPECT_TRUE(TitleClearOfRows(box)) << SizeName();
    }
    // Guards against an empty pass: if no titled box were visible, the loop above would have
    // checked nothing.
    for (const char* title : {"Service Info", "SDK Download"}) {
        EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    }
    Photograph(dialog, "manage_sdk_page");
}

// The generated name becomes part of the test's name, where GoogleTest takes only letters, digits
// and underscores, hence "Screen1366x768".
INSTANTIATE_TEST_SUITE_P(ScreenSizes, ProgramLayout, ::testing::Values(QSize(1920, 1080), QSize(1366, 768)),
                         [](const ::testing::TestParamInfo<QSize>& size) {
                             return "Screen" + std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

}  // namespace
}  // namespace Quorvane::ui
