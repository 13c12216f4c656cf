/*
 * Stacks the cells of rows 0 and 1 with equal stretch and forwards a device change in either as
 * the column's own signal, which names no cell, so a listener has to read both back.
 */
#include "dialogs/system/SensorLayoutGrid.h"

#include "dialogs/system/SensorLayoutCtrl.h"

#include <QVBoxLayout>

namespace Quorvane::ui {

SensorLayoutGrid::SensorLayoutGrid(MatrixEditor* editor, int column) : column_(column) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    top_ = new SensorLayoutCtrl(editor, 0, column);
    bottom_ = new SensorLayoutCtrl(editor, 1, column);
    layout->addWidget(top_, 1);
    layout->addWidget(bottom_, 1);
    connect(top_, &SensorLayoutCtrl::SensorComboIndexChanged, this, &SensorLayoutGrid::SignalComboChanged);
    connect(bottom_, &SensorLayoutCtrl::SensorComboIndexChanged, this, &SensorLayoutGrid::SignalComboChanged);
}

std::pair<QString, QString> SensorLayoutGrid::Devices() const {
    return {top_->DeviceText(), bottom_->DeviceText()};
}

const std::vector<MatrixCellRecord>& SensorLayoutGrid::Collect() {
    // Overwritten by the next call; a caller that still needs these records has to copy them.
    collected_ = {top_->CollectCell(), bottom_->CollectCell()};
    return collected_;
}

}  // namespace Quorvane::ui
