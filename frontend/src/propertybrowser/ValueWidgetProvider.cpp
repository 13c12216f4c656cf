/*
 * Makes the value widgets for the property editors and keeps one replaceable maker for sliders in
 * a function-local static, which SliderOverride swaps in and out.
 */
#include "propertybrowser/ValueWidgetProvider.h"

#include "common/desktop/RibbonInputs.h"

#include <utility>

namespace Quorvane::ui {

namespace {

ValueWidgetProvider::SliderMaker& CurrentSliderMaker() {
    static ValueWidgetProvider::SliderMaker maker;
    return maker;
}

}  // namespace

QSpinBox* ValueWidgetProvider::MakeSpinBox(QWidget* parent) {
    return new RibbonSpinBox(parent);
}

QDoubleSpinBox* ValueWidgetProvider::MakeDoubleSpinBox(QWidget* parent) {
    return new RibbonDoubleSpinBox(parent);
}

QComboBox* ValueWidgetProvider::MakeComboBox(QWidget* parent) {
    // Its list view popup lets single rows be hidden.
    return new DisableScrollComboBox(parent);
}

QSlider* ValueWidgetProvider::MakeSlider(QWidget* parent) {
    // An empty maker tests false, so the built-in slider serves both before any override and under
    // an override given an empty maker.
    if (const SliderMaker& maker = CurrentSliderMaker()) {
        return maker(parent);
    }
    return new DisableScrollSlider(Qt::Horizontal, parent);
}

// The exchange keeps the maker in force before, so nested guards must end in reverse order for
// each to restore the right one.
ValueWidgetProvider::SliderOverride::SliderOverride(SliderMaker maker)
    : previous_(std::exchange(CurrentSliderMaker(), std::move(maker))) {}

ValueWidgetProvider::SliderOverride::~SliderOverride() {
    CurrentSliderMaker() = std::move(previous_);
}

}  // namespace Quorvane::ui
