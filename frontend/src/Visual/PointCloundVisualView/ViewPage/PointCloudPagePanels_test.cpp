/*
 * Feeds the frame-period panel and the reference strip through the signals of UISignalsAndSlots
 * and checks the text, style and visibility they end up with. The fixture starts that hub before
 * each test, since the panels' constructors throw without it, and shuts it down afterwards. Most
 * checks read the widgets straight after the emit, so they rely on the slots running within it.
 * The job state comes from a source set on the class, which outlives a single strip and is
 * therefore cleared after each test.
 */
#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"

#include "command/FramePeriodInfo.h"
#include "shell/FrontendResources.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

#include <stdexcept>

namespace {

using namespace Quorvane;
using namespace Quorvane::ui;

class PagePanels : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        UISignalsAndSlots::StartUp();
    }
    void TearDown() override {
        // A test may have set a lambda that refers to its own local variable, which is gone by
        // now, so the source is dropped before anything can call it again.
        PointCloundReferenceInfo::SetJobStateSource(nullptr);
        // PanelsNeedTheHub has already shut the hub down by itself, and this test keeps that from
        // being done twice.
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            UISignalsAndSlots::ShutDown();
        }
    }
};

// The arguments are the values that differ between cases; the rest are fixed and checked in every
// round. trigger_drop lies above the 32-bit limit of 4294967295, so a narrowed counter would show
// another number.
std::shared_ptr<command::FramePeriodInfo> Record(std::uint32_t maxRow, std::uint32_t curRow, double curLen,
                                                 double maxLen, std::uint32_t dropped) {
    auto info = std::make_shared<command::FramePeriodInfo>();
    info->max_row = maxRow;
    info->cur_row = curRow;
    info->cur_len = curLen;
    info->max_len = maxLen;
    info->droped_profile = dropped;
    info->trigger_drop = 12345678901ULL;
    info->sample_count = 77;
    info->frame_time = 3.14;
    return info;
}

TEST_F(PagePanels, FramePeriodRecordsAsShown) {
    PointCloundScanFramePeriodInfo panel;
    struct Case {
        std::shared_ptr<command::FramePeriodInfo> info;
        QString rows, bar, length;
        int maximum, value;
        bool red;
    };
    // A length of 12.46 is shown with one decimal as 12.5. The last case has no dropped profiles
    // after one that had 3, so the red has to go away again.
    const std::vector<Case> cases = {
        {Record(0, 0, 0, 0, 0), "0", "0", "0.0/0.0", 0, 0, false},
        {Record(500, 120, 12.46, 300, 3), "500", "120", "12.5/300.0", 500, 120, true},
        {Record(500, 500, 300, 300, 0), "500", "500", "300.0/300.0", 500, 500, false},
    };
    for (const Case& c : cases) {
        // The same panel takes all the records in turn, so anything left over from the previous
        // case would show up here.
        emit UISignalsAndSlots::Instance().UpdatePointScanFramePeriodInfo(c.info);
        EXPECT_EQ(panel.RowLabel()->text(), c.rows);
        EXPECT_EQ(panel.RowBar()->maximum(), c.maximum);
        EXPECT_EQ(panel.RowBar()->value(), c.value);
        EXPECT_EQ(panel.RowBar()->format(), c.bar);
        EXPECT_EQ(panel.LengthLabel()->text(), c.length);
        EXPECT_EQ(panel.DroppedProfileLabel()->styleSheet().contains("#FF0000"), c.red)
            << c.length.toStdString();
        EXPECT_EQ(panel.DroppedTriggerLabel()->text(), "12345678901");
        EXPECT_EQ(panel.SampleLabel()->text(), "77");
        EXPECT_EQ(panel.FrameTimeLabel()->text(), "3.1");
    }
    // A child of a hidden window is not visible either, so the panel has to be shown before the
    // check on the group means anything.
    panel.show();
    EXPECT_FALSE(panel.FrameTimeGroup()->isVisible()) << "frame time never shows";
    EXPECT_EQ(panel.RowBar()->orientation(), Qt::Vertical);
    EXPECT_EQ(panel.RowBar()->size(), QSize(35, 100));
}

TEST_F(PagePanels, PanelsNeedTheHub) {
    // The hub goes away before the panels are built, so the throw has to come from their
    // constructors.
    UISignalsAndSlots::ShutDown();
    EXPECT_THROW(PointCloundScanFramePeriodInfo(), std::logic_error);
    EXPECT_THROW(PointCloundReferenceInfo(), std::logic_error);
}

TEST_F(PagePanels, GroupInfoShowsFrameTypeAndClears) {
    PointCloundReferenceInfo strip;
    auto& hub = UISignalsAndSlots::Instance();
    struct Case {
        std::uint64_t frame;
        int type;
        std::uint64_t group;
        bool icon;
        QString typeText;
    };
    // Types 3 and 5 appear as an icon, 0 and 6 as their number. The two kinds alternate, so an
    // icon has to replace a text and a text an icon on the same label.
    for (const Case& c : {Case{120, 3, 7, true, ""}, Case{5, 0, 1, false, "0"}, Case{6, 5, 2, true, ""},
                          Case{8, 6, 2, false, "6"}}) {
        emit hub.NotifyPointGroupInfo(false, c.frame, c.type, c.group);
        EXPECT_EQ(strip.GroupValue()->text(), QString::number(c.group));
        EXPECT_EQ(strip.FrameIdValue()->text(), QString::number(c.frame));
        EXPECT_EQ(strip.GroupValue()->styleSheet(), "color:#00FF00;");
        EXPECT_EQ(strip.FrameIdValue()->styleSheet(), "color:#00FF00;");
        // With Qt::ReturnByValue a label without a pixmap gives a null one, which is how the icon
        // and the text cases are told apart.
        EXPECT_EQ(!strip.TypeValue()->pixmap(Qt::ReturnByValue).isNull(), c.icon) << c.type;
        if (!c.icon) {
            EXPECT_EQ(strip.TypeValue()->text(), c.typeText);
        }
    }
    // The first argument asks for clearing; the zeros after it must not appear as values, and the
    // green must return to white.
    emit hub.NotifyPointGroupInfo(true, 0, 0, 0);
    for (QLabel* value : {strip.GroupValue(), strip.FrameIdValue(), strip.TypeValue()}) {
        EXPECT_EQ(value->text(), "--");
        EXPECT_EQ(value->styleSheet(), "color:#FFFFFF;");
    }
}

