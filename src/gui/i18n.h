// The translation layer: every user-visible text passes through tr().
#pragma once

#include <QString>
#include <string>

namespace nolt {

// "zh" or "en"; anything else stored reads as "zh".
std::string get_language();
void set_language(const std::string &lang);

// The Chinese translation of an English text when the language is "zh", else
// the text itself. Texts with placeholders are translated first, formatted after.
QString tr(const char *context, const QString &text);
QString tr(const char *context, const char *text);

} // namespace nolt
