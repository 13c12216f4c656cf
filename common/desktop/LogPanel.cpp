/*
 * Shows log messages in a coloured text view and appends them to an HTML file named after the day.
 * ShowLogMsg takes each message through the same steps: set the colour and level name, show it if
 * the filter lets it through, keep it, write it to the file. A change of the filter empties the
 * view and replays the kept messages, so what is shown can be rebuilt without reading the file.
 * MessageAdded writes to the view alone.
 */
#include "common/desktop/LogPanel.h"

#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SearchLineEdit.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QListView>
#include <QMetaType>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include <iostream>

namespace Quorvane::ui {

namespace {

// Position of the "Warning" entry in the filter, equal to the warning level itself.
constexpr int kWarningIndex = 3;

QString LogFolder() {
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    return (homes.isEmpty() ? QString() : homes.first()) + "/Dravel/log";
}

}  // namespace

LogPanel::LogPanel(QWidget* mainWindow, QObject* logSource, Variant variant) : main_window_(mainWindow) {
    // Opened first, but a failure is reported only at the end of the constructor, when the view
    // and the filter that ShowLogMsg uses exist.
    OpenLogFile();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QWidget(this);
    toolBar->setFixedHeight(33);
    toolBar->setStyleSheet("background-color: #61656A;");
    view_ = new QTextBrowser(this);
    layout->addWidget(toolBar);
    layout->addWidget(view_, 1);

    auto* barLayout = new QHBoxLayout(toolBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    clear_button_ = new QPushButton(tr("Clear Log"), toolBar);
    clear_button_->setMinimumSize(180, 25);
    filter_ = new DisableScrollComboBox(toolBar);
    filter_->setMinimumSize(180, 25);
    search_ = new SearchLineEdit();
    search_button_ = new QPushButton(toolBar);
    search_button_->setIcon(QIcon(":/window/Window/icon_zoom.png"));
    search_button_->setMaximumHeight(30);
    barLayout->addWidget(clear_button_, 1);
    barLayout->addWidget(filter_, 1);
    barLayout->addStretch(10);
    barLayout->addWidget(search_, 0);
    barLayout->addWidget(search_button_, 0);

    for (const QString& entry : {tr("All"), tr("Debug"), tr("Information"), tr("Warning"), tr("Error")}) {
        filter_->addItem(QIcon(), entry);
    }
    filter_->setView(new QListView());
    // Set before the signal is connected below, so this first choice starts no replay.
    filter_->setCurrentIndex(variant == Variant::kAcceleratorManager ? 0 : kWarningIndex);

    QFont font("Microsoft YaHei");
    font.setPointSize(9);
    font.setWeight(65);
    view_->setFont(font);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    // Counts text blocks, not messages: one with line breaks takes several, so the view can hold
    // fewer messages than kept_.
    view_->document()->setMaximumBlockCount(kMaxKeptMessages);

    connect(search_button_, &QPushButton::clicked, this, &LogPanel::OnSearch);
    connect(clear_button_, &QPushButton::clicked, this, &LogPanel::ClearLog);
    connect(search_, &SearchLineEdit::SearchPerformed, this, &LogPanel::OnSearch);
    connect(filter_, qOverload<int>(&QComboBox::currentIndexChanged), this, &LogPanel::FilterChanged);
    if (variant == Variant::kMainWindow && logSource != nullptr) {
        // A queued connection needs the type registered under the very name used in the signal's
        // signature; the static does this once for all panels.
        static const int registered = qRegisterMetaType<error::ErrorObject>("Quorvane::error::ErrorObject");
        (void)registered;
        connect(logSource, SIGNAL(ShowLogMessage(Quorvane::error::ErrorObject)), this,
                SLOT(ShowLogMsg(Quorvane::error::ErrorObject)), Qt::QueuedConnection);
    }
    if (!file_.isOpen()) {
        const QString warning =
            tr("The log file %1 cannot be written: %2").arg(file_path_, file_.errorString());
        std::cerr << warning.toStdString() << std::endl;
        // Level 3 passes both starting filters, "All" and "Warning". With the file closed, the
        // message goes only to the view and kept_.
        ShowLogMsg(error::ErrorObject(3, warning));
    }
}

LogPanel::~LogPanel() {
    stream_.flush();
    file_.close();
}

QString LogPanel::LogFilePathFor(const QDate& day) {
    return LogFolder() + "/quorvane_" + day.toString("yyyyMMdd") + ".html";
}

void LogPanel::OpenLogFile() {
    // The day is taken once, when the panel is made; messages after midnight go on into the same
    // file.
    file_path_ = LogFilePathFor(QDate::currentDate());
    const QString folder = LogFolder();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        // Only the name is set, so isOpen() stays false and the constructor reports the path.
        file_.setFileName(file_path_);
        return;
    }
    file_.setFileName(file_path_);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        stream_.setDevice(&file_);
        stream_.setCodec("UTF-8");
    }
}

