#pragma once

// The strip at the bottom of the main window: the log toggle with its badge
// of unread messages, background-task progress, the command queue's length,
// the exclusive command's sync state with the button that drops every
// pending command, the return to the start page and the (hidden) language
// choice. It only listens to the hub and sends the reset command.

#include "command/CommandObjectType.h"
#include "common/desktop/ErrorObject.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QTimer;

namespace Quorvane::ui {

class RibbonButton;
class RibbonPushButton;

class StatusBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRestartCode = 773;

    // The host's docks are copied when it is the main window; any other host
    // gives none. The badge is the host's child.
    explicit StatusBar(QWidget* hostWindow);

    // The return button's two outside effects: the unsaved-job question (true
    // to go on) and the end of the event loop. Tests replace them; empty
    // functions restore the message box and QApplication::exit.
    static void SetReturnSeams(std::function<bool()> askClose, std::function<void(int)> quit);

    int GetUnreadCount() const { return unread_count_; }
    QLabel* GetBadge() const { return badge_; }
    QLabel* GetSyncLabel() const { return sync_label_; }
    QWidget* GetSyncContainer() const { return sync_container_; }
    RibbonButton* GetDestroyAllButton() const { return destroy_all_button_; }
    RibbonButton* GetReturnButton() const { return return_button_; }
    RibbonButton* GetLanguageButton() const { return language_button_; }
    RibbonPushButton* GetLogToggle() const { return log_toggle_; }
    QLabel* GetQueueSizeLabel() const { return queue_size_label_; }
    QProgressBar* GetProgressBar() const { return progress_bar_; }
    QLabel* GetProgressLabel() const { return progress_label_; }
    QTimer* GetHideTimer() const { return hide_timer_; }

signals:
    void SignalLanguageChanged(QString strLanguage);

public slots:
    void SlotLanguageChanged(bool);
    void SlotReturn();
    void SlotUpdateSyncInfo(Quorvane::command::CommandObjectType::CommandSyncInfo type, QString sync_info);
    void SlotSyncInfoHide();
    void SlotAsyncTaskProgress(bool finished, QString msg);
    void SlotAsyncTaskProgress(int progress, QString msg);

public:
    void SetLogPanelVisible(bool visible);
    void DestroyAllCommands();
    void ShowCmdQueueSize(std::size_t size);
    void CountLogMessage(const Quorvane::error::ErrorObject& logMsg);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBadge();
    void KeepSyncTextWhole();

    QLabel* sync_label_ = nullptr;
    RibbonButton* destroy_all_button_ = nullptr;
    RibbonButton* return_button_ = nullptr;
    RibbonButton* language_button_ = nullptr;
    QWidget* sync_container_ = nullptr;
    QHBoxLayout* main_layout_ = nullptr;
    QTimer* hide_timer_ = nullptr;
    std::map<QString, QWidget*> panels_;
    RibbonPushButton* log_toggle_ = nullptr;
    QWidget* host_window_ = nullptr;
    QLabel* badge_ = nullptr;
    std::int32_t unread_count_ = 0;
    // The levels among them, so that the log opens showing them.
    std::set<error::ErrorObject::ErrorLevel> unread_levels_;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* progress_label_ = nullptr;
    QLabel* queue_size_label_ = nullptr;
    // The queue length at the previous sample; none before the first.
    std::optional<std::size_t> last_queue_sample_;
};

}  // namespace Quorvane::ui
