// The kit's rows and containers: rename and index edits of the list row,
// the collapsible section, the wheel-proof tabs, the tree and its delegate.

#include "common/desktop/ComboBoxDelegate.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonListItem.h"
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/SSToolBoxItem.h"
#include "common/desktop/TabWidgetOverrideScroll.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

namespace {

using namespace Quorvane::ui;

// Relies on the row's page order: page 0 of the stack shows the name, page 1 edits it. A page of
// another type gives null.
QLabel* NameLabel(RibbonListItem& row) {
    return qobject_cast<QLabel*>(row.findChild<QStackedWidget*>()->widget(0));
}

QLineEdit* NameEditor(RibbonListItem& row) {
    return qobject_cast<QLineEdit*>(row.findChild<QStackedWidget*>()->widget(1));
}

// The index label has no name to search by, so it is taken as the first label that is not the
// name's; null if there is none.
QLabel* IndexLabel(RibbonListItem& row) {
    for (QLabel* label : row.findChildren<QLabel*>()) {
        if (label != NameLabel(row)) {
            return label;
        }
    }
    return nullptr;
}

// Finds the index field in the same way, by ruling out the name editor.
QLineEdit* IndexEditor(RibbonListItem& row) {
    for (QLineEdit* edit : row.findChildren<QLineEdit*>()) {
        if (edit != NameEditor(row)) {
            return edit;
        }
    }
    return nullptr;
}

struct RenameCase {
    const char* typed;
    Qt::Key key;
    // Number of signals expected from the whole edit, including the loss of focus after the key.
    int emitted;
    const char* label;
};

// Return and Escape both commit the typed text. Surrounding blanks are cut, so "  Job  " equals
// the old name and is no change, and a blank name is dropped.
TEST(ListRowRename, OneEditGivesAtMostOneSignal) {
    const RenameCase cases[] = {
        {"Second", Qt::Key_Return, 1, "Second"},
        {"Second", Qt::Key_Escape, 1, "Second"},
        {"  Job  ", Qt::Key_Return, 0, "Job [x]"},
        {"   ", Qt::Key_Return, 0, "Job [x]"},
    };
    for (const RenameCase& c : cases) {
        QWidget window;
        auto* row = new RibbonListItem(&window, "Job");
        row->SetSuffixText(" [x]");
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        // Keyboard focus needs an active window, and the edit under test ends by losing focus.
        QApplication::setActiveWindow(&window);
        QSignalSpy renamed(row, &RibbonListItem::signalNameChanged);
        QTest::mouseDClick(NameLabel(*row), Qt::LeftButton);
        // The editor opens with the bare name, without the suffix the label shows.
        ASSERT_EQ(NameEditor(*row)->text(), "Job");
        NameEditor(*row)->setText(c.typed);
        QTest::keyClick(NameEditor(*row), c.key);
        // Takes the focus from the row after the key has already ended the edit; this second
        // ending must not signal again.
        other->setFocus();
        QApplication::processEvents();
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(renamed.count(), c.emitted);
        if (c.emitted == 1) {
            // Argument 1 is the new name and argument 2 the label's former text, suffix included.
            EXPECT_EQ(renamed.at(0).at(1).toString(), "Second");
            EXPECT_EQ(renamed.at(0).at(2).toString(), "Job [x]");
        }
        EXPECT_EQ(NameLabel(*row)->text(), c.label);
        // The row reports a rename but keeps its stored name, so taking over the new one is left
        // to the receiver.
        EXPECT_EQ(row->GetName(), "Job");
    }
}

// Covers the limits: 2147483647 is the largest int and accepted, one more is refused, as are text
// and a negative number. Typing the present index 3 is no change and stays silent.
TEST(ListRowIndex, OnlyAWholeNumberAnIndexHoldsIsReported) {
    struct Case {
        const char* typed;
        int emitted;
        // Compared only when a signal is expected; otherwise the 0 is a filler.
        std::size_t reported;
    };
    for (const Case c : {Case{"7", 1, 7}, Case{"abc", 0, 0}, Case{"-1", 0, 0}, Case{"2147483648", 0, 0},
                         Case{"2147483647", 1, 2147483647u}, Case{"3", 0, 0}}) {
        QWidget window;
        auto* row = new RibbonListItem(&window, "Job");
        row->SetIndex(3);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        std::vector<std::pair<std::size_t, std::size_t>> moved;
        QObject::connect(row, &RibbonListItem::signalIndexChanged,
                         [&moved](RibbonListItem*, std::size_t index, std::size_t old) {
                             moved.emplace_back(index, old);
                         });
        QTest::mouseDClick(IndexLabel(*row), Qt::LeftButton);
        IndexEditor(*row)->setText(c.typed);
        QTest::keyClick(IndexEditor(*row), Qt::Key_Return);
        other->setFocus();
        QApplication::processEvents();
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(static_cast<int>(moved.size()), c.emitted);
        if (c.emitted == 1) {
            EXPECT_EQ(moved[0].first, c.reported);
            EXPECT_EQ(moved[0].second, 3u);
        } else {
            // Refused input is replaced by the current index, so the next edit does not start from
            // the bad text.
            EXPECT_EQ(IndexEditor(*row)->text(), "3");
        }
        EXPECT_FALSE(IndexLabel(*row)->isHidden());
        // Holds after an accepted 7 too: the row asks for the move and does not renumber itself.
        EXPECT_EQ(IndexLabel(*row)->text(), "3");
    }
    RibbonTitleListItem title(nullptr, "Ethernet", "Protocol and data selection", ":/missing.png");
    EXPECT_EQ(title.findChildren<QLabel*>().size(), 3);
}

// Starts collapsed, opens by a click near the top edge, and then must ignore a click in its
// content.
TEST(ToolBoxSection, OnlyTheTitleBarTogglesACollapsibleSection) {
    SSToolBoxItem section(nullptr, "Trigger");
    section.resize(300, 200);
    section.show();
    EXPECT_FALSE(section.IsExpanded());
    EXPECT_TRUE(section.GetContent()->isHidden());
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(section.IsExpanded());
    EXPECT_FALSE(section.GetContent()->isHidden());
    // The click goes to the section itself at this point, so the section has to tell title bar
    // from content by position.
    const QPoint inContent = section.GetContent()->geometry().center();
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, inContent);
    EXPECT_TRUE(section.IsExpanded());
    // Switched off while open: the title bar click that would have closed the section now leaves
    // it open.
    section.collapsible = false;
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(section.IsExpanded());
}

