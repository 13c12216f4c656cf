#pragma once

// The desktop program's application object.

#include <QApplication>

namespace Quorvane::ui {

class QuorvaApplication : public QApplication {
    Q_OBJECT

public:
    QuorvaApplication(int& argc, char** argv);
};

}  // namespace Quorvane::ui
