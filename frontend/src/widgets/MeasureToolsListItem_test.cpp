/*
 * Drives the row with real mouse and key events in a shown window, then checks the emitted signals
 * and the row's getters. The label and editor are reached through their page numbers in the stack,
 * so these tests depend on the order in which the row adds its pages.
 */
#include "widgets/MeasureToolsListItem.h"

#include "common/desktop/Ribbon.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace Quorvane::ui {
namespace {

// qobject_cast gives null if page 0 is no longer a label.
QLabel* NameLabel(MeasureToolsListItem& row) {
    return qobject_cast<QLabel*>(row.findChild<QStackedWidget*>()->widget(0));
}

QLineEdit* NameEditor(MeasureToolsListItem& row) {
    return qobject_cast<QLineEdit*>(row.findChild<QStackedWidget*>()->widget(1));
}

TEST(ToolRowRename, OnlyANewNonBlankNameIsReportedAndTheStoredNameStays) {
    // Ten characters more than the editor takes, so the report and the label are expected to stop
    // at 50.
    const QString long_name(60, QChar('n'));
    struct Case {
        QString typed;
        Qt::Key key;
        QString reported;  // empty: nothing reported
        QString label;
    };
    // Escape is expected to commit just as Return does. Outer blanks are dropped, so "  Gap  "
    // equals the stored name and reports nothing.
    const Case cases[] = {
        {"Width", Qt::Key_Return, "Width", "Width"},
        {"Width", Qt::Key_Enter, "Width", "Width"},
        {"Width", Qt::Key_Escape, "Width", "Width"},
        {"  Width  ", Qt::Key_Return, "Width", "Width"},
        {"  Gap  ", Qt::Key_Return, "", "Gap"},
        {"   ", Qt::Key_Return, "", "Gap"},
        {long_name, Qt::Key_Return, long_name.left(50), long_name.left(50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QWidget window;
        auto* row = new MeasureToolsListItem(&window, "Gap");
        // Something else in the window that can take the focus from the editor.
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QSignalSpy renamed(row, &MeasureToolsListItem::signalNameChanged);
        QTest::mouseDClick(NameLabel(*row), Qt::LeftButton);
        ASSERT_TRUE(row->IsRenaming());
        ASSERT_EQ(NameEditor(*row)->text(), "Gap");
        NameEditor(*row)->clear();
        QTest::keyClicks(NameEditor(*row), c.typed);
        QTest::keyClick(NameEditor(*row), c.key);
        // Losing the focus is another occasion to commit, so the count below also shows that the
        // key's commit is not repeated.
        other->setFocus();
        QApplication::processEvents();
        if (c.reported.isEmpty()) {
            EXPECT_EQ(renamed.count(), 0);
        } else {
            ASSERT_EQ(renamed.count(), 1) << "one edit, one report";
            EXPECT_EQ(renamed.at(0).at(1).toString(), c.reported);
            EXPECT_EQ(renamed.at(0).at(2).toString(), "Gap");
        }
        EXPECT_FALSE(row->IsRenaming());
        EXPECT_EQ(row->ShownName(), c.label);
        EXPECT_EQ(row->Name(), "Gap") << "the owner decides whether the name changes";
    }
}

TEST(ToolRowState, AToolOfStateZeroCanOnlyBeDeleted) {
    MeasureToolsListItem row(nullptr, "Gap");
    row.SetToolState(0);
    EXPECT_FALSE(row.copy_button->isEnabled());
    EXPECT_FALSE(row.up_button->isEnabled());
    EXPECT_FALSE(row.down_button->isEnabled());
    EXPECT_TRUE(row.delete_button->isEnabled());
    EXPECT_TRUE(row.styleSheet().contains("#FF0000")) << "its text is red";
    // The same row goes on to state 1, which shows that the lock and the red colour are undone.
    row.SetToolState(1);
    EXPECT_TRUE(row.copy_button->isEnabled());
    EXPECT_TRUE(row.up_button->isEnabled());
    EXPECT_TRUE(row.down_button->isEnabled());
    EXPECT_FALSE(row.styleSheet().contains("#FF0000"));
}

}  // namespace
}  // namespace Quorvane::ui
