#include "dialogs/system/SensorLayoutCtrl.h"

#include "common/desktop/RibbonInputs.h"
#include "dialogs/system/MatrixEditor.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectLists.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace Quorvane::ui {

SensorLayoutCtrl::SensorLayoutCtrl(MatrixEditor* editor, int row, int column)
    : QDialog(nullptr), row_(row), column_(column), empty_(MatrixEditor::EmptyText()) {
    setWindowFlags(Qt::Widget);
    setStyleSheet("QDialog{border: 1px solid #61656A;}");
    setMinimumSize(100, 80);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    combo_ = new DisableScrollComboBox(this);
    {
        const QSignalBlocker block(combo_);
        combo_->addItem(empty_);
        if (syspage::Alive<FrontendProject>()) {
            if (const auto devices = FrontendProject::Instance().GetDeviceList()) {
                // By id, so every cell lists the sensors in the same order.
                std::map<std::string, std::shared_ptr<DeviceInfo>> sorted;
                for (const auto& [key, device] : devices->devices) {
                    if (device) {
                        sorted.emplace(device->device_id, device);
                    }
                }
                for (const auto& [key, device] : sorted) {
                    const QString id = QString::fromStdString(device->device_id);
                    if (device->is_main_sensor) {
                        main_sensor_id_ = id;
                        combo_->addItem("*" + id);
                    } else {
                        combo_->addItem(id);
                    }
                }
            }
        }
    }
    layout->addWidget(combo_, 1);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(1, 1, 1, 1);
    reversed_label_ = new QLabel(tr("Reversed:"), this);
    reversed_ = new QCheckBox(this);
    bank_label_ = new QLabel(tr("Bank:"), this);
    bank_ = new RibbonSpinBox(this);
    bank_->setFixedWidth(20);
    bank_->setRange(0, 7);
    grid->addWidget(reversed_label_, 0, 0);
    grid->addWidget(reversed_, 0, 1);
    grid->addWidget(bank_label_, 1, 0);
    grid->addWidget(bank_, 1, 1);
    for (QWidget* widget : {static_cast<QWidget*>(reversed_label_), static_cast<QWidget*>(reversed_),
                            static_cast<QWidget*>(bank_label_), static_cast<QWidget*>(bank_)}) {
        widget->hide();
    }
    layout->addLayout(grid);
    layout->addStretch();

    connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), this, &SensorLayoutCtrl::OnIndexChanged);
    connect(editor, &MatrixEditor::SignalComboIndexChanged, this, &SensorLayoutCtrl::SlotComboListChanged);
    connect(editor, &MatrixEditor::SignalShowMatrixInfo, this, &SensorLayoutCtrl::SlotShowMatrixInfo);
    connect(editor, &MatrixEditor::SignalMultipleExposure, this, &SensorLayoutCtrl::SlotMultipleExposure);
}

QString SensorLayoutCtrl::DeviceText() const {
    return combo_->currentText().remove('*');
}

QString SensorLayoutCtrl::Shown(const QString& deviceId) const {
    return !main_sensor_id_.isEmpty() && deviceId == main_sensor_id_ ? "*" + deviceId : deviceId;
}

void SensorLayoutCtrl::OnIndexChanged(int index) {
    const bool chosen = index > 0;
    reversed_label_->setVisible(chosen);
    reversed_->setVisible(chosen);
    bank_label_->setVisible(chosen);
    bank_->setVisible(chosen);
    emit SensorComboIndexChanged();
}

void SensorLayoutCtrl::SlotComboListChanged(MatrixComboIndex matrix_combo_index) {
    auto* model = qobject_cast<QStandardItemModel*>(combo_->model());
    if (!model) {
        return;
    }
    for (int i = 0; i < model->rowCount(); ++i) {
        model->item(i)->setEnabled(true);
    }
    for (const auto& [column, pair] : matrix_combo_index) {
        for (const QString& device : {pair.first, pair.second}) {
            const QString shown = Shown(device);
            if (device == empty_ || combo_->currentText() == shown) {
                continue;
            }
            const int found = combo_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (found >= 0) {
                model->item(found)->setEnabled(false);
            }
        }
    }
}

void SensorLayoutCtrl::SlotShowMatrixInfo(MatrixInfo matrix_info) {
    // The map's own order; a device id sorted first wins a shared cell.
    std::map<std::string, MatrixCellValue> ordered(matrix_info.begin(), matrix_info.end());
    for (const auto& [device, cell] : ordered) {
        if (!cell.placed || cell.row != row_ || cell.column != column_ || device.empty()) {
            continue;
        }
        const int found = combo_->findText(Shown(QString::fromStdString(device)),
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0) {
            combo_->setCurrentIndex(found);
            reversed_->setChecked(cell.reversed);
            bank_->setValue(cell.bank);
        }
        return;
    }
}

void SensorLayoutCtrl::SlotMultipleExposure(bool is_multiple, int columns) {
    bank_->setEnabled(!is_multiple);
    if (is_multiple) {
        bank_->setValue(columns * row_ + column_);
    }
}

MatrixCellRecord SensorLayoutCtrl::CollectCell() {
    record_.device = DeviceText();
    record_.bank = bank_->value();
    record_.reversed = reversed_->isChecked();
    record_.column = column_;
    record_.row = row_;
    record_.valid = combo_->currentIndex() > 0;
    return record_;
}

}  // namespace Quorvane::ui
