/*
 * Builds list rows: one with a name and an index that can be edited in place, and one that only
 * shows an icon and two texts. A name edit runs through InPlaceRename into NameCommitted; an index
 * edit starts with a double click caught by eventFilter and ends in CommitIndex. Neither path
 * writes name_ or index_. Each emits a signal with the new and the old value, and the row takes
 * the change only when its owner calls SetName or SetIndex.
 */
#include "common/desktop/RibbonListItem.h"

#include "common/desktop/InPlaceRename.h"
#include "common/desktop/ScreenPixels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace Quorvane::ui {

namespace {

int Pixels(float value) {
    return static_cast<int>(utility::ToScreenPixels(value));
}

}  // namespace

RibbonListItem::RibbonListItem(QWidget* parent, QString name) : QWidget(parent), name_(std::move(name)) {
    name_stack_ = new QStackedWidget(this);
    name_stack_->setAcceptDrops(false);
    name_label_ = new QLabel(name_, this);
    index_label_ = new QLabel(QString::number(index_), this);
    index_label_->setFont(QFont("Microsoft YaHei", 10, 75));
    index_label_->setFixedSize(Pixels(16), Pixels(16));
    index_label_->setStyleSheet("background-color:#61656A;");
    index_label_->setAlignment(Qt::AlignCenter);
    index_editor_ = new QLineEdit(this);
    index_editor_->setFixedSize(Pixels(20), Pixels(20));
    index_editor_->setStyleSheet("background-color:#61656A;");
    index_editor_->setAlignment(Qt::AlignCenter);
    index_editor_->hide();
    name_editor_ = new QLineEdit(name_, this);
    // Limits what can be typed to 50 characters; SetName has no such limit.
    name_editor_->setMaxLength(50);
    name_editor_->setStyleSheet("background:transparent;border-width:0;border-style:outset;");
    // The double click, the keys and the loss of focus are seen here without subclassing QLabel or
    // QLineEdit.
    index_label_->installEventFilter(this);
    index_editor_->installEventFilter(this);
    name_stack_->addWidget(name_label_);
    name_stack_->addWidget(name_editor_);
    name_stack_->setCurrentIndex(0);

    rename_ = new InPlaceRename(name_label_, name_editor_, name_stack_, this);
    // Hands over the bare name, since the label's text may also carry the suffix.
    rename_->start_text = [this] { return name_; };
    connect(rename_, &InPlaceRename::Committed, this, &RibbonListItem::NameCommitted);
    connect(index_editor_, &QLineEdit::editingFinished, this, &RibbonListItem::ShowIndexLabel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    // Label and editor sit side by side, but a hidden widget takes no room in a layout, so they
    // appear to swap in one place.
    layout->addWidget(index_label_);
    layout->addWidget(index_editor_);
    layout->addWidget(name_stack_, 1);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAcceptDrops(false);
}

// Shows the name alone. suffix_ is kept and comes back to the label with the next SetSuffixText,
// so an owner that wants both calls that afterwards.
void RibbonListItem::SetName(QString name) {
    name_ = std::move(name);
    name_label_->setText(name_);
}

void RibbonListItem::SetSuffixText(QString suffix) {
    suffix_ = std::move(suffix);
    name_label_->setText(name_ + suffix_);
}

void RibbonListItem::SetIndex(std::size_t index) {
    index_ = index;
    index_label_->setText(QString::number(index_));
}

// The label shows the new text at once while name_ keeps the old one. With name "Job" and suffix
// "*", committing "Scan" emits "Scan" with the old name "Job*"; an owner that refuses has to set
// the label back. An unchanged name only restores the suffix.
void RibbonListItem::NameCommitted(const QString& text) {
    if (text == name_) {
        name_label_->setText(name_ + suffix_);
        return;
    }
    name_label_->setText(text);
    emit signalNameChanged(this, text, name_ + suffix_);
}

void RibbonListItem::StartIndexEdit() {
    index_editor_->setText(QString::number(index_));
    editing_index_ = true;
    index_label_->hide();
    index_editor_->show();
    index_editor_->setFocus(Qt::OtherFocusReason);
}

void RibbonListItem::ShowIndexLabel() {
    editing_index_ = false;
    index_editor_->hide();
    index_label_->show();
}

void RibbonListItem::CommitIndex() {
    // Hiding the editor takes its focus, so a commit by Enter comes back here through FocusOut.
    // The flag is cleared before the editor is hidden, which turns the second call away and lets
    // signalIndexChanged go out once.
    if (!editing_index_) {
        return;
    }
    const QString text = index_editor_->text().trimmed();
    // An empty field keeps the old index and sends nothing. The label returns when the line edit
    // emits editingFinished, which is connected to ShowIndexLabel.
    if (text.isEmpty()) {
        return;
    }
    editing_index_ = false;
    bool number = false;
    const qulonglong value = text.toULongLong(&number, 10);
    // Only a whole number an index can hold moves the job; anything else
    // shows the old index again (reading it as 0 would move the job to the front).
    if (!number || value > static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max())) {
        index_editor_->setText(QString::number(index_));
        ShowIndexLabel();
        return;
    }
    index_editor_->setText(text);
    ShowIndexLabel();
    // Compares numbers, not texts: "07" on index 7 sends nothing. index_ is still the old value
    // here because only SetIndex changes it.
    if (value != index_) {
        emit signalIndexChanged(this, static_cast<std::size_t>(value), index_);
    }
}

bool RibbonListItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == index_label_ && event->type() == QEvent::MouseButtonDblClick) {
        StartIndexEdit();
    } else if (watched == index_editor_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitIndex();
            }
        } else if (event->type() == QEvent::FocusOut) {
            CommitIndex();
        }
    } else if (watched != name_label_ && watched != name_editor_) {
        return false;
    }
    // The base returns false, so the watched widget handles the event too. The line edit needs
    // that for its own key and focus handling, including editingFinished.
    return QObject::eventFilter(watched, event);
}

RibbonTitleListItem::RibbonTitleListItem(QWidget* parent, QString title, QString subtitle, QString iconPath)
    : QWidget(parent) {
    title_label_ = new QLabel(title, this);
    title_label_->setFont(QFont("Microsoft YaHei", 10, 55));
    subtitle_label_ = new QLabel(subtitle, this);
    subtitle_label_->setFont(QFont("Microsoft YaHei", 10, 40));
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    // Equal stretches above and below keep the two texts together in the middle of the row's
    // height.
    texts->addStretch(1);
    texts->addWidget(title_label_);
    texts->addWidget(subtitle_label_);
    texts->addStretch(1);
    icon_label_ = new QLabel(this);
    icon_label_->setPixmap(QPixmap(iconPath));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 0, 0);
    row->setAlignment(Qt::AlignVCenter);
    row->setSpacing(5);
    row->addWidget(icon_label_);
    row->addLayout(texts);
    row->addStretch(1);
}

}  // namespace Quorvane::ui
