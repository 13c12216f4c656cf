#pragma once

// The Trigger box of the scan panel: the trigger source with the settings of
// each source, the frame rate, spacings, encoder behaviour, trigger delay,
// gating and the external input's filter and debug switches. Each edit goes
// into the trigger model, which sends itself whole. GUI thread only.

#include "command/FramePeriodInfo.h"
#include "panels/scansettings/ScanSettingPanel.h"

#include <QString>
#include <QVBoxLayout>

#include <cstdint>
#include <vector>

class QLabel;
class QStackedWidget;
class QWidget;

namespace Quorvane::scan {
class TriggerParameterModel;
}

namespace Quorvane::ui {

class DisableScrollComboBox;
class RibbonCheckBox;
class RibbonSpinBox;
class SliderSpinPair;

// The log text of a list of debug pulses; groupStart carries on from list
// to list. Every pulse gets a line.
QString BuildDebugPulseText(const std::vector<command::DebugExternalSignalPulseTypePtr>& pulses,
                            std::uint64_t& groupStart);

class ScanTriggerLayout : public QVBoxLayout {
    Q_OBJECT

public:
    ScanTriggerLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel);
    ~ScanTriggerLayout() override;

    void UpdateParametersToUI();
    // Exposure mode 1 cannot run on the external input: its source is hidden.
    void HideSourceForExposureMode(int32_t mode);

    DisableScrollComboBox* GetSourceCombo() const { return source_combo_; }
    QStackedWidget* GetPages() const { return pages_; }
    SliderSpinPair* GetFrameRate() const { return frame_rate_; }
    SliderSpinPair* GetEncoderSpacing() const { return encoder_spacing_; }
    SliderSpinPair* GetExternalSpacing() const { return external_spacing_; }
    SliderSpinPair* GetTriggerDelay() const { return trigger_delay_; }
    SliderSpinPair* GetSoftwareSpacing() const { return software_spacing_; }
    RibbonCheckBox* GetTimeGate() const { return time_gate_; }
    RibbonCheckBox* GetEncoderGate() const { return encoder_gate_; }
    RibbonCheckBox* GetSoftwareGate() const { return software_gate_; }
    RibbonCheckBox* GetDebugEnable() const { return debug_enable_; }
    RibbonSpinBox* GetFilterWidth() const { return filter_width_; }
    DisableScrollComboBox* GetBehaviorCombo() const { return behavior_combo_; }
    DisableScrollComboBox* GetReverseModeCombo() const { return reverse_mode_combo_; }
    DisableScrollComboBox* GetUnitsCombo() const { return units_combo_; }
    QWidget* GetExternalInputWidget() const { return external_widget_; }
    QWidget* GetReverseRow() const { return reverse_row_; }
    QWidget* GetReverseSpinBox() const;
    QLabel* GetDelayUnitLabel() const { return delay_unit_label_; }
    QWidget* GetExternalSpacingRow() const { return external_spacing_row_; }
    QWidget* GetSoftwareSpacingRow() const { return software_spacing_row_; }
    const std::vector<QLabel*>& GetSpacingUnitLabels() const { return spacing_units_; }

signals:
    void signalUpdateTriggerFrame(QString str);
    void signalUpdateTriggerSource(int32_t mode);

public slots:
    void UpdateDebugSignals(
        std::vector<Quorvane::command::DebugExternalSignalPulseTypePtr> debug_ext_signals);

private:
    void BuildWidgets(QWidget* parent);
    void ShowPage(int index);
    void ConnectHandlers();
    SliderSpinPair* MakePair(QWidget* parent, int scale, QLayout* row, const QString& label, QLabel** unit,
                             const QString& unitText);
    void NumberRule(SliderSpinPair* pair, float scan::TriggerParameterModel::*field, double value);

    ScanSettingPanel* panel_;
    DisableScrollComboBox* source_combo_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    SliderSpinPair* frame_rate_ = nullptr;
    RibbonCheckBox* time_gate_ = nullptr;
    QWidget* external_widget_ = nullptr;
    RibbonCheckBox* debug_enable_ = nullptr;
    RibbonSpinBox* filter_width_ = nullptr;
    SliderSpinPair* encoder_spacing_ = nullptr;
    DisableScrollComboBox* behavior_combo_ = nullptr;
    DisableScrollComboBox* reverse_mode_combo_ = nullptr;
    QWidget* reverse_row_ = nullptr;
    QWidget* reverse_spin_ = nullptr;
    RibbonCheckBox* encoder_gate_ = nullptr;
    SliderSpinPair* external_spacing_ = nullptr;
    QWidget* external_spacing_row_ = nullptr;
    SliderSpinPair* trigger_delay_ = nullptr;
    DisableScrollComboBox* units_combo_ = nullptr;
    QLabel* delay_unit_label_ = nullptr;
    SliderSpinPair* software_spacing_ = nullptr;
    QWidget* software_spacing_row_ = nullptr;
    RibbonCheckBox* software_gate_ = nullptr;
    std::vector<QLabel*> spacing_units_;
    ScanRefreshTable& refresh_;
    std::uint64_t group_start_ = 0;
};

}  // namespace Quorvane::ui
