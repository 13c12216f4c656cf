/*
 * Builds a bar of tab pages whose tabs follow the active flag of each page, and which can shrink
 * to its tab bar alone. A page announces a changed flag through ActiveChanged, and the ribbon
 * answers by inserting or removing its tab, while pages_ keeps the full list and its order.
 * Collapsing saves the height in expanded_height_; while collapsed, tab clicks open and close a
 * page between that height and the bare tab bar. The button classes hold sizes and style sheets,
 * with sizes mostly converted by Pixels.
 */
#include "common/desktop/Ribbon.h"

#include "common/desktop/ScreenPixels.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

// The cast drops any fraction of the converted size.
int Pixels(float value) {
    return static_cast<int>(utility::ToScreenPixels(value));
}

void PlainTabs(QTabWidget* tabs) {
    // Tabs must stay in the order of pages_, since PageActivityChanged works out a tab's place
    // from that list.
    tabs->setMovable(false);
    tabs->setTabsClosable(false);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setDocumentMode(false);
}

}  // namespace

RibbonSection::RibbonSection(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setObjectName("RibbonSection");
    outer_ = new QVBoxLayout();
    outer_->setAlignment(Qt::AlignLeft);
    outer_->setContentsMargins(3, 0, 3, 0);
    outer_->setSpacing(0);
    setLayout(outer_);
    button_row_ = new QHBoxLayout();
    button_row_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button_row_->setContentsMargins(1, 0, 1, 0);
    button_row_->setSpacing(0);
    // The row becomes a child of outer_, so deleting outer_ deletes it too.
    outer_->addLayout(button_row_, 0);
}

RibbonSection::~RibbonSection() {
    // Deleting a layout detaches it from its widget and leaves the widgets it arranged alone; the
    // buttons go with the section as its children.
    delete outer_;
}

RibbonPage::RibbonPage(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout_ = new QHBoxLayout(this);
    layout_->setAlignment(Qt::AlignLeft);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setStyleSheet("QWidget{background-color:#61656A;}");
}

RibbonPage::~RibbonPage() {
    // The page owns the sections given to AddSection. One deleted elsewhere would stay in this
    // list and be deleted a second time here.
    qDeleteAll(sections_);
    sections_.clear();
    delete layout_;
}

void RibbonPage::SetActive(bool active) {
    if (active_ != active) {
        // Stored before the signal, because the ribbon's slot reads IsActive to decide between
        // adding and removing the tab.
        active_ = active;
        emit ActiveChanged(this);
    }
}

void RibbonPage::AddSection(RibbonSection* section, Qt::Alignment alignment) {
    sections_.append(section);
    // With a stretch already in the layout, sections line up before it in call order. Without one,
    // adding A, B and C shows B, C, A, because B goes in before A and C between them; sections_
    // still lists A, B, C.
    layout_->insertWidget(layout_->count() - 1, section, 0, alignment);
}

