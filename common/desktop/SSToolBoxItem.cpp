/*
 * Stacks a title bar, a thin separator and a content widget in one bordered column, and shows or
 * hides the lower two together. The constructor leaves the section collapsed: expanded_ is false,
 * the arrow matches and both lower widgets are hidden. A press on the title bar flips that state
 * through SetExpanded, which keeps flag, arrow and visibility in step.
 */
#include "common/desktop/SSToolBoxItem.h"

#include "common/desktop/ScreenPixels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

const char* kArrowCollapsed = ":/app/app/small/tool_bottom.png";
const char* kArrowExpanded = ":/app/app/small/tool_top.png";

}  // namespace

SSToolBoxItem::SSToolBoxItem(QWidget* parent, QString title) : QFrame(parent), title_(std::move(title)) {
    setFrameShape(QFrame::Box);
    setObjectName("frame_item");
    // The id selector keeps the border on this frame; a rule without a selector would also reach
    // the widgets inside it.
    setStyleSheet("#frame_item{border:2px solid;border-color: #70737A;border-radius: 5px;}");

    title_bar_ = new QWidget(this);
    // The height is worked out once, here, so a later change of the pixel scaling does not resize
    // the bar.
    title_bar_->setFixedHeight(static_cast<int>(utility::ToScreenPixels(30)));
    title_bar_->setObjectName("toolboxItemBar");
    title_bar_->setStyleSheet(".QWidget{background-color:#61656A;}");
    title_label_ = new QLabel(title_, title_bar_);
    title_label_->setStyleSheet("background:none");
    title_label_->setFont(QFont("Microsoft YaHei", 10, 75));
    title_label_->adjustSize();
    title_extra_layout_ = new QHBoxLayout();
    title_extra_layout_->setContentsMargins(0, 0, 0, 0);
    arrow_label_ = new QLabel(title_bar_);
    arrow_label_->setPixmap(QPixmap(kArrowCollapsed));
    arrow_label_->adjustSize();
    content_ = new QWidget(this);
    content_->setStyleSheet(".QWidget{background-color:#61656A;}");
    content_->hide();
    separator_ = new QFrame(this);
    separator_->setStyleSheet("border-top:0px solid #9D7200;border-bottom:1px solid #76a24f;color:#222222");
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    separator_->setFixedHeight(2);
    separator_->hide();

    auto* bar = new QHBoxLayout(title_bar_);
    // The stretch of 1 gives spare width to the title, which pushes the extra widgets and the
    // arrow to the right edge.
    bar->addWidget(title_label_, 1);
    bar->addLayout(title_extra_layout_);
    bar->addWidget(arrow_label_);
    bar->setSpacing(2);
    bar->setContentsMargins(3, 0, 3, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_bar_);
    layout->addWidget(separator_);
    layout->addWidget(content_);
    layout->addStretch(0);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Does not look at collapsible, which limits clicks alone; code can still open or close a fixed
// section.
void SSToolBoxItem::SetExpanded(bool expanded) {
    expanded_ = expanded;
    arrow_label_->setPixmap(QPixmap(expanded ? kArrowExpanded : kArrowCollapsed));
    content_->setVisible(expanded);
    separator_->setVisible(expanded);
    adjustSize();
}

void SSToolBoxItem::mousePressEvent(QMouseEvent* event) {
    // Both the bar's geometry and the event position are in this frame's coordinates, so they
    // compare directly. Presses on the content fall outside and toggle nothing.
    if (title_bar_->geometry().contains(event->pos()) && collapsible) {
        SetExpanded(!expanded_);
    }
    QFrame::mousePressEvent(event);
}

}  // namespace Quorvane::ui
