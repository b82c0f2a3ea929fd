// The national layout tables: menu order and sizes, the consistency of every
// table, the tables printed in full, and the form of every label.
#include "core/keycodes/keycode.h"
#include "core/keymap/keymaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

// The menu in order, with the size of each table: an entry lost or added
// changes the count.
struct MenuRow {
    const char *name;
    size_t entries;
};
const MenuRow MENU[] = {
    {"QWERTY", 0},
    {"Brazilian (QWERTY)", 13},
    {"Canadian CSA (QWERTY)", 18},
    {"Colemak", 17},
    {"Colemak DH (ANSI)", 22},
    {"Colemak DH (ISO)", 23},
    {"Colemak DH (Matrix)", 20},
    {"Croatian (QWERTZ)", 54},
    {"Danish (QWERTY)", 42},
    {"Dvorak", 35},
    {"EurKey (QWERTY)", 71},
    {"French (AZERTY)", 26},
    {"French (MAC)", 27},
    {"French (BÉPO)", 48},
    {"German (QWERTZ)", 21},
    {"Hebrew (Standard)", 42},
    {"Hungarian (QWERTZ)", 42},
    {"Italian (QWERTY)", 43},
    {"Japanese (QWERTY)", 14},
    {"Latin American (QWERTY)", 19},
    {"Norwegian (QWERTY)", 42},
    {"Portuguese (QWERTY)", 21},
    {"Polish (QWERTY)", 35},
    {"Russian (ЙЦУКЕН)", 40},
    {"Slovak (QWERTY)", 54},
    {"Spanish (QWERTY)", 24},
    {"Spanish (Dvorak)", 47},
    {"Swedish (QWERTY)", 43},
    {"Swedish (SWERTY)", 21},
    {"Swiss (QWERTZ)", 46},
    {"Turkish (QWERTY)", 27},
    {"UK (QWERTY)", 6},
    {"Ukrainian (ЙЦУКЕН)", 42},
    {"US - International (QWERTY)", 68},
};

// The keys that sit where a backslash key sits on one board or another (ANSI,
// ISO): a layout may give two of them the same legend.
const std::set<std::string> BACKSLASH_PLACES = {"KC_BSLASH", "KC_NONUS_HASH", "KC_NONUS_BSLASH"};

// The legend of a label line without its AltGr legend.
std::string first_level(const std::string &line)
{
    return line.substr(0, line.find(' '));
}

std::vector<std::string> lines_of(const std::string &label)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = label.find('\n', start);
        out.push_back(label.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// What a key types unshifted (the bottom line) and shifted (the top line).
std::string unshifted_legend(const std::string &label)
{
    return first_level(lines_of(label).back());
}
std::string shifted_legend(const std::string &label)
{
    return first_level(lines_of(label).front());
}

// The keys of the typing block: every key the macro recorder can type (letters,
// digits, punctuation) and the two ISO keys.
std::vector<std::string> typing_block()
{
    std::vector<std::string> out = {"KC_NONUS_HASH", "KC_NONUS_BSLASH"};
    for (const auto &[id, k] : Keycode::qmk_id_to_keycode()) {
        if (k->printable())
            out.push_back(id);
    }
    return out;
}

// What a key of the typing block shows under a table.
std::string shown(const KeymapOverride &table, const std::string &id)
{
    auto it = table.find(id);
    return it != table.end() ? it->second : Keycode::find_by_qmk_id(id)->label();
}

// Everything wrong with a table, one line each; empty for a sound one:
// - two keys of the typing block type the same unshifted legend (a lost or
//   doubled entry: German without KC_Z shows "Z" twice), the keys sharing a
//   backslash place aside;
// - a layout that keeps the Latin letters lacks one;
// - a shifted keycode (KC_AT) is labelled other than the shifted legend its
//   own key shows under the same table;
// - the AltGr keys are relabelled only in part or other than as AltGr.
std::vector<std::string> faults_of(const KeymapOverride &table)
{
    std::vector<std::string> faults;
    std::map<std::string, std::string> typed_by; // unshifted legend -> key
    std::set<std::string> letters;
    for (const std::string &id : typing_block()) {
        const std::string legend = unshifted_legend(shown(table, id));
        if (legend.size() == 1 && legend[0] >= 'A' && legend[0] <= 'Z')
            letters.insert(legend);
        if (BACKSLASH_PLACES.count(id))
            continue;
        auto [it, fresh] = typed_by.emplace(legend, id);
        if (!fresh)
            faults.push_back(it->second + " and " + id + " both show " + legend);
    }
    if (!letters.empty() && letters.size() != 26)
        faults.push_back("only " + std::to_string(letters.size()) + " of the 26 letters are shown");

    for (const KeycodePtr &k : keycode_lists().KEYCODES_SHIFTED) {
        auto it = table.find(k->qmk_id());
        if (it == table.end())
            continue;
        // A shifted keycode is its key with Shift: 0x0200 | the key's number.
        const KeycodeValue key = Keycode::deserialize(k->qmk_id()) & 0xFF;
        const std::string base = Keycode::serialize(key);
        const std::string expected = shifted_legend(shown(table, base));
        if (shifted_legend(it->second) != expected)
            faults.push_back(k->qmk_id() + " shows " + it->second + ", its key " + base + " " + expected +
                             " when shifted");
    }

    const std::map<std::string, std::string> altgr = {
        {"KC_RALT", "AltGr"}, {"RALT(kc)", "AltGr\n(kc)"}, {"RALT_T(kc)", "AltGr_T\n(kc)"}};
    size_t relabelled = 0;
    for (const auto &[id, label] : altgr) {
        auto it = table.find(id);
        if (it == table.end())
            continue;
        ++relabelled;
        if (it->second != label)
            faults.push_back(id + " shows " + it->second);
    }
    if (relabelled != 0 && relabelled != altgr.size())
        faults.push_back("only part of the AltGr keys are relabelled");
    return faults;
}

} // namespace

