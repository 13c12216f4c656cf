/*
 * Holds the two parts of a script tool's panel: a code editor whose text goes out when the save
 * button is pressed, and a row that counts the outputs. Both only emit signals; values set through
 * SetCode and SetOutputCount come in without being reported back.
 */
#include "widgets/ScriptToolWidgets.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Quorvane::ui {

ScriptToolInputWidget::ScriptToolInputWidget(QWidget* parent, QString name)
    : QWidget(parent), parent_(parent), name_(std::move(name)) {
    editor_ = new QTextEdit(this);
    editor_->setFixedHeight(300);
    editor_->setLineWrapMode(QTextEdit::NoWrap);
    // Pasted text loses its formatting and arrives as plain text.
    editor_->setAcceptRichText(false);
    QFont font = editor_->font();
    font.setFamily("Malgun Gothic");
    editor_->setFont(font);
    save_button_ = new RibbonButton(":/app/app/large/image_save.png", "1", tr("Save"), false,
                                    Qt::ToolButtonIconOnly, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(tr("Code"), this));
    top->addStretch(1);
    top->addWidget(save_button_);
    layout->addLayout(top);
    layout->addWidget(editor_);
    // Sends what the editor holds now, as UTF-8. code_ is not updated and keeps the text of the
    // last SetCode.
    connect(save_button_, &QToolButton::pressed, this,
            [this] { emit signalScriptStringChanged(editor_->toPlainText().toStdString()); });
}

void ScriptToolInputWidget::SetCode(const QString& code) {
    code_ = code;
    editor_->setPlainText(code);
}

ScriptToolOutputWidget::ScriptToolOutputWidget(QWidget* parent, QString name)
    : QWidget(parent), parent_(parent), name_(std::move(name)) {
    count_box_ = new RibbonSpinBox(this);
    count_box_->setRange(0, 99);
    count_box_->setEnabled(false);
    // Never shown by this class: the box serves as the counter and keeps it within 0 to 99.
    count_box_->hide();
    add_button_ = new QPushButton(tr("Add"), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(new QLabel(tr("Output:"), this));
    layout->addStretch(1);
    layout->addWidget(count_box_);
    layout->addWidget(add_button_);
    setFixedHeight(30);
    connect(add_button_, &QPushButton::pressed, this, [this] {
        count_box_->setValue(count_box_->value() + 1);
        // Reads the box again, so the signal carries the count after the range was applied.
        emit signalAddOutputChanged(count_box_->value());
    });
}

void ScriptToolOutputWidget::SetOutputCount(int count) {
    // Keeps the box from announcing a count that comes from outside. The earlier blocking state is
    // put back, not simply cleared, in case signals were already blocked.
    const bool blocked = count_box_->blockSignals(true);
    count_box_->setValue(count);
    count_box_->blockSignals(blocked);
}

int ScriptToolOutputWidget::OutputCount() const {
    return count_box_->value();
}

// The reverse of the add button: with 3 outputs it emits 2, and at 0 the range holds the count at
// 0.
void ScriptToolOutputWidget::SlotOutputItemDelete() {
    count_box_->setValue(count_box_->value() - 1);
    emit signalAddOutputChanged(count_box_->value());
}

}  // namespace Quorvane::ui
