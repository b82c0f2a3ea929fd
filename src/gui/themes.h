// Colour themes: palettes applied to the whole application.
#pragma once

#include <QString>

namespace nolt {

class Theme {
public:
    // Applies a known theme with the Fusion style; records any name.
    static void set_theme(const QString &name);
    static QString get_theme();
    // How much the keyboard widget lightens masked keys: 150 for dark themes, 103 for light ones.
    static int mask_light_factor();
};

} // namespace nolt
