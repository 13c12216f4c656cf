/*
 * Gives a tree row a pair of buttons of which one shows at a time. The first SetAddRemoveMode
 * builds both in a stack, and later calls only switch the page. A click changes nothing here: it
 * goes out as signalGroupChanged with the row, for the owner to act on.
 */
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"

#include "common/desktop/Ribbon.h"

#include <QStackedWidget>
#include <QTreeWidget>

namespace Quorvane::ui {

namespace {

RibbonButton* MakeButton(const char* icon) {
    auto* button = new RibbonButton(icon, QString(), QString(), true, Qt::ToolButtonTextUnderIcon);
    button->SetButtonGeometry(QSize(20, 20), QSize(18, 18), false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(20, 20);
    return button;
}

}  // namespace

// Leaves tree_ null, so SetAddRemoveMode makes no buttons for a row built this way.
RibbonTreeItemSensorSysLayoutEdit::RibbonTreeItemSensorSysLayoutEdit(QTreeWidget* tree,
                                                                     const QStringList& texts)
    : QTreeWidgetItem(tree, texts), texts_(texts) {}

RibbonTreeItemSensorSysLayoutEdit::RibbonTreeItemSensorSysLayoutEdit(
    QTreeWidget* tree, RibbonTreeItemSensorSysLayoutEdit* parentItem, const QStringList& texts)
    : QTreeWidgetItem(parentItem, texts), texts_(texts), tree_(tree) {}

void RibbonTreeItemSensorSysLayoutEdit::SetAddRemoveMode(bool add) {
    if (button_stack_ != nullptr) {
        button_stack_->setCurrentIndex(add ? 1 : 0);
        return;
    }
    if (tree_ == nullptr) {
        return;
    }
    button_stack_ = new QStackedWidget();
    add_button_ = MakeButton(":/app/app/small/plus.png");
    remove_button_ = MakeButton(":/app/app/small/sub.png");
    // The order fixes the page numbers used above and below: 0 remove, 1 add.
    button_stack_->addWidget(remove_button_);
    button_stack_->addWidget(add_button_);
    button_stack_->setContentsMargins(10, 0, 0, 0);
    button_stack_->setFixedSize(40, 20);
    // The tree takes ownership of the stack here.
    tree_->setItemWidget(this, kButtonColumn, button_stack_);
    button_stack_->setCurrentIndex(add ? 1 : 0);
    // The group number is the reverse of the page number: add is page 1 but group 0.
    connect(add_button_, &RibbonButton::clicked, this, [this] { emit signalGroupChanged(this, 0); });
    connect(remove_button_, &RibbonButton::clicked, this, [this] { emit signalGroupChanged(this, 1); });
}

}  // namespace Quorvane::ui
