/*
 * Builds and drives the single progress dialog, which is reached through one shared guarded
 * pointer. Progress signals move the bar, and the last row or the close button ends in Dismiss.
 * Cancel first withdraws the waiting alignment from the command manager, then sends a new
 * alignment command with its cancel flag set, and only then offers the close button.
 */
#include "panels/scansettings/MovingAlignmentProgressDlg.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ScanSettingCommands.h"
#include "common/desktop/Ribbon.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/UISignalsAndSlots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

// Returned by reference so that callers can set and clear it. Being a QPointer, it also turns null
// when the dialog is destroyed by other means.
QPointer<MovingAlignmentProgressDlg>& Current() {
    static QPointer<MovingAlignmentProgressDlg> current;
    return current;
}

// Never deleted from inside its own handler: the pointer is cleared now,
// the object goes when control is back in the event loop.
void Dismiss(MovingAlignmentProgressDlg* dialog) {
    // A dialog that is no longer the current one must not clear the pointer to its successor.
    if (Current() == dialog) {
        Current().clear();
    }
    dialog->hide();
    dialog->deleteLater();
}

}  // namespace

MovingAlignmentProgressDlg::MovingAlignmentProgressDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Alignment"));
    setProperty("form", true);
    setProperty("canMove", true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    setStyleSheet("QDialog{border: 1px solid #777777;}");
    setModal(true);
    setFixedSize(300, 100);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 1, 1, 1);
    main->setSpacing(0);
    auto* titleBar = new QWidget(this);
    titleBar->setFixedHeight(25);
    titleBar->setStyleSheet("border-bottom:1px solid #76a24f;");
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(1, 0, 0, 1);
    titleLayout->setSpacing(0);
    auto* title = new QLabel(tr("Alignment"), titleBar);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedWidth(50);
    title->setObjectName("title_label");
    title->setStyleSheet("#title_label{background:#76a24f;color:#000000;}");
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    auto* closeColumn = new QVBoxLayout;
    close_ = new RibbonButton(":/window/Window/titleclose.png", QString(), QString(), false,
                              Qt::ToolButtonIconOnly, titleBar);
    close_->SetButtonGeometry(QSize(24, 24), QSize(18, 18), false);
    // Stays hidden until a cancel has been sent; before that the dialog offers only Cancel.
    close_->hide();
    closeColumn->addWidget(close_);
    closeColumn->addStretch(1);
    titleLayout->addLayout(closeColumn);
    main->addWidget(titleBar);

    auto* content = new QWidget(this);
    content->setStyleSheet(".QWidget{background:#3B4045;}");
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(2, 2, 2, 2);
    contentLayout->setSpacing(5);
    auto* text = new QLabel(tr("Alignment..."), content);
    text->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(text);
    progress_ = new QProgressBar(content);
    progress_->setStyleSheet(
        "QProgressBar{border:1px solid "
        "rgb(42,130,218);height:30;background:#61656A;text-align:right;color:rgb(255,255,255);border-radius:"
        "0px;}");
    contentLayout->addWidget(progress_);
    auto* buttonRow = new QHBoxLayout;
    cancel_ = new QPushButton(tr("Cancel"), content);
    cancel_->setFixedWidth(80);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel_);
    buttonRow->addStretch(1);
    contentLayout->addLayout(buttonRow);
    main->addWidget(content, 1);

    connect(close_, &QToolButton::clicked, this, &MovingAlignmentProgressDlg::on_btnMenu_Close_clicked);
    connect(cancel_, &QPushButton::clicked, this, &MovingAlignmentProgressDlg::on_btnMenu_Cancel_clicked);
    // Owned by the dialog, so this connection and no other goes with it.
    if (Alive<UISignalsAndSlots>()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::MovingAlignmentProgress, this,
                &MovingAlignmentProgressDlg::OnProgress);
    }
}

MovingAlignmentProgressDlg::~MovingAlignmentProgressDlg() {
    // The QPointer would turn null by itself only once the base destructors run. Clearing it here
    // keeps a half-destroyed dialog from being handed out.
    if (Current() == this) {
        Current().clear();
    }
}

void MovingAlignmentProgressDlg::OnProgress(int totalRow, int curRow) {
    // The range goes first because QProgressBar ignores a value outside its current range.
    progress_->setRange(0, totalRow);
    progress_->setValue(curRow);
    // Only an exact match closes the dialog: row 7 of 5 leaves it open, while 0 of 0 closes it at
    // once.
    if (curRow == totalRow) {
        Dismiss(this);
    }
}

void MovingAlignmentProgressDlg::on_btnMenu_Cancel_clicked() {
    // Only the alignment waiting for its answer goes; other pending work stays.
    if (Alive<command::CommandManager>()) {
        // This has to come before the idle test: a pending alignment itself keeps the channel
        // busy, and the cancel below would never be sent.
        command::CommandManager::Instance().DropExclusiveCommand(command::ScanAlignmentCmd::kGuid);
    }
    // If another command still holds the channel, nothing is sent and the close button stays
    // hidden; Cancel can be pressed again later.
    if (!ChannelIdle() || !Alive<command::CommandFactory>()) {
        return;
    }
    auto cancel = std::dynamic_pointer_cast<command::ScanAlignmentCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ScanAlignmentCmd::kGuid));
    if (!cancel) {
        return;
    }
    cancel->SetCancel(true);
    command::CommandManager::Instance().SendCommand(cancel, command::CommandManager::kLogicRoute);
    // From here the user can leave without waiting for the last row.
    close_->show();
}

void MovingAlignmentProgressDlg::on_btnMenu_Close_clicked() {
    Dismiss(this);
}

void ShowMovingAlignmentProgress() {
    // A dismissed dialog has already cleared the pointer, so a new one is made even while the old
    // one awaits deletion. It has no parent; Dismiss is what schedules its deletion.
    if (!Current()) {
        Current() = new MovingAlignmentProgressDlg(nullptr);
    }
    Current()->show();
}

MovingAlignmentProgressDlg* CurrentMovingAlignmentProgress() {
    return Current().data();
}

}  // namespace Quorvane::ui
