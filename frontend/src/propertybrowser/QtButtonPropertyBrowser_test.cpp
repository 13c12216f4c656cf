/*
 * Checks a grid-shaped property browser from the outside: properties are made by managers, put
 * into the browser, then changed or clicked, and the widgets, grid rows and signals that result
 * are compared. One fixture shows the browser on its own with few rows, so structure and editors
 * can be looked at directly after a change. The other holds it in a small scroll area, where
 * closed groups and scrolling decide which rows have an editor. What the browser leaves to the
 * event loop is waited for before it is checked; the remaining checks deliberately come without a
 * turn of the loop. A last test makes the editors at insertion, in a browser that is never shown.
 */
#include "propertybrowser/QtButtonPropertyBrowser.h"
#include "common/desktop/testing/GuiTesting.h"
#include "propertybrowser/PropertyBrowserTestSupport.h"
#include "propertybrowser/QtEditorFactories.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Shown browser with int editors bound, plus lookups by text and by grid place. The members stand
// in the order of their dependence: the browser comes last, so it is destroyed first, while the
// factory and managers behind its rows still exist.
class ButtonBrowserTest : public ::testing::Test {
protected:
    ButtonBrowserTest() {
        // Bound before a test adds properties, so int rows have a factory from the start. The
        // constructor shows the browser but does not run the event loop; a test that needs the
        // loop has to run it itself.
        browser_.setFactoryForManager(&ints_, &spinBoxes_);
        browser_.resize(400, 300);
        browser_.show();
    }

    // Builds the group and its int rows without putting it into the browser; the caller does that.
    // The children are named after the group: "G" with 3 gives G.0, G.1 and G.2, which lets a test
    // look up a single row by its label.
    QtProperty* GroupWithChildren(const QString& name, int count) {
        QtProperty* group = groups_.addProperty(name);
        for (int i = 0; i < count; ++i) {
            group->addSubProperty(ints_.addProperty(QString("%1.%2").arg(name).arg(i)));
        }
        return group;
    }

    // Searches the whole widget tree, hidden buttons included, so null means that no such button
    // exists, not just that it is out of sight. Tests use this to tell whether a property is a
    // group at the moment.
    QToolButton* Button(const QString& text) {
        for (QToolButton* button : browser_.findChildren<QToolButton*>()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }

    QLabel* Label(const QString& text) {
        for (QLabel* label : browser_.findChildren<QLabel*>()) {
            if (label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }

    // Row and column span of a widget in the main grid.
    std::pair<int, int> Place(QWidget* widget) {
        // The result is the row and the column span; the column itself is not returned. A widget
        // that is not in the main grid gives {-1, 0}, and this includes widgets inside a group's
        // box, since only the browser's own layout is asked.
        auto* grid = static_cast<QGridLayout*>(browser_.layout());
        const int index = grid->indexOf(widget);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        if (index >= 0) {
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        }
        return {row, columnSpan};
    }

    QtGroupPropertyManager groups_;
    QtIntPropertyManager ints_;
    QtSpinBoxFactory spinBoxes_;
    QtButtonPropertyBrowser browser_;
};

TEST_F(ButtonBrowserTest, ClickingAGroupOpensItWithSignalsInOrder) {
    QtProperty* group = GroupWithChildren("G", 3);
    browser_.addProperty(group);
    QToolButton* button = Button("G");
    ASSERT_NE(button, nullptr);
    // Row 0, across both columns: a group's button takes the name cell and the editor cell
    // together.
    EXPECT_EQ(Place(button), std::make_pair(0, 2));
    EXPECT_FALSE(button->isChecked());
    auto* frame = browser_.findChild<QFrame*>("frame_con");
    ASSERT_NE(frame, nullptr);
    // isHidden() reads the box's own flag. isVisible() would also depend on the parents and on
    // whether the box has been shown yet.
    EXPECT_TRUE(frame->isHidden());

    QStringList order;
    // Makes one slot for each signal name. The inner lambda copies name, because the parameter is
    // gone once record() returns, and refers to order, so that all slots write into the same list.
    auto record = [&](const char* name) {
        return [&order, name](QtBrowserItem* item) {
            order << QString(name) + " " + item->property()->propertyName();
        };
    };
    QObject::connect(&browser_, &QtButtonPropertyBrowser::preExpanded, &browser_, record("preExpanded"));
    QObject::connect(&browser_, &QtButtonPropertyBrowser::expanded, &browser_, record("expanded"));
    QObject::connect(&browser_, &QtButtonPropertyBrowser::postExpanded, &browser_, record("postExpanded"));
    QObject::connect(&browser_, &QtButtonPropertyBrowser::preCollapsed, &browser_, record("preCollapsed"));
    QObject::connect(&browser_, &QtButtonPropertyBrowser::collapsed, &browser_, record("collapsed"));
    QObject::connect(&browser_, &QtButtonPropertyBrowser::postCollapsed, &browser_, record("postCollapsed"));
    QObject::connect(group, &QtProperty::sigExpanded, &browser_,
                     [&](bool open) { order << QString("sig %1").arg(open); });

    QTest::mouseClick(button, Qt::LeftButton);
    // Comparing the whole list checks more than the order: a signal sent twice or an unexpected
    // one would fail too. The property's own sigExpanded comes after the browser's three signals.
    EXPECT_EQ(order, (QStringList{"preExpanded G", "expanded G", "postExpanded G", "sig 1"}));
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(Place(frame).first, 1);
    // No event loop has been run for this since the click, so the three editors must be there when
    // the click returns.
    EXPECT_EQ(frame->findChildren<QSpinBox*>().size(), 3);

    order.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"preCollapsed G", "collapsed G", "postCollapsed G", "sig 0"}));
    EXPECT_TRUE(frame->isHidden());
    // -1 means the closed box has left the grid. A box that was only hidden would still hold row 1
    // and keep the rows below it shifted.
    EXPECT_EQ(Place(frame).first, -1);

