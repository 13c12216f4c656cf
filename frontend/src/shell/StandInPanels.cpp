#include "shell/StandInPanels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Quorvane::ui {

StandInPanel::StandInPanel(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName("stand_in_label");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

ProfilerVisualView::ProfilerVisualView() : StandInPanel(tr("Profile"), nullptr) {
    setObjectName("ProfilerVisualView");
}

void ProfilerVisualView::SetDisplayMode(int mode) {
    display_mode_ = mode;
    if (auto* label = findChild<QLabel*>("stand_in_label")) {
        label->setText(mode == 2 ? tr("Camera image") : tr("Profile"));
    }
}

}  // namespace Quorvane::ui
