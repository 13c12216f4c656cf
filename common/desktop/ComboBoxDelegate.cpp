#include "common/desktop/ComboBoxDelegate.h"

#include "common/desktop/RibbonInputs.h"

namespace Quorvane::ui {

ComboBoxDelegate::ComboBoxDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* ComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                        const QModelIndex& index) const {
    auto* editor = new DisableScrollComboBox(parent);
    current_editor_ = editor;
    editor->setFixedHeight(20);
    editor->addItems(entries);
    const QString text = index.model()->data(index, Qt::EditRole).toString();
    editor->setCurrentIndex(editor->findData(text, Qt::DisplayRole, Qt::MatchExactly));
    editor->setEditable(editable);
    connect(editor, qOverload<int>(&QComboBox::currentIndexChanged), this, &ComboBoxDelegate::comboChanged);
    return editor;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(index.model()->data(index, Qt::EditRole).toString());
    }
}

void ComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    }
}

void ComboBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& /*index*/) const {
    editor->setGeometry(option.rect);
}

void ComboBoxDelegate::comboChanged(int index) {
    emit comboCurrentIndexChanged(index);
}

}  // namespace Quorvane::ui
