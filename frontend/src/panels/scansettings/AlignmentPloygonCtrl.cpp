#include "panels/scansettings/AlignmentPloygonCtrl.h"

#include "common/desktop/RibbonInputs.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

constexpr const char* kMatrixEditGuid = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";

RibbonDoubleSpinBox* CoordinateBox(QWidget* parent) {
    auto* box = new RibbonDoubleSpinBox(parent);
    box->setRange(-10000.0, 10000.0);
    box->setDecimals(3);
    return box;
}

}  // namespace

AlignmentPloygonCtrl::AlignmentPloygonCtrl(QWidget* section, qint64 number)
    : QWidget(section), number_(number) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Corner") + QString::number(number), this));
    auto* coordinates = new QHBoxLayout;
    x_ = CoordinateBox(this);
    z_ = CoordinateBox(this);
    coordinates->addWidget(new QLabel("X:", this));
    coordinates->addWidget(x_);
    coordinates->addWidget(new QLabel("mm", this));
    coordinates->addSpacing(3);
    coordinates->addWidget(new QLabel("Z:", this));
    coordinates->addWidget(z_);
    coordinates->addWidget(new QLabel("mm", this));
    layout->addLayout(coordinates);
    auto* sensorRow = new QHBoxLayout;
    sensorRow->addWidget(new QLabel(tr("Assigned Sensors"), this));
    sensor_ = new DisableScrollComboBox(this);
    sensor_->addItem(tr("None"), QString());
    if (const auto matrix = ModelOf<scan::MatrixEditParameterModel>(kMatrixEditGuid)) {
        for (const auto& [id, cell] : matrix->matrix_table) {
            if (cell.placed) {
                const QString device = QString::fromStdString(id);
                sensor_->addItem(
                    (cell.row == 0 ? tr("Top") : tr("Bottom")) + QString::number(cell.column) + "-" + device,
                    device);
            }
        }
    }
    sensorRow->addWidget(sensor_);
    layout->addLayout(sensorRow);
    connect(sensor_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit SignalPloygonCtrlComboChanged(); });
}

QString AlignmentPloygonCtrl::ChosenDevice() const {
    return sensor_->currentData().toString();
}

void AlignmentPloygonCtrl::ChooseDevice(const QString& deviceId) {
    const int index = deviceId.isEmpty() ? 0 : sensor_->findData(deviceId);
    sensor_->setCurrentIndex(index < 0 ? 0 : index);
}

void AlignmentPloygonCtrl::SlotComboListChanged(PloygonCtrlComboIndex ploygon_combo_index) {
    auto* view = qobject_cast<QListView*>(sensor_->view());
    if (!view) {
        return;
    }
    for (int row = 0; row < sensor_->count(); ++row) {
        view->setRowHidden(row, false);
    }
    // Another corner's sensor is not offered here; this corner keeps its own.
    for (auto it = ploygon_combo_index.cbegin(); it != ploygon_combo_index.cend(); ++it) {
        if (it.key() == number_ || it.value().isEmpty()) {
            continue;
        }
        const int row = sensor_->findData(it.value());
        if (row > 0 && row != sensor_->currentIndex()) {
            view->setRowHidden(row, true);
        }
    }
}

}  // namespace Quorvane::ui
