#include "shell/StandInPanels.h"

#include "shell/UISignalsAndSlots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>

namespace Quorvane::ui {

StandInPanel::StandInPanel(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName("stand_in_label");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

namespace {
constexpr error::ErrorObject::ErrorLevel kProblemLevel = 2;
}  // namespace

LogPanel::LogPanel(QWidget* parent) : StandInPanel(tr("Log"), parent) {
    if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
        connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ShowLogMessage, this,
                [](const error::ErrorObject& record) {
                    // Only problems: the command traffic (level 1) of one run
                    // would bury everything else on the console.
                    if (record.GetLevel() >= kProblemLevel) {
                        std::cout << record.GetText().toStdString() << std::endl;
                    }
                });
    }
}

Wnd3dToolBar::Wnd3dToolBar() {
    setObjectName("Wnd3dToolBar");
    setFixedHeight(32);
    setAutoFillBackground(true);
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName("StatusBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addStretch(1);
    for (const char* language : {"English", "Chinese"}) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("language_%1").arg(language));
        button->setText(language);
        connect(button, &QToolButton::clicked, this,
                [this, language] { emit SignalLanguageChanged(language); });
        layout->addWidget(button);
    }
    auto* back = new QToolButton(this);
    back->setObjectName("return_button");
    back->setText(tr("Return"));
    connect(back, &QToolButton::clicked, this, &StatusBar::SlotReturn);
    layout->addWidget(back);
}

void StatusBar::SlotReturn() {
    QApplication::exit(773);
}

}  // namespace Quorvane::ui
