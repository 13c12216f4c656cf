#pragma once

// A frameless popup that opens under the button it is attached to and
// closes when the user clicks elsewhere.

#include <QWidget>

class QAbstractButton;

namespace Quorvane::ui {

class QSexyToolTip : public QWidget {
    Q_OBJECT

public:
    explicit QSexyToolTip(QWidget* parent);

    void SetContentWidget(QWidget* widget);
    QWidget* GetContentWidget() const { return content_; }
    void AttachToButton(QAbstractButton* button);

public slots:
    void ShowBelowButton();

private:
    QWidget* content_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

}  // namespace Quorvane::ui
