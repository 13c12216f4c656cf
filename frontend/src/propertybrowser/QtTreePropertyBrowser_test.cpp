/*
 * Runs the tree browser as a real widget: most tests show it, send mouse and key events to its
 * viewport and look for the line edit that opens there. TreeBench joins a string manager to its
 * factory and turns properties into tree rows and click points. The remaining tests check how
 * settings reach the header and rows, how disabling and removal run through a subtree, and how the
 * current item is kept equal on both sides. Editors are deleted later by the event loop, so tests
 * that need one gone wait through EditorGone.
 */
#include "propertybrowser/QtTreePropertyBrowser.h"

#include "common/desktop/testing/GuiTesting.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtPropertyEditorDelegate.h"
#include "propertybrowser/QtPropertyManagers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <chrono>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// A shown browser with a string manager and its line-edit factory, a
// group manager for value-less rows.
struct TreeBench {
    QtStringPropertyManager strings;
    QtGroupPropertyManager groups;
    QtLineEditFactory lineEdits;
    // Declared last and so destroyed first, while the managers and the factory it uses still
    // exist.
    QtTreePropertyBrowser browser;

    TreeBench() {
        browser.setFactoryForManager(&strings, &lineEdits);
        browser.resize(400, 300);
    }
    QtProperty* Text(const QString& name, const QString& value) {
        QtProperty* property = strings.addProperty(name);
        strings.setValue(property, value);
        return property;
    }
    // Takes the first browser item of the property; a property that is not in the browser gives
    // null.
    QTreeWidgetItem* Tree(QtProperty* property) {
        return browser.treeItem(browser.items(property).value(0, nullptr));
    }
    // A point just inside the cell, in viewport coordinates, which is why mouse events go to
    // Viewport() and not to the browser.
    QPoint Cell(QTreeWidgetItem* item, int column) {
        return browser.treeWidget()->visualItemRect(item).topLeft() +
               QPoint(browser.treeWidget()->header()->sectionPosition(column) + 10, 5);
    }
    QWidget* Viewport() { return browser.treeWidget()->viewport(); }
    QtPropertyEditorDelegate* Delegate() {
        return static_cast<QtPropertyEditorDelegate*>(browser.treeWidget()->itemDelegate());
    }
    void Show() {
        browser.show();
        // A failed ASSERT returns from Show only; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }
    // Finds a line edit in whichever row it is open, or null when there is none.
    QLineEdit* OpenEditor() { return browser.treeWidget()->viewport()->findChild<QLineEdit*>(); }
};

// Closed editors go by deleteLater, which a bare processEvents leaves alone.
bool EditorGone(const QPointer<QLineEdit>& editor) {
    // Returns false if the editor still exists after five seconds. The QPointer turns null by
    // itself when the widget is destroyed.
    return Quorvane::testing::WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return editor.isNull();
        },
        5000ms);
}

struct RowOptionCase {
    int rowHeight;
    int headerMinimum;
    // QSize(-1, -1) is Qt's invalid size, which here means that no hint was set.
    QSize valueHint;
};

class TreeRowOptionTest : public ::testing::TestWithParam<RowOptionCase> {};

TEST_P(TreeRowOptionTest, HeaderAndValueCellFollowTheRowOption) {
    TreeBench bench;
    // Must come before addProperty, because the height is applied when a row is inserted.
    bench.browser.SetRowOption(GetParam().rowHeight);
    bench.browser.addProperty(bench.Text("a", "1"));
    QTreeWidgetItem* item = bench.browser.treeWidget()->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(bench.browser.treeWidget()->header()->minimumHeight(), GetParam().headerMinimum);
    EXPECT_EQ(item->sizeHint(1), GetParam().valueHint);
}

// 30 reaches both the header and the value cell. 10 is under the limit of 20, so the header
// minimum becomes 10 but the cell gets no hint; 0 does the same with a minimum of 0.
INSTANTIATE_TEST_SUITE_P(Heights, TreeRowOptionTest,
                         ::testing::Values(RowOptionCase{30, 30, QSize(30, 30)},
                                           RowOptionCase{10, 10, QSize(-1, -1)},
                                           RowOptionCase{0, 0, QSize(-1, -1)}));

TEST(TreePropertyBrowserTest, ValueLessRowSpansBothColumnsAndOpensNoEditor) {
    TreeBench bench;
    QtProperty* group = bench.groups.addProperty("group");
    bench.browser.addProperty(group);
    QTreeWidgetItem* item = bench.Tree(group);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isFirstColumnSpanned());
    EXPECT_EQ(item->text(0), "group");
    EXPECT_TRUE(item->text(1).isEmpty());
    bench.Show();
    // Asks for an edit directly, so the refusal does not depend on how mouse or keys are handled.
    bench.browser.editItem(bench.browser.topLevelItem(group));
    EXPECT_EQ(bench.OpenEditor(), nullptr);
    EXPECT_EQ(bench.Delegate()->trackedEditorCount(), 0);
}

