/*
 * Builds the bar's row of widgets and turns hub signals into text, colour and visibility. The
 * constructor looks at the modules and docks once, so what is missing at that moment is not picked
 * up later. Log messages raise an unread count that lasts until the log toggle is checked, and
 * both paths end in PlaceBadge, which positions a label outside the bar's layout. Sync reports
 * share one label, container and timer, so each report first stops the timer left by the one
 * before. Queue sizes pass through a memory of one sample before they are shown.
 */
#include "widgets/StatusBar.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/LogPanel.h"
#include "common/desktop/Ribbon.h"
#include "model/project/FrontendProject.h"
#include "shell/LogicModule.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace Quorvane::ui {

namespace {

// True between a module's start-up and its destruction. It is asked before Instance() is called,
// so the bar can also be built and used while some modules are not running.
template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// Returning a reference lets SetReturnSeams assign through the call. The function object is static
// and so shared by every status bar in the process; while it is empty, SlotReturn falls back to
// the message box.
std::function<bool()>& AskCloseSeam() {
    static std::function<bool()> seam;
    return seam;
}

std::function<void(int)>& QuitSeam() {
    static std::function<void(int)> seam;
    return seam;
}

// Runs a modal box and blocks until it is answered. The buttons keep their standard roles under
// the new captions, so the result is compared with Ok although the user reads "Yes"; closing the
// box with Escape counts as Cancel and gives false.
bool AskCloseUnsaved() {
    QMessageBox box(QMessageBox::Warning, StatusBar::tr("Close"),
                    StatusBar::tr("job not saved,Are you sure you want to close it?"),
                    QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.button(QMessageBox::Ok)->setText(StatusBar::tr("Yes"));
    box.button(QMessageBox::Cancel)->setText(StatusBar::tr("Cancel"));
    return box.exec() == QMessageBox::Ok;
}

const char* kProgressStyle =
    "QProgressBar{border:none;text-align: center;background: rgb(68,69,73);color:white;}\t\t\t\t"
    "QProgressBar::chunk{background:rgb(42,130,218);border: none;}";

}  // namespace

// Both functions are replaced on each call, so passing nullptr for one of them brings its default
// back even if the other is set. What the functions capture must outlive their stay here.
void StatusBar::SetReturnSeams(std::function<bool()> askClose, std::function<void(int)> quit) {
    AskCloseSeam() = std::move(askClose);
    QuitSeam() = std::move(quit);
}

StatusBar::StatusBar(QWidget* hostWindow) : host_window_(hostWindow) {
    setObjectName("StatusBar");
    badge_ = new QLabel(QString(), hostWindow);
    badge_->setObjectName("log_badge");
    badge_->setMinimumSize(20, 20);
    badge_->setStyleSheet(
        "background:red;color:white;border-top:1px solid gray;border-bottom:1px solid white;border-right:1px "
        "solid white;border-left:1px solid gray;");
    badge_->setAlignment(Qt::AlignCenter);
    // It reaches above the bar into the view's corner; the views draw into
    // native windows of their own, which would cover a plain child widget.
    // Qt makes the siblings of a widget turned native native too, and through
    // them the whole window down to rows added later (a translucent row then
    // gets a 32-bit window the window's backing store cannot be put into):
    // held off here, only the badge has a window of its own.
    const bool siblings = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    badge_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    badge_->setAttribute(Qt::WA_NativeWindow);
    // The attribute belongs to the whole application, so the earlier value is put back as soon as
    // the badge has been made native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblings);
    QFont badgeFont("Microsoft YaHei", 9, 65, false);
    badge_->setFont(badgeFont);
    badge_->adjustSize();
    badge_->hide();

    setFixedHeight(28);
    hide_timer_ = new QTimer(this);
    sync_label_ = new QLabel(this);
    sync_label_->setObjectName("sync_label");

    destroy_all_button_ = new RibbonButton(":/app/app/medium/clear_cmd.png", QString(), "DestoryAllCmd",
                                           false, Qt::ToolButtonIconOnly);
    destroy_all_button_->setObjectName("destroy_all_button");
    destroy_all_button_->SetIconOnly(false);
    destroy_all_button_->hide();
    return_button_ = new RibbonButton(QString(), tr("Reset"), QString(), true, Qt::ToolButtonTextOnly);
    return_button_->setObjectName("return_button");
    return_button_->SetIconOnly(true);

    main_layout_ = new QHBoxLayout();
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);
    auto* separator = new QFrame();
    separator->setFrameShape(QFrame::VLine);
    separator->setStyleSheet("background:transparent;color:#21262B;");
    separator->setLineWidth(2);

    log_toggle_ = new RibbonPushButton(":/app/app/medium/logclose.png", QString());
    log_toggle_->setObjectName("log_toggle");
    log_toggle_->setStyleSheet("QToolTip{background-color:red;color:white;}");