    // The expanded flag opens the group without any signal; a click then closes it.
    order.clear();
    group->setExpanded(true);
    EXPECT_FALSE(frame->isHidden());
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(order.isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(order.first(), "preCollapsed G");
}

TEST_F(ButtonBrowserTest, RowsBelowShiftWithOpenGroups) {
    QtProperty* first = GroupWithChildren("A", 2);
    QtProperty* plain = ints_.addProperty("plain");
    browser_.addProperty(first);
    browser_.addProperty(plain);
    QLabel* plainLabel = Label("plain");
    ASSERT_NE(plainLabel, nullptr);
    // With A closed, its button is row 0 and this row is 1, with a span of 1 because the second
    // column belongs to the editor. Opening A puts its box into row 1 and moves this one to 2;
    // closing it gives the row back.
    EXPECT_EQ(Place(plainLabel), std::make_pair(1, 1));
    first->setExpanded(true);
    EXPECT_EQ(Place(plainLabel).first, 2);
    first->setExpanded(false);
    EXPECT_EQ(Place(plainLabel).first, 1);
}

TEST_F(ButtonBrowserTest, NameLabelComesBackAfterTheLastSubRowGoes) {
    QtProperty* group = GroupWithChildren("G", 1);
    QtProperty* below = ints_.addProperty("below");
    browser_.addProperty(group);
    browser_.addProperty(below);
    group->setExpanded(true);
    ASSERT_NE(Button("G"), nullptr);
    group->ClearSubProperties();
    // The button and the box are gone as soon as the last sub-row is, but the name label returns
    // from the event loop, which is why only the label is waited for.
    EXPECT_EQ(Button("G"), nullptr);
    EXPECT_EQ(browser_.findChild<QFrame*>("frame_con"), nullptr);
    EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return Label("G") != nullptr; }, 10s));
    EXPECT_EQ(Place(Label("G")), std::make_pair(0, 2));
    // The open box held row 1 before; with it gone, the row below moves up from 2 to 1.
    EXPECT_EQ(Place(Label("below")).first, 1);

    // A group again later, closed since the flag was left set: it opens.
    group->addSubProperty(ints_.addProperty("again"));
    // Here nothing is waited for: the first new sub-row turns the property back into a group at
    // once, and its box takes row 1 again, so "below" goes back to 2.
    ASSERT_NE(Button("G"), nullptr);
    EXPECT_FALSE(browser_.findChild<QFrame*>("frame_con")->isHidden());
    EXPECT_EQ(Place(Label("below")).first, 2);
}

