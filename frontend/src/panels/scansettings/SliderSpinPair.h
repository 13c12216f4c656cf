#pragma once

// A slider and a number box that edit one value together: the box follows
// the slider while it moves, and a commit runs on the slider's release or
// the box's editing finished. Scaled sliders hold the value times 1000,
// truncated, and are moved with their signals blocked so that the
// box keeps the value that was typed.

#include <QObject>

#include <functional>

class QDoubleSpinBox;
class QSlider;

namespace Quorvane::ui {

class SliderSpinPair : public QObject {
    Q_OBJECT

public:
    // scale is 1000 for values shown times 1000, 1 for plain ones.
    SliderSpinPair(QSlider* slider, QDoubleSpinBox* spin, int scale, QObject* parent);

    void SetRange(double minimum, double maximum);
    // Both controls, without a commit.
    void SetValue(double value);
    double Value() const;
    int SliderPosition(double value) const;

    QSlider* GetSlider() const { return slider_; }
    QDoubleSpinBox* GetSpin() const { return spin_; }

    // Gets the box's value as the edited value.
    std::function<void(double)> commit;
    // On the slider's release, commit the slider's position / scale (in single
    // precision) instead of the box's value.
    bool release_commits_position = false;

private:
    void Commit();

    QSlider* slider_;
    QDoubleSpinBox* spin_;
    int scale_;
};

}  // namespace Quorvane::ui
