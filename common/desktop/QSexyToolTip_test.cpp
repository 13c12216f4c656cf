// The balloon: its placement and flip against a fixed screen, the arrow tip
// on the anchor, the swallowed click and when it closes itself.

#include "common/desktop/QSexyToolTip.h"

#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace Quorvane::ui;
using namespace std::chrono_literals;

// QRect edges are inclusive: right() is 999 and bottom() is 799, the values the placement compares
// with.
const QRect kScreen(0, 0, 1000, 800);

// The size is the same for every side, so the results depend only on the anchor, the side and the
// screen. The default shape has radius 10, arrow 16 by 16 and pen width 1.
BalloonPlacement Place(QPoint anchor, int side, QRect screen = kScreen) {
    return PlaceBalloon(anchor, side, screen, BalloonShape{}, [](int) { return QSize(200, 100); });
}

// The arrow is in window coordinates, so the window's corner is added to compare it with the
// anchor on screen.
QPoint GlobalTip(const BalloonPlacement& placement) {
    return placement.geometry.topLeft() + placement.arrow.at(0);
}

struct PlaceCase {
    QPoint anchor;
    int side;
    int expectedSide;
    QRect geometry;
    QRect body;
};

TEST(BalloonPlacement, SidesFlipsAndSlides) {
    // The second anchor would reach y 849 below and flips to above; the fifth would reach x 1149
    // on the right and flips to the left. The sixth starts at x -70 and slides by 70 without
    // flipping, because leaving the screen along the other axis never changes the side.
    const PlaceCase cases[] = {
        {{500, 400}, 3, 3, {400, 400, 200, 100}, {0, 15, 200, 84}},
        {{500, 750}, 3, 2, {400, 650, 200, 100}, {0, 0, 200, 85}},
        {{500, 50}, 2, 3, {400, 50, 200, 100}, {0, 15, 200, 84}},
        {{500, 400}, 1, 1, {500, 350, 200, 100}, {15, 0, 184, 100}},
        {{950, 400}, 1, 0, {750, 350, 200, 100}, {0, 0, 185, 100}},
        {{30, 400}, 3, 3, {0, 400, 200, 100}, {0, 15, 200, 84}},
        {{990, 300}, 2, 2, {800, 200, 200, 100}, {0, 0, 200, 85}},
    };
    for (const PlaceCase& c : cases) {
        const BalloonPlacement placement = Place(c.anchor, c.side);
        // Packs the anchor into one number for the failure message: (500, 750) shows as 5000750.
        SCOPED_TRACE(c.anchor.x() * 10000 + c.anchor.y());
        EXPECT_EQ(placement.side, c.expectedSide);
        EXPECT_EQ(placement.geometry, c.geometry);
        EXPECT_EQ(placement.body, c.body);
        // The tip is drawn one pixel inside the window's edge, hence the tolerance of 1.
        EXPECT_LE((GlobalTip(placement) - c.anchor).manhattanLength(), 1);
    }
    // Fits neither way: the second try, above, is taken.
    const BalloonPlacement squeezed = Place({500, 75}, 3, QRect(0, 0, 1000, 150));
    EXPECT_EQ(squeezed.side, 2);
    // Near the left edge the base stays on the body's straight part.
    const BalloonPlacement edge = Place({5, 400}, 3);
    EXPECT_EQ(edge.geometry.left(), 0);
    EXPECT_EQ(edge.arrow.at(0).x(), 5);
    // The body slides right by 95, which puts the tip at 5, but the base is held back to corners
    // at 10 and 42. The smaller one just clears the corner radius of 10.
    EXPECT_GE(std::min(edge.arrow.at(1).x(), edge.arrow.at(2).x()), 10);
}

class Balloon : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(400, 300);
        button_ = new QToolButton(&window_);
        // Needed for the checks of isChecked(): a button that is not checkable ignores setChecked.
        button_->setCheckable(true);
        button_->setGeometry(150, 40, 40, 30);
        window_.show();
        // The window owns both the button and the balloon, so the fixture deletes neither.
        balloon_ = new QSexyToolTip(&window_);
        auto* layout = new QVBoxLayout(balloon_);
        auto* content = new QWidget(balloon_);
        // Gives the layout a minimum to report; SizeForSide derives the balloon's size from it.
        content->setMinimumSize(120, 60);
        layout->addWidget(content);
        balloon_->SetContentWidget(content);
        balloon_->AttachToButton(button_);
    }
    QWidget window_;
    QToolButton* button_ = nullptr;
    QSexyToolTip* balloon_ = nullptr;
};

