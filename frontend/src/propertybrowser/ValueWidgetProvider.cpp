#include "propertybrowser/ValueWidgetProvider.h"

#include "common/desktop/RibbonInputs.h"

#include <QEvent>

#include <utility>

namespace Quorvane::ui {

namespace {

ValueWidgetProvider::SliderMaker& CurrentSliderMaker() {
    static ValueWidgetProvider::SliderMaker maker;
    return maker;
}

// A wheel turned over a panel scrolls it: a spin box under the cursor takes
// the wheel only while it has the keyboard focus, and the wheel never gives
// it the focus. Ignored, the event goes on to the scroll area around it.
class WheelOnlyWithFocus : public QObject {
public:
    explicit WheelOnlyWithFocus(QWidget* editor) : QObject(editor), editor_(editor) {
        editor->setFocusPolicy(Qt::StrongFocus);
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == editor_ && event->type() == QEvent::Wheel && !editor_->hasFocus()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* editor_;
};

}  // namespace

QSpinBox* ValueWidgetProvider::MakeSpinBox(QWidget* parent) {
    auto* editor = new RibbonSpinBox(parent);
    new WheelOnlyWithFocus(editor);
    return editor;
}

QDoubleSpinBox* ValueWidgetProvider::MakeDoubleSpinBox(QWidget* parent) {
    auto* editor = new RibbonDoubleSpinBox(parent);
    new WheelOnlyWithFocus(editor);
    return editor;
}

QComboBox* ValueWidgetProvider::MakeComboBox(QWidget* parent) {
    // Its list view popup lets single rows be hidden.
    return new DisableScrollComboBox(parent);
}

QSlider* ValueWidgetProvider::MakeSlider(QWidget* parent) {
    if (const SliderMaker& maker = CurrentSliderMaker()) {
        return maker(parent);
    }
    return new DisableScrollSlider(Qt::Horizontal, parent);
}

ValueWidgetProvider::SliderOverride::SliderOverride(SliderMaker maker)
    : previous_(std::exchange(CurrentSliderMaker(), std::move(maker))) {}

ValueWidgetProvider::SliderOverride::~SliderOverride() {
    CurrentSliderMaker() = std::move(previous_);
}

}  // namespace Quorvane::ui
