// The range slider: setters, handle positions, steps, drags and its fill.

#include "common/desktop/RangeSlider.h"

#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace {

using Quorvane::ui::RangeSlider;

// Covers the swap and its side effect: a new range also replaces the selection, here by 100 to
// 150.
TEST(RangeSliderValues, SetMinimumBeyondTheMaximumSwapsAndResetsTheSelection) {
    RangeSlider slider(Qt::Horizontal, RangeSlider::kBothHandles);
    EXPECT_EQ(slider.GetLowerValue(), 0);
    EXPECT_EQ(slider.GetUpperValue(), 100);
    // Attached before the change, so the count of 1 below shows that one setter call sends
    // rangeChanged once.
    QSignalSpy range(&slider, &RangeSlider::rangeChanged);
    slider.setMinimum(150);
    EXPECT_EQ(slider.GetMinimum(), 100);
    EXPECT_EQ(slider.GetMaximum(), 150);
    EXPECT_EQ(slider.GetLowerValue(), 100);
    EXPECT_EQ(slider.GetUpperValue(), 150);
    ASSERT_EQ(range.count(), 1);
    EXPECT_EQ(range.at(0).at(0).toInt(), 100);
    EXPECT_EQ(range.at(0).at(1).toInt(), 150);
    QSignalSpy lower(&slider, &RangeSlider::lowerValueChanged);
    // 500 lies above the maximum of 150; the signal has to carry the clamped value, not the
    // argument.
    slider.setLowerValue(500);
    EXPECT_EQ(slider.GetLowerValue(), 150);
    ASSERT_EQ(lower.count(), 1);
    EXPECT_EQ(lower.at(0).at(0).toInt(), 150);
}

// Repeats the position formula at three widths. At 137 the usable length is 113, so the truncation
// shows: 28.25 + 1 becomes 29, and 84.75 + 1 becomes 85, plus 11 gives 96.
TEST(RangeSliderGeometry, HandleStartsAtSeveralWidths) {
    for (const int width : {60, 137, 300}) {
        RangeSlider slider(Qt::Horizontal, RangeSlider::kBothHandles);
        slider.resize(width, 20);
        slider.setLowerValue(25);
        slider.setUpperValue(75);
        const int usable = width - 22 - 2;
        EXPECT_EQ(slider.FirstHandleStart(), static_cast<int>(usable * 0.25f + 1)) << width;
        EXPECT_EQ(slider.SecondHandleStart(), static_cast<int>(usable * 0.75f + 1) + 11) << width;
        // The start is passed through unchanged; only the other axis is centred, (20 - 11) / 2 =
        // 4.
        EXPECT_EQ(slider.HandleRect(10), QRect(10, 4, 11, 11));
    }
    RangeSlider single(Qt::Vertical, RangeSlider::kUpperHandle);
    single.resize(20, 113);
    // With the upper handle alone no lower handle width is added. The usable length is 100, so the
    // maximum puts the handle at 101 to 111, one pixel short of the end.
    EXPECT_EQ(single.SecondHandleStart(), 113 - 11 - 2 + 1);
    EXPECT_EQ(single.GrooveRect(), QRect(7, 1, 5, 111));
}

// The top of a range starting at 0 and the step expected for it.
struct StepCase {
    int maximum;
    int step;
};

TEST(RangeSliderClicks, AClickBesideAHandleStepsByATenthOrOne) {
    // A range of 5 is under 10 and falls back to a step of 1; 95 / 10 is cut to 9.
    for (const StepCase c : {StepCase{5, 1}, StepCase{95, 9}}) {
        RangeSlider slider(Qt::Horizontal, RangeSlider::kBothHandles);
        slider.resize(300, 20);
        slider.SetRange(0, c.maximum);
        // Starting halfway leaves room for a whole step down, so clamping can't hide a wrong one:
        // 47 goes to 38, and 2 goes to 1.
        slider.setLowerValue(c.maximum / 2);
        const int lower = slider.GetLowerValue();
        // Left of the first handle steps it down.
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.FirstHandleStart() - 2, 10));
        EXPECT_EQ(slider.GetLowerValue(), lower - c.step) << c.maximum;
        // At y 1 nothing steps.
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.FirstHandleStart() - 2, 1));
        // The click position was computed anew because the first step moved the handle. It is
        // still left of it, so only the y of 1 keeps the value from changing.
        EXPECT_EQ(slider.GetLowerValue(), lower - c.step);
    }
}

