// The frameless frame on the offscreen screen: its widget tree, title,
// maximise, drag and key handling, and the side panels' scroll area.

#include "common/desktop/WidgetFrame.h"

#include "common/desktop/ScreenPixels.h"
#include "common/desktop/ScrollAreaWidget.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Starts from the struct's defaults, not from DefaultOptions(). Without the limit, the sizes under
// test do not depend on the small offscreen work area.
WidgetFrameOptions UnlimitedFrame() {
    WidgetFrameOptions options;
    options.limit_to_work_area = false;
    return options;
}

// Delivers the event synchronously, so the frame's event filter has run when this returns. For a
// move, button is NoButton and buttons tells which ones are held.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Checks the tree as the constructor leaves it, since other code finds these widgets by name and
// style sheets select on them.
TEST(WidgetFrameTree, ObjectNamesClassesSizesAndStyles) {
    WidgetFrame frame(nullptr, UnlimitedFrame());
    struct Row {
        const char* name;
        const char* class_name;
        QSize minimum;
        QSize maximum;
        const char* style;
    };
    // An invalid size marks a row whose size limits are not compared.
    const QSize none(-1, -1);
    // The sizes are the final ones: with scaling off, the constructor's Px(30) has replaced the 32
    // x 28 of the system buttons and the 28 height of their frame.
    const std::vector<Row> rows{
        {"dialogFrame", "QFrame", none, none, "#dialogFrame{border:2px solid #76a24f;}"},
        {"frame", "QFrame", QSize(0, 30), QSize(16777215, 30),
         "#frame{background-color:#61656A; border-bottom:1px solid "
         "#76a24f;border-top:0px;border-left:0px;border-right:0px;}"},
        {"btnMenu", "QPushButton", QSize(24, 24), QSize(24, 24), "border:0px;"},
        {"title", "QLabel", QSize(30, 30), QSize(16777215, 30), "\nfont: 75 10pt \"微软雅黑\";"},
        {"SystemCmdFrame", "QFrame", QSize(10, 30), QSize(150, 30), ""},
        {"btnMenu_Min", "QPushButton", QSize(30, 30), QSize(30, 30),
         "QPushButton:hover{border: 1px solid #3daee9;background:#2A82DA;}"},
        {"btnMenu_Max", "QPushButton", QSize(30, 30), QSize(30, 30),
         "QPushButton:hover{border: 1px solid #3daee9;background:#2A82DA;}"},
        {"btnMenu_Close", "QPushButton", QSize(30, 30), QSize(30, 30),
         "QPushButton:hover{border: 1px solid #3daee9;background:#FF0000;}"},
        {"CenteralWidget", "QWidget", QSize(300, 300), QSize(16777215, 16777215), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Looked up as a plain QWidget so that one call serves all rows; the concrete class is
        // compared by name below.
        auto* widget = frame.findChild<QWidget*>(row.name);
        // Ends the test here, because the lines after it dereference the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.class_name);
        if (row.minimum != none) {
            EXPECT_EQ(widget->minimumSize(), row.minimum);
            EXPECT_EQ(widget->maximumSize(), row.maximum);
        }
        EXPECT_EQ(widget->styleSheet(), QString::fromUtf8(row.style));
    }
    EXPECT_EQ(frame.objectName(), "WidgetFrame");
    EXPECT_EQ(frame.findChild<QWidget*>("TitleTextWidget"), nullptr) << "renamed to \"title\"";
    for (const char* layout :
         {"verticalLayout", "verticalLayout_2", "horizontalLayout", "horizontalLayout_3", "TitleBar"}) {
        EXPECT_NE(frame.findChild<QLayout*>(layout), nullptr) << layout;
    }
    EXPECT_TRUE(frame.property("form").toBool());
    EXPECT_TRUE(frame.property("WidgetFrame").toBool());
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(frame.isSizeGripEnabled());
    EXPECT_EQ(frame.minimumSize(), QSize(1400, 800));
    EXPECT_TRUE(frame.windowTitle().isEmpty());
    // The flag is true before any call to Maximize(), so a test that needs a normal frame calls
    // RestoreNormal() first.
    EXPECT_TRUE(frame.IsMaximized()) << "a frame starts maximised";
    EXPECT_TRUE(frame.IsMaximiseAllowed());
}

TEST(WidgetFrameTree, MaximumSizeIsTheWorkAreaAndOtherProgramsPickTheirMinimum) {
    // The offscreen work area (800 x 600) is smaller than the minimum: the frame still fits it.
    WidgetFrame limited;
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(limited.maximumSize(), area);
    // On 800 x 600 both dimensions are cut, so minimum and maximum are the same and the frame
    // cannot be resized.
    EXPECT_EQ(limited.minimumSize(), QSize(1400, 800).boundedTo(area));
    WidgetFrameOptions small = UnlimitedFrame();
    small.minimum_size = QSize(1100, 700);
    small.maximise_allowed = false;
    // The options are copied into the frame, and a disallowed maximise shows both as a disabled
    // button and in the getter.
    WidgetFrame other(nullptr, small);
    EXPECT_EQ(other.minimumSize(), QSize(1100, 700));
    EXPECT_FALSE(other.findChild<QPushButton*>("btnMenu_Max")->isEnabled());
    EXPECT_FALSE(other.IsMaximiseAllowed());
}

TEST(WidgetFrameTitle, AppendsOrReplacesAsTheProgramAsks) {
    struct Case {
        bool append;
        const char* expected;
    };
    // Each case needs a new frame, because an appended title grows with every call.
    for (const Case& c : {Case{true, "A-B"}, Case{false, "B"}}) {
        WidgetFrameOptions options = UnlimitedFrame();
        options.append_title = c.append;
        WidgetFrame frame(nullptr, options);
        frame.SetTitle("A");
        // The first title is the same in both modes: there is nothing yet to append to.
        EXPECT_EQ(frame.windowTitle(), "A");
        frame.SetTitle("B");
        EXPECT_EQ(frame.findChild<QLabel*>("title")->text(), c.expected);
        EXPECT_EQ(frame.windowTitle(), c.expected);
    }
}

TEST(WidgetFrameTitle, DoubleClickMaximisesUnlessTheButtonIsHidden) {
    WidgetFrame frame(nullptr, UnlimitedFrame());
    // This stores the rectangle; the RestoreNormal() that follows applies it, shows the frame and
    // clears the initial maximised flag.
    frame.SetFixedGeometry(10, 20, 500, 400);
    frame.RestoreNormal();
    auto* title = frame.findChild<QLabel*>("title");
    // Computed once and reused after the frame has changed size, which works because the
    // double-click handling does not look at the position.
    const QPoint inside = title->mapToGlobal(QPoint(5, 5));
    // Maximize() saves (10, 20, 500, 400) here, and the second double-click brings exactly that
    // back.
    SendMouse(title, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(frame.IsMaximized());
    SendMouse(title, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(frame.IsMaximized());
    EXPECT_EQ(frame.geometry(), QRect(10, 20, 500, 400));

    frame.HideMaxButton();
    EXPECT_TRUE(frame.findChild<QPushButton*>("btnMenu_Max")->isHidden());
    // The filter still consumes the double-click, but with the permission gone nothing changes.
    SendMouse(title, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(frame.IsMaximized());
    EXPECT_EQ(frame.geometry(), QRect(10, 20, 500, 400));
    // click() emits even on a hidden button, so this reaches the slot and tests its own guard.
    frame.findChild<QPushButton*>("btnMenu_Max")->click();
    EXPECT_FALSE(frame.IsMaximized());
}

// Follows a whole drag by numbers, then repeats it on a maximised frame, where neither the
// position nor the saved rectangle may change.
TEST(WidgetFrameDrag, MovesANormalFrameAndStoresItsGeometryButNeverAMaximisedOne) {
    WidgetFrame frame(nullptr, UnlimitedFrame());
    frame.SetFixedGeometry(50, 60, 400, 300);
    frame.RestoreNormal();
    // RestoreNormal() shows the frame; the drag starts once it is visible.
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return frame.isVisible(); }, 10s));
    auto* title = frame.findChild<QLabel*>("title");
    // The frame is at (50, 60), so the press is at (150, 70) and the stored offset is (100, 10).
    const QPoint start = frame.pos() + QPoint(100, 10);
    SendMouse(title, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    SendMouse(title, QEvent::MouseMove, start + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
    SendMouse(title, QEvent::MouseButtonRelease, start + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
    // The cursor ended at (180, 110); minus the offset (100, 10) that is (80, 100).
    EXPECT_EQ(frame.pos(), QPoint(80, 100));
    EXPECT_EQ(frame.GetNormalGeometry(), QRect(80, 100, 400, 300));
    // A move without a press is no drag.
    SendMouse(title, QEvent::MouseMove, start + QPoint(90, 90), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(frame.pos(), QPoint(80, 100));

    frame.Maximize();
    const QRect maximised = frame.geometry();
    // The press still starts a drag, but the move is refused while the frame is maximised.
    const QPoint from = frame.pos() + QPoint(100, 10);
    SendMouse(title, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(title, QEvent::MouseMove, from + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
    SendMouse(title, QEvent::MouseButtonRelease, from + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frame.geometry(), maximised);
    // Had the move been accepted, it would have overwritten this with the maximised rectangle and
    // RestoreNormal() would have nothing to go back to.
    EXPECT_EQ(frame.GetNormalGeometry(), QRect(80, 100, 400, 300)) << "the geometry Maximize saved";
    frame.RestoreNormal();
    EXPECT_EQ(frame.geometry(), QRect(80, 100, 400, 300));
}

TEST(WidgetFrameMaximize, FillsTheWorkArea) {
    // The default options make the work area the maximum size, so maximising can reach it exactly.
    WidgetFrame frame;
    frame.Maximize();
    EXPECT_TRUE(WidgetFrame::IsTaskbarVisible());
    EXPECT_EQ(frame.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(frame.IsMaximized());
}

TEST(WidgetFrameKeys, EscapeLeavesAModalFrameOpenAndTheCloseButtonRunsTheProgramsAction) {
    WidgetFrame frame(nullptr, UnlimitedFrame());
    bool stillOpen = false;
    // exec() blocks in its own event loop, so the steps are queued beforehand and run inside it.
    QTimer::singleShot(0, &frame, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&frame, &escape);
        // The delay gives a close time to take effect before visibility is read.
        QTimer::singleShot(50, &frame, [&] {
            stillOpen = frame.isVisible();
            // 7 is neither Accepted nor Rejected, so the result of exec() proves that this call
            // ended the loop and not Escape.
            frame.done(7);
        });
    });
    EXPECT_EQ(frame.exec(), 7);
    EXPECT_TRUE(stillOpen);

    // Without an action of the program the close button accepts.
    QTimer::singleShot(0, &frame, [&] { frame.findChild<QPushButton*>("btnMenu_Close")->click(); });
    EXPECT_EQ(frame.exec(), QDialog::Accepted);

    int closes = 0;
    WidgetFrameOptions options = UnlimitedFrame();
    // The action only counts, which shows that the frame leaves closing entirely to it.
    options.close_action = [&](WidgetFrame&) { ++closes; };
    WidgetFrame handled(nullptr, options);
    handled.show();
    handled.findChild<QPushButton*>("btnMenu_Close")->click();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(handled.isVisible()) << "the frame itself does not close";
}

TEST(WidgetFrameContent, HoldsTheContentWidget) {
    WidgetFrame frame(nullptr, UnlimitedFrame());
    // Created without a parent; adding it to the layout hands it to the frame, so the test does
    // not delete it.
    auto* content = new QLabel("content");
    frame.SetContentWidget(content);
    EXPECT_EQ(frame.GetContentWidget(), content);
    EXPECT_EQ(content->parentWidget(), frame.findChild<QWidget*>("CenteralWidget"));
}

// A panel that fills the column's content layout.
class FilledColumn : public ScrollAreaWidget {
public:
    // Opens the base class's layout to the test, which has to add content of a known width.
    QVBoxLayout* Content() const { return content_layout_; }
};

TEST(ScrollAreaWidgetLook, AtLeast430WideAsWideAsItsContentNeedsAndWidenable) {
    FilledColumn area;
    EXPECT_EQ(area.minimumWidth(), 430);
    EXPECT_EQ(area.maximumWidth(), QWIDGETSIZE_MAX) << "the user may widen the column";
    auto* wide = new QLabel("wide");
    wide->setMinimumWidth(600);
    area.Content()->addWidget(wide);
    area.resize(430, 300);
    area.show();
    // The layout reacts to the new content through posted events, so these must be delivered
    // before the minimum width is read.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    // The bar's width is added to the content's 600 so that the vertical bar does not take room
    // from the content.
    EXPECT_GE(area.minimumWidth(), 600 + area.verticalScrollBar()->sizeHint().width());
    // The narrowest width allowed is the critical one: if no sideways bar is needed here, a wider
    // column needs none.
    area.resize(area.minimumWidth(), 300);
    QApplication::processEvents();
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible()) << "the column never scrolls sideways";
}

TEST(ScrollAreaWidgetLook, ResizableContentAndScrollBarStyle) {
    ScrollAreaWidget area;
    EXPECT_TRUE(area.widgetResizable());
    ASSERT_NE(area.widget(), nullptr);
    EXPECT_NE(area.widget()->layout(), nullptr);
    EXPECT_EQ(area.widget()->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(area.verticalScrollBar()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(
        area.verticalScrollBar()->styleSheet().contains("border-image:url(:/app/app/small/bottom.png)"));
}

TEST(ScreenPixelsConversion, TruncatesOrFollowsTheDisplayScaling) {
    EXPECT_EQ(Quorvane::utility::ToScreenPixels(30.9f), 30u);
    // The result is unsigned, so a negative length becomes 0 instead of wrapping to a huge number.
    EXPECT_EQ(Quorvane::utility::ToScreenPixels(-3.0f), 0u);
    // The switch is global and is turned off again at the end, since other tests count on unscaled
    // sizes.
    Quorvane::utility::SetScreenPixelsScaled(true);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // Scaled values are rounded, not truncated: at 96 dpi 30.6 gives 31, at 144 dpi 45.9 gives 46.
    EXPECT_EQ(Quorvane::utility::ToScreenPixels(30.6f), static_cast<std::uint64_t>(30.6f * dpi / 96.0 + 0.5));
    Quorvane::utility::SetScreenPixelsScaled(false);
}

}  // namespace
