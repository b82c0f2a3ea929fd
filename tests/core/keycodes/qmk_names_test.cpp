// QMK's current keycode names read as the program's keycodes of the same
// meaning, numbered by the keyboard's generation; the program writes its own names.
#include "core/json_parse.h"
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/qmk_names.h"
#include "keycode_fixture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace nolt::test
{
namespace
{

// A keyboard with every keycode the program can number: all layers, macros,
// tap-dance entries, user keycodes, MIDI keys and features.
KeycodeKeyboardInfo every_keycode(int protocol)
{
    KeycodeKeyboardInfo k =
        keyboard(protocol, KEYCODES_MAX_LAYERS, KEYCODES_MAX_MACROS, KEYCODES_MAX_TAP_DANCE);
    k.custom_keycodes = Json::array();
    for (int i = 0; i < KEYCODES_MAX_USER; ++i)
        k.custom_keycodes->push_back(Json::object());
    k.midi = "advanced";
    k.supported_features = {"caps_word", "layer_lock", "persistent_default_layer", "repeat_key"};
    return k;
}

std::optional<KeycodeValue> read(const std::string &name)
{
    try {
        return Keycode::deserialize(name, true);
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}

class QmkNames : public KeycodeTest
{
};

TEST_F(QmkNames, EveryNameOfQmksTableReadsAsQmksNumberOrNotAtAll)
{
    const std::filesystem::path file = std::filesystem::path(NOLT_CORPUS) / "qmk" / "keycodes.json";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no corpus at " << file;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const Json table = parse_json(text.str()).at("keycodes");
    ASSERT_GT(table.size(), 1000u);

    load(every_keycode(6));
    const auto &numbered = rawcodes_map();
    size_t renamed = 0;
    for (const auto &[name, number] : table.items()) {
        const KeycodeValue value = number.get<KeycodeValue>();
        const std::optional<KeycodeValue> got = read(name);
        if (got) { // no name reads as another keycode
            EXPECT_EQ(*got, value) << name;
        }
        auto own = numbered.find(value);
        // QMK's connection keys share the numbers of the program's macros M128
        // and up, and mean something else; a template takes a key inside it.
        const bool program_has =
            own != numbered.end() && !own->second->masked() && !(value >= 0x7780 && value <= 0x77FF);
        if (program_has && !got)
            ADD_FAILURE() << name << " (0x" << std::hex << value << std::dec
                          << ") does not read, though it is " << own->second->qmk_id();
        if (program_has && own->second->qmk_id() != name)
            ++renamed;
    }
    // Several hundred of QMK's names are spelled differently from the program's.
    EXPECT_GT(renamed, 300u);
}

TEST_F(QmkNames, EachNameReadsAsTheProgramsKeycodeInBothGenerations)
{
    ASSERT_GT(qmk_names().size(), 300u);
    for (int protocol : {6, 5}) {
        SCOPED_TRACE(protocol);
        load(every_keycode(protocol));
        const KeycodeValueTable &numbers = protocol == 6 ? keycodes_v6() : keycodes_v5();
        for (const QmkName &q : qmk_names()) {
            EXPECT_EQ(Keycode::deserialize(q.qmk, true), numbers.values.at(q.own)) << q.qmk;
            if (protocol == 6) { // generation 6 numbers keycodes as QMK does
                EXPECT_EQ(numbers.values.at(q.own), q.value) << q.qmk;
            }
            // No QMK name shadows one of the program's own.
            EXPECT_EQ(Keycode::qmk_id_to_keycode().count(q.qmk), 0u) << q.qmk;
        }
    }
}

TEST_F(QmkNames, NamesReadWhereverAKeycodeIsReadAndComeBackAsTheProgramsOwn)
{
    struct Case {
        const char *text;
        KeycodeValue gen5;
        KeycodeValue gen6;
        const char *written; // what the program writes for it
    };
    const Case cases[] = {
        {"KC_KB_VOLUME_UP", 0x80, 0x80, "KC__VOLUP"},
        {"QK_BOOTLOADER", 0x5C00, 0x7C00, "QK_BOOT"},
        {"AG_LSWP", 0x5C04, 0x7005, "MAGIC_SWAP_LALT_LGUI"},
        {"CL_SWAP", 0x5C02, 0x7000, "MAGIC_SWAP_CONTROL_CAPSLOCK"},
        {"MS_UP", 0xF0, 0xCD, "KC_MS_U"},
        {"UG_TOGG", 0x5CC2, 0x7820, "RGB_TOG"},
        {"MC_3", 0x5F15, 0x7703, "M3"},
        {"XXXXXXX", 0x00, 0x00, "KC_NO"},
        // In expressions, as a name where the program's own name is one.
        {"LCTL(KC_KB_VOLUME_UP)", 0x180, 0x180, "LCTL(KC__VOLUP)"},
        {"LT(1, MS_BTN1)", 0x41F4, 0x41D1, "LT1(KC_BTN1)"},
    };
    for (int protocol : {5, 6}) {
        load(protocol, 4, 16);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.text) + " on generation " + std::to_string(protocol));
            const KeycodeValue v = Keycode::deserialize(c.text, true);
            EXPECT_EQ(v, protocol == 6 ? c.gen6 : c.gen5);
            EXPECT_EQ(Keycode::normalize(c.text), c.written);
        }
    }
    // Like the program's own QK_BOOT, the bootloader key is a keycode, not an expression name.
    EXPECT_THROW(Keycode::deserialize("QK_BOOTLOADER | 1", true), ExpressionError);
    EXPECT_EQ(own_keycode_name("KC_LEFT_SHIFT"), "KC_LSHIFT");
    EXPECT_EQ(own_keycode_name("KC_LSHIFT"), "KC_LSHIFT");
    EXPECT_EQ(own_keycode_name("LCTL(KC_A)"), "LCTL(KC_A)");
}

} // namespace
} // namespace nolt::test
