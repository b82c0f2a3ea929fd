// Finding keycodes by name, label, description and Chinese text, best first.
#include "core/keycodes/keycode_search.h"
#include "keycode_fixture.h"

#include <algorithm>

namespace nolt::test
{
namespace
{

class KeycodeSearch : public KeycodeTest
{
  protected:
    std::vector<std::string> ids(const std::string &query,
                                 const std::map<std::string, std::string> *layout = nullptr) const
    {
        std::vector<std::string> out;
        for (const KeycodeMatch &m : search_keycodes(current_keycode_set(), query, layout))
            out.push_back(m.keycode->qmk_id());
        return out;
    }
    static bool has(const std::vector<std::string> &v, const std::string &id)
    {
        return std::find(v.begin(), v.end(), id) != v.end();
    }
};

TEST_F(KeycodeSearch, QueriesFindTheirKeycodeFirst)
{
    KeycodeKeyboardInfo k = keyboard(6, 4, 16);
    k.midi = "basic";
    load(k);
    struct Case {
        const char *query;
        const char *first;
        const char *also; // another keycode it finds, or null
    };
    const Case cases[] = {
        {"esc", "KC_ESCAPE", "KC_GESC"},                      // a label, then a label holding it
        {"  Enter ", "KC_ENTER", "KC_KP_ENTER"},              // case and blanks do not count
        {"KC_ENT", "KC_ENTER", nullptr},                      // an alias
        {"grv", "KC_GRAVE", nullptr},                         // an alias without "KC_"
        {"KC_KB_VOLUME_UP", "KC__VOLUP", nullptr},            // QMK's current name
        {"qk_bootloader", "QK_BOOT", nullptr},                // the same, typed in lower case
        {"静音", "KC_MUTE", nullptr},                         // the Chinese label
        {"鼠标", "KC_MS_U", "KC_BTN5"},                       // a line of Chinese labels
        {"浏览器", "KC_WSCH", "KC_WFAV"},                     // a Chinese word
        {"rollover", "MAGIC_HOST_NKRO", "MAGIC_TOGGLE_NKRO"}, // a word of the description
        {"vol", "KC_VOLD", "KC__VOLUP"},                      // a name prefix before a label's word
        {"lctl", "LCTL(kc)", "KC_LCTRL"},                     // an exact name before an alias without "KC_"
        {"mo(1", "MO(1)", nullptr},                           // the keyboard's layer keys
        {"Midi send note", "MI_C", "MI_B_5"},                 // the keyboard's MIDI keys
        {"play pause", "KC_MPLY", nullptr},                   // the words of a long name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const std::vector<std::string> found = ids(c.query);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front(), c.first);
        if (c.also) {
            EXPECT_TRUE(has(found, c.also));
        }
    }
}

TEST_F(KeycodeSearch, RanksExactThenPrefixThenSubstring)
{
    load(6, 4);
    const std::vector<KeycodeMatch> found = search_keycodes(current_keycode_set(), "caps");
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found.front().keycode->qmk_id(), "KC_CAPSLOCK");
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const KeycodeMatch &a, const KeycodeMatch &b) { return a.rank < b.rank; }));
    // The name a completion puts in: the one that matched.
    const std::vector<KeycodeMatch> qmk = search_keycodes(current_keycode_set(), "KC_KB_VOLUME_U");
    ASSERT_FALSE(qmk.empty());
    EXPECT_EQ(qmk.front().name, "KC_KB_VOLUME_UP");
    EXPECT_EQ(qmk.front().rank, KeycodeMatchRank::NamePrefix);
    const std::vector<KeycodeMatch> text = search_keycodes(current_keycode_set(), "Volume Up Alternate");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text.front().name, "KC__VOLUP");
    EXPECT_EQ(text.front().rank, KeycodeMatchRank::TextPrefix);
}

TEST_F(KeycodeSearch, LabelsOfTheNationalLayoutInForce)
{
    load(6, 4);
    const std::map<std::string, std::string> german = {{"KC_Y", "Z"}, {"KC_Z", "Y"}, {"KC_LBRACKET", "Ü"}};
    EXPECT_EQ(ids("z").front(), "KC_Z");
    EXPECT_EQ(ids("z", &german).front(), "KC_Y"); // the key that shows Z
    EXPECT_EQ(ids("ü", &german).front(), "KC_LBRACKET");
    EXPECT_TRUE(ids("ü").empty());
}

TEST_F(KeycodeSearch, OnlyWhatTheKeyboardOffers)
{
    load(6, 4, 16);
    EXPECT_TRUE(has(ids("M15"), "M15"));
    EXPECT_FALSE(has(ids("M16"), "M16"));
    EXPECT_TRUE(ids("QK_LAYER_LOCK").empty()); // the keyboard lacks the feature
    EXPECT_TRUE(ids("TD(").empty());           // nor has it tap-dance entries
    EXPECT_TRUE(ids("MI_").empty());           // nor MIDI

    KeycodeKeyboardInfo k = keyboard(6, 4, 16, 2);
    k.supported_features = {"layer_lock"};
    load(k);
    EXPECT_EQ(ids("QK_LAYER_LOCK").front(), "QK_LAYER_LOCK");
    EXPECT_EQ(ids("TD(").size(), 2u);

    for (const char *nothing : {"", "   ", "no such keycode anywhere"})
        EXPECT_TRUE(ids(nothing).empty()) << nothing;
}

TEST_F(KeycodeSearch, FoldsLatinGreekAndCyrillicCase)
{
    EXPECT_EQ(search_fold("ÄÖÜ Σ ЙЦУКЕН Ёж\nKC_A"), "äöü σ йцукен ёж kc_a");
    EXPECT_EQ(search_fold("漢字\n英数"), "漢字 英数");
    EXPECT_EQ(search_fold(std::string("\xff\xc3", 2)), std::string("\xff\xc3", 2)); // not UTF-8: kept
}

} // namespace
} // namespace nolt::test
