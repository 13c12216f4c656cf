// The program's icons: every icon path its code and its widget kit name is
// compiled in and draws something, and the ribbon shows them.

#include "common/desktop/Ribbon.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "shell/FrontendResources.h"
#include "shell/QuorvaMeterApp.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Icon resource paths named in the sources below these folders (tests and
// test support left out): quoted ":/..." texts and style-sheet url(:/...).
QSet<QString> IconPathsNamedIn(const QStringList& folders) {
    static const QRegularExpression named(R"((?:"|url\():(/(?:app|window|Icon)/[^"')\s]+\.(?:png|gif|ico)))");
    QSet<QString> paths;
    for (const QString& folder : folders) {
        QDirIterator files(folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (file.endsWith("_test.cpp") || file.contains("/testing/")) {
                continue;
            }
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << file.toStdString();
                continue;
            }
            const QString text = QTextStream(&source).readAll();
            for (auto match = named.globalMatch(text); match.hasNext();) {
                paths.insert(":" + match.next().captured(1));
            }
        }
    }
    return paths;
}

// The share of an image's pixels that are drawn (not transparent).
double DrawnShare(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            drawn += qAlpha(argb.pixel(x, y)) > 32 ? 1 : 0;
        }
    }
    return argb.isNull() ? 0.0 : static_cast<double>(drawn) / (argb.width() * argb.height());
}

TEST(ProgramIcons, EveryIconTheCodeNamesIsCompiledInAndDrawsSomething) {
    InitFrontendResources();
    const QSet<QString> paths =
        IconPathsNamedIn({QUORVANE_FRONTEND_SOURCE_DIR, QUORVANE_DESKTOP_KIT_SOURCE_DIR});
    // The ribbon's, the window frame's, the status bar's and the pages' icons at least.
    ASSERT_GE(paths.size(), 60) << "the search found too few icon paths";
    for (const char* expected :
         {":/app/app/large/manage.png", ":/window/Window/titleclose.png", ":/Icon/app.ico",
          ":/app/app/medium/networking.png", ":/app/app/large/normal.png", ":/app/app/small/pin.png"}) {
        EXPECT_TRUE(paths.contains(expected)) << expected;
    }
    for (const QString& path : paths) {
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " is not in the resources";
        QImageReader reader(path);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        // A glyph covers a fair part of its square; a blank image covers nothing.
        EXPECT_GE(DrawnShare(image), 0.03) << path.toStdString() << " draws (nearly) nothing";
    }
}

class ProgramIconsWindow : public ::testing::Test {
protected:
    void SetUp() override { testing::StartDesktopModules(testing::DesktopModules::kNone); }
    void TearDown() override { testing::StopDesktopWithVek(); }
};

TEST_F(ProgramIconsWindow, TheRibbonButtonsShowTheirGlyphs) {
    QuorvaMeterApp& window = testing::ShowMainWindow(1280, 800);
    Ribbon* ribbon = window.GetRibbon();
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(testing::WaitFor([&] { return ribbon->isVisible() && ribbon->width() > 0; }, 10s));
    testing::WaitFor([] { return false; }, 300ms);
    EXPECT_FALSE(testing::SaveScreenshot(ribbon, "ribbon").isEmpty());
    const auto buttons = ribbon->findChildren<RibbonButton*>();
    ASSERT_GE(buttons.size(), 6);
    int shown = 0;
    for (RibbonButton* button : buttons) {
        if (!button->isVisible()) {
            continue;
        }
        const std::string name = (button->text() + " " + button->objectName()).toStdString();
        // The record strip's play button gets its icon from the play state.
        if (button->icon().isNull() && button->objectName() == "action_recordctrl_play") {
            continue;
        }
        ASSERT_FALSE(button->icon().isNull()) << name;
        // The icon draws on the button: without it the button looks different.
        const QImage with = testing::GrabWidget(button);
        const QIcon icon = button->icon();
        button->setIcon(QIcon());
        testing::WaitFor([] { return false; }, 200ms);  // the screen shows the button repainted
        const QImage without = testing::GrabWidget(button);
        button->setIcon(icon);
        testing::WaitFor([] { return false; }, 200ms);
        ASSERT_EQ(with.size(), without.size()) << name;
        int changed = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_GE(changed, 20) << name << " shows no glyph";
        ++shown;
    }
    EXPECT_GE(shown, 6);
}

}  // namespace
}  // namespace Quorvane::ui
