// The desktop look: theme setting, style, palette and font.

#include "common/desktop/ApplicationLook.h"

#include <gtest/gtest.h>
#include <QSettings>
#include <QStyle>

#include <memory>

namespace {

using Quorvane::ui::CreateApplicationFont;
using Quorvane::ui::CreateThemePaletteFor;
using Quorvane::ui::CreateThemeStyle;
using Quorvane::ui::ReadThemeSetting;

class ThemeSetting : public ::testing::Test {
protected:
    void TearDown() override { QSettings().remove("theme"); }
};

TEST_F(ThemeSetting, DarkByDefaultGivesFusionAnotherThemeThePlatformStyle) {
    QSettings().remove("theme");
    EXPECT_EQ(ReadThemeSetting(), "dark");
    std::unique_ptr<QStyle> dark(CreateThemeStyle());
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->objectName().toLower(), "fusion");

    QSettings().setValue("theme", "light");
    EXPECT_EQ(ReadThemeSetting(), "light");
    EXPECT_EQ(CreateThemeStyle(), nullptr);
}

TEST(ThemePalette, DarkTableAndTheDefaultForOtherThemes) {
    const QPalette dark = CreateThemePaletteFor("dark");
    struct Row {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    };
    const std::vector<Row> rows{
        {QPalette::Active, QPalette::Window, QColor(59, 64, 69)},
        {QPalette::Inactive, QPalette::WindowText, Qt::white},
        {QPalette::Active, QPalette::Base, QColor(30, 30, 30)},
        {QPalette::Active, QPalette::AlternateBase, QColor(59, 64, 69)},
        {QPalette::Active, QPalette::ToolTipBase, QColor(90, 102, 117)},
        {QPalette::Active, QPalette::ToolTipText, Qt::black},
        {QPalette::Active, QPalette::Text, Qt::white},
        {QPalette::Active, QPalette::Button, QColor(59, 64, 69)},
        {QPalette::Active, QPalette::Light, QColor(30, 30, 30)},
        {QPalette::Active, QPalette::ButtonText, Qt::white},
        {QPalette::Active, QPalette::BrightText, Qt::red},
        {QPalette::Active, QPalette::Link, QColor(42, 130, 218)},
        {QPalette::Active, QPalette::Highlight, QColor(42, 130, 218)},
        {QPalette::Active, QPalette::HighlightedText, Qt::black},
        {QPalette::Disabled, QPalette::Base, QColor(45, 45, 45)},
        {QPalette::Disabled, QPalette::Text, Qt::gray},
        {QPalette::Disabled, QPalette::ButtonText, Qt::gray},
        {QPalette::Disabled, QPalette::Window, QColor(59, 64, 69)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        EXPECT_EQ(dark.color(row.group, row.role), row.colour);
        EXPECT_EQ(dark.brush(row.group, row.role).style(), Qt::SolidPattern);
    }
    EXPECT_EQ(CreateThemePaletteFor("dark", Qt::white).color(QPalette::ToolTipText), QColor(Qt::white));
    EXPECT_EQ(CreateThemePaletteFor("light"), QPalette());
}

TEST(ApplicationFont, AlwaysNinePointYaHei) {
    const QFont font = CreateApplicationFont();
    EXPECT_EQ(font.family(), "Microsoft YaHei");
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_EQ(font.weight(), 50);
    EXPECT_FALSE(font.italic());
}

}  // namespace
