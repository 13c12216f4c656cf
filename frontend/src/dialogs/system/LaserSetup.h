#pragma once

// The "Laser" page: the job's laser mode ("Normally" or "Strobe") and
// power, sent through the laser model. A send refused for a busy channel
// leaves the model as it was, so the same value can be applied again.

#include <QString>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace Quorvane::ui {

class DisableScrollSlider;
class RibbonDoubleSpinBox;

class LaserSetup : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kLaserGuid = "DEA16047-ADEB-4D37-818B-6E4F8DF3ED17";

    explicit LaserSetup(QWidget* parent = nullptr);

    void ApplyLaserPower();
    void UpdateLaserSetupUI();

    QRadioButton* NormallyButton() const { return normally_; }
    QRadioButton* StrobeButton() const { return strobe_; }
    RibbonDoubleSpinBox* PowerBox() const { return power_; }
    DisableScrollSlider* PowerSlider() const { return slider_; }

public slots:
    void SlotClickRadioButton(int id);

private:
    QButtonGroup* modes_ = nullptr;
    QRadioButton* normally_ = nullptr;
    QRadioButton* strobe_ = nullptr;
    RibbonDoubleSpinBox* power_ = nullptr;
    DisableScrollSlider* slider_ = nullptr;
};

}  // namespace Quorvane::ui