TEST(TreePropertyBrowserTest, ClickWithoutHoverSelectsAndKeysOpenTheEditor) {
    TreeBench bench;
    QtProperty* a = bench.Text("a", "one");
    bench.browser.addProperty(a);
    bench.Show();
    QTest::mouseClick(bench.Viewport(), Qt::LeftButton, Qt::NoModifier, bench.Cell(bench.Tree(a), 1));
    EXPECT_EQ(bench.browser.currentItem(), bench.browser.topLevelItem(a));
    // With hover editing off, the click has only made the row current.
    EXPECT_EQ(bench.OpenEditor(), nullptr);
    QTest::keyClick(bench.browser.treeWidget(), Qt::Key_Return);
    QLineEdit* editor = bench.OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "one");
}

TEST(TreePropertyBrowserTest, HoverOpensTheValueEditorButNotOverTheNameColumn) {
    TreeBench bench;
    bench.browser.SetEditOnHover(true);
    QtProperty* a = bench.Text("a", "one");
    QtProperty* b = bench.Text("b", "two");
    bench.browser.addProperty(a);
    bench.browser.addProperty(b);
    bench.Show();
    QTest::mouseMove(bench.Viewport(), bench.Cell(bench.Tree(a), 0));
    EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return true; }, 50ms));
    EXPECT_EQ(bench.OpenEditor(), nullptr);
    // Goes to the second row, so the text "two" shows that the editor belongs to the row under the
    // mouse and not to the first one.
    QTest::mouseMove(bench.Viewport(), bench.Cell(bench.Tree(b), 1));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return bench.OpenEditor() != nullptr; }, 5000ms));
    EXPECT_EQ(bench.OpenEditor()->text(), "two");
    EXPECT_EQ(bench.Delegate()->editor(b), bench.OpenEditor());
}

TEST(TreePropertyBrowserTest, ClickOnTheCurrentValueWithHoverPaintsTheEditorAccent) {
    TreeBench bench;
    bench.browser.SetEditOnHover(true);
    bench.browser.SetRowOption(30);
    QtProperty* a = bench.Text("a", "one");
    bench.browser.addProperty(a);
    bench.Show();
    const QPoint cell = bench.Cell(bench.Tree(a), 1);
    // The move comes before the click, so that hovering can act on the cell first.
    QTest::mouseMove(bench.Viewport(), cell);
    QTest::mouseClick(bench.Viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QLineEdit* editor = bench.OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->styleSheet(), "background:#2A82DA;");
    // The style sheet text alone does not prove that anything was painted, so the accent colour is
    // also looked for in the grabbed pixels.
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] {
            const QImage image = Quorvane::testing::GrabWidget(editor);
            return !Quorvane::testing::RowsOfColour(image, QColor("#2A82DA"), 8, image.width() / 2).empty();
        },
        5000ms));
    Quorvane::testing::SaveScreenshot(&bench.browser, "accent_editor");
}

