#include "propertybrowser/ValueWidgetProvider.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListView>
#include <QSlider>
#include <QSpinBox>

#include <utility>

namespace Quorvane::ui {

namespace {

ValueWidgetProvider::SliderMaker& CurrentSliderMaker() {
    static ValueWidgetProvider::SliderMaker maker;
    return maker;
}

}  // namespace

QSpinBox* ValueWidgetProvider::MakeSpinBox(QWidget* parent) {
    return new QSpinBox(parent);
}

QDoubleSpinBox* ValueWidgetProvider::MakeDoubleSpinBox(QWidget* parent) {
    auto* spinBox = new QDoubleSpinBox(parent);
    spinBox->setDecimals(3);
    return spinBox;
}

QComboBox* ValueWidgetProvider::MakeComboBox(QWidget* parent) {
    auto* comboBox = new QComboBox(parent);
    // A list view popup lets single rows be hidden.
    comboBox->setView(new QListView(comboBox));
    comboBox->setMaxVisibleItems(10);
    return comboBox;
}

QSlider* ValueWidgetProvider::MakeSlider(QWidget* parent) {
    if (const SliderMaker& maker = CurrentSliderMaker()) {
        return maker(parent);
    }
    return new QSlider(Qt::Horizontal, parent);
}

ValueWidgetProvider::SliderOverride::SliderOverride(SliderMaker maker)
    : previous_(std::exchange(CurrentSliderMaker(), std::move(maker))) {}

ValueWidgetProvider::SliderOverride::~SliderOverride() {
    CurrentSliderMaker() = std::move(previous_);
}

}  // namespace Quorvane::ui
