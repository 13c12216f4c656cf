#pragma once

// One corner of a polygon alignment target: its X and Z and the sensor
// assigned to it. A sensor chosen by another corner is not offered.

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;

namespace Quorvane::ui {

// Corner number to the device id its combo has chosen (empty for none).
using PloygonCtrlComboIndex = QHash<qint64, QString>;

class AlignmentPloygonCtrl : public QWidget {
    Q_OBJECT

public:
    AlignmentPloygonCtrl(QWidget* section, qint64 number);

    qint64 GetNumber() const { return number_; }
    QDoubleSpinBox* GetX() const { return x_; }
    QDoubleSpinBox* GetZ() const { return z_; }
    QComboBox* GetSensor() const { return sensor_; }
    // The chosen device id; empty for "None".
    QString ChosenDevice() const;
    // Chooses the device of that id, "None" when no item has it.
    void ChooseDevice(const QString& deviceId);

signals:
    void SignalPloygonCtrlComboChanged();

public slots:
    void SlotComboListChanged(PloygonCtrlComboIndex ploygon_combo_index);

private:
    qint64 number_;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* z_ = nullptr;
    QComboBox* sensor_ = nullptr;
};

}  // namespace Quorvane::ui

Q_DECLARE_METATYPE(Quorvane::ui::PloygonCtrlComboIndex)
