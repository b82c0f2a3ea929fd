#include "core/keycodes/keycode.h"

#include "core/format.h"
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/qmk_names.h"
#include "core/log.h"

#include <algorithm>

namespace nolt
{

namespace
{

// The program-wide state: the catalogue (its records and lists, never changed
// once built), the class-wide maps that each record made enters, and the
// selected keycode set. reset_keycodes() rebuilds it in place so the list
// objects of the selection keep their identity.
struct Registry {
    // The static lists and KEYCODES_HIDDEN (the keyboard ones stay empty); a
    // reset makes a new one, so sets made before keep theirs.
    std::shared_ptr<KeycodeLists> catalogue;
    std::unordered_map<std::string, KeycodePtr> qmk_id_to_keycode;
    std::unordered_map<std::string, KeycodePtr> recorder_alias_to_keycode;
    std::unordered_set<std::string> masked_keycodes;
    KeycodeSetPtr current;
    KeycodeLists view; // the lists of `current`, in objects that live for the whole run
    std::shared_ptr<const KeycodeLists> view_catalogue; // whose static lists `view` holds
    uint64_t revision = 1;
    bool built = false;
};

// The raw state, without building it (record construction runs during the build).
Registry &state()
{
    static Registry r;
    return r;
}

void build_catalogue();

// The state, built on first use.
Registry &reg()
{
    Registry &r = state();
    if (!r.built)
        build_catalogue();
    return r;
}

// The static catalogue lists, in the order the catalogue gives them.
const std::vector<std::pair<const char *, KeycodeList KeycodeLists::*>> &static_lists()
{
    static const std::vector<std::pair<const char *, KeycodeList KeycodeLists::*>> l = {
        {"KEYCODES_SPECIAL", &KeycodeLists::KEYCODES_SPECIAL},
        {"KEYCODES_BASIC", &KeycodeLists::KEYCODES_BASIC},
        {"KEYCODES_BASIC_NUMPAD", &KeycodeLists::KEYCODES_BASIC_NUMPAD},
        {"KEYCODES_BASIC_NAV", &KeycodeLists::KEYCODES_BASIC_NAV},
        {"KEYCODES_SHIFTED", &KeycodeLists::KEYCODES_SHIFTED},
        {"KEYCODES_ISO", &KeycodeLists::KEYCODES_ISO},
        {"KEYCODES_ISO_KR", &KeycodeLists::KEYCODES_ISO_KR},
        {"KEYCODES_BOOT", &KeycodeLists::KEYCODES_BOOT},
        {"KEYCODES_MODIFIERS", &KeycodeLists::KEYCODES_MODIFIERS},
        {"KEYCODES_QUANTUM", &KeycodeLists::KEYCODES_QUANTUM},
        {"KEYCODES_BACKLIGHT", &KeycodeLists::KEYCODES_BACKLIGHT},
        {"KEYCODES_MEDIA", &KeycodeLists::KEYCODES_MEDIA},
        {"KEYCODES_MACRO_BASE", &KeycodeLists::KEYCODES_MACRO_BASE},
        {"KEYCODES_MIDI_BASIC", &KeycodeLists::KEYCODES_MIDI_BASIC},
        {"KEYCODES_MIDI_ADVANCED", &KeycodeLists::KEYCODES_MIDI_ADVANCED},
    };
    return l;
}

// Every list by name, the keyboard-dependent ones and KEYCODES included.
const std::unordered_map<std::string, KeycodeList KeycodeLists::*> &all_lists()
{
    static const std::unordered_map<std::string, KeycodeList KeycodeLists::*> m = [] {
        std::unordered_map<std::string, KeycodeList KeycodeLists::*> m;
        for (const auto &[name, member] : static_lists())
            m.emplace(name, member);
        m.emplace("KEYCODES_LAYERS", &KeycodeLists::KEYCODES_LAYERS);
        m.emplace("KEYCODES_MACRO", &KeycodeLists::KEYCODES_MACRO);
        m.emplace("KEYCODES_TAP_DANCE", &KeycodeLists::KEYCODES_TAP_DANCE);
        m.emplace("KEYCODES_USER", &KeycodeLists::KEYCODES_USER);
        m.emplace("KEYCODES_HIDDEN", &KeycodeLists::KEYCODES_HIDDEN);
        m.emplace("KEYCODES_MIDI", &KeycodeLists::KEYCODES_MIDI);
        m.emplace("KEYCODES", &KeycodeLists::KEYCODES);
        return m;
    }();
    return m;
}

constexpr char TEMPLATE_SUFFIX[] = "(kc)";

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "LCTL(kc)" -> "LCTL"; other ids unchanged.
std::string without_template(const std::string &qmk_id)
{
    if (ends_with(qmk_id, TEMPLATE_SUFFIX))
        return qmk_id.substr(0, qmk_id.size() - (sizeof TEMPLATE_SUFFIX - 1));
    return qmk_id;
}

std::string hex_text(KeycodeValue code)
{
    return "0x" + hex(code, 0, false);
}

std::string two_digits(int x)
{
    return x < 10 ? "0" + std::to_string(x) : std::to_string(x);
}

KeycodeSpec simple_spec(std::string qmk_id, std::string label, std::optional<std::string> tooltip = {})
{
    KeycodeSpec s;
    s.qmk_id = std::move(qmk_id);
    s.label = std::move(label);
    s.tooltip = std::move(tooltip);
    return s;
}

void bump()
{
    ++state().revision;
}

// Clamps a count read from a keyboard to what the value tables can name.
int capped(int value, int limit, const char *what)
{
    if (value < 0)
        return 0;
    if (value > limit) {
        log::warning(format("Keyboard reports {} {}; only the first {} get keycodes", value, what, limit));
        return limit;
    }
    return value;
}

// A text member of a custom keycode entry, or the fallback when absent or not text.
std::string member_text(const Json &entry, const char *key, const std::string &fallback)
{
    if (entry.is_object()) {
        auto it = entry.find(key);
        if (it != entry.end() && it->is_string())
            return it->get<std::string>();
    }
    return fallback;
}

const KeycodeValueTable &table_of(int protocol)
{
    return protocol == 6 ? keycodes_v6() : keycodes_v5();
}

// KEYCODES_USER = USER00 .. USER15.
void make_user_keycodes(KeycodeList &user)
{
    for (int x = 0; x < 16; ++x)
        user.push_back(Keycode::make(
            simple_spec("USER" + two_digits(x), format("User {}", x), format("User keycode {}", x))));
}

// KEYCODES_USER from a definition's "customKeycodes" list (at most 64 are kept).
void make_custom_user_keycodes(KeycodeList &user, const Json &list)
{
    if (!list.is_array())
        return;
    int count = capped(static_cast<int>(std::min<size_t>(list.size(), 1u << 20)), KEYCODES_MAX_USER,
                       "custom keycodes");
    for (int x = 0; x < count; ++x) {
        const Json &entry = list[static_cast<size_t>(x)];
        KeycodeSpec s;
        s.qmk_id = "USER" + two_digits(x);
        s.label = member_text(entry, "shortName", s.qmk_id);
        s.tooltip = member_text(entry, "title", s.qmk_id);
        std::string name = member_text(entry, "name", s.qmk_id);
        if (name != s.qmk_id)
            s.alias.push_back(name);
        user.push_back(Keycode::make(s));
    }
}

// KEYCODES_MIDI for "basic", "advanced" or anything else (empty).
void pick_midi_keycodes(const KeycodeLists &c, KeycodeLists &l, const std::optional<std::string> &level)
{
    if (level == "basic" || level == "advanced")
        l.KEYCODES_MIDI = c.KEYCODES_MIDI_BASIC;
    if (level == "advanced")
        l.KEYCODES_MIDI.insert(l.KEYCODES_MIDI.end(), c.KEYCODES_MIDI_ADVANCED.begin(),
                               c.KEYCODES_MIDI_ADVANCED.end());
}

void make_layer_keycodes(KeycodeList &lay, int layers)
{
    {
        KeycodeSpec lock = simple_spec("QK_LAYER_LOCK", "Layer\nLock", "Locks the current layer");
        lock.alias = {"QK_LLCK"};
        lock.requires_feature = "layer_lock";
        lay.push_back(Keycode::make(lock));
    }
    if (layers >= 4) {
        lay.push_back(Keycode::make(simple_spec("FN_MO13", "Fn1\n(Fn3)")));
        lay.push_back(Keycode::make(simple_spec("FN_MO23", "Fn2\n(Fn3)")));
    }
    static const std::pair<const char *, const char *> layer_keys[] = {
        {"MO", "Momentarily turn on layer when pressed (requires KC_TRNS on destination layer)"},
        {"DF", "Set the base (default) layer"},
        {"PDF", "Persistently set the base (default) layer"},
        {"TG", "Toggle layer on or off"},
        {"TT", "Normally acts like MO unless it's tapped multiple times, which toggles layer on"},
        {"OSL", "Momentarily activates layer until a key is pressed"},
        {"TO", "Turns on layer and turns off all other layers, except the default layer"},
    };
    for (const auto &[prefix, tooltip] : layer_keys) {
        for (int x = 0; x < layers; ++x) {
            std::string id = format("{}({})", prefix, x);
            KeycodeSpec s = simple_spec(id, id, tooltip);
            if (std::string(prefix) == "PDF")
                s.requires_feature = "persistent_default_layer";
            lay.push_back(Keycode::make(s));
        }
    }
    for (int x = 0; x < std::min(layers, KEYCODES_MAX_LT_LAYERS); ++x) {
        KeycodeSpec s = simple_spec(format("LT{}(kc)", x), format("LT {}\n(kc)", x),
                                    format("kc on tap, switch to layer {} while held", x));
        s.masked = true;
        lay.push_back(Keycode::make(s));
    }
}

// The lists a keyboard changes; the others are the catalogue's.
constexpr KeycodeList KeycodeLists::*KEYBOARD_LISTS[] = {
    &KeycodeLists::KEYCODES_LAYERS, &KeycodeLists::KEYCODES_MACRO, &KeycodeLists::KEYCODES_TAP_DANCE,
    &KeycodeLists::KEYCODES_USER,   &KeycodeLists::KEYCODES_MIDI,  &KeycodeLists::KEYCODES,
};

bool is_keyboard_list(KeycodeList KeycodeLists::*member)
{
    return std::find(std::begin(KEYBOARD_LISTS), std::end(KEYBOARD_LISTS), member) !=
           std::end(KEYBOARD_LISTS);
}

// The catalogue's and the keyboard's records, joined in lookup order (later wins).
void join_keycodes(const KeycodeLists &c, KeycodeLists &own)
{
    KeycodeList &all = own.KEYCODES;
    all.clear();
    for (const KeycodeList *part : std::initializer_list<const KeycodeList *>{
             &c.KEYCODES_SPECIAL, &c.KEYCODES_BASIC, &c.KEYCODES_SHIFTED, &c.KEYCODES_ISO,
             &own.KEYCODES_LAYERS, &c.KEYCODES_BOOT, &c.KEYCODES_MODIFIERS, &c.KEYCODES_QUANTUM,
             &c.KEYCODES_BACKLIGHT, &c.KEYCODES_MEDIA, &own.KEYCODES_TAP_DANCE, &own.KEYCODES_MACRO,
             &own.KEYCODES_USER, &c.KEYCODES_HIDDEN, &own.KEYCODES_MIDI})
        all.insert(all.end(), part->begin(), part->end());
}

} // namespace

// Builds the sets; the only code that fills one.
struct KeycodeSetBuilder {
    // A set of the catalogue, the keyboard's own lists (KEYCODES is joined
    // here) and the generation.
    static KeycodeSetPtr make(std::shared_ptr<const KeycodeLists> catalogue, KeycodeLists own, int protocol,
                              const KeycodeKeyboardInfo *keyboard)
    {
        std::shared_ptr<KeycodeSet> set(new KeycodeSet());
        set->protocol_ = protocol;
        set->table_ = &table_of(protocol);
        set->catalogue_ = std::move(catalogue);
        set->own_ = std::move(own);
        join_keycodes(*set->catalogue_, set->own_);
        const KeycodeValueTable &numbers = *set->table_;
        set->keycodes_map_.reserve(set->own_.KEYCODES.size());
        set->rawcodes_map_.reserve(set->own_.KEYCODES.size());
        for (const KeycodePtr &k : set->own_.KEYCODES) {
            set->keycodes_map_[without_template(k->qmk_id())] = k;
            auto number = numbers.values.find(k->qmk_id());
            const bool known = number != numbers.values.end();
            // A keycode the keyboard cannot be sent is never offered: writing its
            // low 16 bits would assign another function.
            if (keyboard && ((known && number->second > KEYCODE_MAX) || !k->is_supported_by(*keyboard)))
                set->hidden_.insert(k.get());
            if (known) {
                set->rawcodes_map_[number->second] = k;
            } else {
                // Every record the registry makes has a number in both tables; say so
                // loudly if that ever stops being true rather than refusing the keyboard.
                log::warning(format("unable to resolve qmk_id={}", k->qmk_id()));
            }
        }
        return set;
    }

