#pragma once

// Helpers of the editor factories' string-based connections: every connect
// is checked, since one wrong character in a signature fails silently.

#include <QObject>
#include <QtGlobal>

#include <utility>

namespace Quorvane::ui {

using SignalSlotPair = std::pair<const char*, const char*>;

inline void ConnectChecked(const QObject* sender, const char* signal, const QObject* receiver,
                           const char* slot) {
    const bool connected = static_cast<bool>(QObject::connect(sender, signal, receiver, slot));
    Q_ASSERT_X(connected, "ConnectChecked", signal);
    (void)connected;
}

template <class Pairs>
void ConnectPairs(const QObject* sender, const QObject* receiver, const Pairs& pairs) {
    for (const auto& [signal, slot] : pairs) {
        ConnectChecked(sender, signal, receiver, slot);
    }
}

template <class Pairs>
void DisconnectPairs(const QObject* sender, const QObject* receiver, const Pairs& pairs) {
    for (const auto& [signal, slot] : pairs) {
        QObject::disconnect(sender, signal, receiver, slot);
    }
}

// Manager signals to the factory slots of the integer and real kinds.
inline constexpr SignalSlotPair kIntManagerPairs[] = {
    {SIGNAL(valueChanged(QtProperty*, int)), SLOT(slotPropertyChanged(QtProperty*, int))},
    {SIGNAL(rangeChanged(QtProperty*, int, int)), SLOT(slotRangeChanged(QtProperty*, int, int))},
    {SIGNAL(singleStepChanged(QtProperty*, int)), SLOT(slotSingleStepChanged(QtProperty*, int))},
};
inline constexpr SignalSlotPair kDoubleManagerPairs[] = {
    {SIGNAL(valueChanged(QtProperty*, double)), SLOT(slotPropertyChanged(QtProperty*, double))},
    {SIGNAL(rangeChanged(QtProperty*, double, double)), SLOT(slotRangeChanged(QtProperty*, double, double))},
    {SIGNAL(singleStepChanged(QtProperty*, double)), SLOT(slotSingleStepChanged(QtProperty*, double))},
    {SIGNAL(decimalsChanged(QtProperty*, int)), SLOT(slotDecimalsChanged(QtProperty*, int))},
};

}  // namespace Quorvane::ui
