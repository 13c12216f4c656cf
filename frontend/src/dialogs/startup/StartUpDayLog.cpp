#include "dialogs/startup/StartUpDayLog.h"

#include <QDir>

namespace Quorvane::ui {

StartUpDayLog::StartUpDayLog(const QString& folder, const Today& today) {
    const QDate day = today ? today() : QDate::currentDate();
    // Nothing else makes the folder: without it every row would be lost.
    QDir(folder).mkpath("Log");
    file_.setFileName(folder + "/Log/quorvane_" + day.toString("yyyyMMdd") + ".html");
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
    if (!file_.isOpen()) {
        return;
    }
    file_.write(FormatRow(when, level, message).toUtf8());
    file_.flush();
}

}  // namespace Quorvane::ui
