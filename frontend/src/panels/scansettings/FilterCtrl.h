#pragma once

// One filter's row: the axis check box, the strength slider and box and the
// unit. Slider and box stay in step (times 1000, rounded to nearest); the
// enabled look follows the model only through SetChecked.

#include <QWidget>

namespace Quorvane::ui {

class RibbonCheckBox;
class RibbonLabel;
class SliderSpinPair;

class FilterCtrl : public QWidget {
    Q_OBJECT

public:
    explicit FilterCtrl(const QString& axis, QWidget* parent = nullptr);

    void SetRange(float minimum, float maximum);
    void SetValue(float value);
    void SetChecked(bool on);

    RibbonCheckBox* GetCheckBox() const { return check_; }
    SliderSpinPair* GetPair() const { return pair_; }

signals:
    void ValueChanged(Quorvane::ui::FilterCtrl* ctrl, float val);
    void CheckChanged(Quorvane::ui::FilterCtrl* ctrl, bool checked);

private:
    RibbonCheckBox* check_ = nullptr;
    SliderSpinPair* pair_ = nullptr;
    RibbonLabel* unit_ = nullptr;
};

}  // namespace Quorvane::ui