    language_button_ = new RibbonButton(QString(), tr("Language  "), QString(), true, Qt::ToolButtonTextOnly);
    language_button_->setObjectName("language_button");
    language_button_->SetIconOnly(true);
    language_button_->setPopupMode(QToolButton::InstantPopup);
    // The order fixes the positions in actions(): 0 is Chinese, 1 is English. Both actions lead to
    // one slot, which tells them apart by their sender.
    for (const QString& language : {tr("Chinese"), tr("English")}) {
        auto* action = new QAction(language, this);
        language_button_->addAction(action);
        connect(action, &QAction::triggered, this, &StatusBar::SlotLanguageChanged);
    }

    progress_label_ = new QLabel();
    progress_label_->setObjectName("progress_label");
    progress_bar_ = new QProgressBar();
    progress_bar_->setFixedSize(160, 10);
    progress_bar_->setStyleSheet(kProgressStyle);
    progress_label_->hide();
    progress_bar_->hide();

    queue_size_label_ = new QLabel();
    queue_size_label_->setObjectName("queue_size_label");
    // Of a fixed size, a new figure repaints the label alone: a label that
    // may change size has the status bar laid out and repainted whole.
    queue_size_label_->setFixedSize(
        queue_size_label_->fontMetrics().horizontalAdvance(QStringLiteral("0000")), 28);
    sync_container_ = new QWidget();
    sync_container_->setObjectName("sync_container");
    sync_container_->setFixedWidth(130);
    auto* syncLayout = new QHBoxLayout(sync_container_);
    syncLayout->setContentsMargins(0, 0, 0, 0);
    syncLayout->addWidget(sync_label_);
    syncLayout->addWidget(destroy_all_button_);

    main_layout_->addWidget(log_toggle_);
    main_layout_->addWidget(progress_bar_);
    main_layout_->addWidget(progress_label_);
    main_layout_->addStretch(4);
    main_layout_->addWidget(new QLabel(tr("Cmd Queue Size: ")));
    main_layout_->addWidget(queue_size_label_);
    main_layout_->addSpacing(5);
    main_layout_->addWidget(separator);
    main_layout_->addSpacing(5);
    main_layout_->addWidget(sync_container_);
    main_layout_->addStretch(1);
    main_layout_->addWidget(return_button_);
    main_layout_->addSpacing(3);
    main_layout_->addWidget(language_button_);
    language_button_->hide();
    // Installing the layout on the bar gives the widgets that were created without a parent their
    // parent, and with it their owner.
    setLayout(main_layout_);

    // Without a running logic module the bar counts as not being on an emulator, and the return
    // button stays visible.
    const bool emulator = IsAlive<logic::LogicModule>() && logic::LogicModule::Instance().IsEmulator();
    return_button_->setVisible(!emulator);
    connect(return_button_, &QToolButton::clicked, this, &StatusBar::SlotReturn);
    connect(destroy_all_button_, &QToolButton::clicked, this, &StatusBar::DestroyAllCommands);
    // The panels are looked up by key later and the map is filled only here, so the main window
    // must have its docks before it creates the bar.
    if (auto* app = qobject_cast<QuorvaMeterApp*>(hostWindow)) {
        for (const auto& [key, dock] : app->GetDocks()) {
            panels_[key] = dock;
        }
    }
    connect(log_toggle_, &QToolButton::toggled, this, &StatusBar::SetLogPanelVisible);
    // The hub has to be started before the bar is built; otherwise none of these connections exist
    // and the bar shows no sync, log, queue or task news.
    if (IsAlive<UISignalsAndSlots>()) {
        UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
        connect(&hub, &UISignalsAndSlots::UpdateSyncInfo, this, &StatusBar::SlotUpdateSyncInfo);
        connect(&hub, &UISignalsAndSlots::ShowLogMessage, this, &StatusBar::CountLogMessage);
        connect(&hub, &UISignalsAndSlots::UpdateCmdQueueSize, this, &StatusBar::ShowCmdQueueSize);
        // The hub and the bar each have two overloads under one name, an int for a percentage and
        // a bool for the finished flag. qOverload pairs them explicitly, as a plain member pointer
        // would be ambiguous.
        connect(&hub, qOverload<bool, QString>(&UISignalsAndSlots::AsyncTaskProgress), this,
                qOverload<bool, QString>(&StatusBar::SlotAsyncTaskProgress));
        connect(&hub, qOverload<int, QString>(&UISignalsAndSlots::AsyncTaskProgress), this,
                qOverload<int, QString>(&StatusBar::SlotAsyncTaskProgress));
    }
    connect(hide_timer_, &QTimer::timeout, this, &StatusBar::SlotSyncInfoHide);
}