// Counts the wheel events that reach it.
class WheelCounter : public QWidget {
public:
    int wheels = 0;

protected:
    // Qt offers an ignored wheel event to the parent next, so a count here means that the child
    // let it through.
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

// A tab bar normally changes tabs on the wheel. Both checks are needed: the tab must stay, and the
// event must not pass to the parent either.
TEST(ScrollSafeTabs, TheWheelOverTheTabsIsSwallowed) {
    WheelCounter parent;
    auto* tabs = new TabWidgetOverrideScroll(&parent);
    tabs->addTab(new QWidget(), "One");
    tabs->addTab(new QWidget(), "Two");
    tabs->resize(300, 200);
    parent.show();
    const QPoint at = tabs->tabBar()->rect().center();
    // An angle of -120 is one notch of a common wheel, enough to move an ordinary tab bar on by
    // one tab.
    QWheelEvent wheel(at, tabs->tabBar()->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs->tabBar(), &wheel);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(parent.wheels, 0);
    tabs->SetTabsLeftAligned();
    EXPECT_TRUE(tabs->styleSheet().endsWith("alignment: left; }"));
}

TEST(StyledTree, EditsOpenByTheEditKeyOnlyAndTheDelegateForgetsADeletedEditor) {
    RibbonTreeWidget tree;
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::EditKeyPressed);
    auto* item = new QTreeWidgetItem(&tree, QStringList{"Main"});
    // Without this flag an edit request would open no editor, and the double-click check below
    // would prove nothing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    auto* delegate = new ComboBoxDelegate(&tree);
    delegate->entries = QStringList{"Main", "Assist"};
    tree.setItemDelegateForColumn(0, delegate);
    tree.show();
    // A double-click is no edit trigger of this tree, so the delegate is not asked for an editor.
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
    EXPECT_EQ(delegate->GetCurrentEditor(), nullptr);
    tree.editItem(item, 0);
    DisableScrollComboBox* editor = delegate->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->currentText(), "Main");
    QSignalSpy changed(delegate, &ComboBoxDelegate::comboCurrentIndexChanged);
    editor->setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 1);
    tree.closePersistentEditor(item, 0);
    // Deleted directly so that the delegate's pointer can be checked: it must read null
    // afterwards, not point to freed memory.
    delete editor;
    EXPECT_EQ(delegate->GetCurrentEditor(), nullptr);

    // A text that is not among the entries selects none.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), "Other");
    QWidget host;
    QStyleOptionViewItem option;
    QWidget* made = delegate->createEditor(&host, option, model.index(0, 0));
    EXPECT_EQ(qobject_cast<QComboBox*>(made)->currentIndex(), -1);
}