QStringList& CapturedQtWarnings() {
    // A Qt message handler is a plain function pointer and cannot capture anything, so the list
    // has to be static. It outlives a single test and must be cleared before each use.
    static QStringList warnings;
    return warnings;
}

void CaptureQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Keeps warnings and anything more severe. While this handler is installed nothing is passed
    // on to the previous one, so the messages are found only in the list.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        CapturedQtWarnings() << message;
    }
}

// A tool's parameter group rebuilt in one turn: its rows go and new ones come
// before the event loop has given the group its name label back.
TEST_F(ButtonBrowserTest, AGroupThatLosesItsRowsAndGetsNewOnesInOneTurnStaysAGroupQuietly) {
    QtProperty* group = GroupWithChildren("G", 2);
    browser_.addProperty(group);
    group->setExpanded(true);
    ASSERT_NE(Button("G"), nullptr);
    CapturedQtWarnings().clear();
    // The handler applies to the whole process. It is put back before the first ASSERT that
    // follows, because a failed ASSERT leaves the test body early and would leave the handler
    // installed.
    const QtMessageHandler previous = qInstallMessageHandler(CaptureQtWarning);
    group->ClearSubProperties();
    group->addSubProperty(ints_.addProperty("new"));
    // Gives the update left over from the removed rows time to run. There is no condition to wait
    // for, since the test expects that nothing happens: no name label and no layout warning.
    QTest::qWait(50);
    qInstallMessageHandler(previous);
    // (The offscreen screen says it keeps no size hints; that is not ours.)
    EXPECT_EQ(CapturedQtWarnings().filter("QLayout"), QStringList());
    ASSERT_NE(Button("G"), nullptr);
    EXPECT_EQ(Label("G"), nullptr) << "a group shows its button, not a name label";
    ASSERT_NE(Label("new"), nullptr);
    EXPECT_EQ(Label("G.0"), nullptr);
}

TEST_F(ButtonBrowserTest, VisibleFlagHidesOnlyGroupButtons) {
    QtProperty* group = GroupWithChildren("G", 1);
    QtProperty* plain = ints_.addProperty("plain");
    browser_.addProperty(group);
    browser_.addProperty(plain);
    group->setVisible(false);
    plain->setVisible(false);
    // Children placed in a shown browser appear from the event loop.
    EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return Label("plain")->isVisible(); }, 10s));
    // Checked only after the other row has appeared. Before that, a button that isn't visible
    // would prove nothing, because no child might have been shown yet.
    EXPECT_FALSE(Button("G")->isVisible());
}

TEST_F(ButtonBrowserTest, ExtraTextLabelAndValueLabels) {
    QtProperty* withText = ints_.addProperty("n", "mm");
    QtProperty* withoutText = ints_.addProperty("m");
    QtStringPropertyManager strings;  // no factory bound: a value label
    QtProperty* text = strings.addProperty("s");
    strings.setValue(text, "hello");
    QtProperty* heading = groups_.addProperty("heading");  // no editor, no value
    // The order of insertion sets the grid rows: n is 0, m is 1, s is 2 and heading is 3, which
    // the last check relies on.
    for (QtProperty* p : {withText, withoutText, text, heading}) {
        browser_.addProperty(p);
    }
    QLabel* extra = Label("mm");
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->isHidden());
    const QList<QLabel*> labels = browser_.findChildren<QLabel*>();
    const int hiddenExtras = static_cast<int>(std::count_if(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text().isEmpty() && label->isHidden();
    }));
    // The one match is the extra text label of "m": it exists but is empty and hidden, while the
    // one of "n" shows "mm".
    EXPECT_EQ(hiddenExtras, 1);
    QLabel* value = Label("hello");
    ASSERT_NE(value, nullptr);
    strings.setValue(text, "world");
    // The pointer was taken before the change, so this also shows that the label is updated in
    // place and not replaced.
    EXPECT_EQ(value->text(), "world");
    // With neither editor nor value to show, the name takes both columns.
    EXPECT_EQ(Place(Label("heading")), std::make_pair(3, 2));
}