// The chosen language is read from the action that sent the signal. Called directly rather than
// through a signal, sender() is null and nothing is emitted. The text sent is the translated
// caption, not a language code.
void StatusBar::SlotLanguageChanged(bool) {
    if (auto* action = qobject_cast<QAction*>(sender())) {
        emit SignalLanguageChanged(action->text());
    }
}

// Asks only when a running project reports an unsaved job; with no project module there is nothing
// to lose and it counts as saved. A refusal leaves before either way of quitting.
void StatusBar::SlotReturn() {
    const bool saved = !IsAlive<FrontendProject>() || FrontendProject::Instance().is_save_job;
    if (!saved) {
        const bool goOn = AskCloseSeam() ? AskCloseSeam()() : AskCloseUnsaved();
        if (!goOn) {
            return;
        }
    }
    if (QuitSeam()) {
        QuitSeam()(kRestartCode);
    } else {
        // This only makes the event loop return the code to whoever called exec(); the function
        // itself comes back normally.
        QApplication::exit(kRestartCode);
    }
}

void StatusBar::SlotUpdateSyncInfo(command::CommandObjectType::CommandSyncInfo type, QString sync_info) {
    sync_container_->show();
    // A timer left from an earlier success or failure would otherwise fire during the new report
    // and wipe its text.
    hide_timer_->stop();
    switch (type) {
        case command::CommandObjectType::SYNCHRONIZING:
            sync_label_->setStyleSheet("color:#F0F000");
            destroy_all_button_->show();
            sync_label_->setText(sync_info);
            break;
        // A failed command ends the wait as a finished one does, in red.
        case command::CommandObjectType::SYNC_SUCCESS:
        case command::CommandObjectType::SYNC_FAILED:
            destroy_all_button_->hide();
            sync_label_->setStyleSheet(type == command::CommandObjectType::SYNC_FAILED ? "color:#FF0000"
                                                                                       : "color:#00FF00");
            hide_timer_->start(2000);
            sync_label_->setText(sync_info);
            break;
        // Other types, such as SYNC_CLEARED, change neither text, colour nor button; they have
        // only shown the container and stopped the timer.
        default:
            break;
    }
    KeepSyncTextWhole();
}

// 130 pixels hold "Synchronous...Success" in the design's font only: with a
// wider one the text was cut to "Synchronous...Succ". The container grows to
// the widest text it has shown (never shrinks, so the bar does not jump).
void StatusBar::KeepSyncTextWhole() {
    QLayout* layout = sync_container_->layout();
    // The cached size hint may still belong to the previous text or to a button that has just been
    // shown or hidden, so it is dropped before the layout is measured.
    layout->invalidate();
    const int needed = layout->sizeHint().width();
    // With a fixed width the maximum is the current width. If a text needs 150 pixels, the
    // container goes from 130 to 150; a later one needing 120 fails this test and leaves 150.
    if (needed > sync_container_->maximumWidth()) {
        sync_container_->setFixedWidth(needed);
    }
}

// The timer is not single-shot, so it is stopped here or it would fire again every two seconds.
// Only the text goes; the container stays visible at its width.
void StatusBar::SlotSyncInfoHide() {
    sync_label_->setText(QString());
    hide_timer_->stop();
}

void StatusBar::SlotAsyncTaskProgress(int progress, QString msg) {
    progress_bar_->show();
    progress_label_->show();
    // The bool overload leaves the range at 0 to 0, so the percentage range has to be set again
    // before the value. Reaching 100 does not hide the bar; only a finished report does.
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(progress);
    progress_label_->setText(msg);
}

void StatusBar::SlotAsyncTaskProgress(bool finished, QString msg) {
    // A range of 0 to 0 makes Qt draw a busy indicator without a percentage. On a finished report
    // the message is ignored and the hidden label keeps its last text.
    progress_bar_->setRange(0, 0);
    if (finished) {
        progress_bar_->hide();
        progress_label_->hide();
        return;
    }
    progress_bar_->show();
    progress_label_->show();
    progress_label_->setText(msg);
}

// Follows the log toggle. Without a LOG_PANEL dock the icon still changes and the count is still
// reset, so the badge works in a host that has no panel. The levels are handed to the panel before
// they are cleared, since it must open showing what was counted.
void StatusBar::SetLogPanelVisible(bool visible) {
    const auto found = panels_.find("LOG_PANEL");
    if (found != panels_.end() && found->second != nullptr) {
        found->second->setVisible(visible);
    }
    if (visible) {
        // What the badge counted shows in the panel, whatever its filter.
        if (unread_count_ > 0 && found != panels_.end() && found->second != nullptr) {
            if (auto* panel = found->second->findChild<LogPanel*>()) {
                panel->ShowLevels(unread_levels_);
            }
        }
        log_toggle_->setIcon(QIcon(":/app/app/medium/logopen.png"));
        unread_count_ = 0;
        unread_levels_.clear();
    } else {
        log_toggle_->setIcon(QIcon(":/app/app/medium/logclose.png"));
    }
    PlaceBadge();
}

