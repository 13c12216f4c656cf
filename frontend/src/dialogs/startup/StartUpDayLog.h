#pragma once

// The start-up page's day log: one HTML row per log message in
// <folder>/Log/quorvane_<yyyyMMdd>.html, the file following the date.

#include <QDate>
#include <QFile>
#include <QString>

#include <functional>

namespace Quorvane::ui {

class StartUpDayLog {
public:
    using Today = std::function<QDate()>;
    explicit StartUpDayLog(QString folder, Today today = {});

    // Level 1 Debug, 2 Info, 3 Warning, 4 Error; the message is escaped.
    void WriteRow(int level, const QString& message, const QString& when);
    QString CurrentPath() const { return file_.fileName(); }

    static QString LevelText(int level);
    static QString FormatRow(const QString& when, int level, const QString& message);

private:
    void OpenFor(const QDate& day);

    QString folder_;
    Today today_;
    QDate day_;
    QFile file_;
};

}  // namespace Quorvane::ui