TEST_F(ButtonBrowserTest, EditorDestroyedElsewhereLeavesTheRow) {
    QtProperty* p = ints_.addProperty("n");
    browser_.addProperty(p);
    // Deleting the container deletes the spin box in it as well. The rename, the disabling and the
    // removal that follow must all work on a row whose editor widgets are already gone.
    delete browser_.findChild<QSpinBox*>()->parentWidget();  // the container
    p->setPropertyName("renamed");
    p->setEnabled(false);
    EXPECT_NE(Label("renamed"), nullptr);
    browser_.removeProperty(p);
    EXPECT_EQ(Label("renamed"), nullptr);
}

// Rows added, opened and removed in a shown browser stand where their grid
// rows say once the event loop has run, one below the other, each open box
// as high as its rows need; widgets taken away meanwhile leave nothing behind.
TEST_F(ButtonBrowserTest, ChangesInAShownBrowserAreLaidOutWhenTheLoopRuns) {
    QtStringPropertyManager strings;
    QtLineEditFactory lineEdits;
    browser_.setFactoryForManager(&strings, &lineEdits);
    std::vector<QtProperty*> groups;
    for (const char* name : {"A", "B", "C"}) {
        groups.push_back(GroupWithChildren(name, 4));
        browser_.addProperty(groups.back());
    }
    QtProperty* text = strings.addProperty("text");
    browser_.addProperty(text);
    browser_.addProperty(ints_.addProperty("last"));
    // With A and C open and B without sub-rows, the main grid holds A at 0, its box at 1, B at 2,
    // C at 3, its box at 4, "text" at 5 and "last" at 6.
    groups[0]->setExpanded(true);
    groups[2]->setExpanded(true);
    groups[1]->ClearSubProperties();
    // An editor without a box of its own, gone before the grid lays out.
    delete browser_.findChild<QLineEdit*>();
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] { return Label("last") != nullptr && Label("last")->isVisible(); }, 10s));
    QApplication::processEvents();

    EXPECT_TRUE(Button("A")->isChecked());
    EXPECT_TRUE(Button("C")->isChecked()) << "the group buttons are not exclusive";
    EXPECT_EQ(Button("B"), nullptr);
    EXPECT_NE(Label("B"), nullptr) << "its name label is back";
    auto* grid = static_cast<QGridLayout*>(browser_.layout());
    // Starts at -1 so that a first row at top 0 passes. bottom() is top + height - 1: a row at 0
    // that is 20 high gives 19, and the next row may not begin above that.
    int lastBottom = -1;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Column 0 finds every kind of row, because group buttons, boxes and names without an
        // editor begin there and span to the right. Cells without a visible widget, such as the
        // spacer's, are skipped.
        QLayoutItem* item = grid->itemAtPosition(row, 0);
        if (item == nullptr || item->widget() == nullptr || !item->widget()->isVisible()) {
            continue;
        }
        QWidget* widget = item->widget();
        SCOPED_TRACE(row);
        EXPECT_GE(widget->geometry().top(), lastBottom) << "rows do not overlap";
        EXPECT_GE(widget->height(), widget->minimumSizeHint().height());
        lastBottom = widget->geometry().bottom();
    }
    const QList<QFrame*> boxes = browser_.findChildren<QFrame*>("frame_con");
    int shownBoxes = 0;
    for (QFrame* box : boxes) {
        if (!box->isVisible()) {
            continue;
        }
        ++shownBoxes;
        const QList<QSpinBox*> editors = box->findChildren<QSpinBox*>();
        EXPECT_EQ(editors.size(), 4);
        for (QSpinBox* editor : editors) {
            // An editor's geometry is relative to its direct parent, so its centre is mapped to
            // the box first. If the box were too low for its four rows, the lower centres would
            // fall outside its rectangle.
            EXPECT_TRUE(box->rect().contains(editor->mapTo(box, editor->rect().center())));
        }
    }
    EXPECT_EQ(shownBoxes, 2);
    // The line edit of this row was deleted above, so the removal has to manage without it.
    browser_.removeProperty(text);
    browser_.clear();
    QApplication::processEvents();
    EXPECT_EQ(grid->count(), 1);  // the spacer
}