// Asks the hub to clear the pending commands first and checks the channel afterwards, so that a
// listener which empties the queue during the emit can leave it idle. If it is still busy, the
// function ends after one clear signal and no reset is created; if it is idle, the reset is sent
// and a second clear signal follows.
void StatusBar::DestroyAllCommands() {
    if (!IsAlive<UISignalsAndSlots>()) {
        return;
    }
    UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
    emit hub.DestoryAllCmdInCmdManager();
    emit hub.UpdateSyncInfo(command::CommandObjectType::SYNC_CLEARED, tr(""));
    // This must come after the emit above: the bar's own SlotUpdateSyncInfo runs within that emit
    // and shows the container for every type.
    sync_container_->hide();
    if (!IsAlive<command::CommandManager>() || !IsAlive<command::CommandFactory>()) {
        return;
    }
    if (!command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                              "")) {
        return;
    }
    auto reset = std::dynamic_pointer_cast<command::ResetCommandStateCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ResetCommandStateCmd::kGuid));
    // The cast gives null when the factory returns nothing or another type. The reset is then
    // skipped, but the last clear signal still goes out.
    if (reset) {
        command::CommandManager::Instance().SendCommand(reset, command::CommandManager::kLogicRoute);
    }
    emit hub.DestoryAllCmdInCmdManager();
}

void StatusBar::ShowCmdQueueSize(std::size_t size) {
    // The length is sampled just before the queue is run, so a reply passing
    // through shows at one sample only and the figure blinked "1" for each
    // (each blink composing the whole window). The label shows the length the
    // queue held for two samples at least: the lower of the last two.
    const std::size_t sampled = size;
    // There is nothing to compare the first sample with, so it is shown as it is. After that a
    // rise needs two samples and a fall shows at once: 1, 30, 30, 25 gives 1, 1, 30, 25.
    if (last_queue_sample_) {
        size = std::min(size, *last_queue_sample_);
    }
    // The raw sample is kept, not the lowered one. If the minimum were stored, each later figure
    // would be capped by it and the label could never rise again.
    last_queue_sample_ = sampled;
    // Sizes 0 to 5 are bright green, 6 to 10 a duller green, 11 and above red. The lowered figure
    // decides, so the colour matches the number beside it.
    const QString style = size > 10   ? QStringLiteral("border:0px;color:red;")
                          : size >= 6 ? QStringLiteral("border:0px;color:#76a24f;")
                                      : QStringLiteral("border:0px;color:#00FF00;");
    // Asked 20 times a second: a style sheet set again repolishes and
    // repaints the label, and with it the whole window, each time.
    if (queue_size_label_->styleSheet() != style) {
        queue_size_label_->setStyleSheet(style);
    }
    queue_size_label_->setText(QString::number(size));
}

// Level 1 messages are never counted, and neither is anything that arrives while the log is open,
// as the toggle's checked state tells.
void StatusBar::CountLogMessage(const error::ErrorObject& logMsg) {
    if (logMsg.GetLevel() != 1 && !log_toggle_->isChecked()) {
        ++unread_count_;
        unread_levels_.insert(logMsg.GetLevel());
        PlaceBadge();
    }
}

void StatusBar::PlaceBadge() {
    if (unread_count_ <= 0) {
        badge_->hide();
        return;
    }
    badge_->setText(QString::number(unread_count_));
    if (host_window_ != nullptr) {
        // The badge is a child of the host and the toggle is inside the bar, so the corner goes
        // through global coordinates to reach the host's system.
        const QPoint corner =
            host_window_->mapFromGlobal(log_toggle_->mapToGlobal(log_toggle_->rect().topRight()));
        badge_->adjustSize();
        // For a toggle 40 wide and 28 high with its corner at (39, 272), x is 39 - 6 = 33 and y is
        // 272 - 9.8 = 262.2, cut to 262. The badge therefore starts a little left of the corner
        // and above it.
        const int x = static_cast<int>(corner.x() - 0.15 * log_toggle_->width());
        const int y = static_cast<int>(corner.y() - 0.35 * log_toggle_->height());
        badge_->setGeometry(x, y, badge_->width(), badge_->height());
    }
    badge_->show();
    badge_->raise();
}

// No layout moves the badge, so it is placed again at each paint of the bar; after a resize of the
// window it follows the toggle this way.
void StatusBar::paintEvent(QPaintEvent* event) {
    PlaceBadge();
    QWidget::paintEvent(event);
}

// Language changes end here without reaching QWidget; the captions keep the text they got in the
// constructor.
void StatusBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        return;
    }
    QWidget::changeEvent(event);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}

}  // namespace Quorvane::ui
