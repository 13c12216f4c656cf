#include "accelerator/ui/LogLinesView.h"

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Quorvane::ui {

LogLinesView::LogLinesView(QWidget*) : QWidget(nullptr) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setFont(QFont("Microsoft YaHei", 9, 65));
    browser_->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(browser_);
}

void LogLinesView::MessageAdded(QString src, QString msg, QString level) {
    QColor colour = Qt::white;
    if (level == "ERROR") {
        colour = QColor(200, 0, 0);
    } else if (level == "WARNING") {
        colour = QColor(200, 200, 0);
    } else if (level == "DEBUG") {
        colour = QColor(200, 0, 200);
    }
    browser_->append(QString("<font color='%1'><b><u>%2</u></b>: %3</font>").arg(colour.name(), src, msg));
}

}  // namespace Quorvane::ui