TEST(Keymaps, MenuInOrderWithTheSizeOfEachTable)
{
    const auto &layouts = keymaps();
    ASSERT_EQ(layouts.size(), std::size(MENU));
    for (size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layouts[i].name, MENU[i].name);
        EXPECT_EQ(layouts[i].table->size(), MENU[i].entries);
    }
    EXPECT_TRUE(layouts.front().table->empty());
}

TEST(Keymaps, EveryTableShowsEachLegendOnceAndAgreesWithItself)
{
    for (const auto &layout : keymaps()) {
        SCOPED_TRACE(layout.name);
        EXPECT_EQ(faults_of(*layout.table), std::vector<std::string>{});
    }
}

// The check itself finds the faults it is for, on damaged copies of real tables.
TEST(Keymaps, TheTableCheckFindsLostDoubledAndInconsistentEntries)
{
    const KeymapOverride &german = *find_keymap("German (QWERTZ)")->table;
    const KeymapOverride &danish = *find_keymap("Danish (QWERTY)")->table;
    const KeymapOverride &colemak = *find_keymap("Colemak")->table;
    struct Case {
        const char *name;
        KeymapOverride table;
        std::function<void(KeymapOverride &)> damage;
    };
    const Case cases[] = {
        {"a lost entry", german, [](KeymapOverride &t) { t.erase("KC_Z"); }},
        {"a doubled legend", german, [](KeymapOverride &t) { t["KC_DOT"] = ";\n,"; }},
        {"a letter lost", colemak, [](KeymapOverride &t) { t["KC_SCOLON"] = ":\n;"; }},
        {"a shifted keycode that disagrees with its key", danish,
         [](KeymapOverride &t) { t["KC_AT"] = "@"; }},
        {"a key that disagrees with its shifted keycode", danish,
         [](KeymapOverride &t) { t["KC_4"] = "$\n4"; }},
        {"an AltGr key missing", danish, [](KeymapOverride &t) { t.erase("RALT_T(kc)"); }},
        {"an AltGr key mislabelled", danish, [](KeymapOverride &t) { t["KC_RALT"] = "RAlt"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(faults_of(c.table), std::vector<std::string>{});
        KeymapOverride damaged = c.table;
        c.damage(damaged);
        EXPECT_NE(faults_of(damaged), std::vector<std::string>{});
    }
}

TEST(Keymaps, TablesPrintedInFull)
{
    struct Case {
        const char *name;
        KeymapOverride table;
    };
    const std::vector<Case> cases = {
        {"UK (QWERTY)",
         {{"KC_2", "\"\n2"},
          {"KC_3", "£\n3"},
          {"KC_4", "$\n4   €"},
          {"KC_QUOTE", "@\n'"},
          {"KC_GRAVE", "¬\n`   ¦"},
          {"KC_NONUS_HASH", "~\n#"}}},
        {"German (QWERTZ)",
         {{"KC_GRAVE", "°\n^"},
          {"KC_2", "\"\n2"},
          {"KC_3", "§\n3"},
          {"KC_6", "&\n6"},
          {"KC_7", "/\n7"},
          {"KC_8", "(\n8"},
          {"KC_9", ")\n9"},
          {"KC_0", "=\n0"},
          {"KC_MINUS", "?\nß"},
          {"KC_EQUAL", "`\n´"},
          {"KC_Y", "Z"},
          {"KC_LBRACKET", "Ü"},
          {"KC_RBRACKET", "*\n+"},
          {"KC_SCOLON", "Ö"},
          {"KC_QUOTE", "Ä"},
          {"KC_NONUS_HASH", "'\n#"},
          {"KC_NONUS_BSLASH", ">\n<"},
          {"KC_Z", "Y"},
          {"KC_COMMA", ";\n,"},
          {"KC_DOT", ":\n."},
          {"KC_SLASH", "_\n-"}}},
        {"Colemak",
         {{"KC_E", "F"},
          {"KC_R", "P"},
          {"KC_T", "G"},
          {"KC_Y", "J"},
          {"KC_U", "L"},
          {"KC_I", "U"},
          {"KC_O", "Y"},
          {"KC_P", ";"},
          {"KC_S", "R"},
          {"KC_D", "S"},
          {"KC_F", "T"},
          {"KC_G", "D"},
          {"KC_J", "N"},
          {"KC_K", "E"},
          {"KC_L", "I"},
          {"KC_SCOLON", "O"},
          {"KC_N", "K"}}},
        {"Japanese (QWERTY)",
         {{"KC_LBRACKET", "`\n@"},
          {"KC_RBRACKET", "{\n["},
          {"KC_2", "\"\n2"},
          {"KC_6", "&\n6"},
          {"KC_7", "'\n7"},
          {"KC_8", "(\n8"},
          {"KC_9", ")\n9"},
          {"KC_0", "\n0"},
          {"KC_MINUS", "=\n-"},
          {"KC_EQUAL", "~\n^"},
          {"KC_SCOLON", "+\n;"},
          {"KC_QUOTE", "*\n:"},
          {"KC_NONUS_HASH", "}\n]"},
          {"KC_GRAVE", "HAN/\nZEN"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const NationalLayout *layout = find_keymap(c.name);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(*layout->table, c.table);
    }
}

// At most two stacked lines; each line is a legend, optionally followed by one
// to five blanks and the AltGr legend, or empty. Catches a lost "\n" or a stray blank.
TEST(Keymaps, EveryLabelHasTheLabelForm)
{
    const std::regex line_form(R"(^([^ \n]+( {1,5}[^ \n]+)?)?$)");
    for (const auto &layout : keymaps()) {
        for (const auto &entry : *layout.table) {
            SCOPED_TRACE(layout.name + " " + entry.first);
            const std::string &label = entry.second;
            size_t breaks = 0;
            size_t start = 0;
            for (;;) {
                size_t end = label.find('\n', start);
                std::string line =
                    label.substr(start, end == std::string::npos ? std::string::npos : end - start);
                EXPECT_TRUE(std::regex_match(line, line_form)) << "line \"" << line << "\"";
                if (end == std::string::npos)
                    break;
                ++breaks;
                start = end + 1;
            }
            EXPECT_LE(breaks, 1u);
            EXPECT_FALSE(label.empty());
        }
    }
}

TEST(Keymaps, FindKeymapByName)
{
    ASSERT_NE(find_keymap("German (QWERTZ)"), nullptr);
    EXPECT_EQ(find_keymap("German (QWERTZ)")->table->at("KC_Y"), "Z");
    EXPECT_EQ(find_keymap("Klingon"), nullptr);
}

TEST(Keymaps, StartUpCheckPassesForTheShippedTables)
{
    EXPECT_NO_THROW(check_keymaps());
}

TEST(Keymaps, StartUpCheckNamesTheFirstUnknownId)
{
    const KeymapOverride good = {{"KC_A", "Q"}, {"RALT(kc)", "AltGr\n(kc)"}};
    const KeymapOverride bad = {{"KC_A", "Q"}, {"KC_NOT_A_KEY", "?"}};
    try {
        check_keymaps({{"good", &good}, {"bad", &bad}});
        FAIL() << "an unknown qmk_id passed the check";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Misconfigured - cannot find QMK keycode KC_NOT_A_KEY");
    }
}
