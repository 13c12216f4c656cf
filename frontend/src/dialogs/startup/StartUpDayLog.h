#pragma once

// The start-up page's day log: one HTML row per log message in
// <folder>/Log/quorvane_<yyyyMMdd>.html, named by the day the page opened
// it and kept under that name for the page's life.

#include <QDate>
#include <QFile>
#include <QString>

#include <functional>

namespace Quorvane::ui {

class StartUpDayLog {
public:
    using Today = std::function<QDate()>;
    explicit StartUpDayLog(const QString& folder, const Today& today = {});

    // Level 1 Debug, 2 Info, 3 Warning, 4 Error; the message is escaped.
    void WriteRow(int level, const QString& message, const QString& when);
    QString CurrentPath() const { return file_.fileName(); }

    static QString LevelText(int level);
    static QString FormatRow(const QString& when, int level, const QString& message);

private:
    QFile file_;
};

}  // namespace Quorvane::ui
