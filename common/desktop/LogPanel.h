#pragma once

// The log dock: the program's log messages coloured by level, filtered,
// searched and cleared in the view, and each appended to the HTML log file of
// the day the panel was built ("<home>/Dravel/log/quorvane_yyyyMMdd.html").
// The view and the kept list hold the newest kMaxKeptMessages. GUI thread only.

#include "common/desktop/ErrorObject.h"

#include <QColor>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <deque>
#include <set>

class QPushButton;
class QTextBrowser;
class SearchLineEdit;

namespace Quorvane::ui {

class DisableScrollComboBox;

class LogPanel : public QWidget {
    Q_OBJECT

public:
    // The main window's panel starts filtered at "Warning" and takes every
    // ShowLogMessage(Quorvane::error::ErrorObject) of logSource, queued, so
    // any thread may emit it. The accelerator manager's starts at "All" and
    // only shows what it hands to MessageAdded; logSource is not used.
    enum class Variant { kMainWindow, kAcceleratorManager };
    static constexpr int kMaxKeptMessages = 100000;

    LogPanel(QWidget* mainWindow, QObject* logSource, Variant variant = Variant::kMainWindow);
    ~LogPanel() override;

    // Where a panel built on that day writes.
    static QString LogFilePathFor(const QDate& day);
    const QString& GetLogFilePath() const { return file_path_; }
    QTextBrowser* GetView() const { return view_; }
    SearchLineEdit* GetSearchField() const { return search_; }
    DisableScrollComboBox* GetLevelFilter() const { return filter_; }
    QPushButton* GetClearButton() const { return clear_button_; }
    QPushButton* GetSearchButton() const { return search_button_; }
    std::size_t GetKeptCount() const { return kept_.size(); }

    // The view's colour and the file's name of a level; other levels are
    // white and named by their number.
    static QColor LevelColour(error::ErrorObject::ErrorLevel level);
    static QString LevelName(error::ErrorObject::ErrorLevel level);
    // One message's fragment of the log file.
    static QString FileFragment(const QString& time, const QString& level, const QString& text);

    // Sets the level filter so that messages of each of `levels` show: kept
    // when it shows them already, else the one level's entry, else "All".
    void ShowLevels(const std::set<error::ErrorObject::ErrorLevel>& levels);

public slots:
    void MessageAdded(QString src, QString msg, QString level);
    void OnSearch();
    void ShowLogMsg(Quorvane::error::ErrorObject error_obj);
    void SetBrowserType(Quorvane::error::ErrorObject::ErrorLevel level);

private:
    struct Kept {
        error::ErrorObject::ErrorLevel level;
        QString text;
    };

    void OpenLogFile();
    // One line of literal text in the current colour.
    void AppendText(const QString& text);
    void FilterChanged(int index);
    void ClearLog();

    QWidget* main_window_ = nullptr;
    QTextBrowser* view_ = nullptr;
    SearchLineEdit* search_ = nullptr;
    DisableScrollComboBox* filter_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* search_button_ = nullptr;
    std::deque<Kept> kept_;
    QString file_path_;
    QFile file_;
    QTextStream stream_;
    QString level_name_;
};

}  // namespace Quorvane::ui