TEST_F(PagePanels, AnchoringStatesByAxis) {
    PointCloundReferenceInfo strip;
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(strip.AnchorValue(axis)->text(), "--");
        EXPECT_EQ(strip.AnchorValue(axis)->toolTip(), "No anchoring");
    }
    // The arguments are pairs of state and value for axes 0 to 3. State 1 shows its value with
    // three decimals, so 1.23456 becomes 1.235, while states 2 and 0 leave the 9 out and show
    // dashes.
    emit UISignalsAndSlots::Instance().NotifyPointCloudAnchoringState(1, 1.23456f, 2, 9, 0, 9, 1, -0.5f);
    struct Expect {
        QString text, tip, style;
    };
    const Expect expected[] = {{"1.235", "No anchoring", ""},
                               {"--", "Invalid", "color:#ff0000;"},
                               {"--", "No anchoring", ".QLabel{color:#ffffff;}"},
                               {"-0.500", "No anchoring", ""}};
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(strip.AnchorValue(axis)->text(), expected[axis].text) << axis;
        EXPECT_EQ(strip.AnchorValue(axis)->toolTip(), expected[axis].tip) << axis;
        EXPECT_EQ(strip.AnchorValue(axis)->styleSheet(), expected[axis].style) << axis;
    }
    // Had state 7 been accepted, axis 0 would no longer show the 1.235 of the emit before.
    emit UISignalsAndSlots::Instance().NotifyPointCloudAnchoringState(7, 1, 7, 1, 7, 1, 7, 1);
    EXPECT_EQ(strip.AnchorValue(0)->text(), "1.235") << "an unknown state changes nothing";
}

TEST_F(PagePanels, AnchoringGroupFollowsTheJobState) {
    std::optional<std::int32_t> state;
    // The lambda holds a reference, so the assignments to state below are seen the next time the
    // strip asks. An empty optional stands for a missing model.
    PointCloundReferenceInfo::SetJobStateSource([&] { return state; });
    PointCloundReferenceInfo strip;
    strip.show();
    EXPECT_FALSE(strip.AnchoringGroup()->isVisible()) << "no job-state model";
    state = 2;
    // Assigning state signals nothing by itself; this emit gives the strip the occasion to read
    // it.
    emit UISignalsAndSlots::Instance().ShowToolPrimitives(true);
    EXPECT_FALSE(strip.AnchoringGroup()->isVisible());
    state = 1;
    emit UISignalsAndSlots::Instance().ShowToolPrimitives(false);
    EXPECT_TRUE(strip.AnchoringGroup()->isVisible());
    EXPECT_FALSE(strip.DataSourceGroup()->isVisible());
}

TEST_F(PagePanels, StripLabelsAreNeverCutOff) {
    // State 1 makes the anchoring group visible, as the assertion further down requires; a hidden
    // group would not be laid out.
    PointCloundReferenceInfo::SetJobStateSource([] { return std::optional<std::int32_t>(1); });
    PointCloundReferenceInfo strip;
    strip.resize(1000, 25);
    strip.show();
    emit UISignalsAndSlots::Instance().NotifyPointGroupInfo(false, 123456, 3, 7);
    // Layout changes caused by new text are posted as events, so they have to be processed before
    // widths are read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(strip.AnchoringGroup()->isVisible());
    for (QGroupBox* group : {strip.AnchoringGroup(), strip.PointCloudGroup()}) {
        EXPECT_GE(group->width(), group == strip.AnchoringGroup() ? 400 : 250);
        // findChildren also goes down through nested widgets, so captions and values are both
        // measured against the width their text asks for.
        for (QLabel* label : group->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
    }
    // Type 3 was sent above, so the label holds an icon, and the size of a text says nothing about
    // the room it needs.
    EXPECT_GE(strip.TypeValue()->width(), 16) << "the type icon";
}

TEST_F(PagePanels, DataSourceIconAndTooltipGoTogether) {
    PointCloundReferenceInfo strip;
    // Before any signal has come the source counts as invalid, which differs from state 0, the
    // scan source.
    EXPECT_EQ(strip.DataSourceIcon()->toolTip(), "Invalid");
    emit UISignalsAndSlots::Instance().NotifyPointCloudDataSourceState(1);
    EXPECT_EQ(strip.DataSourceIcon()->toolTip(), "Reference Source");
    emit UISignalsAndSlots::Instance().NotifyPointCloudDataSourceState(0);
    EXPECT_EQ(strip.DataSourceIcon()->toolTip(), "Scan Source");
}

}  // namespace
