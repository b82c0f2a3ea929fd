// The translation layer: every user-visible text passes through tr().
#pragma once

#include <QString>
#include <string>

namespace nolt
{

// "zh" or "en", read from the preferences ("language") at every call; a missing
// or any other stored value reads as "zh".
std::string get_language();
// Stores lang; anything other than "zh" or "en" is stored as "zh".
void set_language(const std::string &lang);

// The Chinese translation of an English text when the language is "zh", else
// the text itself; a text without an entry comes back unchanged. The context
// names the caller and does not change the translation. Texts with
// placeholders are translated first, formatted after.
QString tr(const char *context, const QString &text);
QString tr(const char *context, const char *text);
std::string tr(const char *context, const std::string &text);

} // namespace nolt
