// The national layout tables: menu order, the keys each table covers, the
// tables printed in full, and the form of every label.
#include "core/keymap/keymaps.h"
#include "layout_key_sets.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace nolt;

namespace
{

bool is_letter(const std::string &id)
{
    return id.size() == 4 && id.compare(0, 3, "KC_") == 0 && id[3] >= 'A' && id[3] <= 'Z';
}

bool is_digit(const std::string &id)
{
    return id.size() == 4 && id.compare(0, 3, "KC_") == 0 && id[3] >= '0' && id[3] <= '9';
}

} // namespace

TEST(Keymaps, MenuOrderMatchesTheKeySetList)
{
    const auto &layouts = keymaps();
    const auto &sets = layout_key_sets();
    ASSERT_EQ(layouts.size(), 34u);
    ASSERT_EQ(layouts.size(), sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(layouts[i].name, sets[i].name) << "menu position " << i;
    EXPECT_TRUE(layouts.front().table->empty());
}

TEST(Keymaps, EachTableCoversExactlyItsKeys)
{
    for (const auto &set : layout_key_sets()) {
        SCOPED_TRACE(set.name);
        const NationalLayout *layout = find_keymap(set.name);
        ASSERT_NE(layout, nullptr);
        int letters = 0, digits = 0;
        std::set<std::string> named;
        for (const auto &entry : *layout->table) {
            if (is_letter(entry.first))
                ++letters;
            else if (is_digit(entry.first))
                ++digits;
            else
                named.insert(entry.first);
        }
        EXPECT_EQ(layout->table->size(), set.entries);
        EXPECT_EQ(letters, set.letters);
        EXPECT_EQ(digits, set.digits);
        EXPECT_EQ(named, std::set<std::string>(set.named.begin(), set.named.end()));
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
