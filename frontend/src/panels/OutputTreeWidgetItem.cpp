#include "panels/OutputTreeWidgetItem.h"

#include "common/desktop/RibbonInputs.h"

#include <QHBoxLayout>
#include <QTreeWidget>

#include <utility>

namespace Quorvane::ui {

namespace {
constexpr int kBoxSide = 15;
}

CheckBoxTreeWidgetItem::CheckBoxTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem,
                                               const QStringList& texts)
    : QTreeWidgetItem(texts) {
    QFont font("Microsoft YaHei", 10, 50, false);
    setFont(0, font);
    setSizeHint(0, QSize(200, 25));
    if (parentItem == nullptr) {
        tree->addTopLevelItem(this);
        return;
    }
    parentItem->addChild(this);
    // Made where the tree will put it: moving a styled widget to another parent styles it again.
    auto* holder = new QWidget(tree->viewport());
    holder->setStyleSheet(".QWidget{background:transparent;}");
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    check_box_ = new RibbonCheckBox(QString(), holder);
    check_box_->setStyleSheet(QString("QCheckBox::indicator { width: %1px; height: %1px;}").arg(kBoxSide));
    check_box_->setFixedSize(kBoxSide, kBoxSide);
    layout->addWidget(check_box_);
    connect(check_box_, &QCheckBox::clicked, this,
            [this](bool checked) { emit signalRowChecked(this, checked); });
    held_back_ = holder;
    if (treeWidget() != nullptr) {
        ShowCheckBoxInTree();
    }
}

CheckBoxTreeWidgetItem::~CheckBoxTreeWidgetItem() {
    // A box held back is not the tree's yet.
    delete held_back_;
}

void CheckBoxTreeWidgetItem::ShowCheckBoxInTree() {
    if (held_back_ == nullptr || treeWidget() == nullptr) {
        return;
    }
    treeWidget()->setItemWidget(this, 0, std::exchange(held_back_, nullptr));
}

bool CheckBoxTreeWidgetItem::IsChecked() const {
    return check_box_ != nullptr && check_box_->isChecked();
}

void CheckBoxTreeWidgetItem::SetChecked(bool checked) {
    if (check_box_ != nullptr) {
        check_box_->setChecked(checked);
    }
}

EAsciiTreeWidgetItem::EAsciiTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem,
                                           const QStringList& texts)
    : CheckBoxTreeWidgetItem(tree, parentItem, texts) {
    connect(this, &CheckBoxTreeWidgetItem::signalRowChecked, this,
            [this](CheckBoxTreeWidgetItem*, bool checked) { emit signalItemChecked(this, checked); });
}

AsciiTreeWidgetItem::AsciiTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem,
                                         const QStringList& texts)
    : CheckBoxTreeWidgetItem(tree, parentItem, texts) {
    connect(this, &CheckBoxTreeWidgetItem::signalRowChecked, this,
            [this](CheckBoxTreeWidgetItem*, bool checked) { emit signalItemChecked(this, checked); });
}

DigitalTreeWidgetItem::DigitalTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem,
                                             const QStringList& texts)
    : CheckBoxTreeWidgetItem(tree, parentItem, texts) {
    connect(this, &CheckBoxTreeWidgetItem::signalRowChecked, this,
            [this](CheckBoxTreeWidgetItem*, bool checked) { emit signalItemChecked(this, checked); });
}

}  // namespace Quorvane::ui