TEST_F(ButtonBrowserTest, NestedGroupsRemoveCleanly) {
    QtProperty* outer = groups_.addProperty("outer");
    QtProperty* inner = GroupWithChildren("inner", 2);
    outer->addSubProperty(inner);
    browser_.addProperty(outer);
    outer->setExpanded(true);
    inner->setExpanded(true);
    // The search goes through all levels: one box belongs to outer, the other lies inside it and
    // belongs to inner.
    EXPECT_EQ(browser_.findChildren<QFrame*>("frame_con").size(), 2);
    browser_.clear();
    // Checked without running the event loop, so the boxes and editors must be out of the widget
    // tree when clear() returns.
    EXPECT_TRUE(browser_.findChildren<QFrame*>("frame_con").isEmpty());
    EXPECT_TRUE(browser_.findChildren<QSpinBox*>().isEmpty());
    EXPECT_EQ(static_cast<QGridLayout*>(browser_.layout())->count(), 1);  // the spacer
}

// A browser in a scroll area, as the tool dock holds it: rows make their
// editors once they are on screen.
class OnScreenEditorsTest : public ::testing::Test {
protected:
    OnScreenEditorsTest() {
        // The browser follows the size of the viewport but is not made smaller than its minimum
        // size, so a long list of rows overflows and can be scrolled.
        area_.setWidgetResizable(true);
        // Hands the browser over to the scroll area, which deletes it. browser_ is a plain pointer
        // and must not be deleted by a test.
        area_.setWidget(browser_);
        browser_->setFactoryForManager(&ints_, &spinBoxes_);
        browser_->setFactoryForManager(&doubles_, &doubleSpinBoxes_);
        browser_->setFactoryForManager(&enums_, &combos_);
        area_.resize(300, 200);
        area_.show();
    }

    // The spin box that shows the value, or null.
    QSpinBox* SpinBoxShowing(int value) {
        // Returns the first match, so the value has to be unique if a certain row is meant. Hidden
        // spin boxes are found too.
        for (QSpinBox* box : browser_->findChildren<QSpinBox*>()) {
            if (box->value() == value) {
                return box;
            }
        }
        return nullptr;
    }

    QtGroupPropertyManager groups_;
    QtIntPropertyManager ints_;
    QtDoublePropertyManager doubles_;
    QtEnumPropertyManager enums_;
    QtSpinBoxFactory spinBoxes_;
    QtDoubleSpinBoxFactory doubleSpinBoxes_;
    QtEnumEditorFactory combos_;
    QScrollArea area_;
    // Set before the constructor body runs, which already uses it. area_ is declared after the
    // managers and factories, so it and the browser it owns are destroyed before them.
    QtButtonPropertyBrowser* browser_ = new QtButtonPropertyBrowser;
};

