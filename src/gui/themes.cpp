#include "gui/themes.h"

#include "gui/preferences.h"

#include <QApplication>
#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QStyle>
#include <iterator>
#include <map>

namespace nolt
{
namespace
{

// The roles a colour table sets, in the order they are applied. A plain role
// sets every colour group; a group-specific role comes after, so the disabled
// colours override the plain ones.
struct RoleSlot {
    bool all_groups;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr int ROLE_COUNT = 18;

const RoleSlot ROLES[ROLE_COUNT] = {
    {true, QPalette::All, QPalette::Window},
    {true, QPalette::All, QPalette::WindowText},
    {true, QPalette::All, QPalette::Base},
    {true, QPalette::All, QPalette::AlternateBase},
    {true, QPalette::All, QPalette::ToolTipBase},
    {true, QPalette::All, QPalette::ToolTipText},
    {true, QPalette::All, QPalette::Text},
    {true, QPalette::All, QPalette::Button},
    {true, QPalette::All, QPalette::ButtonText},
    {true, QPalette::All, QPalette::BrightText},
    {true, QPalette::All, QPalette::Link},
    {true, QPalette::All, QPalette::Highlight},
    {true, QPalette::All, QPalette::HighlightedText},
    {false, QPalette::Active, QPalette::Button},
    {false, QPalette::Disabled, QPalette::ButtonText},
    {false, QPalette::Disabled, QPalette::WindowText},
    {false, QPalette::Disabled, QPalette::Text},
    {false, QPalette::Disabled, QPalette::Light},
};

struct ThemeTable {
    const char *name;
    const char *colours[ROLE_COUNT]; // in the order of ROLES
};

// clang-format off
const ThemeTable THEMES[] = {
    {"Light", {"#ffefebe7", "#ff000000", "#ffffffff", "#fff7f5f3", "#ffffffdc", "#ff000000", "#ff000000",
               "#ffefebe7", "#ff000000", "#ffffffff", "#ff0000ff", "#ff308cc6", "#ffffffff",
               "#ffefebe7", "#ffbebebe", "#ffbebebe", "#ffbebebe", "#ffffffff"}},
    {"Dark", {"#353535", "#ffffff", "#232323", "#353535", "#191919", "#ffffff", "#ffffff",
              "#353535", "#ffffff", "#ff0000", "#f7a948", "#bababa", "#232323",
              "#353535", "#808080", "#808080", "#808080", "#353535"}},
    {"Arc", {"#353945", "#d3dae3", "#353945", "#404552", "#4B5162", "#d3dae3", "#d3dae3",
             "#353945", "#d3dae3", "#5294e2", "#89b1e0", "#5294e2", "#d3dae3",
             "#353945", "#d3dae3", "#d3dae3", "#d3dae3", "#404552"}},
    {"Nord", {"#2e3440", "#eceff4", "#2e3440", "#434c5e", "#4c566a", "#eceff4", "#eceff4",
              "#2e3440", "#eceff4", "#88c0d0", "#88c0d0", "#88c0d0", "#eceff4",
              "#2e3440", "#eceff4", "#eceff4", "#eceff4", "#88c0d0"}},
    {"Rosalt", {"#181818", "#d9d9d9", "#181818", "#2c2c2c", "#363636", "#d9d9d9", "#d9d9d9",
                "#181818", "#d9d9d9", "#fabcad", "#fabcad", "#fabcad", "#2c2c2c",
                "#181818", "#d9d9d9", "#d9d9d9", "#d9d9d9", "#fabcad"}},
    {"Dracula", {"#282a36", "#f8f8f2", "#282a36", "#44475a", "#6272a4", "#f8f8f2", "#f8f8f2",
                 "#282a36", "#f8f8f2", "#8be9fd", "#8be9fd", "#8be9fd", "#f8f8f2",
                 "#282a36", "#f8f8f2", "#f8f8f2", "#f8f8f2", "#8be9fd"}},
    {"Bliss", {"#343434", "#cbc8c9", "#343434", "#3b3b3b", "#424242", "#cbc8c9", "#cbc8c9",
               "#343434", "#cbc8c9", "#f5d1c8", "#f5d1c8", "#f5d1c8", "#424242",
               "#343434", "#cbc8c9", "#cbc8c9", "#cbc8c9", "#f5d1c8"}},
    {"Catppuccin Latte", {"#eff1f5", "#4c4f69", "#eff1f5", "#e6e9ef", "#e6e9ef", "#4c4f69", "#4c4f69",
                          "#eff1f5", "#4c4f69", "#d20f39", "#dd7878", "#8839ef", "#dce0e8",
                          "#eff1f5", "#8c8fa1", "#8c8fa1", "#8c8fa1", "#ccd0da"}},
    {"Catppuccin Frappé", {"#303446", "#c6d0f5", "#303446", "#292c3c", "#292c3c", "#c6d0f5", "#c6d0f5",
                           "#303446", "#c6d0f5", "#e78284", "#eebebe", "#ca9ee6", "#232634",
                           "#303446", "#838ba7", "#838ba7", "#838ba7", "#414559"}},
    {"Catppuccin Macchiato", {"#24273a", "#cad3f5", "#24273a", "#1e2030", "#1e2030", "#cad3f5", "#cad3f5",
                              "#24273a", "#cad3f5", "#f38ba8", "#f0c6c6", "#c6a0f6", "#181926",
                              "#24273a", "#8087a2", "#8087a2", "#8087a2", "#363a4f"}},
    {"Catppuccin Mocha", {"#1e1e2e", "#cdd6f4", "#1e1e2e", "#181825", "#181825", "#cdd6f4", "#cdd6f4",
                          "#1e1e2e", "#cdd6f4", "#f38ba8", "#f2cdcd", "#cba6f7", "#11111b",
                          "#1e1e2e", "#7f849c", "#7f849c", "#7f849c", "#313244"}},
};
// clang-format on

QMutex g_mutex;
QString g_theme;
std::map<QString, QPalette> *g_palettes = nullptr;

// Built once, on first use, from the toolkit's default palette: roles a table
// does not name keep their default values.
const std::map<QString, QPalette> &palettes()
{
    QMutexLocker lock(&g_mutex);
    if (!g_palettes) {
        auto *built = new std::map<QString, QPalette>;
        const QPalette base;
        for (const ThemeTable &t : THEMES) {
            QPalette p = base;
            for (int i = 0; i < ROLE_COUNT; ++i) {
                const QColor colour(QString::fromLatin1(t.colours[i]));
                if (ROLES[i].all_groups)
                    p.setColor(ROLES[i].role, colour);
                else
                    p.setColor(ROLES[i].group, ROLES[i].role, colour);
            }
            built->emplace(QString::fromUtf8(t.name), p);
        }
        g_palettes = built;
    }
    return *g_palettes;
}

} // namespace

QStringList Theme::names()
{
    QStringList out;
    for (const ThemeTable &t : THEMES)
        out << QString::fromUtf8(t.name);
    return out;
}

const QPalette *Theme::palette(const QString &name)
{
    const auto &all = palettes();
    auto it = all.find(name);
    return it == all.end() ? nullptr : &it->second;
}

void Theme::set_theme(const QString &name)
{
    {
        QMutexLocker lock(&g_mutex);
        g_theme = name;
    }
    const QPalette *p = palette(name);
    if (!p)
        return;
    // Fusion draws every widget from the palette, so the theme reaches them all.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(*p);
}

QString Theme::get_theme()
{
    QMutexLocker lock(&g_mutex);
    return g_theme;
}

void Theme::apply_stored_theme()
{
    set_theme(Preferences::theme());
}

int Theme::mask_light_factor()
{
    return get_theme() == QLatin1String("Light") ? 103 : 150;
}

} // namespace nolt
