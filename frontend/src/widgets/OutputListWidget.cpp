/*
 * Shows one output, or a bare value, as a row; reports clicks and renames as signals and writes
 * the value as rich text coloured by its decision. The constructor builds the name part alone.
 * InitUi adds the value label and, for type 0, the controls, so the setters test these pointers
 * for null and can be called earlier or on value rows. A committed rename changes only the label,
 * and name_ follows when SetName is called.
 */
#include "widgets/OutputListWidget.h"

#include "common/desktop/InPlaceRename.h"
#include "common/desktop/Ribbon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <cmath>

namespace {

// Marked for the translation tools; tr() takes them at run time. The pass
// and fail pieces are there for the translation tools alone.
[[maybe_unused]] const char* kPassPiece =
    QT_TRANSLATE_NOOP("OutputListWidget", "<font color = #00FF00>%1</font>");
// SetValue repeats this text as a literal. Translations are found by source text, so the two must
// stay identical, as must the pass pieces.
[[maybe_unused]] const char* kFailPiece =
    QT_TRANSLATE_NOOP("OutputListWidget", "<font color = #FF0000>%1</font>");
// The context has to equal the class name, because OutputListWidget::tr() looks there.
const char* kSecondPiece = QT_TRANSLATE_NOOP("OutputListWidget", "<font color = #CCCCCC>%1</font>");
const char* kSeparatorPiece = QT_TRANSLATE_NOOP("OutputListWidget", "<font color = #FFBA02>%1</font>");

// The red applies to plain text such as "Invalid"; the font tags of a decision override it.
const char* kValueStyle = "background:transparent;border-width:1;color:#F00000;";
const char* kStatusValueStyle = "background:transparent;border-width:1;border-color:#FFFFFF;color:#F00000;";

}  // namespace

OutputListWidget::OutputListWidget(QWidget* parent, QString name) : QWidget(parent), name_(std::move(name)) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    name_stack_ = new QStackedWidget(this);
    name_label_ = new QLabel(name_, this);
    QFont labelFont = name_label_->font();
    labelFont.setPointSize(11);
    name_label_->setFont(labelFont);
    name_editor_ = new QLineEdit(name_, this);
    name_editor_->setMaxLength(20);
    name_editor_->setStyleSheet("background:transparent;border-width:0;border-style:outset");
    name_stack_->addWidget(name_label_);
    name_stack_->addWidget(name_editor_);
    name_stack_->setCurrentIndex(0);
    rename_ = new Quorvane::ui::InPlaceRename(name_label_, name_editor_, name_stack_, this);
    // A lambda, because enable_box_ is still null here and its check mark changes later.
    rename_->can_start = [this] { return CanRename(); };
    connect(rename_, &Quorvane::ui::InPlaceRename::Committed, this, &OutputListWidget::NameCommitted);
}

// row_type_ is 0 even before InitUi, so the null test is what refuses a rename on a row that has
// no controls yet.
bool OutputListWidget::CanRename() const {
    return row_type_ == 0 && enable_box_ != nullptr && enable_box_->isChecked();
}

void OutputListWidget::NameCommitted(const QString& text) {
    // Read before setText, or the comparison would find no change. It is the shown name that
    // counts, not name_: committing "Gap" twice over "Width" signals once, even if SetName was not
    // called in between.
    const QString before = name_label_->text();
    name_label_->setText(text);
    if (text != before) {
        emit signalNameChanged(this, text);
    }
}

void OutputListWidget::InitUi(int type) {
    // The first call fixes the row type. A later call, whatever its type, returns here and so adds
    // no second set of widgets.
    if (initialised_) {
        return;
    }
    initialised_ = true;
    row_type_ = type;
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    layout->addWidget(name_stack_, 5);
    value_label_ = new QLabel(this);
    value_label_->setFrameShadow(QFrame::Sunken);
    value_label_->setAlignment(static_cast<Qt::Alignment>(0x86));
    value_label_->setStyleSheet(kValueStyle);
    value_label_->setFont(QFont("Microsoft YaHei", 11, 75));
    if (type == 0) {
        pin_box_ = new QCheckBox(QString(), this);
        pin_box_->setFixedSize(30, 30);
        pin_box_->setIconSize(QSize(30, 30));
        pin_box_->setStyleSheet(
            "QCheckBox::indicator:unchecked{image: "
            "url(:/app/app/small/unpin.png);}QCheckBox::indicator:checked{"
            "image: url(:/app/app/small/pin.png);}");
        enable_box_ = new QCheckBox(QString(), this);
        enable_box_->setStyleSheet("background-color:#595959;");
        delete_button_ = new Quorvane::ui::RibbonButton(":/app/app/small/delete.png", QString(), QString(),
                                                        true, Qt::ToolButtonTextUnderIcon, this);
        delete_button_->SetSmallStyle();
        layout->addWidget(value_label_, 1);
        layout->addWidget(pin_box_);
        layout->addWidget(enable_box_);
        layout->addWidget(delete_button_);
        // The controls start hidden. SetReadOnly chooses between the enable box and the delete
        // button, and SetOutputEnabled also shows or hides the pin.
        enable_box_->hide();
        delete_button_->hide();
        pin_box_->hide();
        // clicked is not emitted by setChecked(), so SetOutputEnabled and SetChecked can update
        // the boxes without sending a signal back to the owner.
        connect(enable_box_, &QCheckBox::clicked, this,
                [this](bool checked) { emit signalItemActive(this, checked); });
        connect(pin_box_, &QCheckBox::clicked, this,
                [this](bool checked) { emit signalItemPin(this, checked); });
        connect(delete_button_, &Quorvane::ui::RibbonButton::pressed, this,
                [this] { emit signalItemDel(this); });
    } else {
        layout->addWidget(value_label_, 1);
    }
    setLayout(layout);
}

