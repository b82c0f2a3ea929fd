// The list of national layouts in menu order and the start-up check of their tables.
#include "core/keymap/keymaps.h"

#include "core/format.h"
#include "core/keycodes/keycode.h"

#include <stdexcept>

namespace nolt
{

const std::vector<NationalLayout> &keymaps()
{
    static const std::vector<NationalLayout> list = {
        {"QWERTY", &keymap_qwerty()},
        {"Brazilian (QWERTY)", &keymap_brazilian_qwerty()},
        {"Canadian CSA (QWERTY)", &keymap_canadian_csa()},
        {"Colemak", &keymap_colemak()},
        {"Colemak DH (ANSI)", &keymap_colemak_dh_ansi()},
        {"Colemak DH (ISO)", &keymap_colemak_dh_iso()},
        {"Colemak DH (Matrix)", &keymap_colemak_dh_matrix()},
        {"Croatian (QWERTZ)", &keymap_croatian_qwertz()},
        {"Danish (QWERTY)", &keymap_danish_qwerty()},
        {"Dvorak", &keymap_dvorak()},
        {"EurKey (QWERTY)", &keymap_eurkey()},
        {"French (AZERTY)", &keymap_french_azerty()},
        {"French (MAC)", &keymap_french_mac()},
        {"French (BÉPO)", &keymap_french_bepo()},
        {"German (QWERTZ)", &keymap_german_qwertz()},
        {"Hebrew (Standard)", &keymap_hebrew_standard()},
        {"Hungarian (QWERTZ)", &keymap_hungarian_qwertz()},
        {"Italian (QWERTY)", &keymap_italian_qwerty()},
        {"Japanese (QWERTY)", &keymap_japanese_qwerty()},
        {"Latin American (QWERTY)", &keymap_latin_american_qwerty()},
        {"Norwegian (QWERTY)", &keymap_norwegian_qwerty()},
        {"Portuguese (QWERTY)", &keymap_portuguese_qwerty()},
        {"Polish (QWERTY)", &keymap_polish_qwerty()},
        {"Russian (ЙЦУКЕН)", &keymap_russian()},
        {"Slovak (QWERTY)", &keymap_slovak_qwerty()},
        {"Spanish (QWERTY)", &keymap_spanish_qwerty()},
        {"Spanish (Dvorak)", &keymap_spanish_dvorak()},
        {"Swedish (QWERTY)", &keymap_swedish_qwerty()},
        {"Swedish (SWERTY)", &keymap_swedish_swerty()},
        {"Swiss (QWERTZ)", &keymap_swiss_qwertz()},
        {"Turkish (QWERTY)", &keymap_turkish_qwerty()},
        {"UK (QWERTY)", &keymap_uk_qwerty()},
        {"Ukrainian (ЙЦУКЕН)", &keymap_ukrainian()},
        {"US - International (QWERTY)", &keymap_us_international()},
    };
    return list;
}

const NationalLayout *find_keymap(const std::string &name)
{
    for (const auto &layout : keymaps()) {
        if (layout.name == name)
            return &layout;
    }
    return nullptr;
}

void check_keymaps(const std::vector<NationalLayout> &layouts)
{
    for (const auto &layout : layouts) {
        for (const auto &entry : *layout.table) {
            if (!Keycode::find_by_qmk_id(entry.first))
                throw std::runtime_error(format("Misconfigured - cannot find QMK keycode {}", entry.first));
        }
    }
}

void check_keymaps()
{
    check_keymaps(keymaps());
}

} // namespace nolt
