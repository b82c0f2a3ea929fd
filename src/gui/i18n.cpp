#include "gui/i18n.h"

#include "gui/i18n_dict.h"
#include "gui/preferences.h"

namespace nolt
{

std::string get_language()
{
    return Preferences::language();
}

void set_language(const std::string &lang)
{
    Preferences::set_language(lang);
}

QString tr(const char *, const QString &text)
{
    if (get_language() == "en")
        return text;
    return i18n_dict().value(text, text);
}

QString tr(const char *context, const char *text)
{
    return tr(context, QString::fromUtf8(text));
}

std::string tr(const char *context, const std::string &text)
{
    return tr(context, QString::fromStdString(text)).toStdString();
}

} // namespace nolt
