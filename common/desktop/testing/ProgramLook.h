#pragma once

// The program's look (style, dark palette and font) as its main sets it,
// for a test's screenshots; the test program's own look comes back when the
// scope ends, however the test ends.

#include "common/desktop/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>

namespace Quorvane::testing {

class ProgramLook {
public:
    ProgramLook()
        : style_(QApplication::style()->objectName()),
          palette_(QApplication::palette()),
          font_(QApplication::font()) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(ui::CreateThemePaletteFor("dark"));
        QApplication::setFont(ui::CreateApplicationFont());
    }
    ~ProgramLook() {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }
    ProgramLook(const ProgramLook&) = delete;
    ProgramLook& operator=(const ProgramLook&) = delete;

private:
    QString style_;
    QPalette palette_;
    QFont font_;
};

}  // namespace Quorvane::testing
