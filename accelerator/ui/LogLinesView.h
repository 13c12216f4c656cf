#pragma once

// Stands in for the desktop log panel until the shared one is built: the
// same MessageAdded slot, one coloured line per message, nothing stored.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace Quorvane::ui {

class LogLinesView : public QWidget {
    Q_OBJECT

public:
    explicit LogLinesView(QWidget* owner);

    QTextBrowser* GetBrowser() const { return browser_; }

public slots:
    void MessageAdded(QString src, QString msg, QString level);

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace Quorvane::ui
