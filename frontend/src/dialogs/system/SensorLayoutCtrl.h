#pragma once

// One position of the matrix editor's grid: which sensor sits there (none
// is "Empty"), whether it is reversed and its bank. A sensor chosen in
// another cell is greyed out here.

#include "dialogs/system/MatrixTypes.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

namespace Quorvane::ui {

class DisableScrollComboBox;
class MatrixEditor;
class RibbonSpinBox;

class SensorLayoutCtrl : public QDialog {
    Q_OBJECT

public:
    SensorLayoutCtrl(MatrixEditor* editor, int row, int column);

    MatrixCellRecord CollectCell();

    DisableScrollComboBox* DeviceBox() const { return combo_; }
    QCheckBox* ReversedBox() const { return reversed_; }
    RibbonSpinBox* BankBox() const { return bank_; }
    // The combo text without the main sensor's mark.
    QString DeviceText() const;

signals:
    void SensorComboIndexChanged();

public slots:
    void SlotComboListChanged(Quorvane::ui::MatrixComboIndex matrix_combo_index);
    void SlotShowMatrixInfo(Quorvane::ui::MatrixInfo matrix_info);
    void SlotMultipleExposure(bool is_multiple, int columns);

private:
    void OnIndexChanged(int index);
    QString Shown(const QString& deviceId) const;

    int row_ = 0;
    int column_ = 0;
    QString main_sensor_id_;
    QString empty_;
    DisableScrollComboBox* combo_ = nullptr;
    QLabel* reversed_label_ = nullptr;
    QCheckBox* reversed_ = nullptr;
    QLabel* bank_label_ = nullptr;
    RibbonSpinBox* bank_ = nullptr;
    MatrixCellRecord record_;
};

}  // namespace Quorvane::ui
