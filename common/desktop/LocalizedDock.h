#pragma once

// Docks of the desktop programs: a dock widget whose title bar is a header
// of our own (title, help popup, undock button). Neither the dock nor its
// header can be dragged.

#include <QDockWidget>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QTextBrowser;
class QToolButton;

namespace Quorvane::ui {

class QSexyToolTip;
class LocalizedDockHeader;

// What the programs' docks do differently.
struct LocalizedDockOptions {
    // Help button with its popup, and the undock button.
    bool help_and_undock = true;
    // The help popup's parent: the running main window (throws when none runs).
    std::function<QWidget*()> help_parent;
    // The system locale's name; it picks the help's language.
    std::function<QString()> locale_name;
    // Folder of "Help/Docks/"; empty: the program's folder.
    QString help_root;
};

LocalizedDockOptions& DockOptions();

class LocalizedDock : public QDockWidget {
    Q_OBJECT

public:
    LocalizedDock(const QString& objectName, const QString& title, const QString& toolTip);

    void SetTitle(const QString& title);
    QString GetTitle() const { return title_; }
    LocalizedDockHeader* GetHeader() const { return header_; }

public slots:
    void FloatingChanged(bool isFloating);
    void LanguageChanged() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString title_;
    QString tool_tip_;
    LocalizedDockHeader* header_ = nullptr;
};

class LocalizedDockHeader : public QWidget {
    Q_OBJECT

public:
    LocalizedDockHeader(const QString& title, LocalizedDock* dock);

    void SetTitle(const QString& title);
    QLabel* GetTitleLabel() const { return title_label_; }
    QToolButton* GetHelpButton() const { return help_button_; }
    QToolButton* GetUndockButton() const { return undock_button_; }
    QTextBrowser* GetHelpBrowser() const { return help_browser_; }
    QSexyToolTip* GetHelpPopup() const { return help_popup_; }
    // The help file the locale asks for, below the program's folder.
    static QString HelpFilePath(const QString& objectName);

public slots:
    void ToggleFloating();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadHelp();

    LocalizedDock* dock_ = nullptr;
    QLabel* title_label_ = nullptr;
    QToolButton* help_button_ = nullptr;
    QToolButton* undock_button_ = nullptr;
    QSexyToolTip* help_popup_ = nullptr;
    QHBoxLayout* bar_layout_ = nullptr;
    QTextBrowser* help_browser_ = nullptr;
    QHBoxLayout* extra_layout_ = nullptr;
};

}  // namespace Quorvane::ui
