/*
 * Lays out the check box and a separate text label, and reports each user click together with the
 * row's own pointer, so one slot can serve many rows.
 */
#include "panels/scansettings/MultiCheckBoxCtrl.h"

#include "common/desktop/RibbonInputs.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Quorvane::ui {

MultiCheckBoxCtrl::MultiCheckBoxCtrl(QListWidget*, const QString& text) : text_(text) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    check_ = new RibbonCheckBox(QString(), this);
    row->addWidget(check_);
    row->addWidget(new QLabel(text, this));
    row->addStretch(1);
    connect(check_, &QCheckBox::clicked, this,
            [this](bool checked) { emit signalCheckboxClicked(this, checked); });
}

}  // namespace Quorvane::ui