// Level 2 shares white with the levels that have no colour of their own.
QColor LogPanel::LevelColour(error::ErrorObject::ErrorLevel level) {
    switch (level) {
        case 1:
            return QColor(200, 0, 200);
        case 3:
            return QColor(200, 200, 0);
        case 4:
            return QColor(200, 0, 0);
        default:
            return QColor(255, 255, 255);
    }
}

QString LogPanel::LevelName(error::ErrorObject::ErrorLevel level) {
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
            return QString::number(level);
    }
}

QString LogPanel::FileFragment(const QString& time, const QString& level, const QString& text) {
    // The three values go in with a single arg call, so a "%1" inside a message is not taken for a
    // placeholder; escaping keeps its markup from becoming part of the page.
    return QString(
               "<td class='time'>%1<br />\n</td><td class='level'>%2<br />\n</td><td class='msg'>%3<br "
               "/>\n<br "
               "/>\n")
        .arg(time.toHtmlEscaped(), level.toHtmlEscaped(), text.toHtmlEscaped());
}

// Must run before AppendText and FileFragment: the first reads the view's text colour, the second
// is given level_name_.
void LogPanel::SetBrowserType(error::ErrorObject::ErrorLevel level) {
    view_->setTextColor(LevelColour(level));
    level_name_ = LevelName(level);
}

void LogPanel::AppendText(const QString& text) {
    // Inserted as plain text: a message that looks like markup shows as written.
    QTextCursor cursor(view_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(view_->textColor());
    // The first message uses the empty block a new document already has; a further block would
    // leave a blank line on top.
    if (!view_->document()->isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(text, format);
}

void LogPanel::ShowLogMsg(error::ErrorObject error_obj) {
    const QString& text = error_obj.GetText();
    if (text.isEmpty()) {
        return;
    }
    const error::ErrorObject::ErrorLevel level = error_obj.GetLevel();
    SetBrowserType(level);
    // The filter matches one level exactly: at index 3 a message of level 4 is kept and written to
    // the file but not shown.
    if (filter_->currentIndex() == 0 || filter_->currentIndex() == level) {
        AppendText(text);
    }
    // Kept whether shown or not, so that another filter can bring it up later.
    kept_.push_back(Kept{level, text});
    if (kept_.size() > static_cast<std::size_t>(kMaxKeptMessages)) {
        kept_.pop_front();
    }
    if (file_.isOpen()) {
        stream_ << FileFragment(QDateTime::currentDateTime().toString(Qt::TextDate), level_name_, text);
        // Flushed for each message, so the file is up to date while the program runs.
        stream_.flush();
    }
}

void LogPanel::OnSearch() {
    const QString text = search_->text();
    // The search starts at the view's cursor, so repeating it steps to the next match; after the
    // last one it wraps to the start.
    if (view_->find(text)) {
        return;
    }
    view_->moveCursor(QTextCursor::Start);
    view_->find(text);
}

void LogPanel::FilterChanged(int index) {
    view_->clear();
    for (const Kept& kept : kept_) {
        if (index == 0 || kept.level == index) {
            SetBrowserType(kept.level);
            AppendText(kept.text);
        }
    }
}

// Widens or moves the filter so that the given levels can be seen. With the filter at 3, {3}
// changes nothing, {4} selects "Error" and {1, 4} selects "All". The new index triggers
// FilterChanged, which refills the view.
void LogPanel::ShowLevels(const std::set<error::ErrorObject::ErrorLevel>& levels) {
    const int shown = filter_->currentIndex();
    if (levels.empty() || shown == 0 || (levels.size() == 1 && *levels.begin() == shown)) {
        return;
    }
    // 0 stands for "All" here, so several levels, or one without an entry such as 7, end there.
    const int only = levels.size() == 1 ? *levels.begin() : 0;
    // The entries "Debug" to "Error" stand at the index of their level.
    filter_->setCurrentIndex(only >= 1 && only <= 4 ? only : 0);
}

void LogPanel::ClearLog() {
    view_->clear();
    // Without this the next filter change would bring the cleared messages back. The file keeps
    // them.
    kept_.clear();
}

void LogPanel::MessageAdded(QString src, QString msg, QString level) {
    QColor colour(255, 255, 255);
    if (level == "ERROR") {
        colour = QColor(200, 0, 0);
    } else if (level == "WARNING") {
        colour = QColor(200, 200, 0);
    } else if (level == "DEBUG") {
        colour = QColor(200, 0, 200);
    }
    // append reads its text as HTML, so source and message are escaped; colour.name() turns (200,
    // 0, 0) into "#c80000".
    view_->append(QString("<font color='%1'><b><u>%2</u></b>: %3</font>")
                      .arg(colour.name(), src.toHtmlEscaped(), msg.toHtmlEscaped()));
}

}  // namespace Quorvane::ui
