#pragma once

// Edits a cell with a wheel-proof combo box offering the owner's entries.

#include <QItemDelegate>
#include <QPointer>
#include <QStringList>

namespace Quorvane::ui {

class DisableScrollComboBox;

class ComboBoxDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit ComboBoxDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The editor made last; null once the view has deleted it.
    DisableScrollComboBox* GetCurrentEditor() const { return current_editor_.data(); }

    // Filled and cleared by the owner.
    QStringList entries;
    // Whether new editors take typed text.
    bool editable = false;

signals:
    void comboCurrentIndexChanged(int index);

public slots:
    void comboChanged(int index);

private:
    mutable QPointer<DisableScrollComboBox> current_editor_;
};

}  // namespace Quorvane::ui
