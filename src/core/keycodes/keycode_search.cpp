#include "core/keycodes/keycode_search.h"

#include "core/keycodes/keycode_texts.h"
#include "core/keycodes/qmk_names.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace nolt
{

namespace search_detail
{

// One keycode as the search compares it, its texts folded once per set.
struct KeycodeSearchEntry {
    KeycodePtr keycode;
    std::vector<std::string> names;       // as written: the id without "(kc)", the aliases, QMK's names
    std::vector<std::string> folded;      // the same, folded
    std::vector<std::string> short_names; // folded names that start with "kc_", without it ("esc")
    std::string spaced_names;             // the folded names with "_" as blanks ("kc media play pause")
    std::string label;                    // folded, lines joined by blanks
    std::vector<std::string> label_lines; // folded
    std::string zh;                       // the label's Chinese, folded; empty when it has none
    std::vector<std::string> zh_lines;    // folded
    std::string description;              // folded
};

struct KeycodeSearchIndex {
    std::vector<KeycodeSearchEntry> entries; // in the palette's order
};

// The lists of the palette's tabs, in its order.
const char *const TAB_LISTS[] = {
    "KEYCODES_SPECIAL", "KEYCODES_BASIC",     "KEYCODES_SHIFTED", "KEYCODES_ISO",       "KEYCODES_LAYERS",
    "KEYCODES_BOOT",    "KEYCODES_MODIFIERS", "KEYCODES_QUANTUM", "KEYCODES_BACKLIGHT", "KEYCODES_MEDIA",
    "KEYCODES_MIDI",    "KEYCODES_TAP_DANCE", "KEYCODES_USER",    "KEYCODES_MACRO",
};

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not one.
size_t decode(const std::string &s, size_t i, uint32_t &c)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    c = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    return n;
}

uint32_t lower(uint32_t c)
{
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

bool word_char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Whether `needle` stands in `hay` where a word starts.
bool at_word_start(const std::string &hay, const std::string &needle)
{
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        if (at == 0 || !word_char(static_cast<unsigned char>(hay[at - 1])))
            return true;
    return false;
}

bool starts_with(const std::string &s, const std::string &head)
{
    return s.compare(0, head.size(), head) == 0;
}

std::string without_template_suffix(const std::string &id)
{
    static const std::string suffix = "(kc)";
    if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
        return id.substr(0, id.size() - suffix.size());
    return id;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        out.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

KeycodeSearchEntry entry_of(const KeycodePtr &k)
{
    KeycodeSearchEntry e;
    e.keycode = k;
    for (const std::string &a : k->alias())
        e.names.push_back(without_template_suffix(a));
    for (const char *q : qmk_names_for(k->qmk_id()))
        e.names.emplace_back(q);
    for (const std::string &n : e.names) {
        std::string f = search_fold(n);
        if (starts_with(f, "kc_") && f.size() > 3)
            e.short_names.push_back(f.substr(3));
        std::string spaced = f;
        std::replace(spaced.begin(), spaced.end(), '_', ' ');
        e.spaced_names += spaced + "\n";
        e.folded.push_back(std::move(f));
    }
    for (const std::string &line : lines_of(k->label()))
        e.label_lines.push_back(search_fold(line));
    e.label = search_fold(k->label());
    if (const char *zh = keycode_text_zh(k->label())) {
        e.zh = search_fold(zh);
        for (const std::string &line : lines_of(zh))
            e.zh_lines.push_back(search_fold(line));
    }
    if (k->tooltip())
        e.description = search_fold(*k->tooltip());
    return e;
}

// The label a key shows, folded: the national layout's or the keycode's own.
struct ShownLabel {
    const std::string &whole;
    const std::vector<std::string> &lines;
};

bool contains(const std::vector<std::string> &v, const std::string &s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// How `e` matches the folded query `q`, and the name to complete it with;
// false when it does not match.
bool match(const KeycodeSearchEntry &e, const std::string &q, const ShownLabel &shown, KeycodeMatch &out)
{
    out.name = e.names.front();
    for (size_t i = 0; i < e.folded.size(); ++i) {
        if (e.folded[i] == q) {
            out.rank = KeycodeMatchRank::ExactName;
            out.name = e.names[i];
            return true;
        }
    }
    if (shown.whole == q || contains(shown.lines, q) || e.zh == q || contains(e.zh_lines, q)) {
        out.rank = KeycodeMatchRank::ExactText;
        return true;
    }
    if (contains(e.short_names, q)) {
        out.rank = KeycodeMatchRank::ShortName;
        return true;
    }
    for (size_t i = 0; i < e.folded.size(); ++i) {
        if (starts_with(e.folded[i], q)) {
            out.rank = KeycodeMatchRank::NamePrefix;
            out.name = e.names[i];
            return true;
        }
    }
    for (const std::string &s : e.short_names) {
        if (starts_with(s, q)) {
            out.rank = KeycodeMatchRank::NamePrefix;
            return true;
        }
    }
    bool found = false;
    out.rank = KeycodeMatchRank::Substring;
    for (const std::string *text : {&shown.whole, &e.zh, &e.description}) {
        if (text->find(q) == std::string::npos)
            continue;
        found = true;
        if (at_word_start(*text, q)) {
            out.rank = KeycodeMatchRank::TextPrefix;
            return true;
        }
    }
    return found || e.spaced_names.find(q) != std::string::npos ||
           std::any_of(e.folded.begin(), e.folded.end(),
                       [&](const std::string &n) { return n.find(q) != std::string::npos; });
}

} // namespace search_detail

std::string search_fold(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c == '\n' ? ' ' : static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = search_detail::decode(text, i, cp);
        if (n == 0) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        append_utf8(out, search_detail::lower(cp));
        i += n;
    }
    return out;
}

namespace search_detail
{

KeycodeSearchIndex build_index(const KeycodeSet &set)
{
    KeycodeSearchIndex index;
    std::unordered_set<const Keycode *> seen;
    for (const char *name : TAB_LISTS)
        for (const KeycodePtr &k : set.list(name))
            if (set.offers(*k) && seen.insert(k.get()).second)
                index.entries.push_back(entry_of(k));
    return index;
}

// The index of the set searched last, kept while that set lives: a user types
// one query after another into the same keyboard's palette.
std::shared_ptr<const KeycodeSearchIndex> index_of(const KeycodeSetPtr &set)
{
    static std::mutex mutex;
    static std::weak_ptr<const KeycodeSet> owner;
    static std::shared_ptr<const KeycodeSearchIndex> index;
    std::lock_guard<std::mutex> lock(mutex);
    if (owner.lock() != set) {
        index = std::make_shared<const KeycodeSearchIndex>(build_index(*set));
        owner = set;
    }
    return index;
}

} // namespace search_detail

std::vector<KeycodeMatch> search_keycodes(const KeycodeSetPtr &set, const std::string &query,
                                          const std::map<std::string, std::string> *layout)
{
    std::string q = search_fold(query);
    const size_t first = q.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    q = q.substr(first, q.find_last_not_of(' ') - first + 1);

    if (!set)
        return {};
    const std::shared_ptr<const search_detail::KeycodeSearchIndex> index = search_detail::index_of(set);
    std::vector<KeycodeMatch> out;
    std::string relabelled;
    std::vector<std::string> relabelled_lines;
    for (const search_detail::KeycodeSearchEntry &e : index->entries) {
        auto it =
            layout ? layout->find(e.keycode->qmk_id()) : std::map<std::string, std::string>::const_iterator();
        const bool overridden = layout && it != layout->end();
        if (overridden) {
            relabelled = search_fold(it->second);
            relabelled_lines.clear();
            for (const std::string &line : search_detail::lines_of(it->second))
                relabelled_lines.push_back(search_fold(line));
        }
        const search_detail::ShownLabel shown{overridden ? relabelled : e.label,
                                              overridden ? relabelled_lines : e.label_lines};
        KeycodeMatch m;
        if (search_detail::match(e, q, shown, m)) {
            m.keycode = e.keycode;
            out.push_back(std::move(m));
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const KeycodeMatch &a, const KeycodeMatch &b) {
        return static_cast<int>(a.rank) < static_cast<int>(b.rank);
    });
    return out;
}

} // namespace nolt
