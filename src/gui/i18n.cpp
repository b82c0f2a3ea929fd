#include "gui/i18n.h"

#include "gui/i18n_dict.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

namespace nolt
{
namespace
{
const QString KEY_LANGUAGE = QStringLiteral("language");
}

namespace
{
// One store object for the whole run: opening a QSettings costs far more than
// reading from one (the palette translates hundreds of labels at a time), and
// objects of one process share their values, so a change made through any other
// object is still seen at the next call.
QSettings &store()
{
    static QSettings s(QStringLiteral("Nolt"), QStringLiteral("Nolt"));
    return s;
}
QMutex g_store_mutex;
} // namespace

std::string get_language()
{
    QMutexLocker lock(&g_store_mutex);
    const QString v = store().value(KEY_LANGUAGE).toString();
    return v == QLatin1String("en") ? "en" : "zh";
}

void set_language(const std::string &lang)
{
    QMutexLocker lock(&g_store_mutex);
    store().setValue(KEY_LANGUAGE, QString::fromLatin1(lang == "en" ? "en" : "zh"));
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
