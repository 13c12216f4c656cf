#pragma once

// What the spin-box factories (plain and beside a slider) do to the spin
// boxes of one property when its manager changes. Each update blocks the
// spin box's signals, so only user edits travel back to the manager.

#include <QList>
#include <QSignalBlocker>

#include <type_traits>

namespace Quorvane::ui::spin_box_editors {

// Sets the value where it differs; a NaN never equals anything.
template <class SpinBox, class Value>
void ShowValue(const QList<SpinBox*>& editors, Value value) {
    for (SpinBox* editor : editors) {
        if (!(editor->value() == value)) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }
}

template <class SpinBox, class Value>
void ShowRange(const QList<SpinBox*>& editors, Value minVal, Value maxVal, Value managerValue) {
    for (SpinBox* editor : editors) {
        const QSignalBlocker blocker(editor);
        editor->setRange(minVal, maxVal);
        editor->setValue(managerValue);
    }
}

template <class SpinBox, class Value>
void ShowSingleStep(const QList<SpinBox*>& editors, Value step) {
    for (SpinBox* editor : editors) {
        const QSignalBlocker blocker(editor);
        editor->setSingleStep(step);
    }
}

template <class SpinBox>
void ShowDecimals(const QList<SpinBox*>& editors, int decimals, double managerValue) {
    for (SpinBox* editor : editors) {
        const QSignalBlocker blocker(editor);
        editor->setDecimals(decimals);
        editor->setValue(managerValue);
    }
}

// A new spin box takes the property's step, decimals (reals), range and
// value in that order, so range and value are rounded to the decimals;
// edits reach the manager on Return, focus loss or an arrow step.
template <class SpinBox, class Manager, class Property>
void SetUp(SpinBox* editor, const Manager* manager, const Property* property) {
    editor->setSingleStep(manager->singleStep(property));
    if constexpr (std::is_same_v<decltype(manager->value(property)), double>) {
        editor->setDecimals(manager->decimals(property));
    }
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setValue(manager->value(property));
    editor->setKeyboardTracking(false);
}

}  // namespace Quorvane::ui::spin_box_editors
