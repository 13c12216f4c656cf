#pragma once

// The check-box editor of boolean properties: a check box at the left of a
// widget that takes a left click anywhere as a click on the box.

#include <QWidget>

class QCheckBox;

namespace Quorvane::ui {

class QtBoolEdit : public QWidget {
    Q_OBJECT

public:
    explicit QtBoolEdit(QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    bool blockCheckBoxSignals(bool block);

signals:
    void toggled(bool);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCheckBox* checkBox_;
    bool textVisible_ = true;
};

}  // namespace Quorvane::ui
