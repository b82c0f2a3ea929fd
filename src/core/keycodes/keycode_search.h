// Finding a keycode by what a user remembers of it: a name (QMK's current
// spelling included), the label a key shows (under the national layout in
// force), its description, or the Chinese of its label. The palette's search
// field, the keycode dialog's completion and nolt-cli search the same way.
#pragma once

#include "core/keycodes/keycode.h"

#include <map>
#include <string>
#include <vector>

namespace nolt
{

// How well a keycode matches a query, best first.
enum class KeycodeMatchRank {
    ExactName,  // the query is one of its names ("KC_ESC", "QK_BOOTLOADER")
    ExactText,  // the query is the label it shows, a line of it, or its Chinese ("Esc", "静音")
    ShortName,  // the query is one of its "KC_" names without "KC_" ("grv")
    NamePrefix, // one of its names starts with the query
    TextPrefix, // a word of its label, description or Chinese starts with the query
    Substring,  // the query stands anywhere in those
};

struct KeycodeMatch {
    KeycodePtr keycode;
    // The name to complete the query with: the name that matched (a QMK name,
    // an alias, the id without "(kc)"), or the keycode's id when a text matched.
    std::string name;
    KeycodeMatchRank rank = KeycodeMatchRank::Substring;
};

// The keycodes of the palette's tabs that `set` offers which match `query`,
// best first and, within a rank, in the palette's order. Case does not matter
// and blanks around the query do not count; an empty query finds nothing.
// `layout` is the national layout in force (qmk_id -> label), or none.
std::vector<KeycodeMatch> search_keycodes(const KeycodeSetPtr &set, const std::string &query,
                                          const std::map<std::string, std::string> *layout = nullptr);

// Text in the form the search compares: lower case (Latin, Greek and Cyrillic
// letters), line breaks as blanks.
std::string search_fold(const std::string &text);

} // namespace nolt
