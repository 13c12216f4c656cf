/*
 * Builds docks that wear a custom header as title bar, set up from options shared by the whole
 * program. The header reads those options in its constructor, so they must be set before a dock is
 * made. Its undock button flips the floating state; the dock then reacts through the event queue,
 * handing the title bar to the platform while it floats and taking the header back when it docks.
 * Event filters on both widgets swallow the mouse moves that would drag the dock.
 */
#include "common/desktop/LocalizedDock.h"

#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/ScreenPixels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvane::ui {

// Made on the first call and returned by reference, so callers change the one shared set in place.
LocalizedDockOptions& DockOptions() {
    static LocalizedDockOptions options;
    return options;
}

namespace {

QString HelpRoot() {
    const QString root = DockOptions().help_root;
    return root.isEmpty() ? QCoreApplication::applicationDirPath() : root;
}

QString LocaleName() {
    return DockOptions().locale_name ? DockOptions().locale_name() : QLocale::system().name();
}

}  // namespace

LocalizedDock::LocalizedDock(const QString& objectName, const QString& title, const QString& toolTip)
    : QDockWidget(title, nullptr), title_(title), tool_tip_(toolTip) {
    setToolTip(toolTip);
    // The name must be set before the header is made: the header's constructor loads the help page
    // by it, and an empty name would look for "Help/Docks/English/.html".
    setObjectName(objectName);
    header_ = new LocalizedDockHeader(title, this);
    setTitleBarWidget(header_);
    // Queued, so the title bar is exchanged from the event loop and not while setFloating is still
    // at work.
    connect(this, &QDockWidget::topLevelChanged, this, &LocalizedDock::FloatingChanged, Qt::QueuedConnection);
    installEventFilter(this);
}

void LocalizedDock::SetTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title);
    header_->SetTitle(title);
}

void LocalizedDock::FloatingChanged(bool isFloating) {
    if (!isFloating) {
        setTitleBarWidget(header_);
        header_->show();
        return;
    }
    const bool blocked = header_->blockSignals(true);
    // A null title bar brings back the native one. Qt removes the header without deleting it, so
    // it stays a child of the dock and can be set again later.
    setTitleBarWidget(nullptr);
    header_->hide();
    header_->blockSignals(blocked);
}

bool LocalizedDock::eventFilter(QObject* watched, QEvent* event) {
    // Only moves with a button held are dropped; plain hovering passes through.
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

LocalizedDockHeader::LocalizedDockHeader(const QString& title, LocalizedDock* dock)
    : QWidget(dock), dock_(dock) {
    const bool full = DockOptions().help_and_undock;
    auto* bar = new QWidget(this);
    bar->setObjectName("dock_header_bar");
    bar->setStyleSheet("background:#3B4045;border-bottom:1px solid #76a24f;");
    bar_layout_ = new QHBoxLayout(bar);
    bar_layout_->setAlignment(Qt::AlignCenter);
    bar_layout_->setContentsMargins(0, 0, 0, 1);
    bar_layout_->setSpacing(0);

    title_label_ = new QLabel(title, bar);
    title_label_->setFixedWidth(static_cast<int>(utility::ToScreenPixels(60)));
    if (!full) {
        title_label_->setFixedHeight(static_cast<int>(utility::ToScreenPixels(25)));
    }
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setObjectName("title_label");
    title_label_->setStyleSheet(
        "#title_label{background-color:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #086343,stop:1 #76a24f);}");
    bar_layout_->addWidget(title_label_);
    bar_layout_->addStretch(1);

    if (full) {
        undock_button_ = new QToolButton(bar);
        undock_button_->setObjectName("undock_button");
        undock_button_->setIcon(QIcon(":/window/Window/undock.png"));
        undock_button_->hide();
        connect(undock_button_, &QToolButton::clicked, this, &LocalizedDockHeader::ToggleFloating);
        bar_layout_->addWidget(undock_button_);
        extra_layout_ = new QHBoxLayout();
        bar_layout_->addLayout(extra_layout_);
        help_button_ = new QToolButton(bar);
        help_button_->setObjectName("help_button");
        help_button_->setIcon(QIcon(":/window/Window/help.png"));
        bar_layout_->addWidget(help_button_);

        QWidget* popupParent = DockOptions().help_parent ? DockOptions().help_parent() : nullptr;
        help_popup_ = new QSexyToolTip(popupParent);
        auto* popupLayout = new QVBoxLayout(help_popup_);
        help_browser_ = new QTextBrowser(help_popup_);
        help_browser_->setObjectName("help_browser");
        help_browser_->setFont(QFont("Microsoft YaHei", 11, 50));
        help_browser_->setMinimumSize(300, 150);
        popupLayout->addWidget(help_browser_, 1);
        help_popup_->SetContentWidget(help_browser_);
        help_popup_->AttachToButton(help_button_);
        if (popupParent == nullptr) {
            // No window owns this popup: it goes with its header (unless it went first).
            connect(this, &QObject::destroyed, help_popup_, [popup = help_popup_] { delete popup; });
        }
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    installEventFilter(this);
    if (full) {
        LoadHelp();
    }
}

QString LocalizedDockHeader::HelpFilePath(const QString& objectName) {
    // Only the exact name "zh_CN" picks the Chinese pages; "zh_TW" or "de_DE" gets the English
    // ones.
    const QString pattern = LocaleName() == "zh_CN" ? QString("Help/Docks/Chinese/%1.html")
                                                    : QString("Help/Docks/English/%1.html");
    return QDir(HelpRoot()).filePath(pattern.arg(objectName));
}

void LocalizedDockHeader::LoadHelp() {
    const QString name = dock_->objectName();
    // The search path stops above the language folders, so relative names in a page, such as
    // images, are looked up in "Help/Docks/" for both languages.
    help_browser_->setSearchPaths({QDir(HelpRoot()).filePath("Help/Docks/")});
    QFile file(HelpFilePath(name));
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        help_browser_->setHtml(stream.readAll());
        help_browser_->setOpenExternalLinks(true);
    } else {
        // A missing page is no error: the popup shows the object name whose page was looked for.
        help_browser_->setHtml(QString("<h1>Dock help information requires completion! %1</h1>").arg(name));
    }
}

void LocalizedDockHeader::SetTitle(const QString& title) {
    title_label_->setText(title);
}

void LocalizedDockHeader::ToggleFloating() {
    if (dock_->isFloating()) {
        // Set before docking so the dock comes back at least 100 high; the minimum stays in force
        // afterwards.
        dock_->setMinimumHeight(100);
        dock_->setFloating(false);
    } else {
        dock_->setFloating(true);
    }
}

bool LocalizedDockHeader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        return true;
    }
    // A double click on a dock's title bar normally toggles floating. Swallowing it here keeps it
    // from reaching the dock, which leaves ToggleFloating as the header's own way to undock.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace Quorvane::ui
