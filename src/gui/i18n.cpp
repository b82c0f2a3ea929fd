#include "gui/i18n.h"

#include <QSettings>

namespace nolt {

std::string get_language()
{
    QSettings s("Nolt", "Nolt");
    std::string v = s.value("language", "zh").toString().toStdString();
    return v == "en" ? "en" : "zh";
}

void set_language(const std::string &lang)
{
    QSettings s("Nolt", "Nolt");
    s.setValue("language", QString::fromStdString(lang == "en" ? "en" : "zh"));
}

QString tr(const char *, const QString &text) { return text; }
QString tr(const char *context, const char *text) { return tr(context, QString::fromUtf8(text)); }

} // namespace nolt
