// The plain ribbon classes: pages, sections before the trailing stretch,
// tabs of active pages and the buttons.

#include "common/desktop/Ribbon.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

namespace {

using namespace Quorvane::ui;

TEST(RibbonPageLayout, SectionsGoBeforeTheTrailingStretchAndWidgetsAfterIt) {
    RibbonPage page("Manage");
    auto* first = new RibbonSection("one");
    auto* second = new RibbonSection("two");
    page.AddSection(first, Qt::AlignLeft);
    page.AddSection(second, Qt::AlignLeft);
    page.GetLayout()->addWidget(new QLabel("after"));
    QHBoxLayout* layout = page.GetLayout();
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    EXPECT_EQ(layout->itemAt(1)->widget(), second);
    EXPECT_NE(layout->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(layout->stretch(0), 0);
}

TEST(RibbonPages, OnlyActivePagesHaveTabsInTheirOrder) {
    Ribbon ribbon;
    auto* a = new RibbonPage("A");
    auto* b = new RibbonPage("B");
    b->SetActive(false);
    auto* c = new RibbonPage("C");
    ribbon.AddPage(a);
    ribbon.AddPage(b);
    ribbon.AddPage(c);
    EXPECT_EQ(ribbon.GetPages().size(), 3u);
    ASSERT_EQ(ribbon.GetPageTabs()->count(), 2);
    EXPECT_EQ(ribbon.GetPageTabs()->tabText(1), "C");
    b->SetActive(true);
    ASSERT_EQ(ribbon.GetPageTabs()->count(), 3);
    EXPECT_EQ(ribbon.GetPageTabs()->tabText(1), "B");
    a->SetActive(false);
    ASSERT_EQ(ribbon.GetPageTabs()->count(), 2);
    EXPECT_EQ(ribbon.GetPageTabs()->tabText(0), "B");
}

TEST(RibbonButtons, TextTipCheckableAndLargeStyle) {
    RibbonButton button(":/none.png", "Scan", "Scan tip", true, Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(button.text(), "Scan");
    EXPECT_EQ(button.toolTip(), "Scan tip");
    EXPECT_TRUE(button.isCheckable());
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    button.SetLargeStyle();
    EXPECT_EQ(button.iconSize(), QSize(32, 32));
    EXPECT_GE(button.minimumWidth(), 64);
}

}  // namespace
