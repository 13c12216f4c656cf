#pragma once

// The desktop programs' look: theme setting, style, palette and font, set on
// the application before any window shows.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QStyle;

namespace Quorvane::ui {

// "theme" of the application's default settings store, "dark" when missing.
QString ReadThemeSetting();
// "Fusion" for "dark", else null (the platform style stays).
QStyle* CreateThemeStyle();
// The palette of the stored theme, read once per process.
QPalette CreateThemePalette(const QColor& toolTipText = Qt::black);
// The palette of the given theme: dark colours for "dark", else the default.
QPalette CreateThemePaletteFor(const QString& theme, const QColor& toolTipText = Qt::black);
QFont CreateApplicationFont();

}  // namespace Quorvane::ui
