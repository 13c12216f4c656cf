#include "common/desktop/ApplicationLook.h"

#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

namespace Quorvane::ui {

QString ReadThemeSetting() {
    return QSettings().value("theme", "dark").toString();
}

QStyle* CreateThemeStyle() {
    if (ReadThemeSetting() == "dark") {
        return QStyleFactory::create("Fusion");
    }
    return nullptr;
}

QPalette CreateThemePalette(const QColor& toolTipText) {
    static const QString theme = ReadThemeSetting();
    return CreateThemePaletteFor(theme, toolTipText);
}

QPalette CreateThemePaletteFor(const QString& theme, const QColor& toolTipText) {
    QPalette palette;
    if (theme != "dark") {
        return palette;
    }
    const QColor window(59, 64, 69);
    const QColor base(30, 30, 30);
    const QColor link(42, 130, 218);
    palette.setBrush(QPalette::Window, window);
    palette.setBrush(QPalette::WindowText, Qt::white);
    palette.setBrush(QPalette::Base, base);
    palette.setBrush(QPalette::AlternateBase, window);
    palette.setBrush(QPalette::ToolTipBase, QColor(90, 102, 117));
    palette.setBrush(QPalette::ToolTipText, toolTipText);
    palette.setBrush(QPalette::Text, Qt::white);
    palette.setBrush(QPalette::Button, window);
    palette.setBrush(QPalette::Light, base);
    palette.setBrush(QPalette::ButtonText, Qt::white);
    palette.setBrush(QPalette::BrightText, Qt::red);
    palette.setBrush(QPalette::Link, link);
    palette.setBrush(QPalette::Highlight, link);
    palette.setBrush(QPalette::HighlightedText, Qt::black);
    palette.setBrush(QPalette::Disabled, QPalette::Base, QColor(45, 45, 45));
    palette.setBrush(QPalette::Disabled, QPalette::Text, Qt::gray);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    return palette;
}

QFont CreateApplicationFont() {
    QFont font("Microsoft YaHei", 9, 50, false);
    return font;
}

}  // namespace Quorvane::ui
