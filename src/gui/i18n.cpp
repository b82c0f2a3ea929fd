#include "gui/i18n.h"

#include "gui/i18n_dict.h"

#include <QSettings>

namespace nolt
{
namespace
{
const QString KEY_LANGUAGE = QStringLiteral("language");
}

std::string get_language()
{
    // Read every time, so a change takes effect for every text produced later.
    QSettings s(QStringLiteral("Nolt"), QStringLiteral("Nolt"));
    const QString v = s.value(KEY_LANGUAGE).toString();
    return v == QLatin1String("en") ? "en" : "zh";
}

void set_language(const std::string &lang)
{
    QSettings s(QStringLiteral("Nolt"), QStringLiteral("Nolt"));
    s.setValue(KEY_LANGUAGE, QString::fromLatin1(lang == "en" ? "en" : "zh"));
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
