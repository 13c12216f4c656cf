/*
 * Builds the window from a table of row texts and an array of pages, then keeps it in one QPointer
 * and shows or hides the same instance. The row number ties the parts together: the list's current
 * row picks the page in the stack and the header text, so kRows, the pages array and the Row enum
 * must keep one order. The connection flags are applied to the pages in the constructor, so a
 * changed connection kind needs a new dialog. Dragging and a few keys go through an event filter
 * that the dialog installs on itself.
 */
#include "dialogs/system/SysManageDlg.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonListItem.h"
#include "dialogs/system/About.h"
#include "dialogs/system/ExportEmulatorData.h"
#include "dialogs/system/IpManage.h"
#include "dialogs/system/JobManage.h"
#include "dialogs/system/LaserSetup.h"
#include "dialogs/system/MatrixEditor.h"
#include "dialogs/system/MotionManage.h"
#include "dialogs/system/SdkService.h"
#include "dialogs/system/SystemPageAccess.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane::ui {

namespace {

// Returned by reference so that showing and destroying can assign it. The QPointer turns null by
// itself when the dialog is deleted elsewhere, so no stale address is handed out.
QPointer<SysManageDlg>& CachedDialog() {
    static QPointer<SysManageDlg> dialog;
    return dialog;
}

// Shared by every instance, as the dialog is moved by its own surface.
struct Dragging {
    bool active = false;
    QPoint offset;
};

Dragging& Drag() {
    static Dragging drag;
    return drag;
}

struct RowText {
    const char* icon;
    const char* title;
    const char* description;
};

// Indexed by SysManageDlg::Row. The texts are only marked for translation here; tr() looks them up
// when they are used, because a translator may be installed after this table is initialised.
const RowText kRows[SysManageDlg::kRowCount] = {
    {":/app/app/medium/jobs.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Job"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Download,Upload and delete")},
    {":/app/app/medium/motion_align.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Motion"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Encoder resolution and travel \nspeed")},
    {":/app/app/medium/networking.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Networking"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "IP address settings")},
    {":/app/app/medium/layout.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Matirx Editor"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Matrix Edit")},
    {":/app/app/medium/sdk.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Sdk Service"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Sdk Service Settings")},
    {":/app/app/medium/about.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "About"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "About System")},
    {":/app/app/medium/laser.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Laser"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Laser Setup")},
    {":/app/app/medium/emulator.png", QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Emulator"),
     QT_TRANSLATE_NOOP("Quorvane::ui::SysManageDlg", "Emulator")},
};

}  // namespace

SysManageDlg::Flags SysManageDlg::Flags::FromLogicModule() {
    Flags flags;
    // Without a live module the defaults stand, and the constructor then leaves the pages enabled.
    if (syspage::Alive<logic::LogicModule>()) {
        flags.emulator = logic::LogicModule::Instance().IsEmulator();
        flags.accelerator = logic::LogicModule::Instance().IsAccelerator();
    }
    return flags;
}

SysManageDlg* SysManageDlg::Cached() {
    return CachedDialog().data();
}

SysManageDlg::SysManageDlg(Flags flags, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Manager"));
    setFixedSize(700, 500);
    list_ = new QListWidget(this);
    list_->setObjectName("page_list");
    list_->setWordWrap(true);
    list_->setTextElideMode(Qt::ElideNone);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 1, 1, 1);
    outer->setSpacing(0);
    auto* titleBar = new QWidget(this);
    titleBar->setStyleSheet("border-bottom:1px solid #76a24f;");
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(1, 0, 0, 1);
    titleRow->setSpacing(0);
    auto* title = new QLabel(tr("Manager"), titleBar);
    title->setObjectName("title_label");
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        "#title_label{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #086343,stop:1 "
        "#76a24f);color:#FFFFFF;}");
    // 60 pixels, or what the title needs in the font at hand.
    title->setFixedWidth(std::max(60, title->sizeHint().width()));
    auto* close = new RibbonButton(":/window/Window/titleclose.png", QString(), QString(), false,
                                   Qt::ToolButtonIconOnly, titleBar);
    close->setObjectName("btnMenu_Close");
    close->SetButtonGeometry(QSize(24, 24), QSize(18, 18), false);
    auto* closeColumn = new QVBoxLayout();
    closeColumn->addWidget(close);
    closeColumn->addStretch();
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addLayout(closeColumn);
    outer->addWidget(titleBar);

    auto* body = new QWidget(this);
    body->setStyleSheet(".QWidget{background:#61656A;}");
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(5);
    bodyRow->addWidget(list_, 3);
    auto* headerColumn = new QVBoxLayout();
    headerColumn->setContentsMargins(3, 5, 0, 0);
    headerColumn->setSpacing(5);
    header_ = new QLabel(tr("Job"), body);
    headerColumn->addWidget(header_);
    auto* frame = new QFrame(body);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(frame);
    frameLayout->addWidget(stack_);
    headerColumn->addWidget(frame);
    bodyRow->addLayout(headerColumn, 6);
    outer->addWidget(body);

    jobs_ = new JobManage();
    motion_ = new MotionManage();
    ip_ = new IpManage();
    matrix_ = new MatrixEditor();
    laser_ = new LaserSetup();
    QWidget* pages[kRowCount] = {
        jobs_, motion_, ip_, matrix_, new SdkService(), new About(), laser_, new ExportEmulatorData()};
    // The pages are created without a parent. addWidget hands them to the stack, so they are
    // deleted with the dialog and the page members must not be deleted separately.
    for (QWidget* page : pages) {
        stack_->addWidget(page);
    }
    // Starting at kMotion leaves the job page usable for both kinds of connection. With emulator
    // set, rows 1 to 7 are disabled; with accelerator alone, only row 2, networking.
    for (int row = kMotion; row < kRowCount; ++row) {
        const bool offForAccelerator = row == kNetworking && flags.accelerator;
        pages[row]->setEnabled(!flags.emulator && !offForAccelerator);
    }
    int rowWidth = 0;
    for (const RowText& text : kRows) {
        auto* item = new QListWidgetItem(list_);
        item->setSizeHint(QSize(57, 57));
        auto* row = new RibbonTitleListItem(list_, tr(text.title), tr(text.description), text.icon);
        rowWidth = std::max(rowWidth, row->sizeHint().width());
        list_->setItemWidget(item, row);
    }
    // The pages would squeeze the list below what its rows' texts need; the
    // dialog grows past 700 x 500 when the list and a page need more.
    list_->setMinimumWidth(rowWidth + 2 * list_->frameWidth());
    // Read after the rows are in and the list has its minimum width, or neither would count. If
    // the layout needs 740 x 480, the dialog is fixed at 740 x 500.
    const QSize needed = outer->minimumSize();
    setFixedSize(std::max(700, needed.width()), std::max(500, needed.height()));
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports -1 when it has no current row; the last page and its header then stay.
        if (row < 0 || row >= kRowCount) {
            return;
        }
        stack_->setCurrentIndex(row);
        header_->setText(tr(kRows[row].title));
    });
    stack_->setCurrentIndex(0);
    // Comes after the connection above, so the same handler also sets the header for the first
    // row.
    list_->setCurrentRow(0);
    // The connection is explicit. The slot's name also fits Qt's on_object_signal pattern, so a
    // later connectSlotsByName would make it run twice per click.
    connect(close, &QToolButton::clicked, this, &SysManageDlg::on_btnMenu_Close_clicked);
    setProperty("form", true);
    setProperty("canMove", true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setStyleSheet("QDialog{border: 1px solid #777777;}");
    setModal(true);
    // Installed once the pages exist, because the filter calls motion_ on a key press.
    installEventFilter(this);
}

// Null for a value that is not a page, such as kRowCount.
QWidget* SysManageDlg::Page(Row row) const {
    return stack_->widget(row);
}

void SysManageDlg::on_btnMenu_Close_clicked() {
    for (QWidget* page :
         {static_cast<QWidget*>(jobs_), static_cast<QWidget*>(motion_), static_cast<QWidget*>(ip_)}) {
        // Taking the focus away ends an edit in progress: a Qt line edit or spin box then emits
        // editingFinished, so the typed value is reported before the window disappears.
        if (QWidget* focused = page->focusWidget()) {
            focused->clearFocus();
        }
    }
    hide();
    if (syspage::Alive<UISignalsAndSlots>()) {
        emit UISignalsAndSlots::Instance().ManageDlgShow(false);
    }
}

bool SysManageDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The drag and key handling applies only to widgets carrying this property; the constructor
    // sets it on the dialog.
    if (!widget || !widget->property("canMove").toBool()) {
        return QDialog::eventFilter(watched, event);
    }
    Dragging& drag = Drag();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                drag.active = true;
                // The grab point relative to the window. Pressed at (500, 300) with the window at
                // (400, 250), the offset is (100, 50); a move to (520, 310) then puts the window
                // at (420, 260).
                drag.offset = mouse->globalPos() - widget->pos();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            drag.active = false;
            return true;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The button state is checked too, so a release that never arrived here does not leave
            // the window stuck to the pointer.
            if (drag.active && mouse->buttons() != Qt::NoButton) {
                widget->move(mouse->globalPos() - drag.offset);
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Swallowed, because QDialog would otherwise answer Enter by clicking its default
            // button while someone is typing in a field.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                return true;
            }
            // Not consumed: after the two calls the key still goes on to QDialog.
            if (key == Qt::Key_CapsLock) {
                if (syspage::Alive<UISignalsAndSlots>()) {
                    emit UISignalsAndSlots::Instance().ShowFullImageSettingBtn();
                }
                motion_->ShowEncoderFrequency();
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowSysManageDlg() {
    if (!CachedDialog()) {
        CachedDialog() = new SysManageDlg();
    }
    SysManageDlg* dialog = CachedDialog();
    // show() returns at once even for a modal dialog, so the signal and the matrix refresh below
    // run while the window is open.
    dialog->show();
    if (syspage::Alive<UISignalsAndSlots>()) {
        emit UISignalsAndSlots::Instance().ManageDlgShow(true);
    }
    // Repeated on every show, since the reused dialog would otherwise present the matrix as it was
    // when last open.
    dialog->Matrix()->UpdateMatrixEditorUI();
}

void DestroySysManageDlg() {
    // Deletes at once, not through deleteLater, so Cached() is null as soon as this returns.
    // Deleting null is harmless when nothing was shown yet.
    delete CachedDialog().data();
    CachedDialog() = nullptr;
}

}  // namespace Quorvane::ui
