// National keyboard layouts for key labels: each layout relabels the keys whose
// printed legends differ from a US board, so a user sees what a key types.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace nolt
{

// qmk_id -> label, in the label form of the catalogue ("\n" between stacked
// lines, shifted legend on top, an AltGr legend after a few blanks).
using KeymapOverride = std::map<std::string, std::string>;

struct NationalLayout {
    std::string name;            // shown in the keyboard-layout menu, stored as the "keymap" preference
    const KeymapOverride *table; // lives for the whole run
};

// KEYMAPS: the 34 layouts in menu order; the first, "QWERTY", has an empty table.
const std::vector<NationalLayout> &keymaps();

// The entry named name, or nullptr.
const NationalLayout *find_keymap(const std::string &name);

// The start-up check: every qmk_id of every table must be a known keycode id;
// throws std::runtime_error "Misconfigured - cannot find QMK keycode <id>" otherwise.
void check_keymaps();
void check_keymaps(const std::vector<NationalLayout> &layouts);

// One table per layout, one file each.
const KeymapOverride &keymap_qwerty();
const KeymapOverride &keymap_brazilian_qwerty();
const KeymapOverride &keymap_canadian_csa();
const KeymapOverride &keymap_colemak();
const KeymapOverride &keymap_colemak_dh_ansi();
const KeymapOverride &keymap_colemak_dh_iso();
const KeymapOverride &keymap_colemak_dh_matrix();
const KeymapOverride &keymap_croatian_qwertz();
const KeymapOverride &keymap_danish_qwerty();
const KeymapOverride &keymap_dvorak();
const KeymapOverride &keymap_eurkey();
const KeymapOverride &keymap_french_azerty();
const KeymapOverride &keymap_french_mac();
const KeymapOverride &keymap_french_bepo();
const KeymapOverride &keymap_german_qwertz();
const KeymapOverride &keymap_hebrew_standard();
const KeymapOverride &keymap_hungarian_qwertz();
const KeymapOverride &keymap_italian_qwerty();
const KeymapOverride &keymap_japanese_qwerty();
const KeymapOverride &keymap_latin_american_qwerty();
const KeymapOverride &keymap_norwegian_qwerty();
const KeymapOverride &keymap_portuguese_qwerty();
const KeymapOverride &keymap_polish_qwerty();
const KeymapOverride &keymap_russian();
const KeymapOverride &keymap_slovak_qwerty();
const KeymapOverride &keymap_spanish_qwerty();
const KeymapOverride &keymap_spanish_dvorak();
const KeymapOverride &keymap_swedish_qwerty();
const KeymapOverride &keymap_swedish_swerty();
const KeymapOverride &keymap_swiss_qwertz();
const KeymapOverride &keymap_turkish_qwerty();
const KeymapOverride &keymap_uk_qwerty();
const KeymapOverride &keymap_ukrainian();
const KeymapOverride &keymap_us_international();

} // namespace nolt
