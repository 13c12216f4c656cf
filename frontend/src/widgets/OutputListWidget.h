#pragma once

// The row of one tool output or data block in a list: its name (renamed in
// place), its value in decision colours, and the enable, pin and delete
// controls. Row type 0 is a tool output, type 1 shows a value only.

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace Quorvane::ui {
class InPlaceRename;
class RibbonButton;
}  // namespace Quorvane::ui

class OutputListWidget : public QWidget {
    Q_OBJECT

public:
    OutputListWidget(QWidget* parent, QString name);

    void InitUi(int type);
    void SetName(QString name);
    void SetOutputEnabled(bool enabled);
    void SetReadOnly(bool flag);
    void SetEditable(bool flag);
    void SetChecked(bool pinned);
    // type: 1 invalid, 2 overflow, 3 pass, 4 fail, 5 disabled.
    void SetValue(double value, double secondValue, int type);
    bool IsOutputEnabled() const;
    bool IsReadOnly() const { return read_only_; }
    QString GetName() const { return name_; }
    int GetValueState() const { return value_state_; }
    int GetRowType() const { return row_type_; }
    QLabel* GetNameLabel() const { return name_label_; }
    QLineEdit* GetNameEditor() const { return name_editor_; }
    QLabel* GetValueLabel() const { return value_label_; }
    QCheckBox* GetEnableBox() const { return enable_box_; }
    QCheckBox* GetPinBox() const { return pin_box_; }
    Quorvane::ui::RibbonButton* GetDeleteButton() const { return delete_button_; }

    // The GUID of the output or data block the row shows, kept by its owner.
    QString item_key;
    // The run-time GUID of the display primitive the row stands for, kept by its owner.
    QString run_time_guid;

signals:
    void signalItemActive(OutputListWidget* listWidget, bool checked);
    void signalItemPin(OutputListWidget* listWidget, bool checked);
    void signalItemDel(OutputListWidget* listWidget);
    void signalNameChanged(OutputListWidget* listWidget, QString name);

private:
    bool CanRename() const;
    void NameCommitted(const QString& text);

    QString name_;
    QStackedWidget* name_stack_ = nullptr;
    bool output_enabled_ = false;
    QLabel* name_label_ = nullptr;
    QLineEdit* name_editor_ = nullptr;
    QLabel* value_label_ = nullptr;
    QCheckBox* enable_box_ = nullptr;
    Quorvane::ui::RibbonButton* delete_button_ = nullptr;
    QCheckBox* pin_box_ = nullptr;
    int value_state_ = 1;
    int row_type_ = 0;
    bool read_only_ = false;
    bool editable_ = true;
    bool initialised_ = false;
    Quorvane::ui::InPlaceRename* rename_ = nullptr;
};
