/*
 * Shows one tool of the list and turns button clicks and finished renames into signals that carry
 * the row itself; it does not act on the tool. name_ holds the name last set from outside, while
 * the label can run ahead of it after a committed rename until the owner calls SetName.
 * Construction creates the widgets first and lays them out second, because the layout uses their
 * pointers. The tool state drives the buttons and the text colour, the result state drives the
 * icon and its tip, and neither touches the other.
 */
#include "widgets/MeasureToolsListItem.h"

#include "common/desktop/InPlaceRename.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace Quorvane::ui {

MeasureToolsListItem::MeasureToolsListItem(QWidget* parent, QString name)
    : QWidget(parent), name_(std::move(name)) {
    InitUi();
    InitLayout();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(false);
}

void MeasureToolsListItem::InitUi() {
    order_label_ = new RibbonLabel(QString(), this);
    order_label_->setFont(QFont("Microsoft YaHei", 10, 75));
    order_label_->setFixedSize(16, 16);
    order_label_->setStyleSheet("background-color:#61656A;");
    order_label_->setAlignment(Qt::AlignCenter);

    name_stack_ = new QStackedWidget(this);
    name_stack_->setAcceptDrops(false);
    // Page 0 of the stack is the label and page 1 the editor; the row starts on the label.
    name_label_ = new RibbonLabel(name_, name_stack_);
    name_editor_ = new QLineEdit(name_, name_stack_);
    name_editor_->setMaxLength(50);
    name_editor_->setStyleSheet("background:transparent;border-width:0;border-style:outset;");
    state_icon_ = new RibbonLabel(QString(), this);
    state_icon_->setPixmap(QPixmap(":/app/app/small/state_ok.png"));
    name_stack_->addWidget(name_label_);
    name_stack_->addWidget(name_editor_);
    name_stack_->setCurrentIndex(0);
    rename_ = new InPlaceRename(name_label_, name_editor_, name_stack_, this);
    // Hands out the stored name, not the label's text, which may still show a committed name that
    // the owner has not accepted.
    rename_->start_text = [this] { return name_; };
    connect(rename_, &InPlaceRename::Committed, this, [this](const QString& text) {
        // The stored name stays: the owner sends the rename or puts it back.
        name_label_->setText(text);
        // With "Gap" stored, a commit of "Width" emits ("Width", "Gap") and leaves name_ at "Gap";
        // a commit of "Gap" emits nothing.
        if (text != name_) {
            emit signalNameChanged(this, text, name_);
        }
    });

    // The buttons are children of the row, so Qt deletes them with it.
    auto make = [this](const char* icon, const QString& tip) {
        auto* button = new RibbonButton(icon, QString(), QString(), true, Qt::ToolButtonTextUnderIcon, this);
        button->setToolTip(tip);
        button->SetSmallStyle();
        return button;
    };
    up_button = make(":/app/app/small/tool_top.png", tr("Tool up"));
    down_button = make(":/app/app/small/tool_bottom.png", tr("Tool down"));
    delete_button = make(":/app/app/small/delete.png", tr("Delete tool"));
    copy_button = make(":/app/app/small/copy.png", tr("Copy tool"));
    connect(up_button, &QToolButton::clicked, this, [this] { emit signalItemUp(this); });
    connect(down_button, &QToolButton::clicked, this, [this] { emit signalItemDown(this); });
    connect(delete_button, &QToolButton::clicked, this, [this] { emit signalItemDelete(this); });
    connect(copy_button, &QToolButton::clicked, this, [this] { emit signalItemCopy(this); });
}

void MeasureToolsListItem::InitLayout() {
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up_button);
    arrows->addWidget(down_button);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(state_icon_);
    row->addSpacing(5);
    row->addWidget(order_label_);
    row->addSpacing(5);
    // Only the name has a stretch factor, so it takes the spare width as the row grows.
    row->addWidget(name_stack_, 1);
    row->addSpacing(10);
    row->addLayout(arrows);
    row->addWidget(delete_button);
    row->addWidget(copy_button);
}

