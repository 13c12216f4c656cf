/*
 * Declares a layout that creates its own widgets, writes user edits to a parameter model and
 * refreshes itself from that model through a callback it places in the table it is given.
 */
#pragma once

// The Surface Generation box of the scan panel: how profiles are grouped
// into surfaces (continuous, fixed length, variable length, rotational) with
// the settings of each way. GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QVBoxLayout>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QStackedWidget;

namespace Quorvane::ui {

class ScanSurfaceGenerationLayout : public QVBoxLayout {
    Q_OBJECT

public:
    ScanSurfaceGenerationLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel);
    ~ScanSurfaceGenerationLayout() override;

    void UpdateParametersToUI();
    // Accepts any index; one outside the pages shows the first.
    void ShowPage(int index);

    // The getters hand out the live widgets, so changing a combo's index through one runs the same
    // handler as a user's pick.
    QComboBox* GetTypeCombo() const { return type_combo_; }
    QStackedWidget* GetPages() const { return pages_; }
    QComboBox* GetTriggerCombo() const { return trigger_combo_; }
    QDoubleSpinBox* GetLength() const { return length_; }
    QDoubleSpinBox* GetMaxLength() const { return max_length_; }
    QDoubleSpinBox* GetEncoderResolution() const { return encoder_resolution_; }
    QPushButton* GetStart() const { return start_; }
    QPushButton* GetStop() const { return stop_; }
    QWidget* GetTestContainer() const { return test_container_; }

private:
    void Build(QWidget* parent);
    void Connect();

    ScanSettingPanel* panel_;
    // The table must outlive this layout, whose destructor still uses it.
    ScanRefreshTable& refresh_;
    // Build sets this and the widget pointers below once; later methods use them without null
    // checks.
    QComboBox* type_combo_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QComboBox* start_trigger_combo_ = nullptr;
    QDoubleSpinBox* length_ = nullptr;
    QComboBox* trigger_combo_ = nullptr;
    QDoubleSpinBox* max_length_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QWidget* test_container_ = nullptr;
    QDoubleSpinBox* encoder_resolution_ = nullptr;
};

}  // namespace Quorvane::ui
