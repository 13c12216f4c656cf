#pragma once

// The launcher's status bar widget: an empty strip of 28 design pixels.

#include <QWidget>

namespace Quorvane::ui {

class StatusBar : public QWidget {
    Q_OBJECT

public:
    explicit StatusBar(QWidget* owner);
};

}  // namespace Quorvane::ui