// Rows scrolled out of sight have no editor yet; scrolled to, they get one
// that shows what the manager was given before, and edits in it reach the
// manager as in any other editor.
TEST_F(OnScreenEditorsTest, ARowScrolledIntoViewGetsItsEditorWithTheValuesSetBefore) {
    constexpr int kRows = 300;
    std::vector<QtProperty*> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(ints_.addProperty(QString("n%1").arg(i)));
        browser_->addProperty(rows.back());
    }
    QtProperty* last = rows.back();
    // No editor exists for this row yet, so range, step and value are kept by the manager alone.
    // The spin box made later has to fetch them from there.
    ints_.setRange(last, 1000, 5000);
    ints_.setSingleStep(last, 7);
    ints_.setValue(last, 4242);
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return SpinBoxShowing(0) != nullptr; }, 10s));
    QApplication::processEvents();
    // Only an upper limit is checked, since how many rows fit depends on the height a style gives
    // them.
    EXPECT_LT(browser_->findChildren<QSpinBox*>().size(), kRows)
        << "rows out of sight wait for their editors";
    EXPECT_EQ(SpinBoxShowing(4242), nullptr);
    // Its name label is in place, beside the value cell the editor will take.
    QLabel* name = nullptr;
    for (QLabel* label : browser_->findChildren<QLabel*>()) {
        // Keeps the earlier match when a later label differs, so the loop can run to its end
        // without losing it.
        name = label->text() == "n299" ? label : name;
    }
    ASSERT_NE(name, nullptr);
    auto* grid = static_cast<QGridLayout*>(browser_->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(name), &row, &column, &rowSpan, &columnSpan);
    // There are no groups here, so each property takes one grid row and n299 is row 299. The span
    // of 1 shows that the second column is kept free for the editor still to come.
    EXPECT_EQ(row, kRows - 1);
    EXPECT_EQ(columnSpan, 1);

    QSignalSpy changes(&ints_, &QtIntPropertyManager::valueChanged);
    QScrollBar* bar = area_.verticalScrollBar();
    // Until the layout has made the browser taller than the viewport, the maximum is 0, and
    // setting the bar to it would scroll nowhere.
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return bar->maximum() > 0; }, 10s));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] { return SpinBoxShowing(4242) != nullptr && SpinBoxShowing(4242)->isVisible(); }, 10s));
    QSpinBox* box = SpinBoxShowing(4242);
    EXPECT_EQ(box->minimum(), 1000);
    EXPECT_EQ(box->maximum(), 5000);
    EXPECT_EQ(box->singleStep(), 7);
    // The grid holds the container around the spin box, not the spin box itself, hence the parent
    // is compared.
    EXPECT_EQ(grid->itemAtPosition(kRows - 1, 1)->widget(), box->parentWidget()) << "in the row's value cell";
    EXPECT_TRUE(changes.isEmpty()) << "making the editor hands nothing back";

    box->setValue(1234);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().at(0).value<QtProperty*>(), last);
    EXPECT_EQ(changes.first().at(1).toInt(), 1234);
    EXPECT_EQ(ints_.value(last), 1234);
    ints_.setValue(last, 2000);
    EXPECT_EQ(box->value(), 2000) << "the editor follows the manager";

    browser_->clear();
    QApplication::processEvents();
    EXPECT_TRUE(browser_->findChildren<QSpinBox*>().isEmpty());
    EXPECT_EQ(grid->count(), 1);  // the spacer
}

// A closed group's rows wait for their editors; opening it makes them at
// once, each showing the range, decimals, names and value set while the
// group was closed, and handing the user's edits to its manager.
TEST_F(OnScreenEditorsTest, OpeningAGroupMakesTheEditorsOfItsRows) {
    QtProperty* group = groups_.addProperty("G");
    QtProperty* count = ints_.addProperty("count");
    QtProperty* length = doubles_.addProperty("length", "mm");
    QtProperty* mode = enums_.addProperty("mode");
    for (QtProperty* child : {count, length, mode}) {
        group->addSubProperty(child);
    }
    browser_->addProperty(group);
    // Lets pending layout and paint events run first, so that the missing editors come from the
    // closed group and not from a loop that has had no turn.
    QApplication::processEvents();
    EXPECT_TRUE(browser_->findChildren<QSpinBox*>().isEmpty());
    EXPECT_TRUE(browser_->findChildren<QDoubleSpinBox*>().isEmpty());
    EXPECT_TRUE(browser_->findChildren<QComboBox*>().isEmpty());

    ints_.setRange(count, 1, 16);
    ints_.setValue(count, 12);
    doubles_.setDecimals(length, 3);
    doubles_.setRange(length, 0, 10);
    doubles_.setValue(length, 1.23456);
    enums_.setEnumNames(mode, {"left", "right"});
    enums_.setValue(mode, 1);
    group->setExpanded(true);

    // Looked up directly after the opening, with no turn of the event loop in between. The editors
    // must exist when setExpanded() returns.
    auto* spin = browser_->findChild<QSpinBox*>();
    auto* real = browser_->findChild<QDoubleSpinBox*>();
    auto* combo = browser_->findChild<QComboBox*>();
    ASSERT_TRUE(spin && real && combo);
    EXPECT_EQ(spin->value(), 12);
    EXPECT_EQ(spin->maximum(), 16);
    EXPECT_EQ(real->decimals(), 3);
    // 1.23456 rounded to the three decimals set above is 1.235.
    EXPECT_EQ(real->text(), "1.235");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "right");
    QLabel* extra = nullptr;
    // The extra text sits in the same container as its editor, so searching there also shows that
    // the label belongs to this row.
    for (QLabel* label : real->parentWidget()->findChildren<QLabel*>()) {
        extra = label->text() == "mm" ? label : extra;
    }
    ASSERT_NE(extra, nullptr) << "the extra text comes with the editor";
    EXPECT_FALSE(extra->isHidden());

    // The spies start after the set-up, so they count only the two edits below. Both are real
    // changes, 12 to 3 and index 1 to 0, and each gives one signal.
    QSignalSpy intChanges(&ints_, &QtIntPropertyManager::valueChanged);
    QSignalSpy enumChanges(&enums_, &QtEnumPropertyManager::valueChanged);
    spin->setValue(3);
    combo->setCurrentIndex(0);
    EXPECT_EQ(ints_.value(count), 3);
    EXPECT_EQ(enums_.value(mode), 0);
    EXPECT_EQ(intChanges.size(), 1);
    EXPECT_EQ(enumChanges.size(), 1);
    // Closing the group keeps the editors it made.
    group->setExpanded(false);
    // The same pointer as before: the editor is neither deleted nor made anew.
    EXPECT_EQ(browser_->findChild<QSpinBox*>(), spin);
}

