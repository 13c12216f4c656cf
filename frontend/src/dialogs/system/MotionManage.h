#pragma once

// The "Motion" page: encoder resolution and travel speed of the motion
// calibration in force (the global model for "Fixed", the job's model for
// "Dynamic"), and the encoder pulse counter that helps measure the
// resolution. Changes leave as motion-calibration commands.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace Quorvane::ui {

class DisableScrollComboBox;
class QSexyToolTip;
class RibbonButton;
class RibbonDoubleSpinBox;
class RibbonSpinBox;

class MotionManage : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kGlobalMotionGuid = "D5F81306-2F3A-4E5B-805C-8E4000A8D99B";
    static constexpr const char* kJobMotionGuid = "A2CD0DE2-EEEA-4A74-8CBB-E933C23A8CB7";
    static constexpr double kResolutionTolerance = 1e-8;
    static constexpr double kSpeedTolerance = 0.001;

    explicit MotionManage(QWidget* parent = nullptr);

    void UpdateMotionManageUI();
    void ShowEncoderFrequency();
    void SetResolutionUnit(bool degrees);

    DisableScrollComboBox* ReferenceBox() const { return reference_; }
    RibbonDoubleSpinBox* ResolutionBox() const { return resolution_; }
    RibbonDoubleSpinBox* SpeedBox() const { return speed_; }
    RibbonSpinBox* FrequencyBox() const { return frequency_; }
    QLineEdit* PulseCountField() const { return pulse_count_; }
    RibbonButton* QueryButton() const { return query_; }
    RibbonButton* ResetButton() const { return reset_; }
    RibbonButton* FrequencyQueryButton() const { return frequency_query_; }
    QWidget* FrequencyRow() const { return frequency_row_; }
    QString UnitText() const;

private:
    void OnReferenceChanged(int index);
    void OnResolutionEdited();
    void OnSpeedEdited();
    void OnFrequencyQuery();
    void OnPulseCounter(bool query);

    DisableScrollComboBox* reference_ = nullptr;
    RibbonDoubleSpinBox* resolution_ = nullptr;
    QLabel* unit_ = nullptr;
    QLineEdit* pulse_count_ = nullptr;
    RibbonButton* query_ = nullptr;
    RibbonButton* reset_ = nullptr;
    RibbonSpinBox* frequency_ = nullptr;
    RibbonButton* frequency_query_ = nullptr;
    QWidget* frequency_row_ = nullptr;
    RibbonDoubleSpinBox* speed_ = nullptr;
    QSexyToolTip* help_ = nullptr;
};

}  // namespace Quorvane::ui
