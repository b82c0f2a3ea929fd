#include "gui/preferences.h"

#include "gui/constants.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

namespace nolt
{
namespace
{

const QString DEFAULT_THEME = QStringLiteral("Dark");

// One store object for the whole run: opening a QSettings costs far more than
// reading from one (the palette translates hundreds of labels at a time), and
// objects of one process share their values, so a change made through any
// other object is still seen at the next call.
QSettings &store()
{
    static QSettings s(QStringLiteral("Nolt"), QStringLiteral("Nolt"));
    return s;
}
QMutex g_mutex;

QVariant read(const QString &key, const QVariant &fallback = QVariant())
{
    QMutexLocker lock(&g_mutex);
    return store().value(key, fallback);
}

} // namespace

QString Preferences::theme()
{
    return read(QStringLiteral("theme"), DEFAULT_THEME).toString();
}

void Preferences::set_theme(const QString &name)
{
    set_value(QStringLiteral("theme"), name);
}

std::string Preferences::language()
{
    return read(QStringLiteral("language")).toString() == QLatin1String("en") ? "en" : "zh";
}

void Preferences::set_language(const std::string &language)
{
    set_value(QStringLiteral("language"), QString::fromLatin1(language == "en" ? "en" : "zh"));
}

QString Preferences::keymap()
{
    return read(QStringLiteral("keymap")).toString();
}

void Preferences::set_keymap(const QString &name)
{
    set_value(QStringLiteral("keymap"), name);
}

QSize Preferences::window_size()
{
    const QSize fallback(WINDOW_WIDTH, WINDOW_HEIGHT);
    const QSize size = read(QStringLiteral("size"), fallback).toSize();
    return size.isValid() ? size : fallback;
}

std::optional<QPoint> Preferences::window_pos()
{
    const QVariant pos = read(QStringLiteral("pos"));
    if (!pos.isValid())
        return std::nullopt;
    return pos.toPoint();
}

bool Preferences::window_maximized()
{
    return read(QStringLiteral("maximized"), false).toBool();
}

void Preferences::set_window_geometry(const QSize &size, const QPoint &pos, bool maximized)
{
    set_value(QStringLiteral("size"), size);
    set_value(QStringLiteral("pos"), pos);
    set_value(QStringLiteral("maximized"), maximized);
}

std::optional<QString> Preferences::link(const QString &key)
{
    const QString name = QStringLiteral("links/") + key;
    QMutexLocker lock(&g_mutex);
    if (!store().contains(name))
        return std::nullopt;
    return store().value(name).toString();
}

void Preferences::set_value(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&g_mutex);
    store().setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    QMutexLocker lock(&g_mutex);
    store().remove(key);
}

void Preferences::clear()
{
    QMutexLocker lock(&g_mutex);
    store().clear();
}

} // namespace nolt
