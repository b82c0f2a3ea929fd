#include "core/keycodes/any_keycode.h"

#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/keycodes/qmk_names.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace nolt
{

namespace
{

using Args = std::vector<int64_t>;

using Table = KeycodeValueTable;

// The number of a name in the table of the generation being evaluated.
int64_t r(const Table &t, const char *name)
{
    auto it = t.values.find(name);
    if (it == t.values.end())
        throw KeycodeError(format("unable to resolve qmk_id={}", name));
    return static_cast<int64_t>(it->second);
}

bool generation6(const Table &t)
{
    return &t == &keycodes_v6();
}

// A function of the expressions; it reads the numbers of the generation it is given.
struct Function {
    int arity;
    std::function<int64_t(const Table &, const Args &)> apply;
};

// A modifier function: the OR of the QK_ values of its modifiers, OR kc, the
// argument unmasked so that modifier functions nest.
Function modifier(std::vector<const char *> mods)
{
    return {1, [mods](const Table &t, const Args &a) {
                int64_t v = a[0];
                for (const char *m : mods)
                    v |= r(t, m);
                return v;
            }};
}

int64_t mod_tap(const Table &t, int64_t mod, int64_t kc)
{
    return r(t, "QK_MOD_TAP") | ((mod & 31) << 8) | (kc & 255);
}

// A mod-tap function: MT with the OR of the MOD_ bits of its modifiers.
Function mod_tap_of(std::vector<const char *> mods)
{
    return {1, [mods](const Table &t, const Args &a) {
                int64_t mod = 0;
                for (const char *m : mods)
                    mod |= r(t, m);
                return mod_tap(t, mod, a[0]);
            }};
}

int64_t layer_tap(const Table &t, int64_t layer, int64_t kc)
{
    return r(t, "QK_LAYER_TAP") | ((layer & 15) << 8) | (kc & 255);
}

Function layer_fn(const char *base)
{
    return {1, [base](const Table &t, const Args &a) { return r(t, base) | (a[0] & 255); }};
}

const std::unordered_map<std::string, Function> &function_table()
{
    static const std::unordered_map<std::string, Function> table = [] {
        std::unordered_map<std::string, Function> f;
        f["LCTL"] = modifier({"QK_LCTL"});
        f["LSFT"] = modifier({"QK_LSFT"});
        f["LALT"] = modifier({"QK_LALT"});
        f["LGUI"] = modifier({"QK_LGUI"});
        f["RCTL"] = modifier({"QK_RCTL"});
        f["RSFT"] = modifier({"QK_RSFT"});
        f["RALT"] = modifier({"QK_RALT"});
        f["RGUI"] = modifier({"QK_RGUI"});
        f["C_S"] = modifier({"QK_LCTL", "QK_LSFT"});
        f["HYPR"] = modifier({"QK_LCTL", "QK_LSFT", "QK_LALT", "QK_LGUI"});
        f["MEH"] = modifier({"QK_LCTL", "QK_LSFT", "QK_LALT"});
        f["LCAG"] = modifier({"QK_LCTL", "QK_LALT", "QK_LGUI"});
        f["SGUI"] = modifier({"QK_LGUI", "QK_LSFT"});
        f["LCA"] = modifier({"QK_LCTL", "QK_LALT"});
        f["LSA"] = modifier({"QK_LSFT", "QK_LALT"});
        f["LAG"] = modifier({"QK_LALT", "QK_LGUI"});
        f["LCG"] = modifier({"QK_LCTL", "QK_LGUI"});
        f["RSA"] = modifier({"QK_RSFT", "QK_RALT"});
        f["RCS"] = modifier({"QK_RCTL", "QK_RSFT"});
        f["RCG"] = modifier({"QK_RCTL", "QK_RGUI"});

        f["LT"] = {2, [](const Table &t, const Args &a) { return layer_tap(t, a[0], a[1]); }};
        for (int layer = 0; layer < 16; ++layer)
            f["LT" + std::to_string(layer)] = {
                1, [layer](const Table &t, const Args &a) { return layer_tap(t, layer, a[0]); }};
        f["TO"] = {1, [](const Table &t, const Args &a) {
                       if (generation6(t))
                           return r(t, "QK_TO") | (a[0] & 255);
                       return r(t, "QK_TO") | (r(t, "ON_PRESS") << 4) | (a[0] & 255);
                   }};
        f["MO"] = layer_fn("QK_MOMENTARY");
        f["DF"] = layer_fn("QK_DEF_LAYER");
        f["TG"] = layer_fn("QK_TOGGLE_LAYER");
        f["OSL"] = layer_fn("QK_ONE_SHOT_LAYER");
        f["TT"] = layer_fn("QK_LAYER_TAP_TOGGLE");
        f["LM"] = {2, [](const Table &t, const Args &a) {
                       int64_t shift = r(t, "QMK_LM_SHIFT");
                       return r(t, "QK_LAYER_MOD") | ((a[0] & 15) << shift) | (a[1] & r(t, "QMK_LM_MASK"));
                   }};
        f["OSM"] = {1, [](const Table &t, const Args &a) { return r(t, "QK_ONE_SHOT_MOD") | (a[0] & 255); }};
        f["MT"] = {2, [](const Table &t, const Args &a) { return mod_tap(t, a[0], a[1]); }};
        f["TD"] = {1, [](const Table &t, const Args &a) { return r(t, "QK_TAP_DANCE") | (a[0] & 255); }};

        f["LCTL_T"] = mod_tap_of({"MOD_LCTL"});
        f["RCTL_T"] = mod_tap_of({"MOD_RCTL"});
        f["LSFT_T"] = mod_tap_of({"MOD_LSFT"});
        f["RSFT_T"] = mod_tap_of({"MOD_RSFT"});
        f["LALT_T"] = mod_tap_of({"MOD_LALT"});
        f["RALT_T"] = mod_tap_of({"MOD_RALT"});
        f["LGUI_T"] = mod_tap_of({"MOD_LGUI"});
        f["RGUI_T"] = mod_tap_of({"MOD_RGUI"});
        f["C_S_T"] = mod_tap_of({"MOD_LCTL", "MOD_LSFT"});
        f["MEH_T"] = mod_tap_of({"MOD_LCTL", "MOD_LSFT", "MOD_LALT"});
        f["LCAG_T"] = mod_tap_of({"MOD_LCTL", "MOD_LALT", "MOD_LGUI"});
        f["RCAG_T"] = mod_tap_of({"MOD_RCTL", "MOD_RALT", "MOD_RGUI"});
        f["HYPR_T"] = mod_tap_of({"MOD_LCTL", "MOD_LSFT", "MOD_LALT", "MOD_LGUI"});
        f["SGUI_T"] = mod_tap_of({"MOD_LGUI", "MOD_LSFT"});
        f["LCA_T"] = mod_tap_of({"MOD_LCTL", "MOD_LALT"});
        f["LSA_T"] = mod_tap_of({"MOD_LSFT", "MOD_LALT"});
        f["LAG_T"] = mod_tap_of({"MOD_LALT", "MOD_LGUI"});
        f["RSA_T"] = mod_tap_of({"MOD_RSFT", "MOD_RALT"});
        f["RCS_T"] = mod_tap_of({"MOD_RCTL", "MOD_RSFT"});
        f["LCG_T"] = mod_tap_of({"MOD_LCTL", "MOD_LGUI"});
        f["RCG_T"] = mod_tap_of({"MOD_RCTL", "MOD_RGUI"});

        static const std::pair<const char *, const char *> aliases[] = {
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
        for (const auto &[alias, target] : aliases)
            f[alias] = f.at(target);
        return f;
    }();
    return table;
}

} // namespace

std::shared_ptr<const AnyKeycode::Names> make_expression_names(const KeycodeSet &set, bool with_qmk_names)
{
    const KeycodeValueTable &t = set.table();
    auto names = std::make_shared<AnyKeycode::Names>();
    for (const char *list : {"KEYCODES_SPECIAL", "KEYCODES_BASIC", "KEYCODES_SHIFTED", "KEYCODES_ISO",
                             "KEYCODES_BACKLIGHT", "KEYCODES_MEDIA", "KEYCODES_USER"}) {
        for (const KeycodePtr &k : set.list(list)) {
            auto it = t.values.find(k->qmk_id());
            if (it == t.values.end())
                continue;
            for (const std::string &name : k->alias())
                (*names)[name] = it->second;
        }
    }
    for (const char *mod : {"MOD_LCTL", "MOD_LSFT", "MOD_LALT", "MOD_LGUI", "MOD_RCTL", "MOD_RSFT",
                            "MOD_RALT", "MOD_RGUI", "MOD_MEH", "MOD_HYPR"})
        (*names)[mod] = r(t, mod);
    // QMK's current spelling of a name is a name too; the program's own names come first.
    if (with_qmk_names)
        for (const QmkName &q : qmk_names()) {
            auto own = names->find(q.own);
            if (own != names->end())
                names->emplace(q.qmk, own->second);
        }
    return names;
}

namespace
{

// Recursive descent over the grammar, loosest binding first:
//   or    := xor ("|" xor)*
//   xor   := and ("^" and)*
//   and   := shift ("&" shift)*
//   shift := sum (("<<" | ">>") sum)*
//   sum   := term (("+" | "-") term)*
//   term  := unary (("*" | "/" | "//" | "%") unary)*
//   unary := ("-" | "+" | "~") unary | primary
//   primary := number | name | name "(" [or ("," or)*] ")" | "(" or ")"
class Parser
{
  public:
    Parser(const std::string &text, const AnyKeycode::Names &names, const KeycodeValueTable &table)
        : s_(text), names_(names), table_(table)
    {
    }

    ExpressionValue parse()
    {
        skip_space();
        if (pos_ == s_.size())
            throw ExpressionError(ErrorKind::ExprEmpty);
        ExpressionValue v = parse_or();
        skip_space();
        if (pos_ != s_.size())
            unexpected();
        return v;
    }

  private:
    const std::string &s_;
    const AnyKeycode::Names &names_;
    const KeycodeValueTable &table_;
    size_t pos_ = 0;
    int depth_ = 0;

    // Bounds the recursion of nested parentheses, calls and unary operators.
    struct Nest {
        explicit Nest(int &d) : d_(d)
        {
            if (++d_ > AnyKeycode::MAX_DEPTH)
                throw ExpressionError(ErrorKind::ExprTooDeep);
        }
        ~Nest() { --d_; }
        int &d_;
    };

    void skip_space()
    {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    [[noreturn]] void unexpected() const
    {
        if (pos_ >= s_.size())
            throw ExpressionError(ErrorKind::ExprEnd);
        unsigned char c = static_cast<unsigned char>(s_[pos_]);
        if (c >= 0x21 && c < 0x7F)
            throw ExpressionError(ErrorKind::ExprUnexpectedChar, texts(std::string(1, s_[pos_]), pos_ + 1));
        throw ExpressionError(ErrorKind::ExprUnexpectedAt, texts(pos_ + 1));
    }

    // Consumes op when it comes next and is not the start of a longer operator.
    bool accept(const char *op, const char *not_followed_by = nullptr)
    {
        skip_space();
        size_t n = std::char_traits<char>::length(op);
        if (s_.compare(pos_, n, op) != 0)
            return false;
        if (not_followed_by && pos_ + n < s_.size() &&
            std::char_traits<char>::find(not_followed_by, std::char_traits<char>::length(not_followed_by),
                                         s_[pos_ + n]))
            return false;
        pos_ += n;
        return true;
    }

    static int64_t whole(const ExpressionValue &v, const char *what)
    {
        if (!v.whole)
            throw ExpressionError(ErrorKind::ExprNeedsWhole, texts(what));
        return v.integer;
    }

    static double real(const ExpressionValue &v) { return v.whole ? static_cast<double>(v.integer) : v.real; }

    static ExpressionValue checked_real(double d)
    {
        if (!std::isfinite(d))
            throw ExpressionError(ErrorKind::ExprTooLarge);
        return ExpressionValue::fraction(d);
    }

    [[noreturn]] static void too_large() { throw ExpressionError(ErrorKind::ExprTooLarge); }

    ExpressionValue parse_or()
    {
        ExpressionValue v = parse_xor();
        while (accept("|"))
            v = ExpressionValue::of(whole(v, "'|'") | whole(parse_xor(), "'|'"));
        return v;
    }

    ExpressionValue parse_xor()
    {
        ExpressionValue v = parse_and();
        while (accept("^"))
            v = ExpressionValue::of(whole(v, "'^'") ^ whole(parse_and(), "'^'"));
        return v;
    }

    ExpressionValue parse_and()
    {
        ExpressionValue v = parse_shift();
        while (accept("&"))
            v = ExpressionValue::of(whole(v, "'&'") & whole(parse_shift(), "'&'"));
        return v;
    }

    ExpressionValue parse_shift()
    {
        ExpressionValue v = parse_sum();
        for (;;) {
            bool left = accept("<<");
            if (!left && !accept(">>"))
                return v;
            int64_t a = whole(v, left ? "'<<'" : "'>>'");
            int64_t n = whole(parse_sum(), left ? "'<<'" : "'>>'");
            if (n < 0)
                throw ExpressionError(ErrorKind::ExprNegativeShift);
            if (left) {
                // a * 2^n must fit: a lies within the range shifted right by n.
                if (a != 0 && (n >= 64 || a > (std::numeric_limits<int64_t>::max() >> n) ||
                               a < (std::numeric_limits<int64_t>::min() >> n)))
                    too_large();
                v = ExpressionValue::of(a == 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << n));
            } else {
                v = ExpressionValue::of(n >= 63 ? (a < 0 ? -1 : 0) : a >> n);
            }
        }
    }

    ExpressionValue parse_sum()
    {
        ExpressionValue v = parse_term();
        for (;;) {
            bool plus = accept("+");
            if (!plus && !accept("-"))
                return v;
            ExpressionValue w = parse_term();
            if (v.whole && w.whole) {
                int64_t out;
                if (plus ? __builtin_add_overflow(v.integer, w.integer, &out)
                         : __builtin_sub_overflow(v.integer, w.integer, &out))
                    too_large();
                v = ExpressionValue::of(out);
            } else {
                v = checked_real(plus ? real(v) + real(w) : real(v) - real(w));
            }
        }
    }

    // Floor division and modulo on whole numbers, as in ordinary integer arithmetic
    // of scripting languages: the remainder takes the divisor's sign.
    static int64_t floor_div(int64_t a, int64_t b)
    {
        if (a == std::numeric_limits<int64_t>::min() && b == -1)
            too_large();
        int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0)))
            --q;
        return q;
    }

    static int64_t floor_mod(int64_t a, int64_t b)
    {
        if (b == -1)
            return 0;
        int64_t m = a % b;
        if (m != 0 && ((m < 0) != (b < 0)))
            m += b;
        return m;
    }

    ExpressionValue parse_term()
    {
        ExpressionValue v = parse_unary();
        for (;;) {
            char op;
            if (accept("*"))
                op = '*';
            else if (accept("//"))
                op = 'f';
            else if (accept("/"))
                op = '/';
            else if (accept("%"))
                op = '%';
            else
                return v;
            ExpressionValue w = parse_unary();
            if (op != '*' && (w.whole ? w.integer == 0 : w.real == 0))
                throw ExpressionError(ErrorKind::ExprDivZero);
            if (v.whole && w.whole) {
                int64_t a = v.integer, b = w.integer, out;
                switch (op) {
                case '*':
                    if (__builtin_mul_overflow(a, b, &out))
                        too_large();
                    v = ExpressionValue::of(out);
                    break;
                case 'f':
                    v = ExpressionValue::of(floor_div(a, b));
                    break;
                case '%':
                    v = ExpressionValue::of(floor_mod(a, b));
                    break;
                default: // true division stays whole only when it comes out even
                    // The one quotient that does not fit, tested before the remainder,
                    // which traps for it as well.
                    if (a == std::numeric_limits<int64_t>::min() && b == -1)
                        too_large();
                    if (a % b == 0)
                        v = ExpressionValue::of(a / b);
                    else
                        v = checked_real(static_cast<double>(a) / static_cast<double>(b));
                }
            } else {
                double a = real(v), b = real(w);
                switch (op) {
                case '*':
                    v = checked_real(a * b);
                    break;
                case 'f':
                    v = checked_real(std::floor(a / b));
                    break;
                case '%':
                    v = checked_real(a - b * std::floor(a / b));
                    break;
                default:
                    v = checked_real(a / b);
                }
            }
        }
    }

    ExpressionValue parse_unary()
    {
        skip_space();
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+' || s_[pos_] == '~')) {
            char op = s_[pos_++];
            Nest nest(depth_);
            ExpressionValue v = parse_unary();
            if (op == '+')
                return v;
            if (op == '~')
                return ExpressionValue::of(~whole(v, "'~'"));
            if (!v.whole)
                return ExpressionValue::fraction(-v.real);
            if (v.integer == std::numeric_limits<int64_t>::min())
                too_large();
            return ExpressionValue::of(-v.integer);
        }
        return parse_primary();
    }

    static bool ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

    static int digit_value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'Z')
            return c - 'A' + 10;
        return 99;
    }

    ExpressionValue parse_number()
    {
        const size_t start = pos_;
        int base = 10;
        if (s_[pos_] == '0' && pos_ + 1 < s_.size()) {
            char p = s_[pos_ + 1];
            if (p == 'x' || p == 'X')
                base = 16;
            else if (p == 'b' || p == 'B')
                base = 2;
            else if (p == 'o' || p == 'O')
                base = 8;
            if (base != 10)
                pos_ += 2;
        }
        int64_t v = 0;
        size_t digits = 0;
        while (pos_ < s_.size() && digit_value(s_[pos_]) < base) {
            if (__builtin_mul_overflow(v, static_cast<int64_t>(base), &v) ||
                __builtin_add_overflow(v, static_cast<int64_t>(digit_value(s_[pos_])), &v))
                too_large();
            ++pos_;
            ++digits;
        }
        if (digits == 0)
            throw ExpressionError(ErrorKind::ExprMalformedNumber, texts(start + 1));
        // A decimal fraction ("1.5") is a value, though never a keycode.
        if (base == 10 && pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            if (pos_ < s_.size() && ident_char(s_[pos_]))
                throw ExpressionError(ErrorKind::ExprMalformedNumber, texts(start + 1));
            return checked_real(std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr));
        }
        if (pos_ < s_.size() && ident_char(s_[pos_]))
            throw ExpressionError(ErrorKind::ExprMalformedNumber, texts(start + 1));
        return ExpressionValue::of(v);
    }

    ExpressionValue parse_primary()
    {
        skip_space();
        if (pos_ >= s_.size())
            unexpected();
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            Nest nest(depth_);
            ExpressionValue v = parse_or();
            if (!accept(")"))
                unexpected();
            return v;
        }
        if (c >= '0' && c <= '9')
            return parse_number();
        if (!ident_start(c))
            unexpected();

        size_t start = pos_;
        while (pos_ < s_.size() && ident_char(s_[pos_]))
            ++pos_;
        std::string name = s_.substr(start, pos_ - start);
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            Nest nest(depth_);
            return call(name);
        }
        auto it = names_.find(name);
        if (it == names_.end())
            throw ExpressionError(ErrorKind::ExprUnknownName, texts(name));
        return ExpressionValue::of(it->second);
    }

    ExpressionValue call(const std::string &name)
    {
        const auto &table = function_table();
        auto fn = table.find(name);
        // Read the arguments first so that a syntax error further on is reported
        // as such; the function is looked up afterwards.
        std::vector<ExpressionValue> args;
        if (!accept(")")) {
            do
                args.push_back(parse_or());
            while (accept(","));
            if (!accept(")"))
                unexpected();
        }
        if (fn == table.end())
            throw ExpressionError(ErrorKind::ExprUnknownFunction, texts(name));
        if (static_cast<int>(args.size()) != fn->second.arity)
            throw ExpressionError(fn->second.arity == 1 ? ErrorKind::ExprArity1 : ErrorKind::ExprArity,
                                  texts(name, fn->second.arity, args.size()));
        Args whole_args;
        for (const ExpressionValue &a : args)
            whole_args.push_back(whole(a, (name + "()").c_str()));
        try {
            return ExpressionValue::of(fn->second.apply(table_, whole_args));
        } catch (const KeycodeError &e) {
            throw ExpressionError(ErrorKind::Unexpected, {}, e);
        }
    }
};

} // namespace

AnyKeycode::AnyKeycode() : AnyKeycode(selected_keycode_set()) {}

AnyKeycode::AnyKeycode(const KeycodeSet &set) : names_(set.expression_names()), table_(&set.table()) {}

ExpressionValue AnyKeycode::decode(const std::string &text) const
{
    if (text.size() > MAX_LENGTH)
        throw ExpressionError(ErrorKind::ExprTooLong);
    return Parser(text, *names_, *table_).parse();
}

bool AnyKeycode::has_function(const std::string &name)
{
    return function_table().count(name) > 0;
}

} // namespace nolt
