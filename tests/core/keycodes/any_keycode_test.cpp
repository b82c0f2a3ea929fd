#include "core/keycodes/any_keycode.h"
#include "keycode_fixture.h"

#include <limits>
#include <random>

namespace nolt::test
{
namespace
{

class Expressions : public KeycodeTest
{
  protected:
    int64_t value(const std::string &text) const
    {
        ExpressionValue v = AnyKeycode().decode(text);
        EXPECT_TRUE(v.whole) << text;
        return v.integer;
    }

    // The error message of an expression that must fail.
    std::string error(const std::string &text) const
    {
        try {
            AnyKeycode().decode(text);
        } catch (const ExpressionError &e) {
            return e.what();
        }
        ADD_FAILURE() << "no error for " << text.substr(0, 80);
        return {};
    }
};

struct GenerationCase {
    const char *text;
    int64_t gen5;
    int64_t gen6;
};

TEST_F(Expressions, KeycodeNotationInBothGenerations)
{
    const GenerationCase cases[] = {
        {"LCTL(KC_A)", 0x0104, 0x0104},
        {"LT(2, KC_SPACE)", 0x422C, 0x422C},
        {"MT(MOD_LCTL | MOD_LSFT, KC_ESC)", 0x6329, 0x2329},
        {"TO(2)", 0x5012, 0x5202},
        {"LM(1, MOD_LSFT)", 0x5912, 0x5022},
        {"RSA(KC_A)", 0x1604, 0x1604},
        {"LCTL(LSFT(KC_A))", 0x0304, 0x0304},
        {"C_S(KC_A)", 0x0304, 0x0304},
        {"MO(3)", 0x5103, 0x5223},
        {"DF(1)", 0x5201, 0x5241},
        {"TG(1)", 0x5301, 0x5261},
        {"OSL(1)", 0x5401, 0x5281},
        {"TT(1)", 0x5801, 0x52C1},
        {"OSM(MOD_LSFT)", 0x5502, 0x52A2},
        {"OSM(MOD_RCTL|MOD_RSFT|MOD_RALT|MOD_RGUI)", 0x551F, 0x52BF},
        {"TD(3)", 0x5703, 0x5703},
        {"LCTL_T(KC_A)", 0x6104, 0x2104},
        {"ALL_T(KC_A)", 0x6F04, 0x2F04},
        {"RCAG_T(KC_A)", 0x7D04, 0x3D04},
        {"LT15(KC_A)", 0x4F04, 0x4F04},
        {"LT(17, 0x1FF)", 0x41FF, 0x41FF}, // layer and kc keep only their low bits
        {"MT(0xFF, KC_A)", 0x7F04, 0x3F04},
        {"0x5F12", 0x5F12, 0x5F12},
        {"KC_PERC", 0x0222, 0x0222},
        {"KC_MS_U", 0xF0, 0xCD},
        {"KC_GRV | KC_ZKHK", 0x35, 0x35},
        {"KC_BRMU", 0x48, 0x48},
        {"LALT(KC_TAB) ^ 0x400", 0x2B, 0x2B},
        {"MOD_HYPR & MOD_RSFT", 0x02, 0x02},
    };
    for (int protocol : {5, 6}) {
        load(protocol, 4);
        for (const auto &c : cases)
            EXPECT_EQ(value(c.text), protocol == 6 ? c.gen6 : c.gen5) << c.text << " generation " << protocol;
    }
}

// Every name a keycode answers to reads as that keycode's number, in both
// generations: as an expression name and through deserialize.
TEST_F(Expressions, EveryKeycodeAliasReadsAsItsKeycodeInBothGenerations)
{
    for (int protocol : {5, 6}) {
        SCOPED_TRACE(protocol);
        KeycodeKeyboardInfo k = keyboard(protocol, 4);
        k.custom_keycodes = Json::parse(R"([{"name": "CK_A"}, {"name": "CK_B"}])");
        load(k);
        const AnyKeycode::Names &names = AnyKeycode().names();
        size_t aliases = 0;
        for (const char *list : {"KEYCODES_SPECIAL", "KEYCODES_BASIC", "KEYCODES_SHIFTED", "KEYCODES_ISO",
                                 "KEYCODES_BACKLIGHT", "KEYCODES_MEDIA", "KEYCODES_USER"}) {
            for (const KeycodePtr &record : keycode_list(list)) {
                const KeycodeValue number = Keycode::resolve(record->qmk_id());
                for (const std::string &name : record->alias()) {
                    SCOPED_TRACE(record->qmk_id() + " as " + name);
                    ASSERT_EQ(names.count(name), 1u);
                    EXPECT_EQ(names.at(name), static_cast<int64_t>(number));
                    EXPECT_EQ(Keycode::deserialize(name, true), number);
                    aliases += name != record->qmk_id();
                }
            }
        }
        EXPECT_GT(aliases, 100u); // the lists were read, aliases and all
        EXPECT_EQ(Keycode::deserialize("CK_B"), Keycode::resolve("USER01"));
    }
}

// The function aliases live inside the evaluator, which shows only whether a
// name is a function; each listed alias must be one and compute its target's
// number in both generations.
TEST_F(Expressions, FunctionAliasesMatchTheirTargets)
{
    const std::pair<const char *, const char *> aliases[] = {
        {"LOPT", "LALT"},     {"A", "LALT"},        {"LCMD", "LGUI"},     {"LWIN", "LGUI"},
        {"G", "LGUI"},        {"ALGR", "RALT"},     {"ROPT", "RALT"},     {"RCMD", "RGUI"},
        {"RWIN", "RGUI"},     {"C", "LCTL"},        {"S", "LSFT"},        {"SCMD", "SGUI"},
        {"SWIN", "SGUI"},     {"LSG", "SGUI"},      {"SAGR", "RSA"},      {"CTL_T", "LCTL_T"},
        {"SFT_T", "LSFT_T"},  {"LOPT_T", "LALT_T"}, {"ALT_T", "LALT_T"},  {"OPT_T", "LALT_T"},
        {"ROPT_T", "RALT_T"}, {"ALGR_T", "RALT_T"}, {"LCMD_T", "LGUI_T"}, {"LWIN_T", "LGUI_T"},
        {"GUI_T", "LGUI_T"},  {"CMD_T", "LGUI_T"},  {"WIN_T", "LGUI_T"},  {"RCMD_T", "RGUI_T"},
        {"RWIN_T", "RGUI_T"}, {"SCMD_T", "SGUI_T"}, {"SWIN_T", "SGUI_T"}, {"LSG_T", "SGUI_T"},
        {"SAGR_T", "RSA_T"},  {"ALL_T", "HYPR_T"},
    };
    for (int protocol : {5, 6}) {
        SCOPED_TRACE(protocol);
        load(protocol, 4);
        for (const auto &[alias, target] : aliases) {
            EXPECT_TRUE(AnyKeycode::has_function(alias)) << alias;
            EXPECT_EQ(value(std::string(alias) + "(KC_B)"), value(std::string(target) + "(KC_B)")) << alias;
        }
        // Each modifier template id evaluates to the template's table number.
        for (const KeycodePtr &k : keycode_lists().KEYCODES_MODIFIERS) {
            if (!k->masked())
                continue;
            std::string call = k->qmk_id().substr(0, k->qmk_id().size() - 4) + "(KC_NO)";
            EXPECT_EQ(value(call), Keycode::resolve(k->qmk_id())) << call;
        }
    }
}

TEST_F(Expressions, OnlyTheListedKeycodesAreNames)
{
    load(6, 4);
    const AnyKeycode::Names &names = AnyKeycode().names();
    for (const char *name : {"KC_A", "KC_ENT", "KC_TRANSPARENT", "KC_LSFT", "RGB_TOG", "KC_VOLU", "USER00",
                             "MOD_MEH", "KC_PSLS", "KC_NUHS"})
        EXPECT_EQ(names.count(name), 1u) << name;
    for (const char *name : {"QK_BOOT", "RESET", "MO(1)", "M0", "TD(0)", "MI_C", "CL_SWAP", "QK_MACRO",
                             "LCTL(kc)", "KC_GESC", "LT0(kc)"})
        EXPECT_EQ(names.count(name), 0u) << name;
}

TEST_F(Expressions, ArithmeticOnWholeNumbersAndFractions)
{
    load(6, 4);
    const std::pair<const char *, int64_t> whole[] = {
        {"1 + 2 * 3", 7},  {"(1 + 2) * 3", 9},   {"4 / 2", 2},         {"7 // 2", 3},
        {"-7 // 2", -4},   {"-7 % 3", 2},        {"7 % -3", -2},       {"1 << 8 | 4", 0x104},
        {"0x104 >> 8", 1}, {"~0 & 0xFF", 0xFF},  {"0b101 + 0o17", 20}, {"- -3", 3},
        {"2 - 3 - 4", -5}, {"1 | 2 ^ 3 & 6", 1}, {"0X1a", 26},
    };
    for (const auto &[text, v] : whole)
        EXPECT_EQ(value(text), v) << text;
    for (const char *text : {"1/2", "1.5", "0.5 * 2", "3 / 4 + 1"})
        EXPECT_FALSE(AnyKeycode().decode(text).whole) << text;
    EXPECT_DOUBLE_EQ(AnyKeycode().decode("1/2").real, 0.5);
}

TEST_F(Expressions, ErrorsSayWhatIsWrong)
{
    KeycodeKeyboardInfo k = keyboard(6, 4);
    k.custom_keycodes = Json::parse(R"([{"name": "CK_A"}])");
    load(k);
    EXPECT_EQ(value("LCTL(CK_A)"), 0x7F00);

    const std::pair<const char *, const char *> cases[] = {
        {"LCS(KC_A)", "unknown function 'LCS'"},
        {"QK_BOOT | 1", "unknown name 'QK_BOOT'"},
        {"RESET", "unknown name 'RESET'"},
        {"KC_A(1)", "unknown function 'KC_A'"},
        {"LCTL", "unknown name 'LCTL'"},
        {"PDF(1)", "unknown function 'PDF'"},
        {"LT(1)", "LT() takes 2 arguments (1 given)"},
        {"LCTL(KC_A, KC_B)", "LCTL() takes 1 argument (2 given)"},
        {"LCTL()", "LCTL() takes 1 argument (0 given)"},
        {"", "empty expression"},
        {"   ", "empty expression"},
        {"1 +", "unexpected end of expression"},
        {"KC_A KC_B", "unexpected 'K' at position 6"},
        {"(1", "unexpected end of expression"},
        {"1)", "unexpected ')' at position 2"},
        {"LCTL(KC_A", "unexpected end of expression"},
        {"1 ** 2", "unexpected '*' at position 4"},
        {"0x", "malformed number at position 1"},
        {"12abc", "malformed number at position 1"},
        {"é", "unexpected character at position 1"},
        {"1 / 0", "division by zero"},
        {"1 % 0", "division by zero"},
        {"99999999999999999999", "number too large"},
        {"0x7FFFFFFFFFFFFFFF + 1", "number too large"},
        {"1 << 64", "number too large"},
        {"1 << -1", "negative shift count"},
        {"1.5 | 1", "'|' needs whole numbers"},
        {"LCTL(1/2)", "LCTL() needs whole numbers"},
    };
    for (const auto &[text, message] : cases)
        EXPECT_EQ(error(text), message) << text;
}

// Every operator with the extreme 64-bit operands: a result that does not fit
// is an error, never a trap or a wrapped number.
TEST_F(Expressions, ExtremeOperandsGiveAValueOrAnErrorForEveryOperator)
{
    load(6, 4);
    const std::string MAX = "0x7FFFFFFFFFFFFFFF";
    const std::string MIN = "(~0x7FFFFFFFFFFFFFFF)";
    const int64_t max = std::numeric_limits<int64_t>::max();
    const int64_t min = std::numeric_limits<int64_t>::min();
    struct Case {
        std::string text;
        int64_t value;         // when message is empty and not fraction
        const char *message;   // the error, or ""
        bool fraction = false; // a value, though no whole number
    };
    const Case cases[] = {
        {MIN, min, ""},
        {"~" + MAX + "/-1", 0, "number too large"},
        {MIN + " / -1", 0, "number too large"},
        {MIN + " // -1", 0, "number too large"},
        {MIN + " % -1", 0, ""},
        {MIN + " / 1", min, ""},
        {MIN + " / " + MIN, 1, ""},
        {MIN + " // " + MIN, 1, ""},
        {MIN + " % " + MIN, 0, ""},
        {MIN + " / 3", 0, "", true},
        {MIN + " // 3", min / 3 - 1, ""},
        {MIN + " % 3", 1, ""},
        {"5 % " + MIN, min + 5, ""},
        {"-5 % " + MAX, max - 5, ""},
        {"1 // " + MIN, -1, ""},
        {MAX + " / -1", -max, ""},
        {MAX + " % -1", 0, ""},
        {MIN + " * -1", 0, "number too large"},
        {"-1 * " + MIN, 0, "number too large"},
        {MAX + " * 2", 0, "number too large"},
        {MIN + " * 2", 0, "number too large"},
        {MIN + " * 1", min, ""},
        {MAX + " + 1", 0, "number too large"},
        {MIN + " - 1", 0, "number too large"},
        {MIN + " + " + MIN, 0, "number too large"},
        {"0 - " + MIN, 0, "number too large"},
        {MIN + " + " + MAX, -1, ""},
        {"-" + MIN, 0, "number too large"},
        {"-" + MAX, -max, ""},
        {"+" + MIN, min, ""},
        {"~" + MIN, max, ""},
        {"1 << 62", int64_t(1) << 62, ""},
        {"1 << 63", 0, "number too large"},
        {"-1 << 63", min, ""},
        {"-2 << 63", 0, "number too large"},
        {"1 << 64", 0, "number too large"},
        {"0 << 1000", 0, ""},
        {MIN + " << 1", 0, "number too large"},
        {MAX + " << 1", 0, "number too large"},
        {"1 << " + MAX, 0, "number too large"},
        {"1 << " + MIN, 0, "negative shift count"},
        {MIN + " >> 63", -1, ""},
        {MIN + " >> 64", -1, ""},
        {MIN + " >> " + MAX, -1, ""},
        {MAX + " >> 64", 0, ""},
        {MAX + " >> 62", 1, ""},
        {"1 >> -1", 0, "negative shift count"},
        {"1 >> " + MIN, 0, "negative shift count"},
        {MIN + " | " + MAX, -1, ""},
        {MIN + " & " + MAX, 0, ""},
        {MIN + " ^ -1", max, ""},
        {MIN + " * 1.5", 0, "", true},
        {MAX + " / 0.5", 0, "", true},
        {"1 / (1/2 - 1/2)", 0, "division by zero"},
        {"1 % (1/2 - 1/2)", 0, "division by zero"},
        {"1 // (1/2 - 1/2)", 0, "division by zero"},
        {MAX + " * 1.0 * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX +
             " * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX + " * " + MAX +
             " * " + MAX + " * " + MAX + " * " + MAX,
         0, "number too large"},
        {"9223372036854775808", 0, "number too large"},
        {"-9223372036854775808", 0, "number too large"},
        {"LT(" + MIN + ", " + MIN + ")", 0x4000, ""},
        {"MT(" + MIN + ", " + MAX + ")", 0x20FF, ""},
        {"LM(" + MAX + ", " + MIN + ")", 0x51E0, ""},
        {"TO(" + MIN + ")", 0x5200, ""},
        {"LCTL(" + MIN + ")", min | 0x100, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (*c.message) {
            EXPECT_EQ(error(c.text), c.message);
        } else if (c.fraction) {
            EXPECT_FALSE(AnyKeycode().decode(c.text).whole);
        } else {
            EXPECT_EQ(value(c.text), c.value);
        }
    }
}

TEST_F(Expressions, HostileInputGivesAnErrorNotACrash)
{
    load(6, 4);
    const std::string deep_parens = std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string deep_calls = [] {
        std::string s;
        for (int i = 0; i < 50000; ++i)
            s += "LCTL(";
        return s + "KC_A" + std::string(50000, ')');
    }();
    const std::string deep_unary = std::string(100000, '-') + "1";
    const std::string long_sum = [] {
        std::string s = "1";
        for (int i = 0; i < 2000; ++i)
            s += "+1";
        return s;
    }();
    EXPECT_EQ(error(deep_parens), "expression is too long");
    EXPECT_EQ(error(std::string(AnyKeycode::MAX_DEPTH + 1, '(') + "1" +
                    std::string(AnyKeycode::MAX_DEPTH + 1, ')')),
              "expression is nested too deeply");
    EXPECT_EQ(value(std::string(AnyKeycode::MAX_DEPTH, '(') + "1" + std::string(AnyKeycode::MAX_DEPTH, ')')),
              1);
    EXPECT_EQ(error(deep_calls), "expression is too long");
    EXPECT_EQ(error(deep_unary), "expression is too long");
    EXPECT_EQ(error(std::string(AnyKeycode::MAX_DEPTH + 1, '-') + "1"), "expression is nested too deeply");
    EXPECT_EQ(value(long_sum), 2001);
    EXPECT_EQ(error(std::string(1, '\0')), "unexpected character at position 1");

    // Random text over the expression alphabet: every input either evaluates or
    // fails with a message.
    std::mt19937 rng(7);
    const std::string alphabet = "()+-*/%|&^~<>, 0123456789xXabKC_AL";
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        const size_t len = rng() % 24;
        for (size_t j = 0; j < len; ++j)
            s += alphabet[rng() % alphabet.size()];
        try {
            AnyKeycode().decode(s);
        } catch (const ExpressionError &e) {
            EXPECT_NE(std::string(e.what()), "") << s;
        }
    }
}

TEST_F(Expressions, NamesFollowTheGenerationAndUserKeycodes)
{
    load(5, 4);
    EXPECT_EQ(value("KC_ACL0"), 0xFD);
    EXPECT_EQ(value("USER00"), 0x5F80);
    load(6, 4);
    EXPECT_EQ(value("KC_ACL0"), 0xDD);
    EXPECT_EQ(value("USER00"), 0x7E00);
    EXPECT_EQ(error("CK_A"), "unknown name 'CK_A'");
}

} // namespace
} // namespace nolt::test