    // Puts the set's lists into the objects the palette holds. The static lists
    // are copied only when they come from another catalogue (a reset).
    static void select(Registry &r, KeycodeSetPtr set)
    {
        r.current = std::move(set);
        const KeycodeSet &s = *r.current;
        if (r.view_catalogue != s.catalogue_) {
            r.view = *s.catalogue_;
            r.view_catalogue = s.catalogue_;
        }
        for (KeycodeList KeycodeLists::*member : KEYBOARD_LISTS)
            r.view.*member = s.own_.*member;
        bump();
    }
};

namespace
{

void build_catalogue()
{
    Registry &r = state();
    r.built = true;
    // Records shared by several lists (the keypad keys are in KEYCODES_BASIC and
    // KEYCODES_BASIC_NUMPAD) are made once and held by both.
    auto catalogue = std::make_shared<KeycodeLists>();
    std::unordered_map<std::string, KeycodePtr> made;
    for (const auto &[name, member] : static_lists()) {
        KeycodeList &list = (*catalogue).*member;
        for (const KeycodeSpec &entry : catalogue_list(name)) {
            auto it = made.find(entry.qmk_id);
            if (it == made.end())
                it = made.emplace(entry.qmk_id, Keycode::make(entry)).first;
            list.push_back(it->second);
        }
    }
    // TD(n) always has a name, whatever the keyboard's tap-dance count.
    for (int x = 0; x < KEYCODES_MAX_TAP_DANCE; ++x) {
        std::string id = "TD(" + std::to_string(x) + ")";
        catalogue->KEYCODES_HIDDEN.push_back(Keycode::make(simple_spec(id, id)));
    }
    r.catalogue = catalogue;
    KeycodeSetBuilder::select(r, KeycodeSetBuilder::make(catalogue, {}, 0, nullptr));
}

const KeycodeSet &cur()
{
    return *reg().current;
}

} // namespace

// --- records ---

KeycodePtr Keycode::make(const KeycodeSpec &entry)
{
    Registry &r = state();
    KeycodePtr k(new Keycode());
    k->qmk_id_ = entry.qmk_id;
    k->requires_feature_ = entry.requires_feature;
    k->label_ = entry.label;
    k->tooltip_ = entry.tooltip;
    k->masked_ = entry.masked;
    k->printable_ = entry.printable;
    k->alias_.reserve(entry.alias.size() + 1);
    k->alias_.push_back(entry.qmk_id);
    for (const std::string &a : entry.alias)
        k->alias_.push_back(a);
    for (const std::string &a : entry.recorder_alias)
        if (r.recorder_alias_to_keycode.count(a))
            throw KeycodeError(format("Misconfigured: two keycodes claim the same alias {}", a));
    if (entry.masked && !ends_with(entry.qmk_id, TEMPLATE_SUFFIX))
        throw std::logic_error("masked keycode without (kc): " + entry.qmk_id);

    // Enter the maps only once nothing can fail.
    r.qmk_id_to_keycode[entry.qmk_id] = k;
    for (const std::string &a : entry.recorder_alias)
        r.recorder_alias_to_keycode.emplace(a, k);
    if (entry.masked)
        r.masked_keycodes.insert(without_template(entry.qmk_id));
    bump();
    return k;
}

bool Keycode::hidden() const
{
    return !cur().offers(*this);
}

bool Keycode::is_supported_by(const KeycodeKeyboardInfo &keyboard) const
{
    return is_supported_by(keyboard.supported_features);
}

bool Keycode::is_supported_by(const std::set<std::string> &supported_features) const
{
    return !requires_feature_ || supported_features.count(*requires_feature_) > 0;
}

// --- the class-level operations, over the selected set ---

KeycodePtr Keycode::find(const std::string &qmk_id)
{
    return cur().find(qmk_id);
}

KeycodePtr Keycode::find_outer_keycode(const std::string &keycode)
{
    return cur().find_outer_keycode(keycode);
}

KeycodePtr Keycode::find_inner_keycode(const std::string &keycode)
{
    return cur().find_inner_keycode(keycode);
}

KeycodePtr Keycode::find_by_recorder_alias(const std::string &alias)
{
    const auto &m = reg().recorder_alias_to_keycode;
    auto it = m.find(alias);
    return it == m.end() ? nullptr : it->second;
}

KeycodePtr Keycode::find_by_qmk_id(const std::string &qmk_id)
{
    const auto &m = reg().qmk_id_to_keycode;
    auto it = m.find(qmk_id);
    return it == m.end() ? nullptr : it->second;
}

bool Keycode::is_mask(const std::string &keycode)
{
    size_t open = keycode.find('(');
    if (open == std::string::npos)
        return false;
    return reg().masked_keycodes.count(keycode.substr(0, open)) > 0;
}

bool Keycode::is_basic(const std::string &keycode)
{
    return cur().is_basic(keycode);
}

std::string Keycode::label(const std::string &keycode)
{
    return cur().label(keycode);
}

std::optional<std::string> Keycode::tooltip(const std::string &keycode)
{
    return cur().tooltip(keycode);
}

std::string Keycode::serialize(KeycodeValue code)
{
    return cur().serialize(code);
}

KeycodeValue Keycode::deserialize(KeycodeValue code, bool)
{
    return code;
}

KeycodeValue Keycode::deserialize(const std::string &keycode, bool reraise)
{
    return cur().deserialize(keycode, reraise);
}

std::string Keycode::normalize(const std::string &keycode)
{
    return cur().normalize(keycode);
}

KeycodeValue Keycode::resolve(const std::string &name)
{
    return cur().resolve(name);
}

int Keycode::protocol()
{
    return cur().protocol();
}

const KeycodeValueTable &Keycode::table()
{
    return cur().table();
}

const std::unordered_map<std::string, KeycodePtr> &Keycode::qmk_id_to_keycode()
{
    return reg().qmk_id_to_keycode;
}

const std::unordered_map<std::string, KeycodePtr> &Keycode::recorder_alias_to_keycode()
{
    return reg().recorder_alias_to_keycode;
}

const std::unordered_set<std::string> &Keycode::masked_keycodes()
{
    return reg().masked_keycodes;
}

// --- one keyboard's set ---

const KeycodeList &KeycodeSet::list(const std::string &name) const
{
    KeycodeList KeycodeLists::*member = all_lists().at(name);
    return is_keyboard_list(member) ? own_.*member : (*catalogue_).*member;
}

KeycodePtr KeycodeSet::find(const std::string &qmk_id) const
{
    auto it = keycodes_map_.find(qmk_id == "kc" ? std::string("KC_NO") : qmk_id);
    return it == keycodes_map_.end() ? nullptr : it->second;
}

KeycodePtr KeycodeSet::find_outer_keycode(const std::string &keycode) const
{
    if (Keycode::is_mask(keycode))
        return find(keycode.substr(0, keycode.find('(')));
    return find(keycode);
}

KeycodePtr KeycodeSet::find_inner_keycode(const std::string &keycode) const
{
    if (Keycode::is_mask(keycode)) {
        size_t open = keycode.find('(');
        // is_mask guarantees the "(", so the inner text runs up to the last character.
        size_t len = keycode.size() - 1 > open ? keycode.size() - 1 - (open + 1) : 0;
        return find(keycode.substr(open + 1, len));
    }
    return find(keycode);
}

bool KeycodeSet::is_basic(const std::string &keycode) const
{
    return deserialize(keycode) < 255;
}

std::string KeycodeSet::label(const std::string &keycode) const
{
    KeycodePtr k = find_outer_keycode(keycode);
    return k ? k->label() : keycode;
}

std::optional<std::string> KeycodeSet::tooltip(const std::string &keycode) const
{
    KeycodePtr k = find_outer_keycode(keycode);
    if (!k)
        return std::nullopt;
    if (k->tooltip())
        return k->qmk_id() + ": " + *k->tooltip();
    return k->qmk_id();
}

std::string KeycodeSet::serialize(KeycodeValue code) const
{
    const auto &raw = rawcodes_map_;
    if (!table().masked.count(code & 0xFF00)) {
        auto it = raw.find(code);
        if (it != raw.end())
            return it->second->qmk_id();
    } else {
        auto outer = raw.find(code & 0xFF00);
        auto inner = raw.find(code & 0x00FF);
        if (outer != raw.end() && inner != raw.end()) {
            const std::string &id = outer->second->qmk_id();
            if (ends_with(id, TEMPLATE_SUFFIX))
                return without_template(id) + "(" + inner->second->qmk_id() + ")";
            // A masked number claimed by a record that is not a template (the
            // later-wins rule can do this in generation 5); fall back to its text.
        }
    }
    return hex_text(code);
}

KeycodeValue KeycodeSet::deserialize(const std::string &keycode, bool reraise) const
{
    const auto &ids = reg().qmk_id_to_keycode;
    auto it = ids.find(keycode);
    try {
        if (it != ids.end())
            return resolve(it->second->qmk_id());
        // QMK's current spelling reads as the program's keycode of the same meaning.
        if (const char *own = own_name_of_qmk_name(keycode))
            return resolve(own);
        ExpressionValue v = AnyKeycode(*this).decode(keycode);
        // A fraction is a value but no keycode, and neither is a number that does
        // not fit the 16 bits a keycode is sent as.
        if (!v.whole || v.integer < 0 || v.integer > 0xFFFF)
            throw NotAKeycode();
        return static_cast<KeycodeValue>(v.integer);
    } catch (const std::runtime_error &) {
        if (reraise)
            throw;
        return 0;
    }
}

std::string KeycodeSet::normalize(const std::string &keycode) const
{
    return serialize(deserialize(keycode));
}

KeycodeValue KeycodeSet::resolve(const std::string &name) const
{
    const auto &values = table().values;
    auto it = values.find(name);
    if (it == values.end())
        throw KeycodeError(format("unable to resolve qmk_id={}", name));
    return it->second;
}

std::shared_ptr<const std::unordered_map<std::string, int64_t>> KeycodeSet::expression_names() const
{
    // Building them takes a few hundred lookups, so a set makes them once.
    std::call_once(names_once_, [this] { names_ = make_expression_names(*this); });
    return names_;
}

static KeycodeSetPtr build_keycode_set_afresh(const KeycodeKeyboardInfo &keyboard);

namespace
{

bool same_keyboard(const KeycodeKeyboardInfo &a, const KeycodeKeyboardInfo &b)
{
    return a.nolt_protocol == b.nolt_protocol && a.layers == b.layers && a.macro_count == b.macro_count &&
           a.tap_dance_count == b.tap_dance_count && a.custom_keycodes == b.custom_keycodes &&
           a.midi == b.midi && a.supported_features == b.supported_features;
}

// The last set built. Sets are immutable, so a keyboard loaded again (a
// refresh, a replug) takes the same one, as long as no other set was built
// since: the records a later build makes take over the names.
struct LastBuilt {
    KeycodeKeyboardInfo info;
    KeycodeSetPtr set;
    std::shared_ptr<const KeycodeLists> catalogue;
};
LastBuilt g_last_built;

} // namespace

KeycodeSetPtr build_keycode_set(const KeycodeKeyboardInfo &keyboard)
{
    const Registry &r = reg();
    if (g_last_built.set && g_last_built.catalogue == r.catalogue &&
        same_keyboard(g_last_built.info, keyboard))
        return g_last_built.set;
    KeycodeSetPtr built = build_keycode_set_afresh(keyboard);
    g_last_built = {keyboard, built, r.catalogue};
    return built;
}

static KeycodeSetPtr build_keycode_set_afresh(const KeycodeKeyboardInfo &keyboard)
{
    const Registry &r = reg();
    const KeycodeLists &c = *r.catalogue;
    KeycodeLists l;
    make_layer_keycodes(l.KEYCODES_LAYERS, capped(keyboard.layers, KEYCODES_MAX_LAYERS, "layers"));

    const int macros = capped(keyboard.macro_count, KEYCODES_MAX_MACROS, "macros");
    for (int x = 0; x < macros; ++x) {
        std::string id = format("M{}", x);
        l.KEYCODES_MACRO.push_back(Keycode::make(simple_spec(id, id)));
    }
    l.KEYCODES_MACRO.insert(l.KEYCODES_MACRO.end(), c.KEYCODES_MACRO_BASE.begin(),
                            c.KEYCODES_MACRO_BASE.end());

    const int dances = capped(keyboard.tap_dance_count, KEYCODES_MAX_TAP_DANCE, "tap dance entries");
    for (int x = 0; x < dances; ++x) {
        std::string id = format("TD({})", x);
        l.KEYCODES_TAP_DANCE.push_back(Keycode::make(simple_spec(id, id, "Tap dance keycode")));
    }

    const Json *custom = keyboard.custom_keycodes ? &*keyboard.custom_keycodes : nullptr;
    if (custom && custom->is_array() && !custom->empty())
        make_custom_user_keycodes(l.KEYCODES_USER, *custom);
    else
        make_user_keycodes(l.KEYCODES_USER);

    pick_midi_keycodes(c, l, keyboard.midi);
    return KeycodeSetBuilder::make(r.catalogue, std::move(l), keyboard.nolt_protocol, &keyboard);
}

void select_keycode_set(KeycodeSetPtr set)
{
    if (!set)
        throw std::invalid_argument("select_keycode_set: no set");
    KeycodeSetBuilder::select(reg(), std::move(set));
}

KeycodeSetPtr current_keycode_set()
{
    return reg().current;
}

const KeycodeSet &selected_keycode_set()
{
    return cur();
}

KeycodeSetPtr recreate_keyboard_keycodes(const KeycodeKeyboardInfo &keyboard)
{
    KeycodeSetPtr set = build_keycode_set(keyboard);
    select_keycode_set(set);
    return set;
}

// --- the selected set's lists and maps ---

const KeycodeLists &keycode_lists()
{
    return reg().view;
}

const KeycodeList &keycode_list(const std::string &name)
{
    return reg().view.*(all_lists().at(name));
}

const std::unordered_map<std::string, KeycodePtr> &keycodes_map()
{
    return cur().keycodes_map();
}

const std::unordered_map<KeycodeValue, KeycodePtr> &rawcodes_map()
{
    return cur().rawcodes_map();
}

uint64_t keycodes_revision()
{
    return state().revision;
}

void reset_keycodes()
{
    g_last_built = {};
    Registry &r = state();
    r.qmk_id_to_keycode.clear();
    r.recorder_alias_to_keycode.clear();
    r.masked_keycodes.clear();
    bump();
    build_catalogue();
}

} // namespace nolt
