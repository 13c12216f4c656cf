#pragma once

// Where the editor factories get their value widgets: the widget kit's
// styled ones, whose combo box and slider ignore the wheel and whose spin
// boxes take it only while they have the keyboard focus. A test may put
// its own slider maker in place for the time of a scope.

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QSlider;
class QSpinBox;
class QWidget;

namespace Quorvane::ui {

class ValueWidgetProvider {
public:
    using SliderMaker = std::function<QSlider*(QWidget* parent)>;

    static QSpinBox* MakeSpinBox(QWidget* parent);
    static QDoubleSpinBox* MakeDoubleSpinBox(QWidget* parent);
    static QComboBox* MakeComboBox(QWidget* parent);
    // A horizontal slider.
    static QSlider* MakeSlider(QWidget* parent);

    // Replaces the slider maker until the returned guard goes (empty: the default).
    class SliderOverride {
    public:
        explicit SliderOverride(SliderMaker maker);
        ~SliderOverride();
        SliderOverride(const SliderOverride&) = delete;
        SliderOverride& operator=(const SliderOverride&) = delete;

    private:
        SliderMaker previous_;
    };
};

}  // namespace Quorvane::ui
