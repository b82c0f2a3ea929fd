#include "gui/themes.h"

namespace nolt {
namespace {
QString g_theme;
}

void Theme::set_theme(const QString &name) { g_theme = name; }
QString Theme::get_theme() { return g_theme; }
int Theme::mask_light_factor() { return 150; }

} // namespace nolt