TEST(ComboDelegate, AChosenEntryIsCommittedAndEveryLivingEditorStillSignals) {
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), "Other");
    model.setData(model.index(1, 0), "Assist");
    ComboBoxDelegate delegate;
    delegate.entries = QStringList{"Main", "Assist"};
    // Parent of both editors, so they live until the end of the test and are deleted with it.
    QWidget host;
    const QStyleOptionViewItem option;
    auto* first = qobject_cast<QComboBox*>(delegate.createEditor(&host, option, model.index(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->currentIndex(), -1);
    first->setCurrentIndex(0);
    // Writes the chosen text to the model, replacing the "Other" that matched no entry.
    delegate.setModelData(first, &model, model.index(0, 0));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Main");

    // Not editable: the model's text does not move the selection made on creation.
    auto* second = qobject_cast<QComboBox*>(delegate.createEditor(&host, option, model.index(1, 0)));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(delegate.GetCurrentEditor(), second);
    model.setData(model.index(1, 0), "Main");
    // The model now says "Main", but refreshing the editor keeps "Assist", the entry selected when
    // it was created.
    delegate.setEditorData(second, model.index(1, 0));
    EXPECT_EQ(second->currentText(), "Assist");

    QSignalSpy changed(&delegate, &ComboBoxDelegate::comboCurrentIndexChanged);
    // The delegate's current editor is now the second one, so this shows that the first stays
    // connected as well.
    first->setCurrentIndex(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

// A top-level row gets no buttons. A child row builds its stack once and then just switches pages:
// 1 in add/remove mode, 0 otherwise.
TEST(LayoutEditorRow, ButtonsOnChildRowsOnlyAndOneStackForBothModes) {
    RibbonTreeWidget tree;
    tree.setColumnCount(6);
    auto* top = new RibbonTreeItemSensorSysLayoutEdit(&tree, QStringList{"A"});
    top->SetAddRemoveMode(true);
    EXPECT_EQ(top->GetButtonStack(), nullptr);
    auto* child = new RibbonTreeItemSensorSysLayoutEdit(&tree, top, QStringList{"B", "x"});
    EXPECT_EQ(child->ColumnTexts(), (QStringList{"B", "x"}));
    child->SetAddRemoveMode(true);
    QStackedWidget* stack = child->GetButtonStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentIndex(), 1);
    RibbonButton* add = child->GetAddButton();
    child->SetAddRemoveMode(false);
    // Comparing the pointers proves reuse; a rebuilt stack would leave callers holding old button
    // pointers.
    EXPECT_EQ(child->GetButtonStack(), stack);
    EXPECT_EQ(child->GetAddButton(), add);
    EXPECT_EQ(stack->currentIndex(), 0);
    QSignalSpy group(child, &RibbonTreeItemSensorSysLayoutEdit::signalGroupChanged);
    // click() emits although the tree is never shown. The signal's second argument tells the
    // buttons apart: 1 for remove, 0 for add.
    child->GetRemoveButton()->click();
    add->click();
    ASSERT_EQ(group.count(), 2);
    EXPECT_EQ(group.at(0).at(1).toInt(), 1);
    EXPECT_EQ(group.at(1).at(1).toInt(), 0);
    EXPECT_EQ(tree.itemWidget(child, RibbonTreeItemSensorSysLayoutEdit::kButtonColumn), stack);
}

}  // namespace