TEST(TreePropertyBrowserTest, DisablingClosesTheEditorAndDisablesTheSubtree) {
    TreeBench bench;
    QtProperty* parent = bench.Text("parent", "p");
    QtProperty* on = bench.Text("on", "1");
    QtProperty* off = bench.Text("off", "0");
    parent->addSubProperty(on);
    parent->addSubProperty(off);
    // Switched off on its own before the parent is, to tell a row's own state from the one it
    // takes from its parent.
    off->setEnabled(false);
    bench.browser.addProperty(parent);
    bench.Show();
    bench.browser.editItem(bench.browser.topLevelItem(parent));
    QPointer<QLineEdit> editor = bench.OpenEditor();
    ASSERT_FALSE(editor.isNull());
    // The parent's change has to close the open editor and pass down to both children.
    parent->setEnabled(false);
    ASSERT_TRUE(EditorGone(editor));
    EXPECT_EQ(bench.Delegate()->trackedEditorCount(), 0);
    EXPECT_FALSE(bench.Tree(parent)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(bench.Tree(on)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(bench.Tree(off)->flags() & Qt::ItemIsEnabled);
    parent->setEnabled(true);
    EXPECT_TRUE(bench.Tree(parent)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(bench.Tree(on)->flags() & Qt::ItemIsEnabled);
    // Enabling the parent brings back "on" but not "off", whose own property is still disabled.
    EXPECT_FALSE(bench.Tree(off)->flags() & Qt::ItemIsEnabled);
}

TEST(TreePropertyBrowserTest, HeaderHiddenIsOneWayAndHeaderVisibleShowsItAgain) {
    TreeBench bench;
    bench.Show();
    QHeaderView* header = bench.browser.treeWidget()->header();
    bench.browser.setHeaderHidden(true);
    EXPECT_TRUE(header->isHidden());
    bench.browser.setHeaderHidden(false);
    // Passing false is no request to show the header, so it stays hidden.
    EXPECT_TRUE(header->isHidden());
    EXPECT_FALSE(bench.browser.property("headerVisible").toBool());
    // Takes effect because setHeaderHidden also set the stored flag to false; setHeaderVisible
    // would otherwise see no change and return.
    bench.browser.setProperty("headerVisible", true);
    EXPECT_FALSE(header->isHidden());
}

TEST(TreePropertyBrowserTest, ResizeModeAppliesOnlyOnChange) {
    TreeBench bench;
    QHeaderView* header = bench.browser.treeWidget()->header();
    // Stretch is already the stored mode, so the call returns early and column 0 keeps the mode it
    // got at construction.
    bench.browser.setResizeMode(QtTreePropertyBrowser::Stretch);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    bench.browser.setProperty("resizeMode", QtTreePropertyBrowser::Interactive);
    EXPECT_EQ(bench.browser.resizeMode(), QtTreePropertyBrowser::Interactive);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Interactive);
}

TEST(TreePropertyBrowserTest, HeaderDoubleClickResizesTheColumnToItsContents) {
    TreeBench bench;
    // In this mode the width set below is not overwritten by automatic sizing.
    bench.browser.setResizeMode(QtTreePropertyBrowser::Interactive);
    bench.browser.addProperty(bench.Text("a rather long property name that needs room", "1"));
    bench.Show();
    QHeaderView* header = bench.browser.treeWidget()->header();
    bench.browser.setSplitterPosition(header->minimumSectionSize());
    // Makes sure that the column starts out narrow; otherwise the last check could pass without
    // any resize.
    ASSERT_LT(bench.browser.splitterPosition(), 100);
    emit header->sectionDoubleClicked(0);
    EXPECT_GT(bench.browser.splitterPosition(), 100);
}

TEST(TreePropertyBrowserTest, VisibleRowCountCountsExpandedChildren) {
    TreeBench bench;
    QtProperty* first = bench.groups.addProperty("first");
    for (int i = 0; i < 3; ++i) {
        first->addSubProperty(bench.Text(QString("c%1").arg(i), "v"));
    }
    bench.browser.addProperty(first);
    bench.browser.addProperty(bench.Text("second", "v"));
    // Two top-level rows and three children make 5; the children count because rows are expanded
    // when inserted.
    EXPECT_EQ(bench.browser.VisibleRowCount(), 5);
}

TEST(TreePropertyBrowserTest, RemovingAParentWithAnOpenChildEditorLeavesNothingBehind) {
    TreeBench bench;
    QtProperty* parent = bench.groups.addProperty("parent");
    QtProperty* child = bench.Text("child", "c");
    QtProperty* grandChild = bench.Text("grand", "g");
    // The editor sits two levels below the removed parent, so cleaning up only its direct children
    // would not be enough.
    child->addSubProperty(grandChild);
    parent->addSubProperty(child);
    bench.browser.addProperty(parent);
    bench.Show();
    bench.browser.editItem(bench.browser.items(grandChild).value(0));
    QPointer<QLineEdit> editor = bench.OpenEditor();
    ASSERT_FALSE(editor.isNull());
    QtBrowserItem* childItem = bench.browser.items(child).value(0);
    bench.browser.removeProperty(parent);
    EXPECT_EQ(bench.browser.treeWidget()->topLevelItemCount(), 0);
    // childItem was fetched before the removal and serves only as a map key here; it is not
    // dereferenced.
    EXPECT_EQ(bench.browser.treeItem(childItem), nullptr);
    ASSERT_TRUE(EditorGone(editor));
    EXPECT_EQ(bench.Delegate()->trackedEditorCount(), 0);
    EXPECT_EQ(bench.Delegate()->editedItem(), nullptr);
    // Re-adding works on clean maps.
    bench.browser.addProperty(parent);
    // Parent, child and grandchild are back, each inserted expanded: 1 + 1 + 1 = 3.
    EXPECT_EQ(bench.browser.VisibleRowCount(), 3);
}

TEST(TreePropertyBrowserTest, CurrentItemFollowsBothWays) {
    TreeBench bench;
    QtProperty* a = bench.Text("a", "1");
    QtProperty* b = bench.Text("b", "2");
    bench.browser.addProperty(a);
    QtBrowserItem* itemB = bench.browser.addProperty(b);
    // From browser to tree first, then from tree to browser.
    bench.browser.setCurrentItem(itemB);
    EXPECT_EQ(bench.browser.treeWidget()->currentItem(), bench.Tree(b));
    bench.browser.treeWidget()->setCurrentItem(bench.Tree(a));
    EXPECT_EQ(bench.browser.currentItem(), bench.browser.topLevelItem(a));
    bench.strings.setValue(a, "changed");
    // The new value reaches the row through itemChanged, which has UpdateItem rewrite the text of
    // column 1.
    EXPECT_EQ(bench.Tree(a)->text(1), "changed");
}

}  // namespace
}  // namespace Quorvane::ui
