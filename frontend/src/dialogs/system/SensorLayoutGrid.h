#pragma once

// One column of the matrix editor: its top and bottom cell.

#include <QString>
#include <QWidget>

#include <vector>

#include "dialogs/system/MatrixTypes.h"

namespace Quorvane::ui {

class MatrixEditor;
class SensorLayoutCtrl;

class SensorLayoutGrid : public QWidget {
    Q_OBJECT

public:
    SensorLayoutGrid(MatrixEditor* editor, int column);

    int Column() const { return column_; }
    SensorLayoutCtrl* Top() const { return top_; }
    SensorLayoutCtrl* Bottom() const { return bottom_; }
    // The two cells' devices, top first, as last reported.
    std::pair<QString, QString> Devices() const;
    // Top, then bottom, kept in the column's list.
    const std::vector<MatrixCellRecord>& Collect();

signals:
    void SignalComboChanged();

private:
    int column_ = 0;
    SensorLayoutCtrl* top_ = nullptr;
    SensorLayoutCtrl* bottom_ = nullptr;
    std::vector<MatrixCellRecord> collected_;
};

}  // namespace Quorvane::ui
