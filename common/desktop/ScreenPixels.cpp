/*
 * Converts design sizes to whole pixels, either by cutting off the fraction or by scaling with the
 * primary screen's dpi, as one process-wide flag decides.
 */
#include "common/desktop/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace Quorvane::utility {

namespace {
std::atomic<bool> g_scaled{false};
}

void SetScreenPixelsScaled(bool scaled) {
    g_scaled = scaled;
}

std::uint64_t ToScreenPixels(float value) {
    if (value <= 0.0f) {
        return 0;
    }
    if (!g_scaled) {
        return static_cast<std::uint64_t>(value);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    // Adding 0.5 before the cut rounds to nearest: 30 at 120 dpi gives 37.5 + 0.5, so 38. With no
    // screen the factor is 1.
    return static_cast<std::uint64_t>(value * dpi / 96.0 + 0.5);
}

}  // namespace Quorvane::utility
