// The ribbon: tabs of the active pages in their order, the collapsed
// ribbon's heights, the side panel and the button looks.

#include "common/desktop/Ribbon.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace {

using namespace Quorvane::ui;

// The first section meets an empty layout and lands at index 0. The second comes when the label is
// last, so it goes in front of it: one, two, after.
TEST(RibbonPageLayout, SectionsGoBeforeTheLastItemAndIntoAnEmptyLayoutAtTheEnd) {
    RibbonPage page("Manage");
    auto* first = new RibbonSection("one");
    page.AddSection(first, Qt::AlignLeft);
    page.GetLayout()->addWidget(new QLabel("after"));
    auto* second = new RibbonSection("two");
    page.AddSection(second, Qt::AlignLeft);
    QHBoxLayout* layout = page.GetLayout();
    ASSERT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    EXPECT_EQ(layout->itemAt(1)->widget(), second);
    // The alignment passed to AddSection must reach the layout item.
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(page.GetSections().size(), 2);
    // A section's title is never on screen.
    EXPECT_TRUE(first->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(first->objectName(), "RibbonSection");
}

TEST(RibbonPages, ActivePagesKeepTheirPlaceAmongTheTabs) {
    Ribbon ribbon;
    auto* a = new RibbonPage("A");
    auto* b = new RibbonPage("B");
    // Made inactive before it is added, so B is counted among the pages but starts without a tab.
    b->SetActive(false);
    auto* c = new RibbonPage("C");
    ribbon.AddPage(a);
    ribbon.AddPage(b);
    ribbon.AddPage(c);
    EXPECT_EQ(ribbon.GetPages().size(), 3u);
    ASSERT_EQ(ribbon.GetPageTabs()->count(), 2);
    // PageAt counts tabs, not added pages: with B left out, index 1 is C.
    EXPECT_EQ(ribbon.PageAt(1), c);
    // An index past the last tab gives null.
    EXPECT_EQ(ribbon.PageAt(5), nullptr);
    b->SetActive(true);
    ASSERT_EQ(ribbon.GetPageTabs()->count(), 3);
    // B comes back between A and C, where it was added, and not at the end.
    EXPECT_EQ(ribbon.GetPageTabs()->tabText(1), "B");
    // ActiveChanged for a page that already has its tab changes nothing.
    emit b->ActiveChanged(b);
    EXPECT_EQ(ribbon.GetPageTabs()->count(), 3);
    a->SetActive(false);
    ASSERT_EQ(ribbon.GetPageTabs()->count(), 2);
    EXPECT_EQ(ribbon.GetPageTabs()->tabText(0), "B");
    // The same rule for the first place: A returns in front of B.
    a->SetActive(true);
    EXPECT_EQ(ribbon.GetPageTabs()->tabText(0), "A");
    // Switching pages on and off never changed the list of pages itself.
    EXPECT_EQ(ribbon.GetPages().size(), 3u);
}

TEST(RibbonHeights, OnlyARealChangeSavesOrRestoresTheHeight) {
    Ribbon ribbon;
    ribbon.AddPage(new RibbonPage("A"));
    // A height that differs from the tab bar's, so that the checks below can tell expanded from
    // collapsed.
    ribbon.setFixedHeight(90);
    ribbon.show();
    const int tabBar = ribbon.GetPageTabs()->tabBar()->height();
    // Were both heights equal, the test would pass without proving anything.
    ASSERT_NE(tabBar, 90);
    // Shown while never collapsed: the height stays.
    ribbon.SetRibbonDisplayed(true);
    EXPECT_EQ(ribbon.height(), 90);
    // A tab click on an expanded ribbon leaves the height alone.
    emit ribbon.GetPageTabs()->tabBarClicked(0);
    EXPECT_EQ(ribbon.height(), 90);
    ribbon.SetRibbonDisplayed(false);
    EXPECT_TRUE(ribbon.IsCollapsed());
    EXPECT_EQ(ribbon.height(), tabBar);
    // Hidden twice: the saved height is not overwritten with the tab bar's.
    ribbon.SetRibbonDisplayed(false);
    // Had the second call saved again, this would be the tab bar's height and the ribbon could not
    // open to 90 any more.
    EXPECT_EQ(ribbon.GetExpandedHeight(), 90);
    // Collapsed: a click opens the page over the tab bar, the next closes it.
    emit ribbon.GetPageTabs()->tabBarClicked(0);
    EXPECT_EQ(ribbon.height(), 90);
    emit ribbon.GetPageTabs()->tabBarClicked(0);
    EXPECT_EQ(ribbon.height(), tabBar);
    // Qt reports -1 for a click beside the tabs; it must not open the collapsed ribbon.
    emit ribbon.GetPageTabs()->tabBarClicked(-1);
    EXPECT_EQ(ribbon.height(), tabBar);
    ribbon.SetRibbonDisplayed(true);
    EXPECT_EQ(ribbon.height(), 90);
    // Expanding must also show the page again, not just restore the height.
    EXPECT_FALSE(ribbon.PageAt(0)->isHidden());
}

// A ribbon has no side tabs until SetSidePanel is called.
TEST(RibbonSidePanel, OnlyAnOwnersPanelGetsTheSideTabs) {
    Ribbon plain;
    EXPECT_EQ(plain.GetSecondTabs(), nullptr);
    Ribbon ribbon;
    auto* panel = new QLabel("jobs");
    ribbon.SetSidePanel(panel);
    ASSERT_NE(ribbon.GetSecondTabs(), nullptr);
    EXPECT_EQ(ribbon.GetSecondTabs()->widget(0), panel);
    EXPECT_EQ(ribbon.GetSecondTabs()->tabText(0), "");
    // A second panel adds no second tab. The label is given the ribbon as its parent, so it is
    // destroyed with it in any case.
    ribbon.SetSidePanel(new QLabel("second", &ribbon));
    EXPECT_EQ(ribbon.GetSecondTabs()->count(), 1);
}

// Tries labels from short to very wide. Height is fixed at 64; width is fixed too, as minimum
// equals maximum, but grows past 64 when the text needs it. The strict comparison with the text's
// width demands some room beside the label.
TEST(RibbonButtons, ALargeButtonIsSquareUnlessItsLabelNeedsMoreWidth) {
    for (const char* label : {"Scan", "Template", "Statistics", "A label far wider than the icon"}) {
        RibbonButton button(":/none.png", label, label, true, Qt::ToolButtonTextUnderIcon);
        button.SetLargeStyle();
        EXPECT_EQ(button.minimumHeight(), 64) << label;
        EXPECT_EQ(button.maximumHeight(), 64) << label;
        EXPECT_EQ(button.minimumWidth(), button.maximumWidth()) << label;
        EXPECT_GE(button.minimumWidth(), 64) << label;
        EXPECT_GT(button.minimumWidth(), QFontMetrics(button.font()).horizontalAdvance(label)) << label;
    }
}

TEST(RibbonButtons, Looks) {
    RibbonButton button(":/none.png", "Scan", "Scan tip", true, Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(button.text(), "Scan");
    EXPECT_EQ(button.toolTip(), "Scan tip");
    EXPECT_TRUE(button.isCheckable());
    EXPECT_EQ(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    button.SetLargeStyle();
    EXPECT_EQ(button.iconSize(), QSize(24, 24));
    // "Scan" is narrow enough for the button to stay square.
    EXPECT_EQ(button.maximumSize(), QSize(64, 64));
    button.SetSmallStyle();
    // The small style must replace the limits of the large one: the width is now fixed at 16 and
    // the height may lie between 16 and 32.
    EXPECT_EQ(button.maximumSize(), QSize(16, 32));
    EXPECT_EQ(button.minimumSize(), QSize(16, 16));
    button.SetIconOnly(false);
    // Leaving the icon-only look brings a third set of sizes, again over those of the style
    // before.
    EXPECT_EQ(button.size(), QSize(32, 32));
    EXPECT_EQ(button.iconSize(), QSize(18, 18));
    EXPECT_FALSE(button.IsIconOnly());
    button.SetButtonGeometry(QSize(20, 20), QSize(18, 18), false);
    EXPECT_EQ(button.minimumSize(), QSize(20, 20));
    RibbonPushButton push(":/none.png", "tip");
    EXPECT_TRUE(push.isCheckable());
    EXPECT_EQ(push.minimumSize(), QSize(32, 32));
}

}  // namespace
