#include "gui/themes.h"
#include "gui/temp_settings.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

using namespace nolt;

namespace
{

// The application palette as the platform gave it, before any theme ran.
QPalette g_default_palette;

// As in the program, the theme palettes are built before anything else
// touches the application palette.
class DefaultPaletteEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        g_default_palette = QApplication::palette();
        Theme::palette(QStringLiteral("Dark"));
    }
};

const auto *const g_settings_env = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);
const auto *const g_palette_env = ::testing::AddGlobalTestEnvironment(new DefaultPaletteEnvironment);

QString hex(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

QString style_name()
{
    return QApplication::style()->objectName().toLower();
}

class ThemeTest : public ::testing::Test
{
  protected:
    void SetUp() override { clear_settings(); }
    void TearDown() override { clear_settings(); }

    // A palette and style no theme uses, to see whether a name changes them.
    static void install_sentinel()
    {
        QApplication::setStyle(QStringLiteral("Windows"));
        QPalette p;
        p.setColor(QPalette::Window, QColor("#123456"));
        p.setColor(QPalette::Link, QColor("#654321"));
        QApplication::setPalette(p);
    }
};

TEST_F(ThemeTest, DarkIsAppliedWithoutStoredPreference)
{
    install_sentinel();
    Theme::apply_stored_theme();

    EXPECT_EQ(Theme::get_theme(), QString("Dark"));
    EXPECT_EQ(style_name(), QString("fusion"));
    EXPECT_EQ(hex(QApplication::palette().color(QPalette::Window)), QString("#ff353535"));
    EXPECT_EQ(hex(QApplication::palette().color(QPalette::Link)), QString("#fff7a948"));
    EXPECT_EQ(Theme::mask_light_factor(), 150);
    // A widget created afterwards draws with it.
    QWidget w;
    EXPECT_EQ(hex(w.palette().color(QPalette::Window)), QString("#ff353535"));
}

TEST_F(ThemeTest, StoredThemeIsApplied)
{
    struct Case {
        const char *stored;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const char *colour;
        int factor;
    };
    const Case cases[] = {
        {"Light", QPalette::Disabled, QPalette::Text, "#ffbebebe", 103},
        {"Light", QPalette::Active, QPalette::Text, "#ff000000", 103},
        {"Nord", QPalette::Active, QPalette::Window, "#ff2e3440", 150},
        {"Catppuccin Frappé", QPalette::Active, QPalette::Highlight, "#ffca9ee6", 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        install_sentinel();
        store_setting("theme", QString::fromUtf8(c.stored));
        Theme::apply_stored_theme();
        EXPECT_EQ(Theme::get_theme(), QString::fromUtf8(c.stored));
        EXPECT_EQ(style_name(), QString("fusion"));
        EXPECT_EQ(hex(QApplication::palette().color(c.group, c.role)), QString(c.colour));
        EXPECT_EQ(Theme::mask_light_factor(), c.factor);
    }
}

TEST_F(ThemeTest, NamesThatAreNoThemeOnlyRecordTheName)
{
    for (const char *name : {"System", "Solarized", "", "dark"}) {
        SCOPED_TRACE(name);
        install_sentinel();
        Theme::set_theme(QString::fromUtf8(name));
        EXPECT_EQ(Theme::get_theme(), QString::fromUtf8(name));
        EXPECT_EQ(style_name(), QString("windows"));
        EXPECT_EQ(hex(QApplication::palette().color(QPalette::Window)), QString("#ff123456"));
        EXPECT_EQ(hex(QApplication::palette().color(QPalette::Link)), QString("#ff654321"));
        EXPECT_EQ(Theme::mask_light_factor(), 150);
        EXPECT_EQ(Theme::palette(QString::fromUtf8(name)), nullptr);
    }
}

TEST_F(ThemeTest, SwitchingToSystemKeepsTheLastPalette)
{
    Theme::set_theme("Light");
    Theme::set_theme("Dracula");
    EXPECT_EQ(hex(QApplication::palette().color(QPalette::Window)), QString("#ff282a36"));
    Theme::set_theme("System");
    EXPECT_EQ(hex(QApplication::palette().color(QPalette::Window)), QString("#ff282a36"));
    EXPECT_EQ(style_name(), QString("fusion"));
    EXPECT_EQ(Theme::mask_light_factor(), 150);
}

TEST_F(ThemeTest, PalettesFollowTheirColourTables)
{
    struct Case {
        const char *theme;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        std::optional<const char *> colour; // none: the default palette's colour
    };
    const Case cases[] = {
        // disabled colours win over the plain role
        {"Dark", QPalette::Disabled, QPalette::WindowText, "#ff808080"},
        {"Dark", QPalette::Inactive, QPalette::WindowText, "#ffffffff"},
        {"Dark", QPalette::Active, QPalette::WindowText, "#ffffffff"},
        {"Dark", QPalette::Disabled, QPalette::ButtonText, "#ff808080"},
        {"Dark", QPalette::Disabled, QPalette::Button, "#ff353535"},
        {"Nord", QPalette::Disabled, QPalette::Light, "#ff88c0d0"},
        {"Catppuccin Mocha", QPalette::Disabled, QPalette::Text, "#ff7f849c"},
        {"Catppuccin Mocha", QPalette::Inactive, QPalette::Text, "#ffcdd6f4"},
        // alpha-first notation and upper-case digits
        {"Light", QPalette::Active, QPalette::ToolTipBase, "#ffffffdc"},
        {"Arc", QPalette::Active, QPalette::ToolTipBase, "#ff4b5162"},
        {"Rosalt", QPalette::Active, QPalette::HighlightedText, "#ff2c2c2c"},
        {"Bliss", QPalette::Active, QPalette::BrightText, "#fff5d1c8"},
        {"Catppuccin Latte", QPalette::Active, QPalette::Link, "#ffdd7878"},
        {"Catppuccin Macchiato", QPalette::Active, QPalette::AlternateBase, "#ff1e2030"},
        // roles no table names keep the toolkit's defaults
        {"Dark", QPalette::Active, QPalette::Shadow, std::nullopt},
        {"Light", QPalette::Disabled, QPalette::Mid, std::nullopt},
        {"Dracula", QPalette::Active, QPalette::Light, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " role " + std::to_string(c.role) + " group " +
                     std::to_string(c.group));
        const QPalette *p = Theme::palette(QString::fromUtf8(c.theme));
        ASSERT_NE(p, nullptr);
        const QString expected =
            c.colour ? QString(*c.colour) : hex(g_default_palette.color(c.group, c.role));
        EXPECT_EQ(hex(p->color(c.group, c.role)), expected);
    }
}

} // namespace
