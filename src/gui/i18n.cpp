#include "gui/i18n.h"

#include "gui/i18n_dict.h"
#include "gui/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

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

bool install_qt_translations(const QString &program_dir)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (get_language() == "en")
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_zh_CN");
    for (const QString &folder : {QDir(program_dir).filePath(QStringLiteral("translations")),
                                  QLibraryInfo::location(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(name, folder)) {
            installed = translator.release();
            QCoreApplication::installTranslator(installed);
            return true;
        }
    }
    return false;
}

} // namespace nolt