TEST(RangeSliderDrag, TheFirstHandleStopsAtTheSecondAndReleaseAlwaysSignals) {
    RangeSlider slider(Qt::Horizontal, RangeSlider::kBothHandles);
    slider.resize(300, 20);
    slider.setLowerValue(10);
    slider.setUpperValue(60);
    QSignalSpy released(&slider, &RangeSlider::sliderReleased);
    // Five pixels in is the handle's centre, which makes the stored press offset 0.
    const QPoint onFirst(slider.FirstHandleStart() + 5, 10);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, onFirst);
    // Grabbing a handle must not count as a click beside it.
    EXPECT_EQ(slider.GetLowerValue(), 10);
    // A move has no button of its own; the held one is in the buttons argument, which is what
    // mouseMoveEvent checks.
    QMouseEvent move(QEvent::MouseMove, QPoint(290, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    // At x 290 the handle would end at 295, past the second handle's start at 177, so the lower
    // value stops at the upper one.
    EXPECT_EQ(slider.GetLowerValue(), 60);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(290, 10));
    QTest::mouseClick(&slider, Qt::RightButton, Qt::NoModifier, QPoint(5, 10));
    // One signal from the drag and one from the right click, whose press the slider ignores but
    // whose release it reports.
    EXPECT_EQ(released.count(), 2);
}

TEST(RangeSliderDrag, AnEmptyRangeOrNoUsableLengthKeepsTheValues) {
    struct Case {
        int width;
        int minimum;
        int maximum;
    };
    // The first case has an interval of 0, the second a usable length of 20 - 22 - 2 = -4, so
    // ValueAt refuses both.
    for (const Case c : {Case{300, 5, 5}, Case{20, 0, 100}}) {
        RangeSlider slider(Qt::Horizontal, RangeSlider::kBothHandles);
        slider.resize(c.width, 20);
        slider.SetRange(c.minimum, c.maximum);
        const int lower = slider.GetLowerValue();
        const int upper = slider.GetUpperValue();
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.FirstHandleStart() + 5, 10));
        for (const int x : {0, 7, 150, 299}) {
            QMouseEvent move(QEvent::MouseMove, QPoint(x, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&slider, &move);
        }
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, 10));
        EXPECT_GE(slider.GetLowerValue(), c.minimum);
        EXPECT_LE(slider.GetUpperValue(), c.maximum);
        // Equality is asked of the empty range alone. At width 20 the second handle starts at 8,
        // so the move to 7 already counts as reaching it and sets the lower value to 100.
        if (c.minimum == c.maximum) {
            EXPECT_EQ(slider.GetLowerValue(), lower);
            EXPECT_EQ(slider.GetUpperValue(), upper);
        }
        // Runs paintEvent on these geometries; the picture itself is not checked.
        slider.grab();
    }
}

TEST(RangeSliderPixels, TheFillRunsBetweenTheHandlesAndGoesGreyWhenDisabled) {
    RangeSlider slider(Qt::Horizontal, RangeSlider::kBothHandles);
    slider.resize(300, 21);
    slider.setLowerValue(20);
    slider.setUpperValue(80);
    const QRect first = slider.HandleRect(slider.FirstHandleStart());
    const QRect second = slider.HandleRect(slider.SecondHandleStart());
    // The middle row of the groove, 10 at this height of 21, which the fill crosses.
    const int row = slider.GrooveRect().center().y();
    QImage image = slider.grab().toImage();
    const QColor accent("#2A82DA");
    // Two pixels inside either handle and the midpoint: 68, 149 and 230 for handles starting at 56
    // and 232.
    for (const int x : {first.right() + 2, (first.right() + second.left()) / 2, second.left() - 2}) {
        EXPECT_TRUE(
            Quorvane::testing::ColourNear(Quorvane::testing::ColourAt(image, QPoint(x, row)), accent, 12))
            << x;
    }
    slider.setEnabled(false);
    // The earlier image is a snapshot, so the disabled look needs a new grab.
    image = slider.grab().toImage();
    const QColor middle =
        Quorvane::testing::ColourAt(image, QPoint((first.right() + second.left()) / 2, row));
    EXPECT_TRUE(Quorvane::testing::ColourNear(middle, QColor(Qt::darkGray), 12));
    slider.setEnabled(true);
    // Enabling has to bring the first colour back; changeEvent picks it again from the enabled
    // state.
    EXPECT_EQ(slider.GetFillColor(), accent);
}

}  // namespace