TEST_F(Balloon, TheArrowTipSitsOnTheAnchorAndTheBodyIsFilled) {
    // Keeps the timer from closing the balloon on a platform that does not activate it.
    balloon_->auto_hide = false;
    button_->click();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return balloon_->isVisible(); }, 10s));
    EXPECT_TRUE(button_->isChecked());
    const QPoint tip = balloon_->mapToGlobal(balloon_->GetArrow().at(0));
    // Allows for the one-pixel inset of the tip and for rounding of the button's centre.
    EXPECT_LE((tip - button_->mapToGlobal(button_->rect().center())).manhattanLength(), 2);
    const QImage image = balloon_->grab().toImage();
    const QColor body = Quorvane::testing::ColourAt(image, balloon_->GetBody().center());
    EXPECT_TRUE(Quorvane::testing::ColourNear(body, QColor("#3B4045"), 8)) << body.name().toStdString();
    // The arrow is painted down to its tip: just inside it the balloon's
    // colours, beside it nothing.
    const QPoint inside = balloon_->GetArrow().at(0) + QPoint(0, 4);
    // Four pixels below the tip the arrow is about four pixels wide to each side, so the border
    // may colour this pixel as well as the fill. Twelve pixels to the side is well outside it,
    // where the window must stay transparent.
    const QColor nearTip = Quorvane::testing::ColourAt(image, inside);
    EXPECT_TRUE(Quorvane::testing::ColourNear(nearTip, QColor("#3B4045"), 30) ||
                Quorvane::testing::ColourNear(nearTip, QColor("#76797C"), 30))
        << nearTip.name().toStdString();
    EXPECT_LT(image.pixelColor(inside + QPoint(12, 0)).alpha(), 40);
    // Escape closes it without hidden().
    QSignalSpy hidden(balloon_, &QSexyToolTip::hidden);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the balloon, so the result does not depend on which window has the keyboard
    // focus.
    QApplication::sendEvent(balloon_, &escape);
    EXPECT_FALSE(balloon_->isVisible());
    EXPECT_FALSE(button_->isChecked());
    EXPECT_EQ(hidden.count(), 0);
}

TEST_F(Balloon, ASelfCloseDuringTheButtonPressSwallowsThatClick) {
    // A window of its own, so that activating the main window deactivates it.
    QSexyToolTip loose(nullptr);
    auto* layout = new QVBoxLayout(&loose);
    layout->addWidget(new QLabel("options", &loose));
    auto* other = new QToolButton(&window_);
    other->setCheckable(true);
    loose.AttachToButton(other);
    other->click();
    ASSERT_TRUE(loose.IsShown());
    QSignalSpy hidden(&loose, &QSexyToolTip::hidden);
    QApplication::setActiveWindow(&window_);
    // checkActiveWindow returns at once for an active panel, so nothing below could be observed.
    if (loose.isActiveWindow()) {
        GTEST_SKIP() << "the platform keeps the balloon active";
    }
    // Stands for a mouse button held down on the anchor, the state checkActiveWindow looks for
    // when it decides to swallow a click.
    other->setDown(true);
    // Called by name because the slot is private; this also avoids waiting for the 100 ms timer.
    QMetaObject::invokeMethod(&loose, "checkActiveWindow");
    EXPECT_FALSE(loose.isVisible());
    EXPECT_EQ(hidden.count(), 1);
    // The click of that press is swallowed, the next one opens it again.
    other->setDown(false);
    // Uses up the swallow flag: the panel stays closed, and the following click toggles as usual.
    other->click();
    EXPECT_FALSE(loose.isVisible());
    other->click();
    EXPECT_TRUE(loose.isVisible());
    // Closed by its button: hidden() stays at one.
    other->click();
    EXPECT_FALSE(loose.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(Balloon, AnAnchorPointOnNoScreenPlacesItOnTheAnchorsScreen) {
    balloon_->auto_hide = false;
    // No screen contains this point, so ScreenAt falls back to the screen of the anchor button.
    balloon_->popup(QPoint(-50000, -50000));
    ASSERT_TRUE(balloon_->isVisible());
    const QRect screen = window_.screen()->geometry();
    EXPECT_TRUE(screen.contains(balloon_->geometry().topLeft())) << balloon_->x() << "," << balloon_->y();
}

TEST_F(Balloon, WithoutAutoHideItStaysOpen) {
    balloon_->auto_hide = false;
    button_->click();
    // With auto_hide off the check returns before closing anything, whether or not the balloon is
    // active.
    QMetaObject::invokeMethod(balloon_, "checkActiveWindow");
    EXPECT_TRUE(balloon_->isVisible());
}

}  // namespace