// A row whose bound factory makes no editor when it comes on screen shows
// its value as text, as a row without a factory does.
TEST_F(OnScreenEditorsTest, ARowWhoseFactoryMakesNoEditorShowsItsValueText) {
    QtProperty* group = groups_.addProperty("G");
    QtProperty* count = ints_.addProperty("count");
    group->addSubProperty(count);
    browser_->addProperty(group);
    // Done after the row was inserted but before its group opens. The browser still has a factory
    // bound for the manager when it asks for the editor, but that factory no longer serves the
    // manager.
    spinBoxes_.removePropertyManager(&ints_);
    ints_.setValue(count, 77);
    group->setExpanded(true);
    EXPECT_EQ(browser_->findChild<QSpinBox*>(), nullptr);
    QLabel* value = nullptr;
    for (QLabel* label : browser_->findChildren<QLabel*>()) {
        value = label->text() == "77" ? label : value;
    }
    ASSERT_NE(value, nullptr);
    // The value label must follow later changes as well, not just show the value it was made with.
    ints_.setValue(count, 78);
    EXPECT_EQ(value->text(), "78");
}

// The reference road: every row makes its editor when it is inserted, also
// inside a closed group of a browser never shown.
TEST(ButtonBrowserUpFront, EveryRowMakesItsEditorWhenInserted) {
    // The using-declaration makes the protected switch public for this test, without changing the
    // browser's own interface.
    struct UpFrontBrowser : QtButtonPropertyBrowser {
        using QtButtonPropertyBrowser::MakeEditorsUpFront;
    };
    QtGroupPropertyManager groups;
    QtIntPropertyManager ints;
    QtSpinBoxFactory spinBoxes;
    UpFrontBrowser browser;
    // Set before any property is added, because the editors are asked for at insertion and not
    // later.
    browser.MakeEditorsUpFront(true);
    browser.setFactoryForManager(&ints, &spinBoxes);
    QtProperty* group = groups.addProperty("G");
    for (int i = 0; i < 200; ++i) {
        QtProperty* child = ints.addProperty(QString::number(i));
        ints.setValue(child, i);
        group->addSubProperty(child);
    }
    // All 200 rows go in with this one call. With no show(), no opened group and no event loop,
    // the insertion alone must make the editors.
    browser.addProperty(group);
    const QList<QSpinBox*> boxes = browser.findChildren<QSpinBox*>();
    ASSERT_EQ(boxes.size(), 200);
    // The values run from 0 to 199 in order of insertion, so the last spin box shows 199.
    EXPECT_EQ(boxes.last()->value(), 199);
}

}  // namespace
}  // namespace Quorvane::ui
