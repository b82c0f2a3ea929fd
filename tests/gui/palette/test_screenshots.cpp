// Pictures of the palette for a person to look at: written only when
// NOLT_SCREENSHOT_DIR names a folder (run under xvfb-run for real fonts).
#include "palette_fixture.h"

#include "gui/themes.h"
#include "gui/widgets/palette_boards.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QApplication>
#include <QDir>

using namespace nolt;

namespace
{

QString screenshot_dir()
{
    return qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
}

void save(QWidget &widget, const QString &name)
{
    widget.show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(widget.grab().save(QDir(screenshot_dir()).filePath(name))) << name.toStdString();
}

} // namespace

TEST_F(PaletteTest, Screenshots)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    set_language("zh");
    Theme::set_theme("Dark");
    load_keyboard(4, "basic");

    for (int width : {640, 1100, 1500}) {
        TabbedKeycodes palette;
        palette.resize(width, 460);
        save(palette, QString("palette_zh_%1.png").arg(width));
    }
    // Every tab in both languages, to see that each label fits its button.
    for (const char *language : {"zh", "en"}) {
        set_language(language);
        TabbedKeycodes palette;
        palette.resize(1100, 1000);
        FilteredTabbedKeycodes *tabs = palette.all_keycodes;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            save(palette, QString("palette_%1_tab%2.png").arg(language).arg(i));
        }
    }
    set_language("zh");

    use_layout("German (QWERTZ)");
    {
        TabbedKeycodes palette;
        palette.resize(1500, 460);
        save(palette, "palette_german_1500.png");
        palette.all_keycodes->setCurrentIndex(palette.all_keycodes->indexOf(palette.all_keycodes->tabs[1]));
        save(palette, "palette_german_iso_1500.png");
        palette.all_keycodes->setCurrentIndex(palette.all_keycodes->indexOf(palette.all_keycodes->tabs[3]));
        save(palette, "palette_german_quantum_1500.png");
        palette.set_keycode_filter(keycode_filter_masked);
        save(palette, "palette_german_basic_only_1500.png");
    }
    use_layout("QWERTY");
    const std::pair<const char *, const char *> boards[] = {
        {"ansi_80", palette_boards::ANSI_80},         {"ansi_70", palette_boards::ANSI_70},
        {"iso_80", palette_boards::ISO_80},           {"iso_70", palette_boards::ISO_70},
        {"mods_narrow", palette_boards::MODS_NARROW},
    };
    for (const auto &[name, text] : boards) {
        DisplayKeyboard board(text);
        save(board, QString("board_%1.png").arg(name));
    }
}
