// Preferences: every setting the program stores between runs, each with its
// default, in the one store of the user ("Nolt"/"Nolt"). Nothing else opens it.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>

namespace nolt
{

class Preferences
{
  public:
    // "Dark" unless "Light", "System" or another stored name.
    static QString theme();
    static void set_theme(const QString &name);

    // "zh" unless "en" is stored.
    static std::string language();
    static void set_language(const std::string &language);

    // The name of the national layout chosen for key labels; "" when none was.
    static QString keymap();
    static void set_keymap(const QString &name);

    // The main window's size (the default window size when none or an unusable
    // one is stored), its place (none when never stored) and whether it was maximized.
    static QSize window_size();
    static std::optional<QPoint> window_pos();
    static bool window_maximized();
    static void set_window_geometry(const QSize &size, const QPoint &pos, bool maximized);

    // The seller's address stored under "links/<key>"; none when not stored.
    static std::optional<QString> link(const QString &key);

    // Direct access by key, for tests that put the store into a state.
    static void set_value(const QString &key, const QVariant &value);
    static void remove(const QString &key);
    static void clear();
};

} // namespace nolt
