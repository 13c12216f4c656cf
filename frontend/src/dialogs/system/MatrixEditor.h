#pragma once

// The matrix page: where the sensors of a system sit in a grid of two rows
// by one to eight columns, with bank and reversed flag; a single sensor
// chooses between "Normal" and "Reverse". "Apply" builds the new layout on
// a copy and writes it into the matrix-edit model only when it differs and
// the command goes out, so the page and the sensor never disagree.

#include "common/desktop/Ribbon.h"
#include "dialogs/system/MatrixTypes.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace Quorvane::ui {

class SensorLayoutGrid;

class MatrixEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kMatrixEditGuid = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";
    static constexpr int kMaxColumns = 8;

    explicit MatrixEditor(QWidget* parent = nullptr);

    // The no-device text, shared by the editor and every cell.
    static QString EmptyText();

    int ColumnCount() const;
    SensorLayoutGrid* ColumnAt(int index) const;
    QPushButton* ApplyButton() const { return apply_; }
    // Null once a one-sensor refresh has taken the columns row off the page.
    RibbonButton* AddButton() const { return add_; }
    RibbonButton* RemoveButton() const { return remove_; }
    QLabel* CountLabel() const { return count_; }
    QStackedWidget* Pages() const { return pages_; }
    RibbonButton* NormalButton() const { return normal_; }
    RibbonButton* ReverseButton() const { return reverse_; }
    QWidget* NoticePanel() const { return notice_; }
    const MatrixComboIndex& ComboIndex() const { return combo_index_; }

    void AddColumn();
    void RemoveColumn();
    void UpdateApplyEnabled();
    void OnColumnChanged(SensorLayoutGrid* column);

signals:
    void SignalComboIndexChanged(Quorvane::ui::MatrixComboIndex matrix_combo_index_);
    void SignalShowMatrixInfo(Quorvane::ui::MatrixInfo matrix_info_);
    void SignalMultipleExposure(bool is_multiple, int column);

public slots:
    void SlotApplyMatrix();
    void UpdateMatrixEditorUI();

private:
    void UpdateCountButtons();
    void ResetGrid();

    QString empty_;
    QHBoxLayout* columns_row_ = nullptr;
    QHBoxLayout* grid_ = nullptr;
    QCheckBox* exposure_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPointer<RibbonButton> add_;
    QPointer<RibbonButton> remove_;
    QPointer<QLabel> count_;
    RibbonButton* normal_ = nullptr;
    RibbonButton* reverse_ = nullptr;
    QButtonGroup* orientation_ = nullptr;
    QPushButton* apply_ = nullptr;
    QWidget* notice_ = nullptr;
    MatrixComboIndex combo_index_;
    MatrixInfo matrix_info_;
};

}  // namespace Quorvane::ui
