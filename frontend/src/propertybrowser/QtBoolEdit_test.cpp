/*
 * Drives the boolean editor from outside, through mouse clicks and setChecked, and compares its
 * state, its signal counts and the margins chosen at construction.
 */
#include "propertybrowser/QtBoolEdit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace Quorvane::ui {
namespace {

TEST(BoolEditTest, LeftClickAnywhereFlipsOnceOtherButtonsDoNot) {
    QtBoolEdit edit;
    edit.resize(200, 30);
    edit.show();
    QSignalSpy spy(&edit, &QtBoolEdit::toggled);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(150, 15));  // beside the box
    EXPECT_TRUE(edit.isChecked());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    QTest::mouseClick(&edit, Qt::RightButton, Qt::NoModifier, QPoint(150, 15));
    EXPECT_TRUE(edit.isChecked());
    EXPECT_EQ(spy.count(), 1);
}

TEST(BoolEditTest, SetCheckedEmitsOnlyOnChangeAndNotWhileBlocked) {
    QtBoolEdit edit;
    QSignalSpy spy(&edit, &QtBoolEdit::toggled);
    edit.setChecked(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(edit.findChild<QCheckBox*>()->text().isEmpty());
    edit.setChecked(true);
    EXPECT_EQ(spy.count(), 1);
    // blockSignals reports the previous state, hence false here and true on the second call. The
    // box does change in between, but the count stays at 1.
    EXPECT_FALSE(edit.blockCheckBoxSignals(true));
    edit.setChecked(false);
    EXPECT_TRUE(edit.blockCheckBoxSignals(false));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(edit.isChecked());
}

TEST(BoolEditTest, MarginFollowsTheLayoutDirection) {
    // The margins are fixed in the constructor, so the old direction can be restored before the
    // second edit is built, and the first one still keeps its 4 pixels on the right.
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QtBoolEdit rightToLeft;
    QApplication::setLayoutDirection(before);
    QtBoolEdit leftToRight;
    EXPECT_EQ(rightToLeft.layout()->contentsMargins(), QMargins(0, 0, 4, 0));
    EXPECT_EQ(leftToRight.layout()->contentsMargins(), QMargins(4, 0, 0, 0));
}

}  // namespace
}  // namespace Quorvane::ui
