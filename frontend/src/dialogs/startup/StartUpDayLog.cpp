#include "dialogs/startup/StartUpDayLog.h"

#include <QDir>

namespace Quorvane::ui {

StartUpDayLog::StartUpDayLog(QString folder, Today today)
    : folder_(std::move(folder)), today_(std::move(today)) {
    if (!today_) {
        today_ = [] { return QDate::currentDate(); };
    }
    OpenFor(today_());
}

void StartUpDayLog::OpenFor(const QDate& day) {
    file_.close();
    day_ = day;
    QDir(folder_).mkpath("Log");
    file_.setFileName(folder_ + "/Log/quorvane_" + day.toString("yyyyMMdd") + ".html");
    // A file that cannot be opened loses its rows; the page goes on.
    (void)file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

QString StartUpDayLog::LevelText(int level) {
    switch (level) {
        case 1:
            return "Debug";
        case 2:
            return "Info";
        case 3:
            return "Warning";
        case 4:
            return "Error";
        default:
            return {};
    }
}

QString StartUpDayLog::FormatRow(const QString& when, int level, const QString& message) {
    return QString(
               "<td class='time'>%1<br />\n</td><td class='level'>%2<br />\n</td><td class='msg'>%3<br "
               "/>\n<br />\n")
        .arg(when.toHtmlEscaped(), LevelText(level), (message + "\n").toHtmlEscaped());
}

void StartUpDayLog::WriteRow(int level, const QString& message, const QString& when) {
    const QDate today = today_();
    if (today != day_) {
        OpenFor(today);
    }
    if (!file_.isOpen()) {
        return;
    }
    file_.write(FormatRow(when, level, message).toUtf8());
    file_.flush();
}

}  // namespace Quorvane::ui
