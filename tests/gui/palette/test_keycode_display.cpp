// Keycode labels under a national layout: drawn keys, palette buttons and the
// clients told of a layout change.
#include "palette_fixture.h"

#include "gui/widgets/keyboard_widget.h"
#include "gui/widgets/square_button.h"

#include <optional>
#include <vector>

using namespace nolt;

namespace
{

QString first_line(const QString &s)
{
    return s.section('\n', 0, 0);
}

} // namespace

TEST_F(PaletteTest, DisplayKeycodeUnderANationalLayout)
{
    const QColor link = KeycodeDisplay::link_color();
    struct Case {
        const char *layout;
        std::string code;
        bool masked;
        QString text;      // what the key shows on top
        QString mask_text; // what its inner field shows
        std::optional<QColor> color;
        std::optional<QColor> mask_color;
    };
    const std::vector<Case> cases = {
        // Relabelled key: the layout's legend in the link colour.
        {"German (QWERTZ)", "KC_Y", false, "Z", "Z", link, std::nullopt},
        // A key the layout leaves alone keeps its own label and colour.
        {"German (QWERTZ)", "KC_A", false, translated("A"), translated("A"), std::nullopt, std::nullopt},
        // A wrapping key: the template's first line, the relabelled inner key in the link colour.
        {"German (QWERTZ)", "LSFT(KC_Y)", true, first_line(translated(Keycode::label("LSFT(KC_Y)"))), "Z",
         std::nullopt, link},
        // A relabelled template: its first line in the link colour.
        {"US - International (QWERTY)", "RALT(KC_A)", true, "AltGr", "A   á", link, link},
        // Back on the default layout, nothing is marked.
        {"QWERTY", "LSFT(KC_Y)", true, first_line(translated(Keycode::label("LSFT(KC_Y)"))), translated("Y"),
         std::nullopt, std::nullopt},
        // A number without a name shows its text and nothing else.
        {"German (QWERTZ)", "0x1a0", false, "0x1a0", "", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.code);
        use_layout(c.layout);
        kle::Key desc;
        drawn::KeyWidget key(desc, 10);
        key.setColor(QColor(Qt::red)); // stale colours must be cleared
        key.setMaskColor(QColor(Qt::red));
        KeycodeDisplay::display_keycode(key, c.code);
        EXPECT_EQ(key.masked, c.masked);
        EXPECT_EQ(key.text, c.text);
        if (c.masked) {
            EXPECT_EQ(key.mask_text, c.mask_text);
        }
        EXPECT_EQ(key.color, c.color);
        EXPECT_EQ(key.mask_color, c.mask_color);
    }
    use_layout("QWERTY");
    kle::Key desc;
    drawn::KeyWidget key(desc, 10);
    KeycodeDisplay::display_keycode(key, "0x1a0");
    EXPECT_TRUE(key.tooltip.isEmpty());
    KeycodeDisplay::display_keycode(key, "KC_A");
    EXPECT_EQ(key.tooltip, QString::fromStdString(*Keycode::tooltip("KC_A")));
}

TEST_F(PaletteTest, RelabelButtonsMarksRelabelledKeysAndDoublesAmpersands)
{
    const QColor link = KeycodeDisplay::link_color();
    const QString marked = QString("QPushButton {color: rgba(%1, %2, %3, %4);}")
                               .arg(link.red())
                               .arg(link.green())
                               .arg(link.blue())
                               .arg(link.alpha());
    SquareButton seven, a, perc;
    seven.keycode = Keycode::find_by_qmk_id("KC_7");
    a.keycode = Keycode::find_by_qmk_id("KC_A");
    perc.keycode = Keycode::find_by_qmk_id("KC_PERC");
    const std::vector<SquareButton *> buttons = {&seven, &a, &perc};

    use_layout("German (QWERTZ)");
    KeycodeDisplay::relabel_buttons(buttons);
    EXPECT_EQ(seven.text(), "/\n7");
    EXPECT_EQ(seven.styleSheet(), marked);
    EXPECT_EQ(a.text(), translated("A"));
    EXPECT_EQ(a.styleSheet(), QString());

    // "&" over "7": the ampersand is doubled so the button does not take it as a shortcut.
    use_layout("UK (QWERTY)");
    KeycodeDisplay::relabel_buttons(buttons);
    EXPECT_EQ(seven.text(), translated("&\n7").replace("&", "&&"));
    EXPECT_EQ(seven.styleSheet(), QString());

    use_layout("Croatian (QWERTZ)");
    KeycodeDisplay::relabel_buttons(buttons);
    EXPECT_EQ(seven.text(), "/\n7   `");
    EXPECT_EQ(perc.text(), translated("%")); // KC_PERC is not in the Croatian table
}

namespace
{

struct RecordingClient : KeymapOverrideClient {
    explicit RecordingClient(std::vector<int> *log, int id) : log(log), id(id) {}
    void on_keymap_override() override { log->push_back(id); }
    std::vector<int> *log;
    int id;
};

} // namespace

TEST_F(PaletteTest, ClientsAreToldInRegistrationOrderUntilTheyLeave)
{
    std::vector<int> log;
    RecordingClient first(&log, 1), second(&log, 2);
    KeycodeDisplay::notify_keymap_override(&first);
    KeycodeDisplay::notify_keymap_override(&second);
    EXPECT_EQ(log, (std::vector<int>{1, 2})); // each draws at once when registering

    log.clear();
    use_layout("Dvorak");
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(KeycodeDisplay::get_label("KC_S"), "O");
    EXPECT_TRUE(KeycodeDisplay::code_is_overriden("KC_S"));

    log.clear();
    KeycodeDisplay::unregister_keymap_override(&first);
    use_layout("QWERTY");
    EXPECT_EQ(log, (std::vector<int>{2}));
    EXPECT_FALSE(KeycodeDisplay::code_is_overriden("KC_S"));
    KeycodeDisplay::unregister_keymap_override(&second);
}

TEST_F(PaletteTest, OverriddenTableIsKeptByValue)
{
    {
        const KeymapOverride shortlived = {{"KC_Q", "Й"}};
        KeycodeDisplay::set_keymap_override(shortlived);
    }
    EXPECT_EQ(KeycodeDisplay::get_label("KC_Q"), "Й");
}