void OutputListWidget::SetName(QString name) {
    name_ = std::move(name);
    name_label_->setText(name_);
}

void OutputListWidget::SetOutputEnabled(bool enabled) {
    name_stack_->setEnabled(enabled);
    if (pin_box_ != nullptr) {
        // An enabled output in a read-only row gives true && !true, so its pin stays hidden while
        // the enable box is still checked.
        pin_box_->setVisible(enabled && !read_only_);
    }
    if (enable_box_ != nullptr) {
        // This check mark is what CanRename and IsOutputEnabled read, even while the box is
        // hidden.
        enable_box_->setChecked(enabled);
    }
    output_enabled_ = enabled;
}

// Swaps the controls: a read-only row shows the delete button, any other the enable and pin boxes.
void OutputListWidget::SetReadOnly(bool flag) {
    read_only_ = flag;
    if (enable_box_ != nullptr) {
        enable_box_->setVisible(!flag);
    }
    if (pin_box_ != nullptr) {
        pin_box_->setVisible(!flag);
    }
    if (delete_button_ != nullptr) {
        delete_button_->setVisible(flag);
    }
}

void OutputListWidget::SetEditable(bool flag) {
    editable_ = flag;
    if (delete_button_ != nullptr) {
        delete_button_->setEnabled(flag);
    }
}

void OutputListWidget::SetChecked(bool pinned) {
    if (pin_box_ != nullptr) {
        pin_box_->setChecked(pinned);
    }
}

// Stays false before InitUi and on value rows, even after SetOutputEnabled(true), because there is
// no box to hold the state.
bool OutputListWidget::IsOutputEnabled() const {
    return enable_box_ != nullptr && enable_box_->isChecked();
}

void OutputListWidget::SetValue(double value, double secondValue, int type) {
    // Stored before the null test, so GetValueState reports the type even when there is no label
    // to write to.
    value_state_ = type;
    if (value_label_ == nullptr) {
        return;
    }
    const QString first = QString::number(value, 'f', 3);
    const QString second = QString::number(secondValue, 'f', 3);
    // 1.0004 and 1.0 differ by 0.0004, so they count as the same and one number is shown.
    const bool same = std::fabs(static_cast<float>(secondValue) - static_cast<float>(value)) <= 0.001f;
    const auto piece = [](const char* pattern, const QString& text) {
        return tr(pattern).arg(text, 0, QLatin1Char(' '));
    };
    switch (type) {
        case 1:
            value_label_->setText(tr("Invalid"));
            // The decision cases set no style, so this one stays on the label when a pass or fail
            // follows.
            value_label_->setStyleSheet(kStatusValueStyle);
            break;
        case 2:
            value_label_->setText(tr("Overflow"));
            value_label_->setStyleSheet(kStatusValueStyle);
            break;
        case 3:
        case 4: {
            const char* decision =
                type == 3 ? "<font color = #00FF00>%1</font>" : "<font color = #FF0000>%1</font>";
            if (same) {
                value_label_->setText(piece(decision, first));
            } else {
                // The second value comes first, in grey: value 1 and second value 2 read "2.000 |
                // 1.000", with the decision colour on 1.000 only.
                value_label_->setText(piece(kSecondPiece, second) + piece(kSeparatorPiece, " | ") +
                                      piece(decision, first));
            }
            break;
        }
        case 5:
            value_label_->setText(QString());
            break;
        // An unlisted type keeps the previous text and style, although value_state_ already holds
        // the new type.
        default:
            break;
    }
}
