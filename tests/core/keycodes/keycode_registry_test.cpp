#include "core/keycodes/any_keycode.h"
#include "keycode_fixture.h"

#include <set>

namespace nolt::test
{
namespace
{

struct SerializeCase {
    KeycodeValue code;
    const char *text;
};

class Registry : public KeycodeTest
{
};

TEST_F(Registry, SerializesGeneration6Numbers)
{
    load(6, 4, 16);
    const SerializeCase cases[] = {
        {0x0004, "KC_A"},          {0x0104, "LCTL(KC_A)"},  {0x0100, "LCTL(KC_NO)"},
        {0x021E, "LSFT(KC_1)"},    {0x0076, "0x76"},        {0x01A0, "0x1a0"},
        {0x4104, "LT1(KC_A)"},     {0x4504, "0x4504"},      {0x5225, "0x5225"},
        {0x5221, "MO(1)"},         {0x7700, "M0"},          {0x770F, "M15"},
        {0x7710, "0x7710"},        {0x7C00, "QK_BOOT"},     {0x2329, "C_S_T(KC_ESCAPE)"},
        {0x52A2, "OSM(MOD_LSFT)"}, {0x7C77, "FN_MO13"},     {0x00DF, "KC_ACL2"},
        {0x00FF, "0xff"},          {0x0F00, "HYPR(KC_NO)"}, {0xFFFF, "0xffff"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Keycode::serialize(c.code), c.text) << std::hex << c.code;
}

TEST_F(Registry, SerializesGeneration5Numbers)
{
    load(5, 4, 16);
    const SerializeCase cases[] = {
        {0x5F12, "M0"},
        {0x5C00, "QK_BOOT"},
        {0x5012, "TO(2)"},
        {0x5101, "MO(1)"},
        {0x6329, "C_S_T(KC_ESCAPE)"},
        {0x6129, "LCTL_T(KC_ESCAPE)"},
        {0x5502, "OSM(MOD_LSFT)"},
        {0x00FF, "KC_ACL2"},
        {0x5F10, "FN_MO13"},
        {0x7C00, "0x7c00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Keycode::serialize(c.code), c.text) << std::hex << c.code;
    EXPECT_FALSE(Keycode::is_basic("KC_ACL2"));
    EXPECT_TRUE(Keycode::is_basic("KC_ACL1"));
}

TEST_F(Registry, StartStateUsesGeneration5NumbersWithoutKeyboardKeycodes)
{
    EXPECT_EQ(Keycode::protocol(), 0);
    EXPECT_EQ(Keycode::serialize(0x5C00), "QK_BOOT");
    EXPECT_TRUE(keycode_lists().KEYCODES_LAYERS.empty());
    EXPECT_TRUE(keycode_lists().KEYCODES_USER.empty());
    EXPECT_EQ(Keycode::serialize(0x5101), "0x5101"); // MO(1) is not made before a keyboard loads
    // TD(n) always has a name through the hidden records.
    EXPECT_EQ(Keycode::serialize(0x5703), "TD(3)");
}

TEST_F(Registry, DeserializesNamesExpressionsAndNumbers)
{
    load(6, 4, 16);
    const std::pair<const char *, KeycodeValue> cases[] = {
        {"KC_PERC", 0x0222},
        {"LCTL(KC_A)", 0x0104},
        {"0x1a0", 0x01A0},
        {"nonsense", 0},
        {"LT1(KC_A)", 0x4104},
        {"LCTL(kc)", 0x0100},
        {"KC_ENT", 0x28},
        {"", 0},
        {"1/2", 0},
        {"0x10000", 0},
        {"-1", 0},
        {"M3", 0x7703},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(Keycode::deserialize(text), value) << text;
    EXPECT_EQ(Keycode::deserialize(KeycodeValue{0x1234}), 0x1234u);
}

TEST_F(Registry, DeserializeReraisesWithOrWithoutMessage)
{
    load(6, 4);
    try {
        Keycode::deserialize("LCS(KC_A)", true);
        FAIL() << "no error";
    } catch (const ExpressionError &e) {
        EXPECT_NE(std::string(e.what()).find("LCS"), std::string::npos) << e.what();
    }
    for (const char *not_keycode : {"1/2", "1.5", "0x10000", "-1"})
        EXPECT_THROW(Keycode::deserialize(not_keycode, true), NotAKeycode) << not_keycode;
    EXPECT_EQ(Keycode::deserialize("0xFFFF", true), 0xFFFFu);
}

TEST_F(Registry, NormalizeGivesTheCanonicalForm)
{
    load(6, 4);
    const std::pair<const char *, const char *> cases[] = {
        {"KC_PERC", "LSFT(KC_5)"},     {"KC_NO", "KC_NO"},           {"0x04", "KC_A"},
        {"KC_ENT", "KC_ENTER"},        {"LCTL(kc)", "LCTL(KC_NO)"},  {"0x104", "LCTL(KC_A)"},
        {"KC_TRANSPARENT", "KC_TRNS"}, {"LT(1, KC_A)", "LT1(KC_A)"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(Keycode::normalize(in), out) << in;
}

TEST_F(Registry, LabelsAndTooltips)
{
    load(6, 4);
    EXPECT_EQ(Keycode::label("0x1a0"), "0x1a0");
    EXPECT_EQ(Keycode::tooltip("0x1a0"), std::nullopt);
    EXPECT_EQ(Keycode::tooltip("LCTL(KC_A)"), "LCTL(kc)");
    EXPECT_EQ(Keycode::label("LCTL(KC_A)"), Keycode::find_by_qmk_id("LCTL(kc)")->label());
    EXPECT_EQ(Keycode::tooltip("KC_A"), "KC_A");
    EXPECT_EQ(Keycode::label("KC_A"), "A");
    EXPECT_EQ(Keycode::label("KC_NO"), "");
    EXPECT_EQ(Keycode::label("KC_TRNS"), "▽");
    EXPECT_EQ(Keycode::tooltip("MO(1)"),
              "MO(1): Momentarily turn on layer when pressed (requires KC_TRNS on destination layer)");
    EXPECT_EQ(Keycode::label("LT2(KC_A)"), "LT 2\n(kc)");
    EXPECT_EQ(Keycode::tooltip("LT2(KC_A)"), "LT2(kc): kc on tap, switch to layer 2 while held");
    EXPECT_EQ(Keycode::tooltip("TD(1)"), "TD(1)"); // the hidden record, which has no tooltip
}

TEST_F(Registry, FindsOuterAndInnerParts)
{
    load(6, 4);
    EXPECT_EQ(Keycode::find_outer_keycode("LCTL(KC_A)")->qmk_id(), "LCTL(kc)");
    EXPECT_EQ(Keycode::find_inner_keycode("LCTL(KC_A)")->qmk_id(), "KC_A");
    EXPECT_EQ(Keycode::find_inner_keycode("LCTL(kc)")->qmk_id(), "KC_NO");
    EXPECT_EQ(Keycode::find_outer_keycode("MO(1)")->qmk_id(), "MO(1)");
    EXPECT_EQ(Keycode::find_inner_keycode("MO(1)")->qmk_id(), "MO(1)");
    EXPECT_EQ(Keycode::find("LCTL")->qmk_id(), "LCTL(kc)");
    EXPECT_EQ(Keycode::find("LCTL(kc)"), nullptr);
    EXPECT_EQ(Keycode::find("kc")->qmk_id(), "KC_NO");
    EXPECT_EQ(Keycode::find_by_qmk_id("LCTL(kc)")->qmk_id(), "LCTL(kc)");
    // Malformed composed text never reads outside the string.
    EXPECT_EQ(Keycode::find_inner_keycode("LCTL("), nullptr);
    EXPECT_EQ(Keycode::find_inner_keycode("LCTL()"), nullptr);
}

TEST_F(Registry, IsMaskFollowsTheKnownTemplates)
{
    EXPECT_FALSE(Keycode::is_mask("LT1(KC_A)")); // no LT template before a keyboard with layers
    load(6, 2);
    EXPECT_FALSE(Keycode::is_mask("MO(1)"));
    EXPECT_TRUE(Keycode::is_mask("LT1(KC_A)"));
    EXPECT_TRUE(Keycode::is_mask("LSFT_T(KC_ENTER)"));
    EXPECT_FALSE(Keycode::is_mask("LCTL"));
    // Template prefixes only grow: LT1 stays a template after a one-layer keyboard.
    load(6, 1);
    EXPECT_TRUE(Keycode::is_mask("LT1(KC_A)"));
    EXPECT_EQ(Keycode::find_outer_keycode("LT1(KC_A)"), nullptr);
    EXPECT_EQ(Keycode::serialize(0x4104), "0x4104");
}

TEST_F(Registry, RecorderAliases)
{
    const std::pair<const char *, const char *> cases[] = {
        {"menu", "KC_APPLICATION"}, {"left menu", "KC_APPLICATION"}, {"right menu", "KC_APPLICATION"},
        {"alt", "KC_LALT"},         {"shift", "KC_LSHIFT"},          {"a", "KC_A"},
        {"f12", "KC_F12"},
    };
    for (const auto &[alias, id] : cases) {
        ASSERT_NE(Keycode::find_by_recorder_alias(alias), nullptr) << alias;
        EXPECT_EQ(Keycode::find_by_recorder_alias(alias)->qmk_id(), id) << alias;
    }
    EXPECT_EQ(Keycode::find_by_recorder_alias("nonsense"), nullptr);
    for (const auto &[alias, k] : Keycode::recorder_alias_to_keycode())
        EXPECT_NE(k->qmk_id(), "KC_RALT") << alias;
    EXPECT_EQ(Keycode::recorder_alias_to_keycode().size(), 92u);
}

TEST_F(Registry, ARecorderAliasClaimedTwiceIsRefusedWithoutSideEffects)
{
    KeycodeSpec entry;
    entry.qmk_id = "KC_EXTRA";
    entry.label = "Extra";
    entry.recorder_alias = {"extra", "menu"};
    try {
        Keycode::make(entry);
        FAIL() << "no error";
    } catch (const KeycodeError &e) {
        EXPECT_STREQ(e.what(), "Misconfigured: two keycodes claim the same alias menu");
    }
    EXPECT_EQ(Keycode::find_by_recorder_alias("extra"), nullptr);
    EXPECT_EQ(Keycode::find_by_qmk_id("KC_EXTRA"), nullptr);
    EXPECT_EQ(Keycode::find_by_recorder_alias("menu")->qmk_id(), "KC_APPLICATION");
}

TEST_F(Registry, ResolveReportsUnknownNames)
{
    load(6, 4);
    EXPECT_EQ(Keycode::resolve("QK_MACRO"), 0x7700u);
    try {
        Keycode::resolve("MO(32)");
        FAIL() << "no error";
    } catch (const KeycodeError &e) {
        EXPECT_STREQ(e.what(), "unable to resolve qmk_id=MO(32)");
    }
}

TEST_F(Registry, CustomKeycodesBecomeUserRecordsAndNames)
{
    struct Case {
        int protocol;
        KeycodeValue first_user;
    };
    for (Case c : {Case{6, 0x7E00}, Case{5, 0x5F80}}) {
        KeycodeKeyboardInfo k = keyboard(c.protocol, 4);
        k.custom_keycodes = Json::parse(R"([{"name": "CK_A", "title": "Custom A", "shortName": "CA"},
                                            {"title": "Only a title"}, "not an object"])");
        load(k);
        const KeycodeList &user = keycode_lists().KEYCODES_USER;
        ASSERT_EQ(user.size(), 3u);
        EXPECT_EQ(user[0]->qmk_id(), "USER00");
        EXPECT_EQ(user[0]->label(), "CA");
        EXPECT_EQ(user[0]->tooltip(), "Custom A");
        EXPECT_EQ(user[0]->alias(), (std::vector<std::string>{"USER00", "CK_A"}));
        EXPECT_EQ(Keycode::deserialize("CK_A"), c.first_user);
        EXPECT_EQ(Keycode::deserialize("LCTL(CK_A)"), c.first_user | 0x100);
        EXPECT_EQ(Keycode::serialize(c.first_user), "USER00");
        // Missing members fall back to the id.
        EXPECT_EQ(user[1]->label(), "USER01");
        EXPECT_EQ(user[1]->tooltip(), "Only a title");
        EXPECT_EQ(user[2]->label(), "USER02");
        EXPECT_EQ(user[2]->tooltip(), "USER02");
    }
}

TEST_F(Registry, WithoutCustomKeycodesTheSixteenGenericOnesAreMade)
{
    for (const char *custom : {"[]", "null", "{}"}) {
        KeycodeKeyboardInfo k = keyboard(6, 4);
        k.custom_keycodes = Json::parse(custom);
        load(k);
        const KeycodeList &user = keycode_lists().KEYCODES_USER;
        ASSERT_EQ(user.size(), 16u) << custom;
        EXPECT_EQ(user[0]->qmk_id(), "USER00");
        EXPECT_EQ(user[0]->label(), "User 0");
        EXPECT_EQ(user[15]->qmk_id(), "USER15");
        EXPECT_EQ(user[15]->tooltip(), "User keycode 15");
    }
}

TEST_F(Registry, TooManyCustomKeycodesAreCappedWithAWarning)
{
    KeycodeKeyboardInfo k = keyboard(6, 4);
    k.custom_keycodes = Json::array();
    for (int i = 0; i < 70; ++i)
        k.custom_keycodes->push_back({{"name", "CK_" + std::to_string(i)}});
    ASSERT_NO_THROW(load(k));
    EXPECT_EQ(keycode_lists().KEYCODES_USER.size(), 64u);
    EXPECT_EQ(keycode_lists().KEYCODES_USER.back()->qmk_id(), "USER63");
    EXPECT_EQ(Keycode::deserialize("CK_63"), 0x7E3Fu);
    EXPECT_EQ(Keycode::deserialize("CK_64"), 0u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("70"), std::string::npos) << warnings[0];
}

TEST_F(Registry, LayerKeycodesFollowTheLayerCount)
{
    load(6, 3);
    const KeycodeList &layers = keycode_lists().KEYCODES_LAYERS;
    EXPECT_FALSE(in_list(layers, "FN_MO13"));
    EXPECT_TRUE(in_list(layers, "MO(2)"));
    EXPECT_FALSE(in_list(layers, "MO(3)"));
    // QK_LAYER_LOCK, 7 prefixes x 3 layers, 3 LT templates.
    EXPECT_EQ(layers.size(), 1u + 21u + 3u);

    load(6, 4);
    EXPECT_TRUE(in_list(layers, "FN_MO13"));
    EXPECT_TRUE(in_list(layers, "FN_MO23"));
    EXPECT_EQ(layers[1]->label(), "Fn1\n(Fn3)");
    EXPECT_EQ(layers.size(), 1u + 2u + 28u + 4u);

    load(6, 20);
    EXPECT_TRUE(in_list(layers, "LT15(kc)"));
    EXPECT_FALSE(in_list(layers, "LT16(kc)"));
    EXPECT_TRUE(in_list(layers, "TO(19)"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Registry, LayerRecordsCarryTheirOrderLabelsAndFeatures)
{
    load(6, 2);
    std::vector<std::string> ids;
    for (const KeycodePtr &k : keycode_lists().KEYCODES_LAYERS)
        ids.push_back(k->qmk_id());
    EXPECT_EQ(ids, (std::vector<std::string>{"QK_LAYER_LOCK", "MO(0)", "MO(1)", "DF(0)", "DF(1)", "PDF(0)",
                                             "PDF(1)", "TG(0)", "TG(1)", "TT(0)", "TT(1)", "OSL(0)", "OSL(1)",
                                             "TO(0)", "TO(1)", "LT0(kc)", "LT1(kc)"}));
    KeycodePtr pdf = Keycode::find("PDF(1)");
    EXPECT_EQ(pdf->requires_feature(), "persistent_default_layer");
    EXPECT_EQ(pdf->label(), "PDF(1)");
    EXPECT_TRUE(Keycode::find("LT1")->masked());
    EXPECT_EQ(Keycode::find("QK_LAYER_LOCK")->alias(),
              (std::vector<std::string>{"QK_LAYER_LOCK", "QK_LLCK"}));
}

TEST_F(Registry, KeyboardsBeyondTheTableLimitsAreCappedWithWarnings)
{
    KeycodeKeyboardInfo k = keyboard(6, 40, 300, 300);
    ASSERT_NO_THROW(load(k));
    const KeycodeLists &l = keycode_lists();
    EXPECT_TRUE(in_list(l.KEYCODES_LAYERS, "MO(31)"));
    EXPECT_FALSE(in_list(l.KEYCODES_LAYERS, "MO(32)"));
    EXPECT_EQ(l.KEYCODES_MACRO.size(), 256u + l.KEYCODES_MACRO_BASE.size());
    EXPECT_EQ(l.KEYCODES_TAP_DANCE.size(), 256u);
    EXPECT_EQ(warnings.size(), 3u);
    // Every record of the rebuilt set still has a number.
    for (const KeycodePtr &rec : l.KEYCODES)
        EXPECT_NO_THROW(Keycode::resolve(rec->qmk_id())) << rec->qmk_id();

    warnings.clear();
    ASSERT_NO_THROW(load(keyboard(6, -1, -5, -2)));
    EXPECT_TRUE(l.KEYCODES_TAP_DANCE.empty());
    EXPECT_EQ(l.KEYCODES_LAYERS.size(), 1u);
}

TEST_F(Registry, HiddenFlagFollowsTheKeyboardsFeatures)
{
    load(6, 4);
    KeycodePtr lock = Keycode::find("QK_LAYER_LOCK");
    EXPECT_TRUE(lock->hidden());
    EXPECT_TRUE(Keycode::find("PDF(0)")->hidden());
    EXPECT_FALSE(Keycode::find("KC_A")->hidden());
    // Hidden records still take part in both directions.
    EXPECT_EQ(Keycode::serialize(0x7C7B), "QK_LAYER_LOCK");
    EXPECT_EQ(Keycode::deserialize("QK_LAYER_LOCK"), 0x7C7Bu);

    KeycodeKeyboardInfo k = keyboard(6, 4);
    k.supported_features = {"layer_lock", "persistent_default_layer", "caps_word", "repeat_key"};
    load(k);
    for (const KeycodePtr &rec : keycode_lists().KEYCODES)
        EXPECT_FALSE(rec->hidden()) << rec->qmk_id();

    k.supported_features = {"caps_word"};
    load(k);
    std::set<std::string> hidden;
    for (const KeycodePtr &rec : keycode_lists().KEYCODES)
        if (rec->hidden())
            hidden.insert(rec->qmk_id());
    EXPECT_EQ(hidden, (std::set<std::string>{"QK_LAYER_LOCK", "PDF(0)", "PDF(1)", "PDF(2)", "PDF(3)",
                                             "QK_REPEAT_KEY", "QK_ALT_REPEAT_KEY"}));
}

// A generation-5 keyboard cannot be sent the few numbers above 16 bits, so they
// are never offered, whatever features it reports; generation 6 offers them.
TEST_F(Registry, KeycodesAbove16BitsAreHiddenOnGeneration5)
{
    KeycodeKeyboardInfo k = keyboard(5, 4);
    k.supported_features = {"layer_lock", "persistent_default_layer", "caps_word", "repeat_key"};
    load(k);
    std::set<std::string> hidden;
    for (const KeycodePtr &rec : keycode_lists().KEYCODES) {
        if (rec->hidden())
            hidden.insert(rec->qmk_id());
        else
            EXPECT_LE(Keycode::deserialize(rec->qmk_id()), KEYCODE_MAX) << rec->qmk_id();
    }
    EXPECT_EQ(hidden, (std::set<std::string>{"MAGIC_TOGGLE_GUI", "QK_REPEAT_KEY", "QK_ALT_REPEAT_KEY",
                                             "PDF(0)", "PDF(1)", "PDF(2)", "PDF(3)"}));

    k.nolt_protocol = 6;
    load(k);
    for (const KeycodePtr &rec : keycode_lists().KEYCODES)
        EXPECT_FALSE(rec->hidden()) << rec->qmk_id();
}

TEST_F(Registry, KeycodesSavedOnOneGenerationAreWrittenWithTheOtherGenerationsNumbers)
{
    load(5, 4, 4);
    const char *saved[] = {"LT1(KC_A)", "M3", "QK_BOOT"};
    std::vector<std::string> stored;
    for (const char *s : saved)
        stored.push_back(Keycode::normalize(s));
    EXPECT_EQ(stored, (std::vector<std::string>{"LT1(KC_A)", "M3", "QK_BOOT"}));
    EXPECT_EQ(Keycode::deserialize("M3"), 0x5F15u);

    load(6, 2, 4);
    EXPECT_EQ(Keycode::deserialize(stored[0]), 0x4104u);
    EXPECT_EQ(Keycode::deserialize(stored[1]), 0x7703u);
    EXPECT_EQ(Keycode::deserialize(stored[2]), 0x7C00u);
}

TEST_F(Registry, TheLaterRecordInKeycodesOrderWins)
{
    load(6, 4, 0, 8);
    const KeycodeLists &l = keycode_lists();
    // A keyboard's own TD(3) is made, but the hidden TD(3) comes later and owns both maps.
    ASSERT_TRUE(in_list(l.KEYCODES_TAP_DANCE, "TD(3)"));
    EXPECT_EQ(rawcodes_map().at(0x5703), l.KEYCODES_HIDDEN[3]);
    EXPECT_EQ(keycodes_map().at("TD(3)"), l.KEYCODES_HIDDEN[3]);
    EXPECT_EQ(Keycode::tooltip("TD(3)"), "TD(3)");
    // The id map keeps the most recently constructed record instead.
    EXPECT_EQ(Keycode::find_by_qmk_id("TD(3)")->tooltip(), "Tap dance keycode");

    // Generation 5: from M110 on, macro numbers are the user keycodes' numbers;
    // KEYCODES_USER comes after KEYCODES_MACRO, so the user names win.
    load(5, 4, 128);
    EXPECT_EQ(Keycode::deserialize("M110"), 0x5F80u);
    EXPECT_EQ(Keycode::serialize(0x5F80), "USER00");
    EXPECT_EQ(Keycode::serialize(0x5F8F), "USER15");
    EXPECT_EQ(Keycode::serialize(0x5F90), "M126");
}

TEST_F(Registry, IdsOfEarlierKeyboardsStayKnownByName)
{
    load(6, 4, 16);
    load(6, 4, 4);
    EXPECT_NE(Keycode::find_by_qmk_id("M12"), nullptr);
    EXPECT_EQ(Keycode::find("M12"), nullptr);
    EXPECT_EQ(Keycode::deserialize("M12"), 0x770Cu);
    EXPECT_EQ(Keycode::serialize(0x770C), "0x770c");
}

TEST_F(Registry, ListsKeepTheirIdentityAcrossRebuildsAndResets)
{
    const KeycodeList &layers = keycode_lists().KEYCODES_LAYERS;
    const KeycodeList &all = keycode_list("KEYCODES");
    EXPECT_EQ(&layers, &keycode_list("KEYCODES_LAYERS"));
    load(6, 4);
    EXPECT_TRUE(in_list(layers, "MO(3)"));
    EXPECT_TRUE(in_list(all, "MO(3)"));
    load(6, 2);
    EXPECT_FALSE(in_list(layers, "MO(3)"));
    EXPECT_FALSE(in_list(all, "MO(3)"));
    reset_keycodes();
    EXPECT_EQ(&layers, &keycode_lists().KEYCODES_LAYERS);
    EXPECT_TRUE(layers.empty());
    EXPECT_THROW(keycode_list("KEYCODES_NOTHING"), std::out_of_range);
}

TEST_F(Registry, SharedCatalogueRecordsAreOneObject)
{
    const KeycodeLists &l = keycode_lists();
    ASSERT_EQ(l.KEYCODES_BASIC.size(), 106u);
    EXPECT_EQ(l.KEYCODES_BASIC_NUMPAD.front(), l.KEYCODES_BASIC[74]);
    EXPECT_EQ(l.KEYCODES_ISO_KR.back(), l.KEYCODES_ISO.back());
    std::set<std::string> ids;
    std::set<const Keycode *> records;
    for (const auto &name :
         {"KEYCODES_SPECIAL", "KEYCODES_BASIC", "KEYCODES_BASIC_NUMPAD", "KEYCODES_BASIC_NAV",
          "KEYCODES_SHIFTED", "KEYCODES_ISO", "KEYCODES_ISO_KR", "KEYCODES_BOOT", "KEYCODES_MODIFIERS",
          "KEYCODES_QUANTUM", "KEYCODES_BACKLIGHT", "KEYCODES_MEDIA", "KEYCODES_MACRO_BASE",
          "KEYCODES_MIDI_BASIC", "KEYCODES_MIDI_ADVANCED"})
        for (const KeycodePtr &k : keycode_list(name)) {
            ids.insert(k->qmk_id());
            records.insert(k.get());
        }
    EXPECT_EQ(ids.size(), 536u);
    EXPECT_EQ(records.size(), 536u);
}

TEST_F(Registry, MidiKeycodesFollowTheDefinitionsLevel)
{
    struct Case {
        std::optional<std::string> midi;
        size_t count;
    };
    for (const Case &c :
         {Case{std::nullopt, 0}, Case{"basic", 73}, Case{"advanced", 140}, Case{"other", 0}}) {
        KeycodeKeyboardInfo k = keyboard(6, 4);
        k.midi = c.midi;
        load(k);
        EXPECT_EQ(keycode_lists().KEYCODES_MIDI.size(), c.count) << c.midi.value_or("none");
        EXPECT_EQ(Keycode::serialize(0x7103), c.count ? "MI_C" : "0x7103");
    }
}

} // namespace
} // namespace nolt::test
