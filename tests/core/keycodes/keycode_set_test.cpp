// Keycode sets: what one keyboard offers and how it numbers keycodes, kept
// apart from every other keyboard's and from the shared records.
#include "core/keycodes/any_keycode.h"
#include "keycode_fixture.h"

namespace nolt::test
{
namespace
{

class KeycodeSets : public KeycodeTest
{
};

TEST_F(KeycodeSets, EachSetKeepsItsGenerationWhateverIsSelected)
{
    const KeycodeSetPtr v5 = build_keycode_set(keyboard(5, 4, 16));
    const KeycodeSetPtr v6 = build_keycode_set(keyboard(6, 4, 16));
    struct Case {
        const char *text;
        KeycodeValue v5, v6;
    };
    const Case cases[] = {
        {"MO(1)", 0x5101, 0x5221},       {"M3", 0x5F15, 0x7703},    {"QK_BOOT", 0x5C00, 0x7C00},
        {"LT(1, KC_A)", 0x4104, 0x4104}, {"TO(2)", 0x5012, 0x5202}, // an expression function, numbered by the
                                                                    // set's generation
    };
    // Building selects nothing; selecting either one changes neither.
    for (const KeycodeSetPtr &selected : {current_keycode_set(), v5, v6}) {
        select_keycode_set(selected);
        for (const Case &c : cases) {
            EXPECT_EQ(v5->deserialize(c.text), c.v5) << c.text;
            EXPECT_EQ(v6->deserialize(c.text), c.v6) << c.text;
            EXPECT_EQ(v5->normalize(c.text), v6->serialize(c.v6)) << c.text;
        }
        EXPECT_EQ(v5->serialize(0x5101), "MO(1)");
        EXPECT_EQ(v6->serialize(0x5101), "0x5101");
        EXPECT_EQ(AnyKeycode(*v5).decode("MO(1)").integer, 0x5101);
        EXPECT_EQ(AnyKeycode(*v6).decode("MO(1)").integer, 0x5221);
    }
}

TEST_F(KeycodeSets, WhatASetOffersIsItsOwnAndTheSharedRecordIsUntouched)
{
    KeycodeKeyboardInfo with = keyboard(6, 4);
    with.supported_features = {"caps_word", "layer_lock"};
    const KeycodeSetPtr a = build_keycode_set(with);
    const KeycodeSetPtr b = build_keycode_set(keyboard(5, 4));

    // One catalogue record, the same object in both sets.
    const KeycodePtr caps = a->find("QK_CAPS_WORD_TOGGLE");
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(b->find("QK_CAPS_WORD_TOGGLE"), caps);
    EXPECT_TRUE(a->offers(*caps));
    EXPECT_FALSE(b->offers(*caps));
    // Generation 5 cannot be sent a number above 16 bits; generation 6 can.
    const KeycodePtr magic = a->find("MAGIC_TOGGLE_GUI");
    ASSERT_NE(magic, nullptr);
    EXPECT_TRUE(a->offers(*magic));
    EXPECT_FALSE(b->offers(*magic));

    // The record's own view follows the selection, never the last build.
    select_keycode_set(a);
    EXPECT_FALSE(caps->hidden());
    const KeycodeSetPtr c = build_keycode_set(keyboard(6, 2));
    EXPECT_FALSE(caps->hidden());
    EXPECT_TRUE(a->offers(*caps));
    EXPECT_FALSE(c->offers(*caps));
    select_keycode_set(b);
    EXPECT_TRUE(caps->hidden());
}

TEST_F(KeycodeSets, SelectingAnEarlierSetBackGivesItsListsWithoutARebuild)
{
    KeycodeKeyboardInfo first = keyboard(6, 8, 16, 4);
    first.midi = "basic";
    const KeycodeSetPtr a = recreate_keyboard_keycodes(first);
    const KeycodeSetPtr b = recreate_keyboard_keycodes(keyboard(5, 2));
    const KeycodeLists &shown = keycode_lists();
    ASSERT_EQ(shown.KEYCODES_LAYERS, b->list("KEYCODES_LAYERS"));

    const size_t records = Keycode::qmk_id_to_keycode().size();
    const KeycodePtr mo7 = a->find("MO(7)");
    select_keycode_set(a);
    EXPECT_EQ(Keycode::qmk_id_to_keycode().size(), records); // no record made
    EXPECT_EQ(current_keycode_set(), a);
    // The very records of the first set, in the list objects the palette holds.
    EXPECT_EQ(&shown, &keycode_lists());
    for (const char *name : {"KEYCODES_LAYERS", "KEYCODES_MACRO", "KEYCODES_TAP_DANCE", "KEYCODES_USER",
                             "KEYCODES_MIDI", "KEYCODES"})
        EXPECT_EQ(keycode_list(name), a->list(name)) << name;
    EXPECT_EQ(Keycode::find("MO(7)"), mo7);
    EXPECT_EQ(Keycode::protocol(), 6);
    EXPECT_EQ(Keycode::serialize(0x5227), "MO(7)");
    EXPECT_EQ(rawcodes_map().at(0x5227), mo7);
}

// A keyboard loaded again takes the set it had, as long as no other set was
// built since (a later build's records take over the names); a reset forgets it.
TEST_F(KeycodeSets, TheSameKeyboardAgainTakesTheSameSetUntilAnotherIsBuilt)
{
    const KeycodeSetPtr first = build_keycode_set(keyboard(6, 4, 16, 2));
    EXPECT_EQ(build_keycode_set(keyboard(6, 4, 16, 2)), first);
    EXPECT_NE(build_keycode_set(keyboard(6, 4, 16, 3)), first) << "another tap dance count";
    const KeycodeSetPtr again = build_keycode_set(keyboard(6, 4, 16, 2));
    EXPECT_NE(again, first) << "another set was built in between";
    EXPECT_EQ(Keycode::find_by_qmk_id("M0"), again->find("M0"));
    reset_keycodes();
    EXPECT_NE(build_keycode_set(keyboard(6, 4, 16, 2)), again);
}

} // namespace
} // namespace nolt::test
