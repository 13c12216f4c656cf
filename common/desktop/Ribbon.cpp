#include "common/desktop/Ribbon.h"

#include "common/desktop/ScreenPixels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane::ui {

RibbonSection::RibbonSection(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    layout_ = new QHBoxLayout();
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    outer->addLayout(layout_, 1);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, this);
        label->setAlignment(Qt::AlignHCenter);
        outer->addWidget(label);
    }
}

RibbonPage::RibbonPage(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch();
}

void RibbonPage::SetActive(bool active) {
    if (active_ != active) {
        active_ = active;
        emit ActiveChanged(active);
    }
}

void RibbonPage::AddSection(RibbonSection* section, Qt::Alignment alignment) {
    // The trailing stretch stays last among the sections.
    int stretchIndex = layout_->count() - 1;
    for (int i = 0; i < layout_->count(); ++i) {
        if (layout_->itemAt(i)->spacerItem() != nullptr) {
            stretchIndex = i;
            break;
        }
    }
    layout_->insertWidget(std::max(stretchIndex, 0), section, 0, alignment);
}

RibbonButton::RibbonButton(const QString& iconPath, const QString& text, const QString& toolTip,
                           bool checkable, Qt::ToolButtonStyle style, QWidget* parent)
    : QToolButton(parent) {
    setIcon(QIcon(iconPath));
    setText(text);
    setToolTip(toolTip);
    setCheckable(checkable);
    setToolButtonStyle(style);
    setAutoRaise(true);
}

void RibbonButton::SetLargeStyle() {
    const int icon = static_cast<int>(utility::ToScreenPixels(32));
    setIconSize(QSize(icon, icon));
    setMinimumSize(static_cast<int>(utility::ToScreenPixels(64)),
                   static_cast<int>(utility::ToScreenPixels(60)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setStyleSheet(
        "QToolButton{border:0px;padding:2px;}QToolButton:hover{background:#4b5157;}"
        "QToolButton:checked{background:#086343;border-bottom:2px solid #76a24f;}");
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    page_tabs_ = new QTabWidget(this);
    page_tabs_->setDocumentMode(true);
    second_tabs_ = new QTabWidget(this);
    second_tabs_->setDocumentMode(true);
    second_tabs_->hide();
    layout->addWidget(page_tabs_, 1);
    layout->addWidget(second_tabs_, 0);
}

void Ribbon::AddPage(RibbonPage* page) {
    if (page->IsActive()) {
        page_tabs_->addTab(page, page->GetTitle());
    }
    connect(page, &RibbonPage::ActiveChanged, this, &Ribbon::PageActivityChanged);
    pages_.push_back(page);
}

void Ribbon::PageActivityChanged(bool) {
    // Tabs follow the pages' order, active pages only.
    const int current = page_tabs_->currentIndex();
    while (page_tabs_->count() > 0) {
        page_tabs_->removeTab(0);
    }
    for (RibbonPage* page : pages_) {
        if (page->IsActive()) {
            page_tabs_->addTab(page, page->GetTitle());
        } else {
            page->hide();
        }
    }
    page_tabs_->setCurrentIndex(std::min(std::max(current, 0), page_tabs_->count() - 1));
}

}  // namespace Quorvane::ui
