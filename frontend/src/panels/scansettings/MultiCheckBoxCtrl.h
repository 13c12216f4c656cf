#pragma once

// One row of the exposure list: a check box and the row's text.

#include <QString>
#include <QWidget>

class QListWidget;

namespace Quorvane::ui {

class RibbonCheckBox;

class MultiCheckBoxCtrl : public QWidget {
    Q_OBJECT

public:
    // The list adopts the row as an item widget; it is not kept here.
    MultiCheckBoxCtrl(QListWidget* list, const QString& text);

    RibbonCheckBox* GetCheckBox() const { return check_; }
    const QString& GetText() const { return text_; }

signals:
    void signalCheckboxClicked(MultiCheckBoxCtrl* ptr, bool checked);

private:
    RibbonCheckBox* check_ = nullptr;
    QString text_;
};

}  // namespace Quorvane::ui
