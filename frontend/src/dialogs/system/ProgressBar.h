#pragma once

// A progress bar that reports left clicks; the About page confirms an
// upgrade with it.

#include <QProgressBar>

namespace Quorvane::ui {

class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Quorvane::ui