// SetLargeStyle, SetSmallStyle and SetIconOnly replace the tool button style given here;
// SetButtonGeometry and SetFixedButtonSize leave it.
RibbonButton::RibbonButton(const QString& iconPath, const QString& text, const QString& toolTip,
                           bool checkable, Qt::ToolButtonStyle style, QWidget* parent)
    : QToolButton(parent) {
    setIcon(QIcon(iconPath));
    setToolTip(toolTip);
    setText(text);
    setCheckable(checkable);
    setToolButtonStyle(style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Measures the text as it is at the time of the call, so a longer text set later needs another
// call to widen the button.
void RibbonButton::SetLargeStyle() {
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
    // 64 pixels square, wider where the font needs it: a label is never cut.
    const QFontMetrics metrics(bold);
    // Measured in the bold font, with a space's width of room on either side. If 64 converts to
    // 64, a 90-pixel label with 4-pixel spaces gives a width of 98, and a 40-pixel one stays at
    // 64.
    const int textWidth = metrics.horizontalAdvance(text()) + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
    const int width = std::max(Pixels(64), textWidth);
    setMinimumSize(width, Pixels(64));
    setMaximumSize(width, Pixels(64));
    setIconSize(QSize(Pixels(24), Pixels(24)));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setStyleSheet(
        "QToolButton{color:#E6E6E6;padding-top:10px;border-style: "
        "flat;}QToolButton::checked{background-color:#"
        "2A82DA;}QToolButton::hover{background-color:#888888;}");
}

void RibbonButton::SetSmallStyle() {
    setIconSize(QSize(Pixels(12), Pixels(12)));
    setMinimumSize(Pixels(16), Pixels(16));
    // The width is fixed, while the height may lie between the two limits.
    setMaximumSize(Pixels(16), Pixels(32));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setStyleSheet(
        "QToolTip{color: #404040; background-color: #FFFFE1;}QToolButton{border-style: "
        "flat;}QToolButton::hover{background-color: #81858A;}");
}

void RibbonButton::SetIconOnly(bool large) {
    icon_only_ = large;
    if (large) {
        // The large form sets the icon size only; whatever size limits the button already has stay
        // in force.
        setIconSize(QSize(Pixels(32), Pixels(32)));
    } else {
        setIconSize(QSize(Pixels(18), Pixels(18)));
        setFixedSize(Pixels(32), Pixels(32));
    }
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setStyleSheet(
        "QToolButton{border-style: flat;}QToolButton::checked{background-color:#B1B5BA;}QToolButton::hover{"
        "border:1px solid #81858A;}");
}

// Takes sizes before conversion and converts them here. textStyle picks the style sheet only, and
// a new sheet replaces the one set by an earlier style method.
void RibbonButton::SetButtonGeometry(QSize buttonSize, QSize iconSize, bool textStyle) {
    setFixedSize(Pixels(static_cast<float>(buttonSize.width())),
                 Pixels(static_cast<float>(buttonSize.height())));
    setIconSize(
        QSize(Pixels(static_cast<float>(iconSize.width())), Pixels(static_cast<float>(iconSize.height()))));
    if (textStyle) {
        setStyleSheet(
            "QToolButton{color:#E6E6E6;border-style: "
            "flat;}QToolButton::checked{background-color:#81858A;border-"
            "top: 1px solid #000000;border-bottom: 1px solid #bbbbbb;}QToolButton::hover{background-color:#"
            "888888;}");
    } else {
        setStyleSheet(
            "QToolButton::checked{background-color:#81858A;}QToolButton::hover{background-color:#61656A;}");
    }
}

// Unlike SetButtonGeometry, uses the numbers as they are, so the caller passes sizes already
// converted.
void RibbonButton::SetFixedButtonSize(int width, int height) {
    setMinimumSize(width, height);
    setMaximumSize(width, height);
}

RibbonPushButton::RibbonPushButton(const QString& iconPath, const QString& toolTip, QWidget* parent)
    : QToolButton(parent) {
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFixedSize(Pixels(32), Pixels(32));
    setToolTip(toolTip);
    setIcon(QIcon(iconPath));
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
    page_tabs_ = new QTabWidget(this);
    page_tabs_->setContentsMargins(0, 0, 0, 0);
    main_layout_ = new QHBoxLayout(this);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);
    main_layout_->addWidget(page_tabs_, 0);
    PlainTabs(page_tabs_);
    // tabBarClicked also fires for the tab that is already current, which a change of index would
    // not report; TabClicked needs that to close an open page.
    connect(page_tabs_, &QTabWidget::tabBarClicked, this, &Ribbon::TabClicked);
}

void Ribbon::SetSidePanel(QWidget* panel) {
    // The first panel stays: a later one is ignored, not swapped in.
    if (panel == nullptr || second_tabs_ != nullptr) {
        return;
    }
    side_panel_ = panel;
    second_tabs_ = new QTabWidget(this);
    second_tabs_->setContentsMargins(0, 0, 0, 0);
    second_tabs_->addTab(panel, QString());
    // With an empty title and a width of 1, the tab itself takes up almost no room.
    second_tabs_->setStyleSheet("QTabBar::tab { width:1;background-color:#3B4045;}");
    PlainTabs(second_tabs_);
    main_layout_->addWidget(second_tabs_, 0);
}

// An inactive page gets no tab but is still listed and connected, so activating it later brings
// its tab in at the right place.
void Ribbon::AddPage(RibbonPage* page) {
    if (page->IsActive()) {
        page_tabs_->addTab(page, page->GetTitle());
    }
    connect(page, &RibbonPage::ActiveChanged, this, &Ribbon::PageActivityChanged);
    pages_.push_back(page);
}

RibbonPage* Ribbon::PageAt(int index) const {
    return qobject_cast<RibbonPage*>(page_tabs_->widget(index));
}

void Ribbon::PageActivityChanged(RibbonPage* page) {
    const int tab = page_tabs_->indexOf(page);
    if (page->IsActive() && tab < 0) {
        // The place is the number of active pages listed before this one. With A, B, C and B
        // inactive the tabs are A, C; activating B counts A and inserts at 1, giving A, B, C.
        int position = 0;
        for (RibbonPage* listed : pages_) {
            if (listed == page) {
                break;
            }
            if (listed->IsActive()) {
                ++position;
            }
        }
        page_tabs_->insertTab(position, page, page->GetTitle());
    } else if (!page->IsActive() && tab >= 0) {
        // Removing a tab does not delete its page, so the pointer in pages_ stays usable for a
        // later return.
        page_tabs_->removeTab(tab);
    }
}

int Ribbon::TabBarHeight() const {
    return page_tabs_->tabBar()->height();
}

void Ribbon::ApplyHeight(int height) {
    // Sets minimum and maximum alike, so the surrounding layout can't stretch the ribbon away from
    // this height.
    setFixedHeight(height);
    updateGeometry();
}

void Ribbon::SetRibbonDisplayed(bool state) {
    // Only a real change saves or restores the height: showing a ribbon that
    // was never collapsed, or hiding it twice, would else leave it at 0 or
    // at the bare tab bar.
    if (collapsed_ != state) {
        // Unequal flags mean nothing changes: not collapsed and asked to show, or collapsed and
        // asked to hide.
        return;
    }
    collapsed_ = !state;
    if (state) {
        for (int i = 0; i < page_tabs_->count(); ++i) {
            if (RibbonPage* page = PageAt(i)) {
                // Shows the current page alone; making the others visible as well would lay them
                // over it.
                page->setVisible(page->IsActive() && i == page_tabs_->currentIndex());
            }
        }
        ApplyHeight(expanded_height_);
    } else {
        for (int i = 0; i < page_tabs_->count(); ++i) {
            if (QWidget* page = page_tabs_->widget(i)) {
                page->hide();
            }
        }
        // Read before ApplyHeight, which would otherwise leave only the tab bar's height to save.
        expanded_height_ = height();
        ApplyHeight(TabBarHeight());
    }
}

// Opens or closes a page for a look while collapsed_ stays true, so SetRibbonDisplayed(true) still
// restores the ribbon afterwards.
void Ribbon::TabClicked(int index) {
    if (!collapsed_) {
        return;
    }
    RibbonPage* page = PageAt(index);
    // A click beside the tabs gives an index without a page, for which PageAt returns null.
    if (page == nullptr || !page->IsActive()) {
        return;
    }
    // isHidden tells whether the page itself was hidden; isVisible would also be false whenever a
    // parent is not shown.
    if (!page->isHidden()) {
        page->hide();
        ApplyHeight(TabBarHeight());
    } else {
        page->show();
        ApplyHeight(expanded_height_);
    }
}

void Ribbon::HandleApplicationButton(bool) {
    emit ApplicationButtonClicked();
}

}  // namespace Quorvane::ui