// Also settles a rename: the new name makes name_ catch up with the label, the old one puts the
// label back. No signal is emitted, so the owner can call this from its signalNameChanged handler
// without a loop.
void MeasureToolsListItem::SetName(const QString& name) {
    name_ = name;
    name_label_->setText(name);
}

void MeasureToolsListItem::ShowAsMade(const QString& name) {
    SetName(name);
    // SetName leaves the editor's text alone, so it is reset here.
    name_editor_->setText(name);
    state_icon_->setPixmap(QPixmap(":/app/app/small/state_ok.png"));
    // A new row has no tip, unlike one that got result state 0, whose tip is "Ok!".
    state_icon_->setToolTip(QString());
}

bool MeasureToolsListItem::IsRenaming() const {
    return rename_->IsEditing();
}

void MeasureToolsListItem::SetNameToolTip(const QString& text) {
    name_label_->setToolTip(text);
}

void MeasureToolsListItem::SetExecutionOrder(std::uint64_t order) {
    order_label_->setText(QString::number(order));
}

// State 0 disables copy, up and down and turns the text red; any other value enables them again.
// The delete button is left out on purpose of this switch, so a tool in state 0 can still be
// removed.
void MeasureToolsListItem::SetToolState(int state) {
    tool_state_ = state;
    const bool usable = state != 0;
    copy_button->setEnabled(usable);
    down_button->setEnabled(usable);
    up_button->setEnabled(usable);
    // Setting a sheet polishes the whole row again, even an unchanged one.
    const QString sheet = usable ? "color:#FFFFFF;" : "color:#FF0000;";
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
}

void MeasureToolsListItem::UpdateToolResultState(std::uint64_t state) {
    struct Shown {
        std::uint64_t bit;
        const char* pixmap;
        const char* tip;
    };
    // QT_TR_NOOP only marks the tips for translation. The table is built once, and tr() looks the
    // text up on each call.
    static const std::array<Shown, 5> kStates{{
        {2, ":/app/app/small/internal_error.png", QT_TR_NOOP("Internal Error!")},
        {4, ":/app/app/small/anchoring_invalid.png", QT_TR_NOOP("Anchoring invalid!")},
        {8, ":/app/app/small/not_un_uniform.png", QT_TR_NOOP("Not un uniform sample!")},
        {16, ":/app/app/small/not_uniform.png", QT_TR_NOOP("Not uniform sample!")},
        {32, nullptr, QT_TR_NOOP("Net error!")},
    }};
    if (state == 0) {
        state_icon_->setPixmap(QPixmap(":/app/app/small/state_ok.png"));
        state_icon_->setToolTip(tr("Ok!"));
        return;
    }
    // States are bits: the first set bit in table order decides.
    for (const Shown& shown : kStates) {
        // For example 24 is 8 + 16: the entry for 8 comes first and wins. 34 is 2 + 32 and shows
        // the internal error. Reordering the table changes which state is shown.
        if ((state & shown.bit) != 0) {
            // The entry for 32 has no picture, so the icon is cleared and the tip alone tells the
            // state.
            state_icon_->setPixmap(shown.pixmap != nullptr ? QPixmap(shown.pixmap) : QPixmap());
            state_icon_->setToolTip(tr(shown.tip));
            return;
        }
    }
    // An unknown state must not keep claiming "Ok!".
    state_icon_->setPixmap(QPixmap());
    state_icon_->setToolTip(QString());
}

QString MeasureToolsListItem::OrderText() const {
    return order_label_->text();
}
QString MeasureToolsListItem::StateToolTip() const {
    return state_icon_->toolTip();
}
// False after a result state of 32 alone or one with no bit from the table, as both leave a null
// pixmap.
bool MeasureToolsListItem::HasStateIcon() const {
    return !state_icon_->pixmap(Qt::ReturnByValue).isNull();
}
QString MeasureToolsListItem::ShownName() const {
    return name_label_->text();
}

}  // namespace Quorvane::ui
