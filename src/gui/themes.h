// Colour themes: palettes applied to the whole application.
#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

namespace nolt
{

class Theme
{
  public:
    // The eleven theme names, in menu order ("System" is not one of them).
    static QStringList names();

    // Records name as the theme in force; for one of the eleven themes the
    // application palette becomes its palette and the style becomes Fusion.
    // Any other name (such as "System") changes nothing else.
    static void set_theme(const QString &name);
    static QString get_theme();

    // Applies the theme stored in the preferences ("theme", default "Dark").
    static void apply_stored_theme();

    // How much the keyboard widget lightens masked keys, as a QColor::lighter
    // factor: 103 for "Light", 150 otherwise.
    static int mask_light_factor();

    // The ready palette of a theme; nullptr for a name that is not a theme.
    static const QPalette *palette(const QString &name);
};

} // namespace nolt
